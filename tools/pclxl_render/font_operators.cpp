// Downloading fonts: BeginFontHeader names a font, ReadFontHeader brings
// its header in blocks and EndFontHeader defines it; BeginChar opens a
// downloaded font for characters, ReadChar brings one each and EndChar
// closes it; RemoveFont takes a downloaded font away.
#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"
#include "tools/pclxl_render/resident_fonts.h"
#include "tools/pclxl_render/truetype_sfnt.h"

namespace k460::pclxl_render {
namespace {

// A header larger than any real font's global data.
constexpr std::size_t kLargestHeader = 16 << 20;

std::string FontNameOf(OperatorArgs& args) {
  std::string name = args.Text(attr::FontName);
  // An empty name never names a font, so it is refused before any lookup.
  if (name.empty()) Fail(XlError::IllegalFontName, "an empty FontName");
  return name;
}

void BeginFontHeader(RenderContext& c, OperatorArgs& args) {
  c.RequireSession();
  std::string name = FontNameOf(args);
  // Only FontFormat 0 is taken; its value is not kept.
  args.Enum(attr::FontFormat, 0, 0);
  if (c.fonts.Find(name)) Fail(XlError::FontNameAlreadyExists, FontLabel(name) + " is already defined");
  // A second BeginFontHeader replaces a header under way, and the bytes gathered so far are
  // dropped.
  c.fontHeader.emplace(FontHeaderUnderWay{std::move(name), {}});
}

void ReadFontHeader(RenderContext& c, OperatorArgs& args) {
  if (!c.fontHeader) Fail(XlError::IllegalOperatorSequence, "no BeginFontHeader before it");
  const double length = args.Number(attr::FontHeaderLength);
  const std::string_view data = args.Data();
  // The declared length must match the data exactly: MissingData if fewer bytes came, ExtraData if
  // more.
  if (length != static_cast<double>(data.size())) {
    Fail(length > data.size() ? XlError::MissingData : XlError::ExtraData,
         "FontHeaderLength " + std::to_string(static_cast<long long>(length)) + " but " + std::to_string(data.size()) +
             " data bytes");
  }
  // Written as a subtraction so the sum cannot overflow; because of this check, the gathered bytes
  // never exceed kLargestHeader.
  if (data.size() > kLargestHeader - c.fontHeader->bytes.size()) {
    Fail(XlError::InsufficientMemory, "a font header of more than " + std::to_string(kLargestHeader >> 20) + " MiB");
  }
  c.fonts.Reserve(c.fontHeader->bytes.size() + data.size());
  c.fontHeader->bytes += data;
}

void EndFontHeader(RenderContext& c, OperatorArgs&) {
  if (!c.fontHeader) Fail(XlError::IllegalOperatorSequence, "no BeginFontHeader before it");
  // The header is taken out before parsing, so a failing parse or face still leaves no header
  // under way.
  FontHeaderUnderWay header = std::move(*c.fontHeader);
  c.fontHeader.reset();
  FontHeader parsed = ParseFontHeader(header.bytes);
  // The global tables must make a font before any character comes.
  if (parsed.technology == FontTechnology::TrueType) OutlineFace::FromMemory(BuildSfnt(parsed.globalTrueType, {}));
  // The font is defined only after every check has passed, so a bad header defines nothing.
  c.fonts.Define(header.name, std::make_shared<DownloadedFont>(std::move(parsed)));
}

void BeginChar(RenderContext& c, OperatorArgs& args) {
  c.RequireSession();
  const std::string name = FontNameOf(args);
  auto font = c.fonts.Find(name);
  if (!font) Fail(XlError::FontUndefined, FontLabel(name) + " is no downloaded font");
  // The download keeps the font itself, so ReadChar does not look the name up again.
  c.charDownload.emplace(CharsUnderWay{std::move(font)});
}

void ReadChar(RenderContext& c, OperatorArgs& args) {
  if (!c.charDownload) Fail(XlError::IllegalOperatorSequence, "no BeginChar before it");
  const unsigned code = args.Enum(attr::CharCode, 0, 65535);
  // The characters' own size fields are 16 bits.
  const double size = args.Enum(attr::CharDataSize, 1, 65535);
  const std::string_view data = args.Data();
  if (size != static_cast<double>(data.size())) {
    Fail(size > data.size() ? XlError::MissingData : XlError::ExtraData,
         "CharDataSize " + std::to_string(static_cast<long long>(size)) + " but " + std::to_string(data.size()) +
             " data bytes");
  }
  DownloadedFont& font = *c.charDownload->font;
  // The parser also refuses a character whose format does not match the font's technology.
  c.fonts.AddChar(font, code, ParseCharData(data, font.Header().technology));
}

void EndChar(RenderContext& c, OperatorArgs&) {
  if (!c.charDownload) Fail(XlError::IllegalOperatorSequence, "no BeginChar before it");
  c.charDownload.reset();
}

void RemoveFont(RenderContext& c, OperatorArgs& args) {
  c.RequireSession();
  const std::string name = FontNameOf(args);
  // A downloaded font is removed first; only when none has the name does the error tell a resident
  // font from an undefined one.
  if (c.fonts.Remove(name)) return;
  if (FindResidentFont(name)) Fail(XlError::InternalFontNotRemoved, FontLabel(name) + " is a resident font");
  Fail(XlError::UndefinedFontNotRemoved, FontLabel(name) + " is not defined");
}

}  // namespace

void AddFontOperators(OperatorTable& t) {
  t[0x4F] = BeginFontHeader;
  t[0x50] = ReadFontHeader;
  t[0x51] = EndFontHeader;
  t[0x52] = BeginChar;
  t[0x53] = ReadChar;
  t[0x54] = EndChar;
  t[0x55] = RemoveFont;
}

}  // namespace k460::pclxl_render
