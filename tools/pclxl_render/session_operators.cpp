// Sessions, data sources, pages, the graphics state stack and the page's
// coordinate system.
#include <cmath>
#include <numbers>

#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// User units per inch of a UnitsPerMeasure and Measure pair.
PointXY UnitsPerInch(OperatorArgs& args) {
  static constexpr double kMeasuresPerInch[] = {1, 25.4, 254};  // inch, millimetre, tenth of a millimetre
  // Measure 1 with UnitsPerMeasure (10, 10) gives 10 × 25.4 = 254 units per inch.
  const double perInch = kMeasuresPerInch[args.Enum(attr::Measure, 0, 2)];
  const PointXY units = args.XY(attr::UnitsPerMeasure);
  if (units.x <= 0 || units.y <= 0) Fail(XlError::IllegalAttributeValue, "UnitsPerMeasure must be positive");
  return {units.x * perInch, units.y * perInch};
}

void BeginSession(RenderContext& c, OperatorArgs& args) {
  if (c.inSession) Fail(XlError::IllegalOperatorSequence, "a session is already open");
  const PointXY units = UnitsPerInch(args);
  args.Accept(attr::ErrorReport);  // where errors go, not what is drawn
  // Set only after the units were read, so a failure leaves the session closed.
  c.inSession = true;
  c.unitsPerInchX = units.x;
  c.unitsPerInchY = units.y;
  // Each session starts low byte first, whatever an OpenDataSource of an earlier session chose.
  c.dataLowByteFirst = true;
}

void EndSession(RenderContext& c, OperatorArgs&) {
  if (!c.inSession) Fail(XlError::IllegalOperatorSequence, "no session is open");
  if (c.inPage) Fail(XlError::IllegalOperatorSequence, "the session ends inside a page");
  c.inSession = false;
  // Also closes a data source left open and drops every pattern, session ones included.
  c.dataSourceOpen = false;
  c.patterns.EndSession();
}

void OpenDataSource(RenderContext& c, OperatorArgs& args) {
  if (!c.inSession) Fail(XlError::IllegalOperatorSequence, "no session is open");
  if (c.dataSourceOpen) Fail(XlError::DataSourceNotClosed, "a data source is already open");
  args.Enum(attr::SourceType, 0, 0);  // the default data source: the job's own stream
  // DataOrg 1 selects low byte first and 0 high byte first.
  c.dataLowByteFirst = args.Enum(attr::DataOrg, 0, 1) == 1;
  c.dataSourceOpen = true;
}

void CloseDataSource(RenderContext& c, OperatorArgs&) {
  if (!c.dataSourceOpen) Fail(XlError::DataSourceNotOpen, "no data source is open");
  c.dataSourceOpen = false;
}

// Needs the new page's canvas and geometry in place: the clip covers PageRect, the CTM is the page
// default, and the cursor starts at the user origin's device point.
void ResetGraphicsState(RenderContext& c) {
  c.gs = GraphicsState{};
  c.gs.ctm = c.geometry.defaultCtm;
  c.gs.clip = ClipRegion::WholeArea(c.PageRect());
  c.gs.cursorX = c.gs.ctm.x0;
  c.gs.cursorY = c.gs.ctm.y0;
  c.saved.clear();
}

void BeginPage(RenderContext& c, OperatorArgs& args) {
  if (!c.inSession) Fail(XlError::IllegalOperatorSequence, "no session is open");
  if (c.inPage) Fail(XlError::IllegalOperatorSequence, "a page is already under way");
  // The dpi option overrides both axes; otherwise device pixels per inch equal session units per
  // inch, e.g. 600.
  const double dpiX = c.options.dpi.value_or(c.unitsPerInchX), dpiY = c.options.dpi.value_or(c.unitsPerInchY);
  c.geometry = ReadPageGeometry(args, c.unitsPerInchX, c.unitsPerInchY, dpiX, dpiY);
  c.canvas.width = c.geometry.width;
  c.canvas.height = c.geometry.height;
  // The product is computed in size_t, not int; every pixel starts at 255.
  c.canvas.gray.assign(static_cast<std::size_t>(c.canvas.width) * c.canvas.height, 255);
  c.inPage = true;
  ResetGraphicsState(c);
}

