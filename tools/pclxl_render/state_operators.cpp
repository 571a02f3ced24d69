// Colour space, brush and pen, raster operation, transparency, line style
// and fill rules of the graphics state.
#include <algorithm>
#include <cmath>

#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

constexpr unsigned kGray = 1, kRgb = 2, kEightBit = 2;

void SetColorSpace(RenderContext& c, OperatorArgs& args) {
  // Each setter calls RequirePage before it reads any attribute, so it changes nothing in the
  // graphics state unless that check passes.
  c.RequirePage();
  // The space is built fresh and then moved in at the end, so a SetColorSpace without palette
  // attributes drops any palette set earlier.
  ColorSpace space;
  space.rgb = args.Enum(attr::ColorSpace, kGray, kRgb) == kRgb;
  // Either palette attribute alone starts palette handling; PaletteDepth must then read as the
  // value kEightBit, and PaletteData must be present as well.
  if (args.Has(attr::PaletteData) || args.Has(attr::PaletteDepth)) {
    if (args.Enum(attr::PaletteDepth, 0, 2) != kEightBit) Fail(XlError::NotRendered, "palettes of other than 8-bit entries are not rendered");
    const std::vector<double> data = args.Array(attr::PaletteData);
    // An RGB palette entry is three bytes and a gray one is a single byte. For example, 6 RGB
    // bytes make 2 entries, while 5 bytes fail below.
    const std::size_t perEntry = space.rgb ? 3 : 1;
    if (data.empty() || data.size() % perEntry != 0) {
      Fail(XlError::IllegalArraySize, "PaletteData of " + std::to_string(data.size()) + " bytes does not hold whole entries");
    }
    for (std::size_t i = 0; i < data.size(); i += perEntry) {
      // Each palette entry is stored as one gray byte: RGB entries go through Luminance, and gray
      // entries are used as they stand.
      space.paletteGray.push_back(space.rgb ? Luminance(data[i], data[i + 1], data[i + 2])
                                            : static_cast<std::uint8_t>(data[i]));
    }
    space.hasPalette = true;
  }
  c.gs.colorSpace = std::move(space);
}

// Real components are scaled from 0.0..1.0 to a byte with rounding, so 0.5 gives lround(127.5) =
// 128. Integer components must be whole numbers in 0..255 and are used unchanged.
std::uint8_t Component(double v, bool real) {
  if (real) {
    if (v < 0 || v > 1) Fail(XlError::IllegalAttributeValue, "a colour component of " + std::to_string(v) + " is outside 0.0..1.0");
    return static_cast<std::uint8_t>(std::lround(v * 255));
  }
  if (v < 0 || v > 255 || v != std::floor(v)) Fail(XlError::IllegalAttributeValue, "a colour component of " + std::to_string(v) + " is outside 0..255");
  return static_cast<std::uint8_t>(v);
}

// A brush or pen from its attributes; `nullId` is NullBrush or NullPen.
PaintSource ReadPaintSource(RenderContext& c, OperatorArgs& args, std::uint16_t nullId) {
  PaintSource source;
  const ColorSpace& space = c.gs.colorSpace;
  // Each Has counts as 0 or 1, so the sum is the number of the four ways of naming a paint that
  // were given. Zero or two or more all fail.
  const int given =
      args.Has(nullId) + args.Has(attr::GrayLevel) + args.Has(attr::RGBColor) + args.Has(attr::PatternSelectID);
  if (given != 1)
    Fail(XlError::MissingAttribute, "exactly one of " + AttrName(nullId) + ", GrayLevel, RGBColor and PatternSelectID must be given");
  if (args.Has(nullId)) {
    // The value is read only for its check: it must be 0.
    args.Enum(nullId, 0, 0);
    source.kind = PaintSource::Kind::Null;
  } else if (args.Has(attr::GrayLevel)) {
    const bool real = args.TypeOf(attr::GrayLevel) == pclxl::DataType::Real32;
    const double level = args.Number(attr::GrayLevel);
    // With a palette, the level must be a whole, non-real index below the palette's size. With 4
    // entries, 3 gives the last entry and 4 fails.
    if (space.hasPalette) {
      // With a palette the level is an index into it.
      if (real || level < 0 || level >= space.paletteGray.size() || level != std::floor(level)) {
        Fail(XlError::IllegalAttributeValue, "GrayLevel " + std::to_string(level) + " is no entry of the palette of " +
             std::to_string(space.paletteGray.size()));
      }
      source.gray = space.paletteGray[static_cast<std::size_t>(level)];
    } else {
      // Without a palette, a gray level is accepted only in the gray space; in the RGB space an
      // RGBColor is needed.
      if (space.rgb) Fail(XlError::ColorSpaceMismatch, "GrayLevel in the RGB colour space");
      source.gray = Component(level, real);
    }
  } else if (args.Has(attr::RGBColor)) {
    if (!space.rgb || space.hasPalette) Fail(XlError::ColorSpaceMismatch, "RGBColor needs the RGB colour space without a palette");
    // Whether the array is of reals decides how Component reads each of the three values: 0.0..1.0
    // for reals, 0..255 otherwise.
    const bool real = args.TypeOf(attr::RGBColor) == pclxl::DataType::Real32Array;
    const std::vector<double> rgb = args.Array(attr::RGBColor);
    if (rgb.size() != 3) Fail(XlError::IllegalArraySize, "RGBColor must have 3 components, not " + std::to_string(rgb.size()));
    source.gray = Luminance(Component(rgb[0], real), Component(rgb[1], real), Component(rgb[2], real));
  } else {
    // The pattern must already be defined in c.patterns when the brush or pen is set. An unknown
    // id fails here rather than when painting.
    const int id = static_cast<int>(args.Number(attr::PatternSelectID));
    source.kind = PaintSource::Kind::Pattern;
    source.pattern = c.patterns.Find(id);
    if (!source.pattern) Fail(XlError::RasterPatternUndefined, "pattern " + std::to_string(id) + " is not defined");
    if (auto origin = args.OptionalXY(attr::PatternOrigin)) {
      source.originX = origin->x;
      source.originY = origin->y;
      // The origin is taken through the current CTM, so it stays where it was in device space even
      // if the CTM changes later.
      cairo_matrix_transform_point(&c.gs.ctm, &source.originX, &source.originY);
    }
  }
  return source;
}

