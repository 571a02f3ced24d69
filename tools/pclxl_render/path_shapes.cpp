// Path geometry: elliptical arcs become Bézier curves of at most a quarter
// turn each; closed shapes run counterclockwise on the page.
#include "tools/pclxl_render/path_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace k460::pclxl_render {
namespace {

constexpr double kPi = std::numbers::pi;

struct Ellipse {
  double cx, cy, rx, ry;
  double X(double t) const { return cx + rx * std::cos(t); }
  double Y(double t) const { return cy + ry * std::sin(t); }
};

// The corners are ordered so that x1 <= x2 and y1 <= y2, so a box given by either pair of opposite
// corners yields the same shape.
BoxValue Normal(const BoxValue& b) {
  return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

Ellipse Inscribed(const BoxValue& box) {
  const BoxValue b = Normal(box);
  // For box (0,0)-(10,4), the centre is (5,2) with rx 5 and ry 2.
  return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2, (b.x2 - b.x1) / 2, (b.y2 - b.y1) / 2};
}

void UserLine(GraphicsState& gs, double x, double y) {
  cairo_matrix_transform_point(&gs.ctm, &x, &y);
  AddLine(gs, x, y);
}

void UserMove(GraphicsState& gs, double x, double y) {
  cairo_matrix_transform_point(&gs.ctm, &x, &y);
  MoveCursor(gs, x, y);
}

// Curves along `e` from angle t0 by `sweep` (positive: increasing angles,
// clockwise on the page); the path is at E(t0) already.
void UserArc(GraphicsState& gs, const Ellipse& e, double t0, double sweep) {
  // The 1e-9 keeps a sweep of exactly a quarter turn, or of several, from rounding up to an extra
  // piece. A full turn gives 4 pieces, and a zero sweep still gives 1.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // The handles are k times the radius along the tangent. For a quarter-turn step, k = 4/3 *
  // tan(pi/8), about 0.5523. A negative step makes k negative, so the handles point the other way.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a = t0 + i * step, b = a + step;
    // The tangent at angle t is (-rx sin t, ry cos t). The first handle leaves E(a) forward along
    // it, and the second comes back into E(b) against it.
    double p[6] = {e.X(a) - k * e.rx * std::sin(a), e.Y(a) + k * e.ry * std::cos(a),
                   e.X(b) + k * e.rx * std::sin(b), e.Y(b) - k * e.ry * std::cos(b), e.X(b), e.Y(b)};
    // The points are built in user space and mapped afterwards. An affine map of a Bézier's
    // control points maps the whole curve, so rotation or shear in the CTM is followed exactly.
    for (int j = 0; j < 6; j += 2) cairo_matrix_transform_point(&gs.ctm, &p[j], &p[j + 1]);
    AddCurve(gs, p[0], p[1], p[2], p[3], p[4], p[5]);
  }
}

// The ellipse's angle toward a point (the angle t where the ray from the
// centre through the point meets the ellipse).
double AngleOf(const Ellipse& e, const PointXY& p) { return std::atan2((p.y - e.cy) * e.rx, (p.x - e.cx) * e.ry); }

}  // namespace

// Only the cursor moves here. The path is not touched until the next segment calls StartSubpath.
void MoveCursor(GraphicsState& gs, double x, double y) {
  gs.cursorX = x;
  gs.cursorY = y;
  gs.subpathOpen = false;
}

// The move is added lazily, at the first segment after a cursor move. The recorded start is where
// CloseSubpath returns the cursor.
static void StartSubpath(GraphicsState& gs) {
  if (gs.subpathOpen) return;
  gs.path.MoveTo(gs.cursorX, gs.cursorY);
  gs.subpathOpen = true;
  gs.subpathStartX = gs.cursorX;
  gs.subpathStartY = gs.cursorY;
}

void AddLine(GraphicsState& gs, double x, double y) {
  StartSubpath(gs);
  gs.path.LineTo(x, y);
  gs.cursorX = x;
  gs.cursorY = y;
}

void AddCurve(GraphicsState& gs, double x1, double y1, double x2, double y2, double x3, double y3) {
  StartSubpath(gs);
  gs.path.CurveTo(x1, y1, x2, y2, x3, y3);
  gs.cursorX = x3;
  gs.cursorY = y3;
}

