// Building the current path: cursor moves, lines and Béziers (given as
// attributes or as embedded points), and the closed shapes.
#include <cstring>

#include "tools/pclxl_render/path_shapes.h"
#include "tools/pclxl_render/render_context.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// The points of NumberOfPoints, PointType and the embedded data: unsigned
// and signed bytes (types 0 and 1) or 16-bit values (2 and 3), x before y.
std::vector<PointXY> EmbeddedPoints(RenderContext& c, OperatorArgs& args) {
  // With at most 65535 points of 2-byte values, count * 2 * size reaches 262140 at most, which
  // fits the unsigned product below.
  const unsigned count = args.Enum(attr::NumberOfPoints, 1, 65535);
  const unsigned type = args.Enum(attr::PointType, 0, 3);
  const std::string_view data = args.Data();
  const std::size_t size = type < 2 ? 1 : 2;
  // Each point needs two values, x and y. For example, 3 points of PointType 1 need 6 bytes, and 3
  // points of PointType 3 need 12.
  if (data.size() != count * 2 * size) {
    Fail(XlError::IllegalArraySize, std::to_string(count) + " points of PointType " + std::to_string(type) + " need " +
         std::to_string(count * 2 * size) + " data bytes, not " + std::to_string(data.size()));
  }
  // The lambda reads the i-th value, not the i-th point, at byte offset i * size.
  auto at = [&](std::size_t i) -> double {
    const auto* b = reinterpret_cast<const std::uint8_t*>(data.data()) + i * size;
    switch (type) {
      case 0:
        return b[0];
      case 1:
        return static_cast<std::int8_t>(b[0]);
      default: {
        // The byte order comes from the stream's binding. Bytes 01 FF, low byte first, give
        // 0xFF01: 65281 as type 2, or -255 as type 3 after the int16 cast.
        const unsigned v = c.dataLowByteFirst ? (b[0] | b[1] << 8) : (b[0] << 8 | b[1]);
        return type == 2 ? static_cast<double>(v) : static_cast<double>(static_cast<std::int16_t>(v));
      }
    }
  };
  std::vector<PointXY> points(count);
  // Even values are x and odd values are y, so point i is values 2i and 2i + 1.
  for (unsigned i = 0; i < count; ++i) points[i] = {at(2 * i), at(2 * i + 1)};
  return points;
}

// The points of a line or curve operator: the attributes named, or the
// embedded points.
std::vector<PointXY> SegmentPoints(RenderContext& c, OperatorArgs& args, std::initializer_list<std::uint16_t> ids) {
  // A segment's points come either from embedded data or from its named attributes, never both.
  if (args.Has(attr::NumberOfPoints)) {
    for (std::uint16_t id : ids)
      if (args.Has(id)) Fail(XlError::IllegalAttribute, "both " + AttrName(id) + " and embedded points");
    return EmbeddedPoints(c, args);
  }
  std::vector<PointXY> points;
  // The points follow the order of `ids`, so a Bézier gets ControlPoint1, ControlPoint2 and
  // EndPoint in that order.
  for (std::uint16_t id : ids) points.push_back(args.XY(id));
  return points;
}

// The whole CTM, translation included, maps a user point to device pixels.
PointXY ToDevice(const GraphicsState& gs, PointXY p) {
  cairo_matrix_transform_point(&gs.ctm, &p.x, &p.y);
  return p;
}

// The offset is transformed as a distance, without translation, and then added to the device
// cursor. A relative point is therefore a user-unit offset from wherever the cursor is now.
PointXY FromCursor(const GraphicsState& gs, PointXY d) {
  cairo_matrix_transform_distance(&gs.ctm, &d.x, &d.y);
  return {gs.cursorX + d.x, gs.cursorY + d.y};
}

// The cursor is kept. Only the path is cleared, and the subpath is marked closed so the next
// segment begins with a move to the cursor.
void NewPath(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  c.gs.path.Clear();
  c.gs.subpathOpen = false;
}

void SetCursor(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const PointXY p = ToDevice(c.gs, args.XY(attr::Point));
  // MoveCursor marks no subpath open, so a later line or curve starts a new subpath at this point.
  MoveCursor(c.gs, p.x, p.y);
}

void SetCursorRel(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  const PointXY p = FromCursor(c.gs, args.XY(attr::Point));
  MoveCursor(c.gs, p.x, p.y);
}

