// The current path in device pixels: points are placed through the CTM as
// they are added, so that later changes of the CTM leave the path as it
// was built.
#pragma once

#include <cairo.h>

#include <array>
#include <vector>

namespace k460::pclxl_render {

struct PathSegment {
  enum class Kind { Move, Line, Curve, Close } kind;
  std::array<double, 6> points{};  // x, y pairs: 1 for Move and Line, 3 for Curve
};

class DevicePath {
 public:
  void MoveTo(double x, double y) { segments_.push_back({PathSegment::Kind::Move, {x, y}}); }
  void LineTo(double x, double y) { segments_.push_back({PathSegment::Kind::Line, {x, y}}); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    segments_.push_back({PathSegment::Kind::Curve, {x1, y1, x2, y2, x3, y3}});
  }
  void Close() { segments_.push_back({PathSegment::Kind::Close, {}}); }
  void Clear() { segments_.clear(); }
  bool Empty() const { return segments_.empty(); }
  std::size_t Size() const { return segments_.size(); }

  // Appends the path to `cr` in device coordinates (whatever its matrix).
  void AppendTo(cairo_t* cr) const;

 private:
  std::vector<PathSegment> segments_;
};

}  // namespace k460::pclxl_render
