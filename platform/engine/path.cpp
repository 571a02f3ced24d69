/*
 * Keeps the path objects that drivers see as PATHOBJ. Each EnginePath registers its embedded
 * PATHOBJ so the exported PATHOBJ_* entry points can map the driver's pointer back to it. A path
 * holds either figures of line and curve segments or, for a clip outline, rectangles that become
 * figures only when they are asked for or edited. The building calls keep cCurves and PO_BEZIERS
 * current and restart any enumeration, and Enum hands out one record at a time from record_. Paths
 * from EngCreatePath and NewOwnedPath sit in an owned list until EngDeletePath removes and
 * destroys them.
 */
#include "platform/engine/path.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/internal.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects.h"

namespace k460::engine {
namespace {

// Maps a PATHOBJ pointer back to its EnginePath: every constructor adds po_ and the destructor
// removes it, so Find answers only for live paths.
Registry<EnginePath>& Paths() {
  static Registry<EnginePath> registry;
  return registry;
}

// Paths made by EngCreatePath and CLIPOBJ_ppoGetPath, which EngDeletePath releases.
std::mutex gOwnedMutex;
std::vector<std::unique_ptr<EnginePath>>& Owned() {
  static std::vector<std::unique_ptr<EnginePath>> owned;
  return owned;
}

// Number of lines a curve is cut into so that none strays more than a
// quarter pixel (4 units) from it: the deviation of n uniform pieces is at
// most 3/4 of the control polygon's largest second difference over n^2.
int CurvePieces(POINTFIX a, POINTFIX b, POINTFIX c, POINTFIX d) {
  // The length of the second difference p - 2q + r, in 28.4 units.
  auto second = [](POINTFIX p, POINTFIX q, POINTFIX r) {
    return std::hypot(double(p.x) - 2.0 * q.x + r.x, double(p.y) - 2.0 * q.y + r.y);
  };
  double dd = std::max(second(a, b, c), second(b, c, d));
  // Solves 0.75 * dd / n^2 <= 4 for n. For example, dd = 1024 gives sqrt(192) = 13.9, so 14
  // pieces.
  int n = static_cast<int>(std::ceil(std::sqrt(0.75 * dd / 4.0)));
  // A straight curve (dd = 0) still gets one piece, and the cap of 1024 bounds the work for huge
  // curves.
  return std::clamp(n, 1, 1024);
}

// Each rectangle becomes a closed figure from its top-left corner going right, down and left. That
// makes three line segments, with the fourth side left to the closing edge.
std::vector<PathFigure> RectangleFigures(const std::vector<RECTL>& rectangles) {
  std::vector<PathFigure> figures;
  figures.reserve(rectangles.size());
  for (const RECTL& r : rectangles) {
    const FIX left = FixFromLong(r.left), top = FixFromLong(r.top);
    const FIX right = FixFromLong(r.right), bottom = FixFromLong(r.bottom);
    PathFigure f{{left, top}, {}, true};
    for (POINTFIX p : {POINTFIX{right, top}, POINTFIX{right, bottom}, POINTFIX{left, bottom}}) {
      PathSegment s;
      s.p[0] = p;
      f.segments.push_back(s);
    }
    figures.push_back(std::move(f));
  }
  return figures;
}

RECTFX RectangleBounds(const std::vector<RECTL>& rectangles) {
  // Expects at least one rectangle; Bounds calls this only when rectangles_ is not empty.
  RECTFX b{FixFromLong(rectangles[0].left), FixFromLong(rectangles[0].top), FixFromLong(rectangles[0].right),
           FixFromLong(rectangles[0].bottom)};
  for (const RECTL& r : rectangles) {
    b.xLeft = std::min(b.xLeft, FixFromLong(r.left));
    b.yTop = std::min(b.yTop, FixFromLong(r.top));
    b.xRight = std::max(b.xRight, FixFromLong(r.right));
    b.yBottom = std::max(b.yBottom, FixFromLong(r.bottom));
  }
  return b;
}

}  // namespace

POINTFIX ClampPoint(POINTFIX p) {
  return {std::clamp<FIX>(p.x, -kFixLimit, kFixLimit), std::clamp<FIX>(p.y, -kFixLimit, kFixLimit)};
}

// An empty path: po_ is value-initialised, so cCurves and fl start at zero.
EnginePath::EnginePath() { Paths().Add(&po_, this); }

EnginePath::EnginePath(std::vector<PathFigure> figures) : figures_(std::move(figures)) {
  for (PathFigure& f : figures_) {
    f.start = ClampPoint(f.start);
    for (PathSegment& s : f.segments) {
      for (POINTFIX& p : s.p) p = ClampPoint(p);
    }
  }
  // Counts the segments and curves once the points are clamped.
  Update();
  Paths().Add(&po_, this);
}

EnginePath::EnginePath(std::vector<RECTL> rectangles) : rectangles_(std::move(rectangles)) {
  // Three segments per rectangle, matching RectangleFigures, without building the figures yet.
  po_.cCurves = static_cast<ULONG>(3 * rectangles_.size());
  Paths().Add(&po_, this);
}

EnginePath::~EnginePath() { Paths().Remove(&po_); }

EnginePath* EnginePath::Find(const PATHOBJ* po) { return Paths().Find(po); }

void EnginePath::Update() {
  ULONG curves = 0;
  bool beziers = false;
  for (const PathFigure& f : figures_) {
    curves += static_cast<ULONG>(f.segments.size());
    for (const PathSegment& s : f.segments) beziers |= s.bezier;
  }
  po_.cCurves = curves;
  // Replaces fl as a whole, so a rebuilt path without curves loses PO_BEZIERS.
  po_.fl = beziers ? PO_BEZIERS : 0;
  Restart();
}

// Building adds to the counts as it goes: a path of n points is built in
// time proportional to n, and any enumeration under way starts over.
void EnginePath::Added(const PathSegment& s) {
  ++po_.cCurves;
  if (s.bezier) po_.fl |= PO_BEZIERS;
  Restart();
}

void EnginePath::Restart() {
  nextFigure_ = 0;
  nextSegment_ = 0;
}

const std::vector<PathFigure>& EnginePath::Figures() const {
  // figures_ is mutable so this const call can build it lazily. rectangles_ stays, so FigureCount
  // and Enum keep using the rectangles until Editable drops them.
  if (figures_.empty() && !rectangles_.empty()) figures_ = RectangleFigures(rectangles_);
  return figures_;
}

// A path of rectangles that is added to becomes a path of figures.
void EnginePath::Editable() {
  if (rectangles_.empty()) return;
  // Builds the figures before the rectangles go, so the path keeps its shape. cCurves is already 3
  // per rectangle, which matches the figures.
  Figures();
  rectangles_.clear();
  rectangles_.shrink_to_fit();
}

void EnginePath::MoveTo(POINTFIX p) {
  Editable();
  p = ClampPoint(p);
  // Repeated moves replace a figure that has no segments yet instead of leaving empty figures
  // behind. MoveTo adds no segment, so cCurves is unchanged.
  if (!figures_.empty() && figures_.back().segments.empty() && !figures_.back().closed) {
    figures_.back().start = p;  // a figure of one point only moves
  } else {
    figures_.push_back(PathFigure{p, {}, false});
  }
  Restart();
}

void EnginePath::LineTo(POINTFIX p) {
  Editable();
  // With no figure yet, the point only starts one.
  if (figures_.empty()) return MoveTo(p);
  // After a closed figure, drawing goes on from its start point in a new figure.
  if (figures_.back().closed) figures_.push_back(PathFigure{figures_.back().start, {}, false});
  PathSegment s;
  s.p[0] = ClampPoint(p);
  figures_.back().segments.push_back(s);
  Added(s);
}

void EnginePath::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  Editable();
  // With no figure yet, the first control point becomes the start, and the curve then runs from
  // it.
  if (figures_.empty()) MoveTo(c1);
  if (figures_.back().closed) figures_.push_back(PathFigure{figures_.back().start, {}, false});
  PathSegment s;
  s.bezier = true;
  s.p[0] = ClampPoint(c1);
  s.p[1] = ClampPoint(c2);
  s.p[2] = ClampPoint(end);
  figures_.back().segments.push_back(s);
  Added(s);
}

