// Reading back the paths a PCL XL job paints: from NewPath to PaintPath
// (and every Rectangle), the figures as absolute device points, with the
// pen and brush in force when it was painted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pclxl_reader/pclxl_reader.h"

namespace xltest {

// Decodes a PCL XL job into the paths it paints, for tests that check drawn geometry. PaintedPaths
// parses the job once and walks its operators in order, keeping the current point, brush, pen and
// ROP as it goes. Each PaintPath or Rectangle records the figures built since the last NewPath,
// together with the state in force at that moment. Find and Number read operator attributes, and
// RelativePoints unpacks the point data embedded in LineRelPath. Bounds gives the box around a
// painted path's points.
struct XlPoint {
  double x = 0;
  double y = 0;
  bool operator==(const XlPoint&) const = default;
};

struct XlPaintedPath {
  std::vector<std::vector<XlPoint>> figures;  // curves by their control and end points
  std::string brush;  // the last SetBrushSource, formatted ("" none yet)
  std::string pen;    // the last SetPenSource
  // -1 until a SetROP has been seen.
  int rop = -1;

  // Left, top, right, bottom of every point.
  std::vector<double> Bounds() const {
    // Starts at ±1e9 so the first point replaces every entry; a path with no points returns left
    // greater than right.
    std::vector<double> b{1e9, 1e9, -1e9, -1e9};
    for (const auto& f : figures)
      for (const XlPoint& p : f) {
        b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y);
        b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
      }
    return b;
  }
};

namespace path_decode {

inline const k460::pclxl::Attribute* Find(const k460::pclxl::Operator& op, std::string_view name) {
  for (const auto& a : op.attributes)
    if (k460::pclxl::AttributeName(a.id) == name) return &a;
  return nullptr;
}

// A missing attribute, or an index past its numbers, reads as 0.
inline double Number(const k460::pclxl::Operator& op, std::string_view name, std::size_t i = 0) {
  const auto* a = Find(op, name);
  return a && a->value.numbers.size() > i ? a->value.numbers[i] : 0;
}

// The embedded points of LineRelPath: pairs of signed bytes or signed 16-bit values.
inline void RelativePoints(const std::string& bytes, const k460::pclxl::Operator& op, XlPoint& at,
                           std::vector<XlPoint>& figure) {
  // PointType 3 means 16-bit little-endian values; anything else means signed bytes, so the narrow
  // bytes FF 02 give the step (-1, +2).
  const bool wide = Number(op, "PointType") == 3;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + op.dataOffset;
  const std::size_t n = static_cast<std::size_t>(Number(op, "NumberOfPoints"));
  auto value = [&](std::size_t k) -> int {
    if (!wide) return static_cast<std::int8_t>(p[k]);
    return static_cast<std::int16_t>(p[2 * k] | (p[2 * k + 1] << 8));
  };
  // Stops at NumberOfPoints or when the data runs out, whichever comes first: a point takes 2
  // bytes narrow or 4 wide, so 6 narrow bytes yield at most 3 points.
  for (std::size_t i = 0; i < n && (wide ? 4 : 2) * (i + 1) <= op.dataLength; ++i) {
    // Each step is relative to the previous point, so `at` accumulates and stays the caller's
    // current point afterwards.
    at = {at.x + value(2 * i), at.y + value(2 * i + 1)};
    figure.push_back(at);
  }
}

}  // namespace path_decode

inline std::vector<XlPaintedPath> PaintedPaths(const std::string& bytes) {
  using namespace k460::pclxl;
  using namespace path_decode;
  std::vector<XlPaintedPath> painted;
  XlPaintedPath current;
  std::string brush, pen;
  int rop = -1;
  XlPoint at;
  // A figure drawn without a SetCursor opens at the current point, so a LinePath right after
  // NewPath still has its start.
  auto figure = [&]() -> std::vector<XlPoint>& {
    if (current.figures.empty()) current.figures.push_back({at});
    return current.figures.back();
  };
  auto paint = [&](XlPaintedPath path) {
    path.brush = brush, path.pen = pen, path.rop = rop;
    painted.push_back(std::move(path));
  };
  for (const auto& item : ParseJob(bytes).items) {
    const auto* op = std::get_if<Operator>(&item);
    if (!op) continue;
    std::string_view name = OperatorName(op->code);
    // Only the figures reset; brush, pen, ROP and the current point carry over.
    if (name == "NewPath") current = {};
    if (name == "SetBrushSource") brush = FormatItem(item).substr(10);
    if (name == "SetPenSource") pen = FormatItem(item).substr(10);
    if (name == "SetROP") rop = static_cast<int>(Number(*op, "ROP3"));
    if (name == "SetCursor") {
      at = {Number(*op, "Point"), Number(*op, "Point", 1)};
      current.figures.push_back({at});
    }
    if (name == "LineRelPath") RelativePoints(bytes, *op, at, figure());
    if (name == "LinePath") {
      at = {Number(*op, "EndPoint"), Number(*op, "EndPoint", 1)};
      figure().push_back(at);
    }
    if (name == "BezierPath") {
      auto& f = figure();
      f.push_back({Number(*op, "ControlPoint1"), Number(*op, "ControlPoint1", 1)});
      f.push_back({Number(*op, "ControlPoint2"), Number(*op, "ControlPoint2", 1)});
      at = {Number(*op, "EndPoint"), Number(*op, "EndPoint", 1)};
      f.push_back(at);
    }
    if (name == "RectanglePath" || name == "Rectangle") {
      double l = Number(*op, "BoundingBox"), t = Number(*op, "BoundingBox", 1);
      double r = Number(*op, "BoundingBox", 2), b = Number(*op, "BoundingBox", 3);
      // Corners run top-left, top-right, bottom-right, bottom-left; the current point is left
      // unchanged.
      current.figures.push_back({{l, t}, {r, t}, {r, b}, {l, b}});
      if (name == "Rectangle") {
        // Rectangle paints at once and empties the path, while RectanglePath only adds a figure
        // and waits for PaintPath.
        paint(current);
        current = {};
      }
    }
    // The path is not cleared here, so a second PaintPath without NewPath records the same figures
    // again.
    if (name == "PaintPath") paint(current);
  }
  return painted;
}

}  // namespace xltest
