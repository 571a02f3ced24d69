// Text of the device context: the font is realised once per device (an
// engine font from the font files, or one of the driver's device fonts),
// the string laid out glyph by glyph, and the call handed to DrvTextOut or
// drawn by the engine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/base/text.h"
#include "platform/base/utf16.h"
#include "platform/engine/clip.h"
#include "platform/engine/dc_state.h"
#include "platform/engine/font_catalog.h"
#include "platform/engine/text.h"

namespace k460::engine {
namespace {

// The device fonts the driver reports, asked for once.
const std::vector<DeviceFontEntry>& DeviceFonts(Device& device) {
  if (device.deviceFonts) return *device.deviceFonts;
  device.deviceFonts.emplace();
  auto queryFont = device.Function<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto queryTree = device.Function<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
  if (!queryFont || !device.driver) return *device.deviceFonts;
  ULONG count = std::min<ULONG>(device.devInfo.cFonts, 4096);
  for (ULONG face = 1; face <= count; ++face) {
    ULONG_PTR id = 0;
    IFIMETRICS* ifi = queryFont(device.dhpdev, 0, face, &id);
    if (!ifi || ifi->cjThis < sizeof(IFIMETRICS)) continue;
    DeviceFontEntry entry;
    entry.face = face;
    entry.metrics = ifi;
    // The face name lies within the record.
    if (ifi->dpwszFaceName >= static_cast<PTRDIFF>(sizeof(IFIMETRICS)) &&
        static_cast<ULONG>(ifi->dpwszFaceName) < ifi->cjThis) {
      const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
      size_t room = (ifi->cjThis - ifi->dpwszFaceName) / sizeof(char16_t);
      for (size_t i = 0; i < room && name[i]; ++i) entry.name.push_back(name[i]);
    }
    if (queryTree) entry.glyphs = static_cast<const FD_GLYPHSET*>(queryTree(device.dhpdev, 0, face, QFT_GLYPHSET, &id));
    device.deviceFonts->push_back(std::move(entry));
  }
  return *device.deviceFonts;
}

// The em square to device pixels: the font's own transform, else its
// size in points at the device's resolution, turned by its escapement.
XFORML EmToDevice(const Font& font, LONG dpiY) {
  if (font.transform) {
    XFORML t = *font.transform;
    t.eDx = t.eDy = 0;
    return t;
  }
  const double em = double(font.points) * dpiY / 72;
  const double angle = font.escapement / 10.0 * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  return {FLOATL(em * c), FLOATL(-em * s), FLOATL(-em * s), FLOATL(-em * c), 0, 0};
}

// A face of a font file, with the styles it lacks simulated.
std::unique_ptr<EngineFont> FileFace(const Font& font, std::shared_ptr<FontFile> file, std::u16string faceName,
                                     bool vertical, const XFORML& emToDevice, SIZE resolution) {
  FontRequest request;
  request.simulateBold = font.bold && !file->Bold();
  request.simulateItalic = font.italic && !file->Italic();
  request.file = std::move(file);
  request.face = std::move(faceName);
  request.emToDevice = emToDevice;
  request.emHeight = std::hypot(emToDevice.eM21, emToDevice.eM22);
  request.vertical = vertical;
  request.resolution = resolution;
  return std::make_unique<EngineFont>(std::move(request));
}

std::unique_ptr<EngineFont> EngineFace(const Font& font, std::u16string_view face, const XFORML& emToDevice,
                                       SIZE resolution) {
  auto choice = FindFontFile(face, font.bold, font.italic);
  if (!choice) return nullptr;
  auto file = FontFile::Open(choice->path);
  if (!file) return nullptr;
  return FileFace(font, std::move(file), choice->face, choice->vertical, emToDevice, resolution);
}

bool Vertical(const Font& font) { return !font.face.empty() && font.face.front() == u'@'; }

std::u16string_view WithoutVertical(const Font& font) {
  return std::u16string_view(font.face).substr(Vertical(font) ? 1 : 0);
}

// The style a device font has of its own, from its metrics.
bool DeviceBold(const DeviceFontEntry& e) { return e.metrics && e.metrics->usWinWeight >= 600; }
bool DeviceItalic(const DeviceFontEntry& e) { return e.metrics && (e.metrics->fsSelection & 0x0001); }

// Whether the device font is of the family `face`: its very name, or the
// name followed by style words ("Helvetica-BoldOblique", "Courier Bold").
bool OfFamily(const std::u16string& name, std::u16string_view face) {
  if (EqualsNoCase(name, face)) return true;
  if (name.size() <= face.size() + 1 || !EqualsNoCase(std::u16string_view(name).substr(0, face.size()), face)) {
    return false;
  }
  const char16_t separator = name[face.size()];
  if (separator != u' ' && separator != u'-') return false;
  static const std::u16string_view kStyleWords[] = {u"Bold",       u"Italic",      u"Oblique", u"BoldItalic",
                                                    u"BoldOblique", u"Bold Italic", u"Roman"};
  const std::u16string_view rest = std::u16string_view(name).substr(face.size() + 1);
  for (std::u16string_view word : kStyleWords)
    if (EqualsNoCase(rest, word)) return true;
  return false;
}

// The driver's device font of the face: of its family, the one whose own
// weight and slant are those asked for, else the one of that very name,
// else the first of the family; what it lacks of the style is simulated.
std::unique_ptr<EngineFont> DeviceFace(DeviceState& state, const Font& font, const XFORML& emToDevice,
                                       SIZE resolution) {
  if (!state.device || !state.driver) return nullptr;
  const DeviceFontEntry* chosen = nullptr;
  int best = -1;
  for (const DeviceFontEntry& entry : DeviceFonts(*state.device)) {
    if (!OfFamily(entry.name, font.face)) continue;
    int score = (DeviceBold(entry) == font.bold) * 4 + (DeviceItalic(entry) == font.italic) * 2 +
                EqualsNoCase(entry.name, font.face);
    if (score > best) best = score, chosen = &entry;
  }
  if (!chosen) return nullptr;
  FontRequest request;
  request.face = chosen->name;
  request.emToDevice = emToDevice;
  request.emHeight = std::hypot(emToDevice.eM21, emToDevice.eM22);
  request.simulateBold = font.bold && !DeviceBold(*chosen);
  request.simulateItalic = font.italic && !DeviceItalic(*chosen);
  request.resolution = resolution;
  request.device = state.device;
  request.deviceFace = chosen->face;
  request.deviceMetrics = chosen->metrics;
  request.deviceGlyphs = chosen->glyphs;
  return std::make_unique<EngineFont>(std::move(request));
}

// The font realised for the device, once per face (or memory face), transform and style.
EngineFont* RealizeFont(DeviceState& state, const Font& font, const MemoryFace* memory) {
  const GDIINFO& info = state.device->gdiInfo;
  LONG dpiX = info.ulLogPixelsX ? static_cast<LONG>(std::min<ULONG>(info.ulLogPixelsX, 100000)) : 72;
  LONG dpiY = info.ulLogPixelsY ? static_cast<LONG>(std::min<ULONG>(info.ulLogPixelsY, 100000)) : 72;
  const XFORML t = EmToDevice(font, dpiY);
  char matrix[96];
  std::snprintf(matrix, sizeof matrix, "%.9g %.9g %.9g %.9g", t.eM11, t.eM12, t.eM21, t.eM22);
  std::string key = (memory ? "memory " + std::to_string(memory->file->Id()) + (Vertical(font) ? "@" : "")
                            : Utf16ToUtf8(font.face)) +
                    "|" + matrix + "|" + (font.bold ? "b" : "") + (font.italic ? "i" : "") + (font.device ? "d" : "");
  auto& slot = state.fonts[key];
  if (slot) return slot.get();
  SIZE resolution{dpiX, dpiY};
  if (memory) {
    std::u16string name = !memory->name.empty() ? memory->name : std::u16string(WithoutVertical(font));
    slot = FileFace(font, memory->file, std::move(name), Vertical(font), t, resolution);
    return slot.get();
  }
  if (font.device) slot = DeviceFace(state, font, t, resolution);
  if (!slot) slot = EngineFace(font, font.face, t, resolution);
  if (!slot && !font.device) slot = DeviceFace(state, font, t, resolution);
  if (!slot) slot = EngineFace(font, kDefaultFace, t, resolution);
  if (!slot) {
    state.fonts.erase(key);
    return Fail(ERROR_FILE_NOT_FOUND, nullptr);  // not even the stand-in face is installed
  }
  return slot.get();
}

// Whether the font's size or transform can be drawn.
bool ValidFont(const Font& font) {
  if (!font.transform) return std::isfinite(font.points) && font.points > 0 && font.points <= 10000;
  const XFORML& t = *font.transform;
  for (FLOATL v : {t.eM11, t.eM12, t.eM21, t.eM22}) {
    if (!std::isfinite(v) || std::fabs(v) > 100000) return false;
  }
  return std::hypot(t.eM21, t.eM22) > 0;  // an em of no height has no size to draw at
}

// The application's font a call names: by handle, else by face name among
// the fonts added from memory. False (with the reason) for a dead handle.
bool ResolveMemoryFont(const Font& font, std::optional<MemoryFace>& memory) {
  if (font.memory) {
    memory = MemoryFontOf(font.memory);
    return memory.has_value();
  }
  memory = MemoryFontNamed(WithoutVertical(font));
  return true;
}

bool Result(BOOL ok) {
  if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_GEN_FAILURE);
  return ok != FALSE;
}

RECTL Union(const RECTL& a, const RECTL& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

namespace {

// Faces that lend their glyphs to any font lacking a character, in order.
constexpr const char16_t* kLinkedFaces[] = {kDefaultFace, u"MS Gothic"};

// A piece of a string drawn in one font, where its baseline starts and,
// when the caller placed the glyphs, their offsets from there.
struct TextRun {
  std::u16string text;
  Font font;
  std::optional<MemoryFace> memory;
  double x = 0, y = 0;
  std::vector<POINTL> offsets;
};

struct LinkedFont {
  Font font;
  std::optional<MemoryFace> memory;
  EngineFont* realised;
};

// The font and its linked faces, realised in the same size, style and transform.
std::vector<LinkedFont> LinkedFonts(DeviceState& state, const Font& font, const std::optional<MemoryFace>& memory) {
  std::vector<LinkedFont> chain;
  if (EngineFont* primary = RealizeFont(state, font, memory ? &*memory : nullptr)) {
    chain.push_back({font, memory, primary});
  }
  for (const char16_t* face : kLinkedFaces) {
    Font linked = font;
    linked.face = (Vertical(font) ? u"@" : u"") + std::u16string(face);
    linked.device = false;
    linked.memory = nullptr;
    if (!memory && EqualsNoCase(linked.face, font.face)) continue;
    if (EngineFont* realised = RealizeFont(state, linked, nullptr)) chain.push_back({std::move(linked), {}, realised});
  }
  return chain;
}

// The first font of the chain that has the character; the first of all
// (and `missing` set, once) when none has it.
size_t CoveringFont(const std::vector<LinkedFont>& chain, char32_t c, std::optional<char32_t>* missing) {
  size_t which = 0;
  while (which < chain.size() && !chain[which].realised->Covers(c)) ++which;
  if (which < chain.size()) return which;
  if (missing && !*missing) *missing = c;
  return 0;
}

// Placed runs end where the next one begins, the last where the caller's
// advances end (`end`, from the baseline point).
void CloseRuns(std::vector<TextRun>& runs, POINTL baseline, POINTL end) {
  for (size_t r = 0; r < runs.size(); ++r) {
    POINTL to = r + 1 < runs.size() ? POINTL{LONG(runs[r + 1].x - baseline.x), LONG(runs[r + 1].y - baseline.y)} : end;
    runs[r].offsets.push_back({to.x - LONG(runs[r].x - baseline.x), to.y - LONG(runs[r].y - baseline.y)});
  }
}

// The string cut where the covering font changes; characters no font has
// stay with the first font of the chain. `missing` gets the first of them.
// `offsets` (empty, or one per unit and one for the end) place the glyphs.
std::vector<TextRun> LinkRuns(DeviceState& state, const Font& font, const std::optional<MemoryFace>& memory,
                              std::u16string_view text, POINTL baseline, std::span<const POINTL> offsets,
                              std::optional<char32_t>* missing) {
  auto chain = LinkedFonts(state, font, memory);
  std::vector<TextRun> runs;
  if (chain.empty()) {
    size_t first = 0;
    if (missing && !text.empty()) *missing = utf16::NextCodePoint(text, first);
    return runs;
  }
  const bool placed = !offsets.empty();
  double x = baseline.x, y = baseline.y;
  size_t current = chain.size();
  POINTL runStart{};
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = utf16::NextCodePoint(text, i);
    const size_t which = CoveringFont(chain, c, missing);
    if (which != current) {
      if (placed) runStart = offsets[start], x = double(baseline.x) + runStart.x, y = double(baseline.y) + runStart.y;
      runs.push_back({u"", chain[which].font, chain[which].memory, x, y, {}});
      current = which;
    }
    runs.back().text.append(text.substr(start, i - start));
    for (size_t u = start; placed && u < i; ++u) {
      runs.back().offsets.push_back({offsets[u].x - runStart.x, offsets[u].y - runStart.y});
    }
    EngineFont& realised = *chain[which].realised;
    const auto [dx, dy] = realised.Advance(*realised.GlyphOf(realised.HandleOf(c), false, false));
    x += dx;
    y += dy;
  }
  if (placed) CloseRuns(runs, baseline, offsets[text.size()]);
  return runs;
}

// Each unit's baseline point from the first's, from the caller's advances
// (x, y pairs with ETO_PDY), and the end's after the last.
std::vector<POINTL> OffsetsOf(std::span<const INT> dx, size_t units, bool pairs) {
  std::vector<POINTL> offsets;
  offsets.reserve(units + 1);
  long long x = 0, y = 0;
  constexpr long long kFar = 1LL << 26;  // farther than any page; the sum stays within LONG
  for (size_t i = 0; i <= units; ++i) {
    offsets.push_back({static_cast<LONG>(x), static_cast<LONG>(y)});
    if (i == units) break;
    x = std::clamp(x + (pairs ? dx[2 * i] : dx[i]), -kFar, kFar);
    if (pairs) y = std::clamp(y + dx[2 * i + 1], -kFar, kFar);
  }
  return offsets;
}

constexpr UINT kKnownTextOptions = ETO_GLYPH_INDEX | ETO_PDY;

// Underline and strike-out as rectangles along a horizontal baseline
// (closed by an all-zero one), on the side of it the glyphs stand on:
// above, or below when the font's transform turns them upside down.
std::vector<RECTL> LineRects(EngineFont& font, const TextOptions& options, POINTFIX origin, const RECTL& cell,
                             FLONG accel, ULONG glyphs) {
  std::vector<RECTL> extra;
  IFIMETRICS* ifi = font.Metrics();
  const bool horizontal = (accel & SO_HORIZONTAL) && font.UpX() == 0;
  if (!ifi || ifi->fwdUnitsPerEm <= 0 || !horizontal || !(options.underline || options.strikeOut)) return extra;
  const double s = font.Request().emHeight / ifi->fwdUnitsPerEm;
  const LONG up = font.UpY() < 0 ? 1 : -1;
  const LONG y = origin.y / 16;
  const LONG right = glyphs ? cell.right - 1 : cell.left;
  auto line = [&](double position, double size) {
    LONG height = std::max<LONG>(1, static_cast<LONG>(std::lround(size * s)));
    LONG top = y - up * static_cast<LONG>(std::lround(position * s)) - (up < 0 ? height : 0);
    extra.push_back({origin.x / 16, top, right, top + height});
  };
  if (options.underline) line(ifi->fwdUnderscorePosition, ifi->fwdUnderscoreSize);
  if (options.strikeOut) line(ifi->fwdStrikeoutPosition + ifi->fwdStrikeoutSize, ifi->fwdStrikeoutSize);
  extra.push_back({0, 0, 0, 0});
  return extra;
}

}  // namespace

bool DeviceContext::TextOut(POINTL baseline, std::u16string_view text, const Font& font, const TextOptions& options) {
  return ExtTextOut(baseline, 0, text, {}, font, options);
}

bool DeviceContext::ExtTextOut(POINTL baseline, UINT etoOptions, std::u16string_view text, std::span<const INT> dx,
                               const Font& font, const TextOptions& options) {
  const bool pairs = etoOptions & ETO_PDY;
  if (!ValidFont(font) || (etoOptions & ~kKnownTextOptions) ||
      (!dx.empty() && dx.size() < text.size() * (pairs ? 2 : 1))) {
    return Fail(ERROR_INVALID_PARAMETER, false);
  }
  if (text.empty()) return true;
  std::optional<MemoryFace> memory;
  if (!ResolveMemoryFont(font, memory)) return false;
  std::vector<POINTL> offsets;
  if (!dx.empty()) offsets = OffsetsOf(dx, text.size(), pairs);
  if (etoOptions & ETO_GLYPH_INDEX) {
    // Glyph indices of the font itself: no linked faces.
    if (!RealizeFont(*state_, font, memory ? &*memory : nullptr)) return false;
    TextCommand command;
    command.text.assign(text);
    command.baseline = baseline;
    command.font = font;
    command.options = options;
    command.glyphIndices = true;
    command.offsets = std::move(offsets);
    command.memory = std::move(memory);
    return Draw(*state_, std::move(command));
  }
  std::vector<TextRun> runs = LinkRuns(*state_, font, memory, text, baseline, offsets, nullptr);
  if (runs.empty()) return false;  // no font at all: the reason is set
  for (TextRun& run : runs) {
    TextCommand command;
    command.text = std::move(run.text);
    command.baseline = {static_cast<LONG>(std::lround(run.x)), static_cast<LONG>(std::lround(run.y))};
    command.font = std::move(run.font);
    command.options = options;
    command.offsets = std::move(run.offsets);
    command.memory = std::move(run.memory);
    if (!Draw(*state_, std::move(command))) return false;
  }
  return true;
}

std::optional<char32_t> DeviceContext::MissingCharacter(std::u16string_view text, const Font& font) {
  std::optional<char32_t> missing;
  std::optional<MemoryFace> memory;
  if (!ValidFont(font) || text.empty()) return missing;
  if (!ResolveMemoryFont(font, memory)) {
    size_t first = 0;
    return utf16::NextCodePoint(text, first);  // a font that is gone has no characters
  }
  LinkRuns(*state_, font, memory, text, {0, 0}, {}, &missing);
  return missing;
}

std::vector<std::u16string> DeviceContext::DeviceFontFaces() {
  std::vector<std::u16string> faces;
  if (!state_->device || !state_->driver) return faces;
  for (const DeviceFontEntry& entry : DeviceFonts(*state_->device)) faces.push_back(entry.name);
  return faces;
}

bool RenderText(DeviceState& state, SURFOBJ* so, const Region& region, ULONG uniq, POINTL brushOrigin,
                const TextCommand& command, POINTL bandOrigin) {
  EngineFont* font = RealizeFont(state, command.font, command.memory ? &*command.memory : nullptr);
  if (!font) return false;
  Device& device = *state.device;
  POINTFIX origin{FixFromLong(command.baseline.x - bandOrigin.x), FixFromLong(command.baseline.y - bandOrigin.y)};
  EngineString string(*font, command.text, origin, command.glyphIndices, command.offsets);
  STROBJ* so_ = string.Object();
  RECTL cell = so_->rclBkGround;
  EngineClip clip(region, Union(cell, string.InkBounds()), uniq);
  if (clip.Invisible()) return true;

  BrushSpec foreColour;
  foreColour.color = command.options.color & 0x00FFFFFF;
  EngineBrush fore(Definition(device, foreColour), state.device, so);
  std::optional<EngineBrush> opaque;
  if (command.options.background) {
    BrushSpec background;
    background.color = *command.options.background & 0x00FFFFFF;
    opaque.emplace(Definition(device, background), state.device, so);
  }
  std::vector<RECTL> extra = LineRects(*font, command.options, origin, cell, so_->flAccel, so_->cGlyphs);
  RECTL* prclExtra = extra.empty() ? nullptr : extra.data();
  RECTL* prclOpaque = opaque ? &cell : nullptr;
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  FLONG hooks = state.surface->hooks;
  SetLastError(ERROR_SUCCESS);
  if (prclOpaque && !(device.devInfo.flGraphicsCaps & GCAPS_OPAQUERECT)) {
    // The device cannot fill the cell itself: it is filled first.
    auto bitBlt = (hooks & HOOK_BITBLT) ? device.Function<PFN_DrvBitBlt>(INDEX_DrvBitBlt) : nullptr;
    if (!bitBlt) bitBlt = &EngBitBlt;
    if (!Result(bitBlt(so, nullptr, nullptr, clip.Object(), nullptr, &cell, nullptr, nullptr, opaque->Object(),
                       &brushOrigin, MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY)))) {
      return false;
    }
    prclOpaque = nullptr;
  }
  BRUSHOBJ* opaqueBrush = opaque ? opaque->Object() : nullptr;
  if (hooks & HOOK_TEXTOUT) {
    if (auto textOut = device.Function<PFN_DrvTextOut>(INDEX_DrvTextOut)) {
      SetLastError(ERROR_SUCCESS);
      if (textOut(so, so_, font->Object(), clip.Object(), prclExtra, prclOpaque, fore.Object(), opaqueBrush,
                  &brushOrigin, mix)) {
        return true;
      }
    }
  }
  STROBJ_vEnumStart(so_);
  return Result(EngTextOut(so, so_, font->Object(), clip.Object(), prclExtra, prclOpaque, fore.Object(), opaqueBrush,
                           &brushOrigin, mix));
}

}  // namespace k460::engine