// The brush and the pen share ReadPaintSource and differ only in which null attribute is accepted.
void SetBrushSource(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.brush = ReadPaintSource(c, args, attr::NullBrush);
}

void SetPenSource(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.pen = ReadPaintSource(c, args, attr::NullPen);
}

void SetROP(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  // Any of the 256 ROP3 codes is stored. Only its range is checked here.
  c.gs.rasterOp.rop3 = static_cast<std::uint8_t>(args.Enum(attr::ROP3, 0, 255));
}

void SetSourceTxMode(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  // The two transparency modes are separate flags of the raster operation, and a TxMode of 1 sets
  // the flag.
  c.gs.rasterOp.sourceTransparent = args.Enum(attr::TxMode, 0, 1) == 1;
}

void SetPaintTxMode(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.rasterOp.patternTransparent = args.Enum(attr::TxMode, 0, 1) == 1;
}

void SetPenWidth(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const double width = args.Number(attr::PenWidth);
  // A width of 0 is accepted; only negative widths fail.
  if (width < 0) Fail(XlError::IllegalAttributeValue, "a negative PenWidth");
  c.gs.stroke.width = width;
}

void SetLineCap(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  const unsigned cap = args.Enum(attr::LineCapStyle, 0, 3);
  // Value 3 passes the Enum range but has no entry in kCaps, so it must fail before the array is
  // indexed.
  if (cap == 3) Fail(XlError::NotRendered, "LineCapStyle 3 (triangle caps) is not rendered");
  c.gs.stroke.cap = kCaps[cap];
}

void SetLineJoin(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  const unsigned join = args.Enum(attr::LineJoinStyle, 0, 3);
  // As with caps, value 3 must fail before it is used as an index into the three joins.
  if (join == 3) Fail(XlError::NotRendered, "LineJoinStyle 3 (no joins) is not rendered");
  c.gs.stroke.join = kJoins[join];
}

// The miter limit is the longest miter, in pen widths; 0 asks for the
// default, 10.
void SetMiterLimit(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const double limit = args.Number(attr::MiterLength);
  if (limit < 0) Fail(XlError::IllegalAttributeValue, "a negative MiterLength");
  // Limits between 0 and 1 are raised to 1, so 0.5 gives 1, while 0 means 10.
  c.gs.stroke.miterLimit = limit == 0 ? 10 : std::max(1.0, limit);
}

void SetLineDash(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  if (args.Has(attr::SolidLine)) {
    // SolidLine and LineDashStyle exclude each other. A solid line clears the dashes and resets
    // the offset.
    if (args.Has(attr::LineDashStyle)) Fail(XlError::IllegalAttribute, "both SolidLine and LineDashStyle");
    args.Enum(attr::SolidLine, 0, 0);
    c.gs.stroke.dashes.clear();
    c.gs.stroke.dashOffset = 0;
    return;
  }
  std::vector<double> dashes = args.Array(attr::LineDashStyle);
  // 1 to 20 lengths are accepted, none may be negative, and they may not all be 0. For example,
  // {0, 0} fails but {0, 5} is taken.
  if (dashes.empty() || dashes.size() > 20) Fail(XlError::IllegalArraySize, "LineDashStyle must have 1 to 20 lengths");
  if (std::any_of(dashes.begin(), dashes.end(), [](double d) { return d < 0; })) Fail(XlError::IllegalAttributeValue, "a negative dash length");
  if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; })) Fail(XlError::IllegalAttributeValue, "every dash length is 0");
  c.gs.stroke.dashes = std::move(dashes);
  // A missing DashOffset means 0, so an offset from an earlier dash pattern never carries over.
  c.gs.stroke.dashOffset = args.OptionalNumber(attr::DashOffset).value_or(0);
}

void SetFillMode(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  // FillMode and ClipMode map alike: 1 gives even-odd, and 0 gives nonzero winding.
  c.gs.fillRule = args.Enum(attr::FillMode, 0, 1) == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

void SetClipMode(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.clipRule = args.Enum(attr::ClipMode, 0, 1) == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

}  // namespace

void AddStateOperators(OperatorTable& t) {
  // Handlers are registered by operator tag; each slot set here replaces what the table held for
  // that tag.
  t[0x63] = SetBrushSource;
  t[0x6A] = SetColorSpace;
  t[0x6E] = SetFillMode;
  t[0x70] = SetLineDash;
  t[0x71] = SetLineCap;
  t[0x72] = SetLineJoin;
  t[0x73] = SetMiterLimit;
  t[0x78] = SetPaintTxMode;
  t[0x79] = SetPenSource;
  t[0x7A] = SetPenWidth;
  t[0x7B] = SetROP;
  t[0x7C] = SetSourceTxMode;
  t[0x7F] = SetClipMode;
}

}  // namespace k460::pclxl_render
