// Nested clips in device pixels. The device context holds one clip at a
// time, a path or a union of rectangles; a clip inside another is their
// intersection, which this works out: for rectangles exactly, for outlines
// pixel by pixel as the engine decides them (a pixel is inside when its
// centre is, by the path's fill rule), then as rectangles of whole pixels.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/device_context.h"

namespace k460::tool {

struct ClipShape {
  engine::Path path;
  engine::FillMode mode = engine::FillMode::Winding;
  std::optional<RECTL> rect;  // set when the path is this upright rectangle (right and bottom outside)
};

// The pixels inside every shape, as rectangles (none: nothing is visible).
std::vector<RECTL> IntersectClips(const std::vector<ClipShape>& shapes);

// The rectangle an outline is, when it is one: four corners joined by
// upright edges, in whole pixels.
std::optional<RECTL> UprightRectangle(const engine::Path& path);

}  // namespace k460::tool
