/*
 * Works out the intersection of nested clip shapes as rectangles of whole device pixels.
 * Coordinates arrive as FIX values, sixteen to a pixel. Paths are flattened into edges stored top
 * to bottom, and each shape is scanned row by row into sorted, disjoint, half-open spans, but only
 * over the box that all shapes' bounds share. The first shape's rows are intersected with those of
 * each further shape, then runs of identical rows become one rectangle per span. Shapes with rect
 * set skip the scan, and UprightRectangle is what recognises a path as such a rectangle.
 */
#include "tools/k460/clip_region.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace k460::tool {
namespace {

// A straight edge stored top to bottom; winding keeps the drawn direction, +1 when drawn toward
// larger y and -1 otherwise, for the nonzero rule.
struct Edge {
  double x0, y0, x1, y1;  // pixels, y0 < y1
  int winding;
};

// A row's inside as half-open pixel intervals, in order.
using Spans = std::vector<std::pair<LONG, LONG>>;

// FIX counts sixteenths of a pixel: 40 becomes 2.5.
double Px(FIX v) { return v / 16.0; }

void AddLine(std::vector<Edge>& edges, double ax, double ay, double bx, double by) {
  // Horizontal edges never cross a sampled row at a single point and add no winding, so they are
  // dropped.
  if (ay == by) return;
  if (ay < by) edges.push_back({ax, ay, bx, by, 1});
  else edges.push_back({bx, by, ax, ay, -1});
}

// The outline as straight edges; curves are cut into pieces of a pixel or so.
std::vector<Edge> EdgesOf(const engine::Path& path) {
  std::vector<Edge> edges;
  double sx = 0, sy = 0, x = 0, y = 0;
  bool open = false;
  // Joins an unclosed subpath back to its start, as filling needs. When the current point already
  // is the start, AddLine drops the zero-length edge.
  auto close = [&] {
    if (open) AddLine(edges, x, y, sx, sy);
    open = false;
  };
  for (const auto& op : path.Ops()) {
    switch (op.kind) {
      case engine::Path::Op::Kind::Move:
        close();
        sx = x = Px(op.p[0].x);
        sy = y = Px(op.p[0].y);
        open = true;
        break;
      case engine::Path::Op::Kind::Line:
        AddLine(edges, x, y, Px(op.p[0].x), Px(op.p[0].y));
        x = Px(op.p[0].x), y = Px(op.p[0].y);
        open = true;
        break;
      case engine::Path::Op::Kind::Bezier: {
        const double x1 = Px(op.p[0].x), y1 = Px(op.p[0].y), x2 = Px(op.p[1].x), y2 = Px(op.p[1].y);
        const double x3 = Px(op.p[2].x), y3 = Px(op.p[2].y);
        const double reach = std::abs(x1 - x) + std::abs(x2 - x1) + std::abs(x3 - x2) + std::abs(y1 - y) +
                             std::abs(y2 - y1) + std::abs(y3 - y2);
        // The piece count grows with the square root of the control polygon's length: a reach of
        // 100 pixels gives 20 lines, and the count stays between 1 and 256.
        const int steps = std::clamp(static_cast<int>(std::sqrt(reach) * 2), 1, 256);
        double px = x, py = y;
        for (int i = 1; i <= steps; ++i) {
          const double t = double(i) / steps, u = 1 - t;
          const double qx = u * u * u * x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
          const double qy = u * u * u * y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
          AddLine(edges, px, py, qx, qy);
          px = qx, py = qy;
        }
        x = x3, y = y3;
        open = true;
        break;
      }
      case engine::Path::Op::Kind::Close:
        close();
        x = sx, y = sy;
        break;
    }
  }
  close();
  return edges;
}

// One shape's inside row by row from `top`: a pixel is inside when its centre is.
std::vector<Spans> RowsOf(const ClipShape& shape, LONG top, LONG bottom) {
  // One entry per row from top, with row y at index y - top; an inverted range yields no rows.
  std::vector<Spans> rows(static_cast<std::size_t>(std::max<LONG>(bottom - top, 0)));
  if (shape.rect) {
    const RECTL& r = *shape.rect;
    for (LONG y = std::max(top, r.top); y < std::min(bottom, r.bottom); ++y)
      if (r.right > r.left) rows[y - top] = {{r.left, r.right}};
    return rows;
  }
  std::vector<Edge> edges = EdgesOf(shape.path);
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::size_t next = 0;
  std::vector<std::pair<double, int>> crossings;
  for (LONG y = top; y < bottom; ++y) {
    const double cy = y;
    while (next < edges.size() && edges[next].y0 <= cy) active.push_back(&edges[next++]);
    // Edges cover [y0, y1): an edge ending at this row is dropped while one starting here is
    // counted, so a vertex shared by two edges crosses the row once.
    std::erase_if(active, [cy](const Edge* e) { return e->y1 <= cy; });
    crossings.clear();
    for (const Edge* e : active)
      if (e->y0 <= cy && cy < e->y1)
        crossings.push_back({e->x0 + (cy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->winding});
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    // The winding after crossing i is the state between crossings i and i+1. Even-odd counts every
    // crossing and takes its parity.
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += shape.mode == engine::FillMode::Winding ? crossings[i].second : 1;
      const bool inside = shape.mode == engine::FillMode::Winding ? winding != 0 : (winding & 1);
      if (!inside) continue;
      // Pixels with x in [left, right) are covered: crossings at 2.3 and 5.0 give pixels 3 and 4,
      // while 2.3 to 2.8 gives none.
      const LONG from = static_cast<LONG>(std::ceil(crossings[i].first));
      const LONG to = static_cast<LONG>(std::ceil(crossings[i + 1].first));
      if (to <= from) continue;
      Spans& row = rows[y - top];
      // Crossings are sorted, so spans only move rightward. Touching or overlapping spans merge,
      // which keeps each row sorted and disjoint, as Intersect needs.
      if (!row.empty() && row.back().second >= from) row.back().second = std::max(row.back().second, to);
      else row.push_back({from, to});
    }
  }
  return rows;
}

// Walks two sorted, disjoint span lists, advancing whichever span ends first: {[0,5),[8,10)} and
// {[3,9)} give {[3,5),[8,9)}.
Spans Intersect(const Spans& a, const Spans& b) {
  Spans out;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const LONG from = std::max(a[i].first, b[j].first), to = std::min(a[i].second, b[j].second);
    if (to > from) out.push_back({from, to});
    (a[i].second < b[j].second) ? ++i : ++j;
  }
  return out;
}

