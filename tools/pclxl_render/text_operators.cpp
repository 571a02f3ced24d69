// Text: SetFont selects a downloaded or resident font with its size and
// symbol set; the character attributes (angle, scale, shear, bold, writing
// mode, substitution) shape the glyphs; Text paints them with the brush as
// a path is filled, and TextPath adds their outlines to the current path.
#include <cmath>

#include "tools/pclxl_render/bitmap_glyphs.h"
#include "tools/pclxl_render/painting.h"
#include "tools/pclxl_render/render_error.h"
#include "tools/pclxl_render/resident_fonts.h"
#include "tools/pclxl_render/text_layout.h"

namespace k460::pclxl_render {
namespace {

// Pixels one Text may cover in all: a string of huge characters is
// refused instead of keeping the renderer busy for hours.
constexpr double kMostTextPixels = 1e9;
// Segments the current path may grow to by TextPath.
constexpr std::size_t kMostPathSegments = 4 << 20;

std::shared_ptr<const OutlineFace> ResidentFace(RenderContext& c, const ResidentFont& font) {
  const std::string file = ResidentFontFile(font);
  // The reference into the cache lets the face loaded on first use be stored for the whole
  // context, keyed by file.
  auto& face = c.residentFaces[file];
  if (!face) face = OutlineFace::FromFile(file);
  return face;
}

// A resident font's codes must be read in a symbol set the face has.
const SymbolSet* ResidentSymbolSet(const ResidentFont& font, unsigned number) {
  const SymbolSet* set = FindSymbolSet(number);
  if (!set) Fail(XlError::SymbolSetRemapUndefined, "symbol set " + std::to_string(number) + " is not known");
  const bool symbolSet = set->kind != SymbolSetKind::Text;
  // Symbolic fonts take only the Symbol or Dingbats sets, and text fonts only the Text sets; a
  // mismatch either way fails.
  if (symbolSet != font.symbolic) {
    Fail(XlError::SymbolSetRemapUndefined, std::string("symbol set ") + set->name + " does not apply to " +
                                               FontLabel(font.name));
  }
  return set;
}

void SetFont(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  auto font = std::make_shared<SelectedFont>();
  font->name = args.Text(attr::FontName);
  font->charSize = args.Number(attr::CharSize);
  font->symbolSet = args.Enum(attr::SymbolSet, 0, 65535);
  // Written as !(size > 0) so that NaN fails along with 0 and negative sizes.
  if (!(font->charSize > 0) || font->charSize > 1e6) {
    Fail(XlError::IllegalAttributeValue, "CharSize " + std::to_string(font->charSize));
  }
  // A downloaded font wins over a resident font of the same name, and its codes are used without
  // any symbol set.
  if ((font->downloaded = c.fonts.Find(font->name))) {
    // A downloaded font's codes are its characters' own.
  } else if (const ResidentFont* resident = FindResidentFont(font->name)) {
    font->residentSet = ResidentSymbolSet(*resident, font->symbolSet);
    font->resident = ResidentFace(c, *resident);
  } else {
    Fail(XlError::FontUndefined, FontLabel(font->name) + " is neither downloaded nor resident");
  }
  c.gs.text.font = std::move(font);
}

void SetCharAngle(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.text.angle = args.Number(attr::CharAngle);
}

void SetCharScale(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const PointXY scale = args.XY(attr::CharScale);
  // Negative scales are accepted and mirror the glyphs; zero, and magnitudes above 1e4, fail.
  if (scale.x == 0 || scale.y == 0 || std::fabs(scale.x) > 1e4 || std::fabs(scale.y) > 1e4) {
    Fail(XlError::IllegalAttributeValue, "CharScale (" + std::to_string(scale.x) + ", " + std::to_string(scale.y) + ")");
  }
  c.gs.text.scaleX = scale.x;
  c.gs.text.scaleY = scale.y;
}

void SetCharShear(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const PointXY shear = args.XY(attr::CharShear);
  if (std::fabs(shear.x) > 1e4 || std::fabs(shear.y) > 1e4) {
    Fail(XlError::IllegalAttributeValue, "CharShear (" + std::to_string(shear.x) + ", " + std::to_string(shear.y) + ")");
  }
  c.gs.text.shearX = shear.x;
  c.gs.text.shearY = shear.y;
}

void SetCharBoldValue(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const double bold = args.Number(attr::CharBoldValue);
  if (bold < 0 || bold > 1) Fail(XlError::IllegalAttributeValue, "CharBoldValue " + std::to_string(bold) + " is outside 0..1");
  c.gs.text.bold = bold;
}

void SetCharAttributes(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  // Both writing modes are stored, but LayOutText refuses mode 1 when text is drawn.
  c.gs.text.writingMode = args.Enum(attr::WritingMode, 0, 1);
}

// 0 substitutes nothing; 1 asks for the vertical forms of characters.
void SetCharSubMode(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const std::vector<double> modes = args.Array(attr::CharSubModeArray);
  // The array must hold exactly one value, 0 or 1.
  if (modes.size() != 1 || (modes[0] != 0 && modes[0] != 1)) {
    Fail(XlError::IllegalAttributeValue, "CharSubModeArray must be one value, 0 or 1");
  }
  c.gs.text.verticalSubstitution = modes[0] == 1;
}

std::vector<double> Spacing(OperatorArgs& args, std::uint16_t id, std::size_t count) {
  // An absent spacing attribute gives an empty vector, and LayOutText then uses the font's own
  // advances.
  if (!args.Has(id)) return {};
  const auto type = *args.TypeOf(id);
  if (type != pclxl::DataType::UByteArray && type != pclxl::DataType::SInt16Array &&
      type != pclxl::DataType::UInt16Array) {
    Fail(XlError::IllegalAttributeDataType, AttrName(id) + " must be a ubyte, sint16 or uint16 array");
  }
  std::vector<double> spacing = args.Array(id);
  // Given spacing must have one value per character code, so 3 codes with 2 XSpacingData values
  // fail.
  if (spacing.size() != count) {
    Fail(XlError::IllegalArraySize, AttrName(id) + " has " + std::to_string(spacing.size()) + " values for " +
                                        std::to_string(count) + " characters");
  }
  return spacing;
}

TextRun ReadRun(OperatorArgs& args) {
  const auto type = args.TypeOf(attr::TextData);
  // The type is checked only when TextData is present.
  if (type && *type != pclxl::DataType::UByteArray && *type != pclxl::DataType::UInt16Array) {
    Fail(XlError::IllegalAttributeDataType, "TextData must be a ubyte or uint16 array");
  }
  TextRun run;
  for (double code : args.Array(attr::TextData)) run.codes.push_back(static_cast<unsigned>(code));
  run.dx = Spacing(args, attr::XSpacingData, run.codes.size());
  run.dy = Spacing(args, attr::YSpacingData, run.codes.size());
  return run;
}

TextLine LayOut(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const TextRun run = ReadRun(args);
  return LayOutText(c.gs, run, c.unitsPerInchX, c.unitsPerInchY);
}

void MoveCursorTo(RenderContext& c, const TextLine& line) {
  c.gs.cursorX = line.endX;
  c.gs.cursorY = line.endY;
  // After the cursor moves to the end of the text, the open subpath is no longer treated as open.
  c.gs.subpathOpen = false;
}

void Text(RenderContext& c, OperatorArgs& args) {
  const TextLine line = LayOut(c, args);
  const SolidRows black(0);
  const auto brush = PatternRowsOf(c.gs.brush, c.gs.rasterOp.rop3, "brush");
  const IntRect limit = c.gs.clip.Box();
  double covered = 0;
  // A null brush paints nothing, but the text is still laid out and checked, and the cursor still
  // moves.
  if (c.gs.brush.kind != PaintSource::Kind::Null) {
    for (const PlacedGlyph& g : line.glyphs) {
      if (!g.bitmap && !g.face) continue;  // a character that prints nothing
      Mask mask;
      if (g.bitmap) {
        mask = BitmapGlyphMask(*g.bitmap, g.toDevice, limit);
      } else {
        DevicePath outline;
        g.face->AppendOutline(g.glyph, g.toDevice, g.embolden, outline);
        mask = FillMask(outline, CAIRO_FILL_RULE_WINDING, limit);
      }
      // Coverage adds up each glyph's mask box, even where boxes overlap. For example, 1000 glyphs
      // of 1000 × 1000 pixels reach the 1e9 bound, and one more glyph fails.
      covered += static_cast<double>(mask.box.Width()) * mask.box.Height();
      if (covered > kMostTextPixels) {
        Fail(XlError::InternalOverflow, "the characters cover more than " + std::to_string(kMostTextPixels) + " pixels");
      }
      // Each glyph is painted at once through PaintMask, with a solid source of 0 alongside the
      // brush rows.
      PaintMask(c, std::move(mask), black, *brush);
    }
  }
  MoveCursorTo(c, line);
}

void TextPath(RenderContext& c, OperatorArgs& args) {
  const TextLine line = LayOut(c, args);
  for (const PlacedGlyph& g : line.glyphs) {
    // Outlines go straight into the current path, and the size bound is checked after each glyph;
    // glyphs that print nothing add no segments.
    if (g.bitmap) AppendBitmapOutline(*g.bitmap, g.toDevice, c.gs.path);
    else if (g.face) g.face->AppendOutline(g.glyph, g.toDevice, g.embolden, c.gs.path);
    if (c.gs.path.Size() > kMostPathSegments) {
      Fail(XlError::InternalOverflow, "the path grows past " + std::to_string(kMostPathSegments) + " segments");
    }
  }
  MoveCursorTo(c, line);
}

}  // namespace

// Like AddStateOperators, this fills the table slots of the text operators' tags.
void AddTextOperators(OperatorTable& t) {
  t[0x56] = SetCharAttributes;
  t[0x64] = SetCharAngle;
  t[0x65] = SetCharScale;
  t[0x66] = SetCharShear;
  t[0x6F] = SetFont;
  t[0x7D] = SetCharBoldValue;
  t[0x81] = SetCharSubMode;
  t[0xA8] = Text;
  t[0xA9] = TextPath;
}

}  // namespace k460::pclxl_render