void LinePath(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  // Each point adds one line, and AddLine moves the cursor. With LineRelPath, each embedded point
  // is thus relative to the previous line's end.
  for (const PointXY& p : SegmentPoints(c, args, {attr::EndPoint})) {
    const PointXY d = ToDevice(c.gs, p);
    AddLine(c.gs, d.x, d.y);
  }
}

void LineRelPath(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  for (const PointXY& p : SegmentPoints(c, args, {attr::EndPoint})) {
    const PointXY d = FromCursor(c.gs, p);
    AddLine(c.gs, d.x, d.y);
  }
}

void Beziers(RenderContext& c, OperatorArgs& args, bool relative) {
  c.RequirePage();
  const std::vector<PointXY> points =
      SegmentPoints(c, args, {attr::ControlPoint1, attr::ControlPoint2, attr::EndPoint});
  // Named attributes always give three points, so only embedded data can fail here. For example, 7
  // points fail.
  if (points.size() % 3 != 0) Fail(XlError::IllegalArraySize, std::to_string(points.size()) + " points are no whole number of Béziers");
  for (std::size_t i = 0; i < points.size(); i += 3) {
    // Relative points are offsets from the curve's start.
    PointXY d[3];
    // FromCursor reads the cursor, which AddCurve moves only after all three points are mapped.
    // The next curve's offsets are therefore from this curve's end point.
    for (int k = 0; k < 3; ++k) d[k] = relative ? FromCursor(c.gs, points[i + k]) : ToDevice(c.gs, points[i + k]);
    AddCurve(c.gs, d[0].x, d[0].y, d[1].x, d[1].y, d[2].x, d[2].y);
  }
}

void BezierPath(RenderContext& c, OperatorArgs& args) { Beziers(c, args, false); }
void BezierRelPath(RenderContext& c, OperatorArgs& args) { Beziers(c, args, true); }

void CloseSubPath(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  CloseSubpath(c.gs);
}

void RectanglePath(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  AddRectangle(c.gs, args.Box(attr::BoundingBox));
}

void EllipsePath(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  AddEllipse(c.gs, args.Box(attr::BoundingBox));
}

void RoundRectanglePath(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  AddRoundRectangle(c.gs, args.Box(attr::BoundingBox), args.XY(attr::EllipseDimension));
}

void Arc(RenderContext& c, OperatorArgs& args, ArcClosing closing) {
  c.RequirePage();
  const BoxValue box = args.Box(attr::BoundingBox);
  const PointXY start = args.XY(attr::StartPoint), end = args.XY(attr::EndPoint);
  // Without ArcDirection arcs run counterclockwise.
  const unsigned direction = args.OptionalEnum(attr::ArcDirection, 0, 1).value_or(1);
  // ArcDirection 0 is clockwise and 1 is counterclockwise.
  AddArc(c.gs, box, start, end, direction == 0 ? ArcDirection::Clockwise : ArcDirection::Counterclockwise, closing);
}

void ArcPath(RenderContext& c, OperatorArgs& args) { Arc(c, args, ArcClosing::Open); }
void ChordPath(RenderContext& c, OperatorArgs& args) { Arc(c, args, ArcClosing::Chord); }
void PiePath(RenderContext& c, OperatorArgs& args) { Arc(c, args, ArcClosing::Pie); }

}  // namespace

// Each entry maps an operator byte to its handler. Codes not set here stay empty in the table.
void AddPathOperators(OperatorTable& t) {
  t[0x6B] = SetCursor;
  t[0x6C] = SetCursorRel;
  t[0x84] = CloseSubPath;
  t[0x85] = NewPath;
  t[0x91] = ArcPath;
  t[0x93] = BezierPath;
  t[0x95] = BezierRelPath;
  t[0x97] = ChordPath;
  t[0x99] = EllipsePath;
  t[0x9B] = LinePath;
  t[0x9D] = LineRelPath;
  t[0x9F] = PiePath;
  t[0xA1] = RectanglePath;
  t[0xA3] = RoundRectanglePath;
}

// The shape operators that paint at once build their path with these.
OperatorHandler PathBuilderFor(std::uint8_t code) {
  // A fresh value-initialised table is built on each call, so codes that are not path operators
  // return an empty handler.
  OperatorTable t{};
  AddPathOperators(t);
  return t[code];
}

}  // namespace k460::pclxl_render