RECTL BoundsOf(const ClipShape& shape) {
  if (shape.rect) return *shape.rect;
  // A path with no points keeps this inverted box, which then empties the intersection.
  RECTL r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const auto& op : shape.path.Ops()) {
    // Bezier ops carry three points, whose hull bounds the curve; Close carries none and the rest
    // one. The ceiling plus one keeps every pixel a crossing could reach inside the exclusive
    // right and bottom.
    const int points = op.kind == engine::Path::Op::Kind::Bezier ? 3 : op.kind == engine::Path::Op::Kind::Close ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      r.left = std::min<LONG>(r.left, static_cast<LONG>(std::floor(Px(op.p[i].x))));
      r.top = std::min<LONG>(r.top, static_cast<LONG>(std::floor(Px(op.p[i].y))));
      r.right = std::max<LONG>(r.right, static_cast<LONG>(std::ceil(Px(op.p[i].x))) + 1);
      r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(std::ceil(Px(op.p[i].y))) + 1);
    }
  }
  return r;
}

}  // namespace

std::optional<RECTL> UprightRectangle(const engine::Path& path) {
  const auto& ops = path.Ops();
  // Accepts a Move, three or four Lines, and at most a Close.
  if (ops.size() < 4 || ops.size() > 6 || ops[0].kind != engine::Path::Op::Kind::Move) return std::nullopt;
  std::vector<POINTFIX> corners{ops[0].p[0]};
  for (std::size_t i = 1; i < ops.size(); ++i) {
    if (ops[i].kind == engine::Path::Op::Kind::Close) break;
    if (ops[i].kind != engine::Path::Op::Kind::Line) return std::nullopt;
    corners.push_back(ops[i].p[0]);
  }
  if (corners.size() == 5 && corners[4].x == corners[0].x && corners[4].y == corners[0].y) corners.pop_back();
  if (corners.size() != 4) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const POINTFIX a = corners[i], b = corners[(i + 1) % 4];
    if (a.x != b.x && a.y != b.y) return std::nullopt;
    // Each edge must be vertical or horizontal and every corner must lie on a whole pixel, so the
    // divisions by 16 below are exact.
    if (a.x % 16 || a.y % 16) return std::nullopt;
  }
  LONG l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (const POINTFIX p : corners) {
    l = std::min<LONG>(l, p.x / 16), r = std::max<LONG>(r, p.x / 16);
    t = std::min<LONG>(t, p.y / 16), b = std::max<LONG>(b, p.y / 16);
  }
  if (!(r > l && b > t)) return std::nullopt;
  // Pixels whose centres lie inside: from the left edge up to, not including, the right one.
  return RECTL{l, t, r, b};
}

std::vector<RECTL> IntersectClips(const std::vector<ClipShape>& shapes) {
  if (shapes.empty()) return {};
  // Starts unbounded and shrinks to the box all shapes' bounds share, so rows are scanned only
  // where every shape can reach; disjoint bounds end below with no rectangles.
  RECTL box{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  for (const ClipShape& shape : shapes) {
    const RECTL r = BoundsOf(shape);
    box = {std::max(box.left, r.left), std::max(box.top, r.top), std::min(box.right, r.right),
           std::min(box.bottom, r.bottom)};
  }
  if (box.right <= box.left || box.bottom <= box.top) return {};
  std::vector<Spans> rows = RowsOf(shapes[0], box.top, box.bottom);
  for (std::size_t i = 1; i < shapes.size(); ++i) {
    const std::vector<Spans> more = RowsOf(shapes[i], box.top, box.bottom);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = Intersect(rows[y], more[y]);
  }
  // Rows alike one after another become one rectangle per span.
  std::vector<RECTL> rects;
  // For example, rows 0 to 2 that are all {[4,9)} become one rectangle {4, box.top, 9, box.top +
  // 3}; empty rows add none.
  for (std::size_t y = 0; y < rows.size();) {
    std::size_t end = y + 1;
    while (end < rows.size() && rows[end] == rows[y]) ++end;
    for (const auto& [from, to] : rows[y])
      rects.push_back({from, box.top + static_cast<LONG>(y), to, box.top + static_cast<LONG>(end)});
    y = end;
  }
  return rects;
}

}  // namespace k460::tool