void EnginePath::CloseFigure() {
  Editable();
  // Adds no segment; the closing edge is carried by PD_CLOSEFIGURE when the figure is enumerated.
  if (!figures_.empty()) figures_.back().closed = true;
  Restart();
}

void EnginePath::EnumStart() { Restart(); }

void EnginePath::RectangleRecord(const RECTL& r) {
  const FIX left = FixFromLong(r.left), top = FixFromLong(r.top);
  const FIX right = FixFromLong(r.right), bottom = FixFromLong(r.bottom);
  // One record per rectangle holding its four corners. nextSegment_ stays 0, so every record both
  // begins and ends its subpath.
  record_ = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  ++nextFigure_;
}

// The next record of `f`: its start point first when it begins the figure,
// then the run of segments of one kind (lines or curves) from nextSegment_.
void EnginePath::FigureRecord(const PathFigure& f) {
  record_.clear();
  // For example, with segments line, line, curve: the first record is the start and two line ends
  // (3 points), the second is the curve's 3 points, and then the figure is done. A figure with no
  // segments gives a record of its start point alone.
  if (nextSegment_ == 0) record_.push_back(f.start);
  size_t i = nextSegment_;
  const bool bezier = i < f.segments.size() && f.segments[i].bezier;
  for (; i < f.segments.size() && f.segments[i].bezier == bezier; ++i) {
    const PathSegment& s = f.segments[i];
    record_.insert(record_.end(), s.p, s.p + (bezier ? 3 : 1));
  }
  nextSegment_ = i;
  if (i == f.segments.size()) {
    ++nextFigure_;
    nextSegment_ = 0;
  }
}

