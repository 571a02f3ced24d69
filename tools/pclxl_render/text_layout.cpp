// Text placement. Glyph space is turned into the page's user space by the
// character attributes in PCL XL's order: shear, scale, then the em (or
// the bitmap's pixel size), then the angle; the CTM takes it to the page.
#include "tools/pclxl_render/text_layout.h"

#include <numbers>

#include "tools/pclxl_render/render_error.h"
#include "tools/pclxl_render/text_fonts.h"

namespace k460::pclxl_render {
namespace {

cairo_matrix_t Then(const cairo_matrix_t& first, const cairo_matrix_t& second) {
  cairo_matrix_t r;
  cairo_matrix_multiply(&r, &first, &second);
  return r;
}

cairo_matrix_t Matrix(double xx, double yx, double xy, double yy, double x0 = 0, double y0 = 0) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, xx, yx, xy, yy, x0, y0);
  return m;
}

// Glyph space (y up, in `unit`s of user space) to user space offsets (y
// down), and on to device offsets.
cairo_matrix_t GlyphToDevice(const TextState& t, double unitX, double unitY, const cairo_matrix_t& ctm) {
  cairo_matrix_t m = Matrix(1, t.shearY, t.shearX, 1);
  m = Then(m, Matrix(t.scaleX * unitX, 0, 0, -t.scaleY * unitY));
  cairo_matrix_t turn;
  cairo_matrix_init_rotate(&turn, -t.angle * std::numbers::pi / 180);
  m = Then(m, turn);
  cairo_matrix_t linear = ctm;
  linear.x0 = linear.y0 = 0;
  return Then(m, linear);
}

struct Advance {
  double x, y;
};

Advance Distance(const cairo_matrix_t& m, double x, double y) {
  cairo_matrix_transform_distance(&m, &x, &y);
  return {x, y};
}

[[noreturn]] void Undefined(const SelectedFont& font, unsigned code, const char* why) {
  Fail(XlError::CharacterUndefined, "character code " + std::to_string(code) + " " + why + " in " + FontLabel(font.name));
}

// One character of a downloaded font: its glyph and its advance. A code
// the font does not define prints nothing where the text's spacing places
// the next one (a writer leaves out glyphs without ink, such as the space);
// without spacing there is no advance to take, and it is an error.
Advance PlaceDownloaded(const GraphicsState& gs, const SelectedFont& font, unsigned code, double upiX, double upiY,
                        bool spaced, PlacedGlyph& out) {
  DownloadedFont& downloaded = *font.downloaded;
  const CharData* data = downloaded.Char(code);
  if (!data && spaced) return {0, 0};
  if (!data) Undefined(font, code, "is not downloaded");
  if (const auto* bitmap = std::get_if<BitmapChar>(data)) {
    if (gs.text.bold != 0) Fail(XlError::NotRendered, "bold of bitmap characters is not rendered");
    const FontHeader& h = downloaded.Header();
    const cairo_matrix_t toDevice = GlyphToDevice(gs.text, upiX / h.resolutionX, upiY / h.resolutionY, gs.ctm);
    // The bitmap's rows run down from its top, `top` pixels above the
    // reference point.
    out.bitmap = bitmap;
    out.toDevice = Then(Matrix(1, 0, 0, -1, bitmap->left, bitmap->top), toDevice);
    return Distance(toDevice, bitmap->left + static_cast<double>(bitmap->width), 0);
  }
  const auto& glyph = std::get<TrueTypeChar>(*data);
  const OutlineFace& face = downloaded.Face();
  const double unit = font.charSize / face.UnitsPerEm();
  out.face = &face;
  out.glyph = glyph.glyphId;
  out.embolden = gs.text.bold * face.UnitsPerEm();
  out.toDevice = GlyphToDevice(gs.text, unit, unit, gs.ctm);
  return Distance(out.toDevice, glyph.advance ? *glyph.advance : face.Advance(glyph.glyphId), 0);
}

Advance PlaceResident(const GraphicsState& gs, const SelectedFont& font, unsigned code, PlacedGlyph& out) {
  const OutlineFace& face = *font.resident;
  std::optional<unsigned> glyph;
  if (font.residentSet->kind == SymbolSetKind::Text) {
    const std::optional<char32_t> c = CodeToUnicode(*font.residentSet, code);
    if (!c) Undefined(font, code, (std::string("is undefined in symbol set ") + font.residentSet->name).c_str());
    glyph = face.GlyphOfUnicode(*c);
  } else {
    glyph = face.GlyphOfBuiltInCode(code);
  }
  if (!glyph) Undefined(font, code, "has no glyph");
  const double unit = font.charSize / face.UnitsPerEm();
  out.face = &face;
  out.glyph = *glyph;
  out.embolden = gs.text.bold * face.UnitsPerEm();
  out.toDevice = GlyphToDevice(gs.text, unit, unit, gs.ctm);
  return Distance(out.toDevice, face.Advance(*glyph), 0);
}

}  // namespace

TextLine LayOutText(const GraphicsState& gs, const TextRun& run, double unitsPerInchX, double unitsPerInchY) {
  if (!gs.text.font) Fail(XlError::NoCurrentFont, "no font was set (SetFont)");
  if (gs.text.writingMode != 0) Fail(XlError::NotRendered, "vertical writing mode is not rendered");
  if (gs.text.verticalSubstitution) Fail(XlError::NotRendered, "vertical character substitution is not rendered");
  const SelectedFont& font = *gs.text.font;
  TextLine line;
  line.glyphs.reserve(run.codes.size());
  double x = gs.cursorX, y = gs.cursorY;
  for (std::size_t i = 0; i < run.codes.size(); ++i) {
    PlacedGlyph g;
    const bool spaced = !run.dx.empty() || !run.dy.empty();
    const Advance own = font.downloaded
                            ? PlaceDownloaded(gs, font, run.codes[i], unitsPerInchX, unitsPerInchY, spaced, g)
                            : PlaceResident(gs, font, run.codes[i], g);
    g.toDevice.x0 += x;
    g.toDevice.y0 += y;
    line.glyphs.push_back(g);
    Advance step = own;
    if (!run.dx.empty() || !run.dy.empty()) {
      step = Distance(gs.ctm, run.dx.empty() ? 0 : run.dx[i], run.dy.empty() ? 0 : run.dy[i]);
    }
    x += step.x;
    y += step.y;
  }
  line.endX = x;
  line.endY = y;
  return line;
}

}  // namespace k460::pclxl_render