void CloseSubpath(GraphicsState& gs) {
  // Closing with no open subpath does nothing. After a close, the cursor sits at the subpath's
  // start and no subpath is open.
  if (!gs.subpathOpen) return;
  gs.path.Close();
  MoveCursor(gs, gs.subpathStartX, gs.subpathStartY);
}

void AddRectangle(GraphicsState& gs, const BoxValue& box) {
  const BoxValue b = Normal(box);
  UserMove(gs, b.x1, b.y1);
  UserLine(gs, b.x1, b.y2);
  UserLine(gs, b.x2, b.y2);
  UserLine(gs, b.x2, b.y1);
  CloseSubpath(gs);
}

void AddEllipse(GraphicsState& gs, const BoxValue& box) {
  const Ellipse e = Inscribed(box);
  // The ellipse starts at angle 0, its rightmost point. A sweep of -2pi runs counterclockwise on
  // the page in four quarter curves.
  UserMove(gs, e.X(0), e.Y(0));
  UserArc(gs, e, 0, -2 * kPi);
  CloseSubpath(gs);
}

void AddRoundRectangle(GraphicsState& gs, const BoxValue& box, const PointXY& cornerSize) {
  const BoxValue b = Normal(box);
  // The corner radii are half of EllipseDimension, capped at half the box. For a 100 x 40 box with
  // dimension (30, 60), rx is 15 and ry is 20.
  const double rx = std::min(std::fabs(cornerSize.x) / 2, (b.x2 - b.x1) / 2);
  const double ry = std::min(std::fabs(cornerSize.y) / 2, (b.y2 - b.y1) / 2);
  // Corners counterclockwise from the top left, each a quarter ellipse.
  const Ellipse corners[4] = {{b.x1 + rx, b.y1 + ry, rx, ry},
                              {b.x1 + rx, b.y2 - ry, rx, ry},
                              {b.x2 - rx, b.y2 - ry, rx, ry},
                              {b.x2 - rx, b.y1 + ry, rx, ry}};
  // With y down, -pi/2 is the top of the top-left corner ellipse, at y = b.y1. Each corner then
  // sweeps a quarter turn counterclockwise, and a line joins it to the next corner's start.
  const double starts[4] = {-kPi / 2, kPi, kPi / 2, 0};
  UserMove(gs, corners[0].X(starts[0]), corners[0].Y(starts[0]));
  StartSubpath(gs);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) UserLine(gs, corners[i].X(starts[i]), corners[i].Y(starts[i]));
    UserArc(gs, corners[i], starts[i], -kPi / 2);
  }
  CloseSubpath(gs);
}

void AddArc(GraphicsState& gs, const BoxValue& box, const PointXY& start, const PointXY& end, ArcDirection direction,
            ArcClosing closing) {
  const Ellipse e = Inscribed(box);
  // The differences are scaled by the other radius, so the angle found is where the ray through
  // the point meets the ellipse. For rx 2 and ry 1, the offset (1,1) gives atan2(2,1), about 63.4
  // degrees, and E(t) is about (0.894, 0.894) from the centre, which lies on that ray.
  const double t0 = AngleOf(e, start), t1 = AngleOf(e, end);
  // t1 - t0 lies within (-2pi, 2pi), so adding 4pi keeps fmod's argument positive. For t0 = 0 and
  // t1 = -pi/2, this gives 3.5pi mod 2pi = 1.5pi clockwise.
  double sweep = std::fmod(t1 - t0 + 4 * kPi, 2 * kPi);  // clockwise, 0 ≤ sweep < 2π
  if (sweep < 1e-12) sweep = 2 * kPi;                    // the same ray: the whole ellipse
  // A counterclockwise sweep is the rest of the turn, negated. 1.5pi becomes -0.5pi, and a full
  // 2pi becomes 0, which the next line turns into a full counterclockwise turn.
  if (direction == ArcDirection::Counterclockwise) sweep -= 2 * kPi;
  if (sweep == 0) sweep = -2 * kPi;
  // A pie's subpath starts at the centre, so its close draws the second radius. A chord's close
  // draws the straight line from the arc's end back to its start.
  if (closing == ArcClosing::Pie) {
    UserMove(gs, e.cx, e.cy);
    UserLine(gs, e.X(t0), e.Y(t0));
  } else {
    UserMove(gs, e.X(t0), e.Y(t0));
    StartSubpath(gs);
  }
  UserArc(gs, e, t0, sweep);
  if (closing != ArcClosing::Open) CloseSubpath(gs);
}

}  // namespace k460::pclxl_render