bool EnginePath::Enum(PATHDATA* out) {
  // Past the end, the caller gets an empty record and FALSE.
  if (nextFigure_ >= FigureCount()) {
    *out = PATHDATA{0, 0, nullptr};
    return false;
  }
  const bool first = nextSegment_ == 0;
  FLONG flags = first ? PD_BEGINSUBPATH : 0;
  if (!rectangles_.empty()) {
    RectangleRecord(rectangles_[nextFigure_]);
    flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
  } else {
    const PathFigure& f = figures_[nextFigure_];
    // The run's kind is read at the segment it starts from, which must be saved before
    // FigureRecord moves nextSegment_.
    const size_t start = nextSegment_;
    FigureRecord(f);
    if (start < f.segments.size() && f.segments[start].bezier) flags |= PD_BEZIERS;
    // nextSegment_ back at 0 means this record finished the figure.
    if (nextSegment_ == 0) flags |= PD_ENDSUBPATH | (f.closed ? PD_CLOSEFIGURE : 0);
  }
  out->flags = flags;
  out->count = static_cast<ULONG>(record_.size());
  out->pptfx = record_.data();
  // TRUE when more records follow this one, so the last record comes with FALSE.
  return nextFigure_ < FigureCount();
}

RECTFX EnginePath::Bounds() const {
  // Rectangles give their own bounds even after their figures have been built.
  if (!rectangles_.empty()) return RectangleBounds(rectangles_);
  bool any = false;
  // An empty path gives the all-zero rectangle.
  RECTFX b{0, 0, 0, 0};
  auto add = [&](POINTFIX p) {
    if (!any) {
      b = {p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    b.xLeft = std::min(b.xLeft, p.x);
    b.yTop = std::min(b.yTop, p.y);
    b.xRight = std::max(b.xRight, p.x);
    b.yBottom = std::max(b.yBottom, p.y);
  };
  for (const PathFigure& f : figures_) {
    add(f.start);
    for (const PathSegment& s : f.segments) {
      // Control points are included, so a curve's bounds are those of its control polygon, which
      // contains it.
      for (int i = 0; i < (s.bezier ? 3 : 1); ++i) add(s.p[i]);
    }
  }
  return b;
}

std::vector<PathFigure> Flatten(const std::vector<PathFigure>& figures) {
  std::vector<PathFigure> out;
  out.reserve(figures.size());
  for (const PathFigure& f : figures) {
    PathFigure flat{f.start, {}, f.closed};
    // A curve starts at the previous segment's end, so the pen position is tracked along the
    // figure.
    POINTFIX current = f.start;
    for (const PathSegment& s : f.segments) {
      if (!s.bezier) {
        flat.segments.push_back(s);
        current = s.p[0];
        continue;
      }
      int n = CurvePieces(current, s.p[0], s.p[1], s.p[2]);
      for (int i = 1; i <= n; ++i) {
        PathSegment line;
        // The last piece ends exactly at the curve's end point, so rounding does not shift where
        // the next segment starts.
        if (i == n) {
          line.p[0] = s.p[2];
        } else {
          double t = double(i) / n, u = 1 - t;
          // The cubic Bernstein weights at t, applied to the pen position and the three points.
          double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          line.p[0].x = static_cast<FIX>(std::lround(a * current.x + b * s.p[0].x + c * s.p[1].x + d * s.p[2].x));
          line.p[0].y = static_cast<FIX>(std::lround(a * current.y + b * s.p[0].y + c * s.p[1].y + d * s.p[2].y));
        }
        flat.segments.push_back(line);
      }
      current = s.p[2];
    }
    out.push_back(std::move(flat));
  }
  return out;
}

std::vector<POINTFIX> FigurePoints(const PathFigure& figure) {
  std::vector<POINTFIX> points;
  points.reserve(figure.segments.size() + 1);
  points.push_back(figure.start);
  // Only each segment's end is taken, so a figure with curves must be flattened first.
  for (const PathSegment& s : figure.segments) points.push_back(s.End());
  return points;
}

}  // namespace k460::engine

using namespace k460::engine;

K460_API void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (EnginePath* path = EnginePath::Find(ppo)) {
    path->EnumStart();
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
}

K460_API BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  EnginePath* path = EnginePath::Find(ppo);
  if (!path || !ppd) {
    // The record is cleared even on failure, so a caller looping on the result stops.
    if (ppd) *ppd = PATHDATA{0, 0, nullptr};
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return path->Enum(ppd) ? TRUE : FALSE;
}

K460_API void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  EnginePath* path = EnginePath::Find(ppo);
  if (!path || !prectfx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  *prectfx = path->Bounds();
}

K460_API PATHOBJ* EngCreatePath() {
  // When CallFailsSetError reports failure for this entry point, no path is made and null is
  // returned.
  if (k460::CallFailsSetError("EngCreatePath")) return nullptr;
  auto path = std::make_unique<EnginePath>();
  // The PATHOBJ lives inside the heap-allocated EnginePath, so its pointer stays valid after the
  // unique_ptr moves into the list.
  PATHOBJ* po = path->Object();
  std::lock_guard lock(gOwnedMutex);
  Owned().push_back(std::move(path));
  return po;
}

K460_API void EngDeletePath(PATHOBJ* ppo) {
  // It is declared before the lock_guard, so it is destroyed after the lock is released.
  std::unique_ptr<EnginePath> doomed;  // destroyed outside the lock
  std::lock_guard lock(gOwnedMutex);
  auto& owned = Owned();
  auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p->Object() == ppo; });
  if (it == owned.end()) {
    // Paths of the registry that are not in the owned list, such as those the engine keeps for
    // itself, are refused here.
    SetLastError(ERROR_INVALID_PARAMETER);  // not a path the caller was given to delete
    return;
  }
  doomed = std::move(*it);
  owned.erase(it);
}