void EndPage(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  Page page;
  page.copies = args.OptionalEnum(attr::PageCopies, 1, 65535).value_or(1);
  page.width = c.canvas.width;
  page.height = c.canvas.height;
  // The pixels move to the page and the canvas is then reset, leaving no moved-from vector behind.
  page.gray = std::move(c.canvas.gray);
  page.orientation = c.geometry.orientation;
  c.canvas = GrayPage{};
  c.inPage = false;
  c.saved.clear();
  c.gs = GraphicsState{};
  // Temporary and page patterns end here; session patterns stay.
  c.patterns.EndPage();
  // Once the sink has refused a page, later pages are still processed but no longer handed to it.
  if (!c.stopped && !c.onPage(std::move(page))) c.stopped = true;
}

void Comment(RenderContext&, OperatorArgs& args) { args.Accept(attr::CommentData); }

void PushGS(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  c.saved.push_back(c.gs);
}

void PopGS(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  if (c.saved.empty()) Fail(XlError::GraphicsStateStackEmpty, "no graphics state was pushed");
  c.gs = std::move(c.saved.back());
  c.saved.pop_back();
}

void SetPageDefaultCTM(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  // Only the CTM goes back; clip, cursor and saved states stay.
  c.gs.ctm = c.geometry.defaultCtm;
}

void SetPageOrigin(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const PointXY origin = args.XY(attr::PageOrigin);
  // cairo_matrix_translate applies the offset before the current transform, so the origin is given
  // in current user units, with the present rotation and scale.
  cairo_matrix_translate(&c.gs.ctm, origin.x, origin.y);
}

// Positive angles turn the x axis toward the y axis (clockwise on the page).
void SetPageRotation(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const double degrees = args.Number(attr::PageAngle);
  // Degrees to radians, 90 becoming pi/2; the turn acts in user space ahead of the existing CTM.
  cairo_matrix_rotate(&c.gs.ctm, degrees * std::numbers::pi / 180);
}

// A scale pair, or new units (UnitsPerMeasure with Measure) that the
// session's units are scaled to.
void SetPageScale(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  PointXY scale;
  if (args.Has(attr::PageScale)) {
    scale = args.XY(attr::PageScale);
  } else {
    const PointXY units = UnitsPerInch(args);
    // A session at 600 units per inch and new units of 300 per inch give scale 2: one new unit
    // spans two old ones.
    scale = {c.unitsPerInchX / units.x, c.unitsPerInchY / units.y};
  }
  // Only zero is refused; negative factors pass and mirror the axis.
  if (scale.x == 0 || scale.y == 0) Fail(XlError::IllegalAttributeValue, "a page scale of 0 is not rendered");
  cairo_matrix_scale(&c.gs.ctm, scale.x, scale.y);
}

}  // namespace

void RenderContext::RequirePage() const {
  if (!inPage) Fail(XlError::IllegalOperatorSequence, "not inside a page (no BeginPage)");
}

void RenderContext::RequireSession() const {
  if (!inSession) Fail(XlError::IllegalOperatorSequence, "no session is open");
}

void AddSessionOperators(OperatorTable& t) {
  // Indexes are the operators' one-byte codes.
  t[0x41] = BeginSession;
  t[0x42] = EndSession;
  t[0x43] = BeginPage;
  t[0x44] = EndPage;
  t[0x47] = Comment;
  t[0x48] = OpenDataSource;
  t[0x49] = CloseDataSource;
  t[0x60] = PopGS;
  t[0x61] = PushGS;
  t[0x74] = SetPageDefaultCTM;
  t[0x75] = SetPageOrigin;
  t[0x76] = SetPageRotation;
  t[0x77] = SetPageScale;
}

}  // namespace k460::pclxl_render
