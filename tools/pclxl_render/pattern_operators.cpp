// Raster patterns: BeginRastPattern defines a cell of SourceWidth ×
// SourceHeight pixels drawn on DestinationSize user units, ReadRastPattern
// brings its rows and EndRastPattern keeps it under PatternDefineID for its
// persistence (temporary and page patterns end with the page).
#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

void BeginRastPattern(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  RasterFormat format = ReadRasterFormat(args, c.gs.colorSpace);
  const PointXY size = args.XY(attr::DestinationSize);
  // A positive size keeps the cell-to-device scale nonzero in both axes.
  if (size.x <= 0 || size.y <= 0) Fail(XlError::IllegalAttributeValue, "DestinationSize must be positive");
  const int id = static_cast<int>(args.Number(attr::PatternDefineID));
  const auto lifetime = static_cast<PatternStore::Lifetime>(args.Enum(attr::PatternPersistence, 0, 2));
  const cairo_matrix_t& m = c.gs.ctm;
  // These are user units per pattern pixel. For example, 8 pixels drawn on 16 units give sx = 2.
  const double sx = size.x / format.width, sy = size.y / format.height;
  cairo_matrix_t toDevice;
  // This is the CTM's linear part with the x column scaled by sx and the y column by sy. Its
  // translation is zero, so it maps offsets within the cell to device offsets.
  cairo_matrix_init(&toDevice, m.xx * sx, m.yx * sx, m.xy * sy, m.yy * sy, 0, 0);
  // While a definition is under way, Run rejects every operator except ReadRastPattern and
  // EndRastPattern.
  c.patternDefinition.emplace(
      PatternUnderWay{RasterCollector(std::move(format), c.dataLowByteFirst), id, lifetime, toDevice});
}

void ReadRastPattern(RenderContext& c, OperatorArgs& args) {
  if (!c.patternDefinition) Fail(XlError::IllegalOperatorSequence, "no BeginRastPattern before it");
  c.patternDefinition->rows.ReadBlock(args);
}

void EndRastPattern(RenderContext& c, OperatorArgs&) {
  if (!c.patternDefinition) Fail(XlError::IllegalOperatorSequence, "no BeginRastPattern before it");
  // The definition is moved out and cleared before the checks below, so a failing check leaves no
  // definition open.
  const PatternUnderWay definition = std::move(*c.patternDefinition);
  c.patternDefinition.reset();
  definition.rows.CheckComplete();
  auto pattern = std::make_shared<RasterPattern>();
  pattern->width = definition.rows.Format().width;
  pattern->height = definition.rows.Format().height;
  pattern->gray = definition.rows.Gray();
  pattern->deviceToCell = definition.cellToDevice;
  // The matrix is inverted in place to map device pixels back into the cell. It fails when the
  // CTM's linear part is singular.
  if (cairo_matrix_invert(&pattern->deviceToCell) != CAIRO_STATUS_SUCCESS) Fail(XlError::IllegalAttributeValue, "the pattern's scale is singular");
  c.patterns.Define(definition.id, definition.lifetime, std::move(pattern));
}

}  // namespace

void AddPatternOperators(OperatorTable& t) {
  t[0xB3] = BeginRastPattern;
  t[0xB4] = ReadRastPattern;
  t[0xB5] = EndRastPattern;
}

}  // namespace k460::pclxl_render
