/*
 * Turns shapes into regions row by row. SpanBuilder collects half-open [x0, x1) spans per row
 * inside a limit rectangle, and Build sorts and merges them, intersects them with an optional
 * clip, and passes the rows to Region::FromRows. PixelMask is a bitmap of a limit rectangle that
 * AddTo turns into spans on a builder. FillPolygons scan-converts polygons given in 28.4 fixed
 * point, sampling each row at whole pixel coordinates, using edges sorted by first row and a list
 * of crossings kept across rows, under the winding or the even-odd rule.
 */
#include "platform/engine/scan.h"

#include <algorithm>

namespace k460::engine {
namespace {

void SortAndMerge(Region::Spans& spans) {
  if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
  size_t out = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    // Touching spans merge too: [0,5) and [5,8) become [0,8). Pairs sort by start, then by end.
    if (out > 0 && spans[i].first <= spans[out - 1].second) {
      spans[out - 1].second = std::max(spans[out - 1].second, spans[i].second);
    } else {
      spans[out++] = spans[i];
    }
  }
  spans.resize(out);
}

// Both sorted, without overlaps.
Region::Spans IntersectSpans(const Region::Spans& a, const Region::Spans& b) {
  Region::Spans out;
  size_t i = 0, j = 0;
  // The span that ends first is passed, since it cannot meet anything later in the other list. For
  // example, a = [0,10) and b = [2,4),[6,12) give [2,4),[6,10).
  while (i < a.size() && j < b.size()) {
    LONG lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
    if (lo < hi) out.emplace_back(lo, hi);
    if (a[i].second < b[j].second) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

LONGLONG CeilDiv(LONGLONG num, LONGLONG den) {  // den > 0
  // Division truncates toward zero, so for a negative num the quotient is already the ceiling:
  // -7/2 gives -3, which is ceil(-3.5), while 7/2 gives 3 with remainder 1 and becomes 4.
  LONGLONG q = num / den;
  return (num % den > 0) ? q + 1 : q;
}

// Coordinates fit 32 bits (kFixLimit); the crossing is worked out in 64.
struct Edge {
  // The end points in 28.4 units, ordered top to bottom. dir is +1 for an edge running downward in
  // the polygon and -1 for one running upward. rowFirst and rowEnd are the half-open range of rows
  // the edge is sampled on, narrowed to the limit.
  LONG xa, ya, xb, yb;  // ya < yb
  int dir;
  LONG rowFirst, rowEnd;
  // The first pixel whose centre is at or right of the edge on row y.
  LONG Crossing(LONG y) const {
    LONGLONG dy = LONGLONG(yb) - ya;
    // The edge's x at height 16 * y, scaled by dy. The final division rounds it up to a whole
    // pixel. For example, an edge from (0,0) to (32,32) on row 1 gives 512 / 512 = 1.
    LONGLONG num = LONGLONG(xa) * dy + (16LL * y - ya) * (LONGLONG(xb) - xa);
    return static_cast<LONG>(CeilDiv(num, 16 * dy));
  }
};

struct Crossing {
  LONG x;
  int dir;
  const Edge* edge;
  // Crossings at the same x order by direction, so the sort is deterministic.
  bool operator<(const Crossing& o) const { return x < o.x || (x == o.x && dir < o.dir); }
};

// The crossings of one row in the order of the row before are nearly in
// order: an insertion sort moves each past the few edges it crossed. Many
// crossing edges (a scribble) would make that quadratic, so past a budget
// of moves a full sort finishes the job.
void SortCrossings(std::vector<Crossing>& row) {
  // For example, 10 crossings allow 104 moves before falling back to the full sort.
  size_t budget = 4 * row.size() + 64;
  for (size_t i = 1; i < row.size(); ++i) {
    Crossing c = row[i];
    size_t j = i;
    for (; j > 0 && c < row[j - 1]; --j) {
      row[j] = row[j - 1];
      if (--budget == 0) {
        // The shifting has left row[j - 1] duplicated; putting c there restores every element
        // before the full sort.
        row[j - 1] = c;
        std::sort(row.begin(), row.end());
        return;
      }
    }
    row[j] = c;
  }
}

}  // namespace

// An empty limit becomes the zero rectangle, so there are no rows and every Add is dropped.
SpanBuilder::SpanBuilder(const RECTL& limit) : limit_(RectEmpty(limit) ? RECTL{0, 0, 0, 0} : limit) {
  rows_.resize(static_cast<size_t>(limit_.bottom - limit_.top));
}

void SpanBuilder::Add(LONG y, LONG x0, LONG x1) {
  if (y < limit_.top || y >= limit_.bottom) return;
  x0 = std::max(x0, limit_.left);
  x1 = std::min(x1, limit_.right);
  if (x0 >= x1) return;
  // Spans are clipped to the limit and empty ones dropped; sorting waits until Build.
  rows_[static_cast<size_t>(y - limit_.top)].emplace_back(x0, x1);
}

Region SpanBuilder::Build(const Region* clip) {
  std::vector<Region::Spans> rows = std::move(rows_);
  // The builder keeps its row count with empty rows, so it can be filled and built again.
  rows_.assign(rows.size(), {});
  std::vector<Region::Spans> clipRows;
  if (clip) {
    clipRows.resize(rows.size());
    for (const RECTL& r : clip->Rects()) {
      LONG top = std::max(r.top, limit_.top), bottom = std::min(r.bottom, limit_.bottom);
      // Clip rows outside the limit are skipped; the x range needs no clamping because the
      // intersection keeps only parts of spans already inside the limit.
      for (LONG y = top; y < bottom; ++y) clipRows[static_cast<size_t>(y - limit_.top)].emplace_back(r.left, r.right);
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    // Empty rows skip the clip's sorting as well.
    if (rows[i].empty()) continue;
    SortAndMerge(rows[i]);
    if (clip) {
      SortAndMerge(clipRows[i]);
      rows[i] = IntersectSpans(rows[i], clipRows[i]);
    }
  }
  return Region::FromRows(limit_.top, rows);
}

PixelMask::PixelMask(const RECTL& limit) : limit_(RectEmpty(limit) ? RECTL{0, 0, 0, 0} : limit) {
  // 64 pixels per word, rounded up: a width of 100 takes 2 words per row.
  words_ = static_cast<size_t>((LONGLONG(limit_.right) - limit_.left + 63) / 64);
  bits_.assign(words_ * static_cast<size_t>(limit_.bottom - limit_.top), 0);
}

void PixelMask::AddTo(SpanBuilder& out) const {
  LONG rows = limit_.bottom - limit_.top;
  for (LONG r = 0; r < rows; ++r) {
    const uint64_t* row = bits_.data() + static_cast<size_t>(r) * words_;
    LONG start = -1;
    for (size_t w = 0; w < words_; ++w) {
      uint64_t word = row[w];
      // All-zero words outside a run and all-ones words inside one change nothing, so they are
      // skipped bit by bit.
      if (start < 0 && word == 0) continue;
      if (start >= 0 && word == ~uint64_t{0}) continue;
      for (int b = 0; b < 64; ++b) {
        bool on = (word >> b) & 1;
        LONG x = static_cast<LONG>(w * 64 + b);
        if (on && start < 0) start = x;
        if (!on && start >= 0) {
          out.Add(limit_.top + r, limit_.left + start, limit_.left + x);
          start = -1;
        }
      }
    }
    // A run that reaches the row's last word closes at words_ * 64, which may lie past the limit;
    // SpanBuilder::Add cuts it back to limit.right.
    if (start >= 0) out.Add(limit_.top + r, limit_.left + start, limit_.left + static_cast<LONG>(words_ * 64));
  }
}

void FillPolygons(const std::vector<std::vector<POINTFIX>>& polygons, bool winding, SpanBuilder& out) {
  const RECTL& limit = out.Limit();
  std::vector<Edge> edges;
  size_t corners = 0;
  for (const auto& poly : polygons) corners += poly.size();
  edges.reserve(corners);
  for (const auto& poly : polygons) {
    size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      // Each polygon is closed by an edge from its last point back to the first.
      POINTFIX a = poly[i], b = poly[(i + 1) % n];
      // Horizontal edges never cross a sample row and are dropped.
      if (a.y == b.y) continue;
      int dir = b.y > a.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      Edge e{a.x, a.y, b.x, b.y, dir, CeilPixel(a.y), CeilPixel(b.y)};
      e.rowFirst = std::max(e.rowFirst, limit.top);
      e.rowEnd = std::min(e.rowEnd, limit.bottom);
      if (e.rowFirst < e.rowEnd) edges.push_back(e);
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.rowFirst < b.rowFirst; });
  // The edges that cross the row, kept in the order of their crossings.
  std::vector<Crossing> row;
  size_t next = 0;
  LONG y = edges.front().rowFirst;
  while (next < edges.size() || !row.empty()) {
    // With no active edge, y jumps to the next edge's first row instead of walking through empty
    // rows.
    if (row.empty()) y = std::max(y, edges[next].rowFirst);
    // Edges whose range ends at or before this row leave before new ones join.
    std::erase_if(row, [y](const Crossing& c) { return c.edge->rowEnd <= y; });
    for (; next < edges.size() && edges[next].rowFirst <= y; ++next) row.push_back({0, edges[next].dir, &edges[next]});
    if (row.empty()) continue;
    // The order from the row before is kept, so SortCrossings has little to move.
    for (Crossing& c : row) c.x = c.edge->Crossing(y);
    SortCrossings(row);
    if (winding) {
      int count = 0;
      LONG start = 0;
      for (const Crossing& c : row) {
        int before = count;
        count += c.dir;
        // A span runs from where the winding count leaves zero to where it comes back to zero.
        if (before == 0 && count != 0) start = c.x;
        if (before != 0 && count == 0) out.Add(y, start, c.x);
      }
    } else {
      // Even-odd: crossings pair up in order, and each pair is one span.
      for (size_t i = 0; i + 1 < row.size(); i += 2) out.Add(y, row[i].x, row[i + 1].x);
    }
    ++y;
  }
}

}  // namespace k460::engine