K460_API BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
  EnginePath* path = EnginePath::Find(ppo);
  if (!path) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  path->MoveTo(ptfx);
  return TRUE;
}

K460_API BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  EnginePath* path = EnginePath::Find(ppo);
  // A null array is accepted only with a count of zero.
  if (!path || (!pptfx && cptfx)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  for (ULONG i = 0; i < cptfx; ++i) path->LineTo(pptfx[i]);
  return TRUE;
}

K460_API BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  EnginePath* path = EnginePath::Find(ppo);
  // Each curve takes three points, so the count must be a multiple of three.
  if (!path || (!pptfx && cptfx) || cptfx % 3 != 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  for (ULONG i = 0; i < cptfx; i += 3) path->BezierTo(pptfx[i], pptfx[i + 1], pptfx[i + 2]);
  return TRUE;
}

K460_API BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
  EnginePath* path = EnginePath::Find(ppo);
  if (!path) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  path->CloseFigure();
  return TRUE;
}

namespace k460::engine {

// The path of a clip region, owned by the caller (EngDeletePath).
PATHOBJ* NewOwnedPath(std::vector<RECTL> rectangles) {
  // The rectangles are kept as they are; figures are made only if the driver edits the path or
  // asks for them.
  auto path = std::make_unique<EnginePath>(std::move(rectangles));
  PATHOBJ* po = path->Object();
  std::lock_guard lock(gOwnedMutex);
  Owned().push_back(std::move(path));
  return po;
}

}  // namespace k460::engine
