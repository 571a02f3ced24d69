// Adding to the current path: lines and curves from the cursor, and the
// closed shapes (rectangles, ellipses, arcs, chords, pies, rounded
// rectangles) given by a bounding box in user units.
#pragma once

#include "tools/pclxl_render/graphics_state.h"
#include "tools/pclxl_render/operator_args.h"

namespace k460::pclxl_render {

// Points in device pixels; the first segment after a cursor move starts a
// new subpath at the cursor.
void AddLine(GraphicsState& gs, double x, double y);
void AddCurve(GraphicsState& gs, double x1, double y1, double x2, double y2, double x3, double y3);
void MoveCursor(GraphicsState& gs, double x, double y);
void CloseSubpath(GraphicsState& gs);

enum class ArcDirection { Clockwise, Counterclockwise };  // as seen on the page

void AddRectangle(GraphicsState& gs, const BoxValue& box);
void AddEllipse(GraphicsState& gs, const BoxValue& box);
void AddRoundRectangle(GraphicsState& gs, const BoxValue& box, const PointXY& cornerSize);
enum class ArcClosing { Open, Chord, Pie };
// The arc of the ellipse inscribed in `box` between the rays from its
// centre through `start` and `end`.
void AddArc(GraphicsState& gs, const BoxValue& box, const PointXY& start, const PointXY& end, ArcDirection direction,
            ArcClosing closing);

}  // namespace k460::pclxl_render
