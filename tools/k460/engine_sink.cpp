#include "tools/k460/engine_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/base/base.h"
#include "platform/base/text.h"
#include "tools/print/print_error.h"

namespace k460::tool {
namespace {

COLORREF ToColorRef(const print::Color& c) { return engine::RGB(c.red, c.green, c.blue); }

// The rows of a raster in a format the engine takes: gray as 8-bit indexed
// with a gray palette, RGB as 24-bit blue-green-red, one bit as 1-bit with
// 0 black and 1 white.
struct EngineImage {
  engine::Image image;
  std::vector<std::uint8_t> bgr;
};

EngineImage ToEngineImage(const print::Raster& raster) {
  EngineImage out;
  engine::Image& image = out.image;
  image.width = raster.width;
  image.height = raster.height;
  image.stride = static_cast<LONG>(raster.stride);
  image.bits = raster.pixels.data();
  switch (raster.format) {
    case print::PixelFormat::Gray1:
      image.format = BMF_1BPP;
      image.palette = {engine::RGB(0, 0, 0), engine::RGB(255, 255, 255)};
      break;
    case print::PixelFormat::Gray8:
      image.format = BMF_8BPP;
      for (int i = 0; i < 256; ++i)
        image.palette.push_back(engine::RGB(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i)));
      break;
    case print::PixelFormat::Rgb24:
      image.format = BMF_24BPP;
      out.bgr = raster.pixels;
      for (int y = 0; y < raster.height; ++y) {
        std::uint8_t* row = out.bgr.data() + static_cast<std::size_t>(y) * raster.stride;
        for (int x = 0; x < raster.width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
      }
      image.bits = out.bgr.data();
      break;
  }
  return out;
}

}  // namespace

// The paper and printable area the device reports, in page units.
print::PageGeometry PaperOf(const GDIINFO& caps) {
  const double x = print::kUnitsPerInch / std::max<ULONG>(caps.ulLogPixelsX, 1);
  const double y = print::kUnitsPerInch / std::max<ULONG>(caps.ulLogPixelsY, 1);
  return {{caps.szlPhysSize.cx * x, caps.szlPhysSize.cy * y},
          print::Rect::FromSize(caps.ptlPhysOffset.x * x, caps.ptlPhysOffset.y * y, caps.ulHorzRes * x,
                                caps.ulVertRes * y)};
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

EngineSink::EngineSink(engine::DeviceContext& dc, bool fitToPage) : dc_(dc), fitToPage_(fitToPage) {}

EngineSink::~EngineSink() { ReleaseFonts(); }

void EngineSink::Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("the driver failed ") + what + ": " + ErrorMessage(GetLastError()));
}

LONG EngineSink::X(double x) const {
  return static_cast<LONG>(std::lround((x * placement_.scale + placement_.shift.x) * scaleX_)) - offset_.x;
}
LONG EngineSink::Y(double y) const {
  return static_cast<LONG>(std::lround((y * placement_.scale + placement_.shift.y) * scaleY_)) - offset_.y;
}

RECTL EngineSink::ToDevice(const print::Rect& r) const { return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }

void EngineSink::StartDocument(const std::string& source, int) { source_ = source; }

void EngineSink::EndDocument() { ReleaseFonts(); }

// The device may have changed paper since the last page: its
// capabilities are read afresh.
void EngineSink::StartPage(const print::PageSetup& setup, int) {
  const GDIINFO& caps = dc_.Caps();
  scaleX_ = caps.ulLogPixelsX / print::kUnitsPerInch;
  scaleY_ = caps.ulLogPixelsY / print::kUnitsPerInch;
  offset_ = caps.ptlPhysOffset;
  placement_ = PlacePage(setup.size, PaperOf(caps), fitToPage_);
  Check(dc_.StartPage(), "to start a page");
}

void EngineSink::EndPage() { Check(dc_.EndPage(), "to end a page"); }

void EngineSink::ClipRect(const print::Rect& rect) {
  clips_.clear();
  const RECTL r = ToDevice(rect);
  ClipShape shape;
  shape.rect = r;
  clips_.push_back(std::move(shape));
  dc_.SetClip({r});
}

void EngineSink::ClipPath(const print::Path& outline, print::FillMode mode) {
  engine::Path path;
  for (const auto& segment : outline) {
    POINTL a = ToDevice(segment.points[0]);
    switch (segment.kind) {
      case print::PathSegment::Kind::MoveTo: path.MoveTo(a.x, a.y); break;
      case print::PathSegment::Kind::LineTo: path.LineTo(a.x, a.y); break;
      case print::PathSegment::Kind::BezierTo:
        path.BezierTo(a, ToDevice(segment.points[1]), ToDevice(segment.points[2]));
        break;
      case print::PathSegment::Kind::Close: path.Close(); break;
    }
  }
  auto fill = mode == print::FillMode::Winding ? engine::FillMode::Winding : engine::FillMode::Alternate;
  clips_.clear();
  clips_.push_back({path, fill, std::nullopt});
  Check(dc_.SetClipPath(path, fill), "to clip to a path");
}

void EngineSink::ResetClip() {
  clips_.clear();
  dc_.ResetClip();
}

// ---- Drawing as a PDF page describes it -------------------------------------------
POINTFIX EngineSink::Fix(const print::Point& p) const {
  // 28.4 within what the engine draws (2^22 pixels each way).
  auto fix = [](double pixels) {
    return static_cast<FIX>(std::lround(std::clamp(pixels, -4194304.0, 4194304.0) * 16));
  };
  return {fix((p.x * placement_.scale + placement_.shift.x) * scaleX_ - offset_.x),
          fix((p.y * placement_.scale + placement_.shift.y) * scaleY_ - offset_.y)};
}

namespace {

// A cubic curve from `from` as lines, none further than a quarter pixel from it.
void AddStraightCurve(engine::Path& path, POINTFIX from, POINTFIX c1, POINTFIX c2, POINTFIX end) {
  const double reach = (std::hypot(c1.x - from.x, c1.y - from.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                        std::hypot(end.x - c2.x, end.y - c2.y)) / 16;
  const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(reach / 2))), 1, 256);
  for (int i = 1; i < steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    path.LineToFix({static_cast<FIX>(std::lround(a * from.x + b * c1.x + c * c2.x + d * end.x)),
                    static_cast<FIX>(std::lround(a * from.y + b * c1.y + c * c2.y + d * end.y))});
  }
  path.LineToFix(end);
}

}  // namespace

engine::Path EngineSink::DevicePath(const print::Path& outline, bool straightCurves) const {
  engine::Path path;
  POINTFIX at{0, 0}, start{0, 0};
  for (const auto& segment : outline) {
    switch (segment.kind) {
      case print::PathSegment::Kind::MoveTo:
        path.MoveToFix(start = at = Fix(segment.points[0]));
        break;
      case print::PathSegment::Kind::LineTo: path.LineToFix(at = Fix(segment.points[0])); break;
      case print::PathSegment::Kind::BezierTo: {
        const POINTFIX c1 = Fix(segment.points[0]), c2 = Fix(segment.points[1]), end = Fix(segment.points[2]);
        if (straightCurves) AddStraightCurve(path, at, c1, c2, end);
        else path.BezierToFix(c1, c2, end);
        at = end;
        break;
      }
      case print::PathSegment::Kind::Close:
        path.Close();
        at = start;
        break;
    }
  }
  return path;
}

namespace {

engine::FillMode EngineFill(print::FillMode mode) {
  return mode == print::FillMode::Winding ? engine::FillMode::Winding : engine::FillMode::Alternate;
}

}  // namespace

void EngineSink::FillPath(const print::FillPathOp& op) {
  if (op.path.empty()) return;
  Check(dc_.FillPath(DevicePath(op.path), engine::Brush::Solid(ToColorRef(op.color)), EngineFill(op.mode)),
        "to fill a path");
}

namespace {

// The dash pattern started `phase` into it, as on-off pairs from the start.
std::vector<FLOATL> DashesFrom(const std::vector<double>& dashes, double phase) {
  double period = 0;
  for (double d : dashes) period += d;
  std::vector<FLOATL> out;
  if (!(period > 0)) return out;
  phase = std::fmod(phase, period);
  if (phase < 0) phase += period;
  std::size_t i = 0;
  while (phase >= dashes[i]) phase -= dashes[i++];
  // The rest of the entry the phase lands in, then the others, then its first part.
  std::vector<double> turned{dashes[i] - phase};
  for (std::size_t k = 1; k < dashes.size(); ++k) turned.push_back(dashes[(i + k) % dashes.size()]);
  if (phase > 0) turned.push_back(phase);
  // Landing in an "off" entry starts with a zero-length "on"; an odd count gets a zero "off".
  if (i % 2) turned.insert(turned.begin(), 0.0);
  if (turned.size() % 2) turned.push_back(0.0);
  for (double d : turned) out.push_back(static_cast<FLOATL>(d));
  return out;
}

}  // namespace

void EngineSink::StrokePath(const print::StrokePathOp& op) {
  if (op.path.empty()) return;
  const print::Stroke& s = op.stroke;
  engine::Pen pen = engine::Pen::Solid(ToColorRef(op.color), static_cast<FLOATL>(Length(s.width)));
  pen.cap = s.cap == print::LineCap::Round ? ENDCAP_ROUND : s.cap == print::LineCap::Square ? ENDCAP_SQUARE : ENDCAP_BUTT;
  pen.join = s.join == print::LineJoin::Round ? JOIN_ROUND : s.join == print::LineJoin::Bevel ? JOIN_BEVEL : JOIN_MITER;
  pen.miterLimit = static_cast<FLOATL>(std::max(1.0, s.miterLimit));
  if (!s.dashes.empty()) {
    std::vector<double> device;
    for (double d : s.dashes) device.push_back(Length(d));
    pen.dashes = DashesFrom(device, Length(s.dashPhase));
    // A cosmetic pen's dashes are the device's style units: such lines are drawn one pixel wide instead.
    if (pen.width <= 0) pen.width = 1;
    pen.style = pen.dashes.empty() ? engine::Pen::Style::Solid : engine::Pen::Style::Custom;
  }
  // A wide curve that the driver does not draw itself is painted by the
  // engine pixel by pixel, which reaches the driver as many small fills; a
  // wide line is widened into outlines: wide curves go as lines.
  Check(dc_.StrokePath(DevicePath(op.path, pen.width > 0), pen), "to stroke a path");
}

void EngineSink::PushClip(const print::PushClipOp& op) {
  ClipShape shape{DevicePath(op.path), EngineFill(op.mode), std::nullopt};
  shape.rect = UprightRectangle(shape.path);
  if (shape.rect) shape.mode = engine::FillMode::Winding;
  clips_.push_back(std::move(shape));
  ApplyClip();
}

void EngineSink::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  ApplyClip();
}

void EngineSink::ApplyClip() {
  if (clips_.empty()) return dc_.ResetClip();
  if (clips_.size() == 1 && !clips_[0].rect) {
    if (clips_[0].path.Empty()) return dc_.SetClip({});
    return Check(dc_.SetClipPath(clips_[0].path, clips_[0].mode), "to clip to a path");
  }
  dc_.SetClip(IntersectClips(clips_));
}

void EngineSink::ImageMask(const print::ImageMaskOp& op) {
  const print::Raster& mask = *op.mask;
  if (mask.width <= 0 || mask.height <= 0) return;
  engine::Image image;
  image.width = mask.width;
  image.height = mask.height;
  image.stride = static_cast<LONG>(mask.stride);
  image.bits = mask.pixels.data();
  image.format = BMF_1BPP;
  image.palette = {engine::RGB(0, 0, 0), engine::RGB(255, 255, 255)};
  // Where the mask is set (white) the brush is painted, elsewhere the page stays: D ^ (S & (P ^ D)).
  constexpr BYTE kPaintThroughMask = 0xE2;
  const engine::Brush brush = engine::Brush::Solid(ToColorRef(op.color));
  Check(dc_.DrawImage(image, ToDevice(op.dest), nullptr, kPaintThroughMask, &brush), "to draw an image mask");
}

// The face is the printer's own font of that name where the driver offers
// one, as an application's font mapper prefers it; else the engine's by name
// (its catalogue maps the Windows and PostScript names to installed fonts).
// Characters it lacks come from the linked faces, and a character no
// installed font has stops the job.
void EngineSink::Text(const print::TextOp& op) {
  engine::Font font;
  font.face = Utf8ToUtf16(font_.face);
  font.device = true;
  font.points = static_cast<FLOATL>(font_.size * placement_.scale / print::kUnitsPerPoint);
  font.bold = font_.bold;
  font.italic = font_.italic;
  font.escapement = static_cast<LONG>(std::lround(std::remainder(font_.angle, 360.0) * 10));
  if (auto missing = dc_.MissingCharacter(op.text, font)) {
    throw print::DocumentError((op.where.empty() ? std::string("text") : op.where) + ": no installed font can draw " +
                               CodePoint(*missing) + " (font \"" + font_.face + "\")");
  }
  engine::TextOptions options;
  options.color = ToColorRef(textColor_);
  Check(dc_.TextOut(ToDevice(op.origin), op.text, font, options), "to draw text");
}

POINTL EngineSink::ToDevice(const print::Point& p) const { return {X(p.x), Y(p.y)}; }

std::vector<POINTL> EngineSink::ToDevice(const std::vector<print::Point>& points) const {
  std::vector<POINTL> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(ToDevice(p));
  return out;
}

engine::Pen EngineSink::DevicePen() const {
  using Style = engine::Pen::Style;
  engine::Pen pen = engine::Pen::Solid(ToColorRef(pen_.color), static_cast<FLOATL>(Length(pen_.width)));
  switch (pen_.style) {
    case print::PenStyle::None: return engine::Pen::None();
    case print::PenStyle::Solid: break;
    case print::PenStyle::Dash: pen.style = Style::Dash; break;
    case print::PenStyle::Dot: pen.style = Style::Dot; break;
    case print::PenStyle::DashDot: pen.style = Style::DashDot; break;
    case print::PenStyle::DashDotDot: pen.style = Style::DashDotDot; break;
    case print::PenStyle::Custom:
      pen.style = Style::Custom;
      for (double d : pen_.dashes) pen.dashes.push_back(static_cast<FLOATL>(Length(d)));
      break;
  }
  return pen;
}

// Hatch lines and pattern bits are painted over the page, which shows
// between them: such fills are combined with the page by "pen AND page".
engine::Brush EngineSink::DeviceBrush(bool* overPage) const {
  *overPage = false;
  switch (brush_.kind) {
    case print::BrushKind::None: return engine::Brush::None();
    case print::BrushKind::Solid: return engine::Brush::Solid(ToColorRef(brush_.color));
    case print::BrushKind::Hatch: {
      static constexpr ULONG kStyles[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      *overPage = true;
      return engine::Brush::Hatched(kStyles[static_cast<int>(brush_.hatch)], ToColorRef(brush_.color));
    }
    case print::BrushKind::Pattern: {
      // Index 0 is the brush colour (the pattern's 1 bits), 1 is white.
      engine::Image pattern;
      pattern.width = 8;
      pattern.height = 8;
      pattern.format = BMF_1BPP;
      pattern.bits = patternBits_.data();
      pattern.stride = 4;
      pattern.palette = {ToColorRef(brush_.color), engine::RGB(255, 255, 255)};
      *overPage = true;
      return engine::Brush::Pattern(pattern);
    }
  }
  return engine::Brush::None();
}

void EngineSink::SetBrush(const print::Brush& brush) {
  brush_ = brush;
  patternBits_.fill(0);
  for (int y = 0; y < 8; ++y) patternBits_[4 * y] = static_cast<std::uint8_t>(~brush.pattern[y]);
}

template <class Draw>
void EngineSink::Filled(Draw draw, const char* what) {
  bool overPage = false;
  engine::Brush brush = DeviceBrush(&overPage);
  if (overPage) dc_.SetMix(R2_MASKPEN);
  bool ok = draw(brush);
  if (overPage) dc_.SetMix(R2_COPYPEN);
  Check(ok, what);
}

void EngineSink::Line(const print::Point& from, const print::Point& to) {
  if (pen_.style == print::PenStyle::None) return;
  Check(dc_.Line(ToDevice(from), ToDevice(to), DevicePen()), "to draw a line");
}

void EngineSink::Polyline(const std::vector<print::Point>& points) {
  if (pen_.style == print::PenStyle::None || points.size() < 2) return;
  Check(dc_.Polyline(ToDevice(points), DevicePen()), "to draw a polyline");
}

// A start point and then three points a curve.
void EngineSink::Bezier(const std::vector<print::Point>& points) {
  if (pen_.style == print::PenStyle::None || points.size() < 4) return;
  engine::Path path;
  POINTL start = ToDevice(points[0]);
  path.MoveTo(start.x, start.y);
  for (std::size_t i = 1; i + 2 < points.size(); i += 3)
    path.BezierTo(ToDevice(points[i]), ToDevice(points[i + 1]), ToDevice(points[i + 2]));
  Check(dc_.StrokePath(path, DevicePen()), "to draw a curve");
}

void EngineSink::Polygon(const std::vector<print::Point>& points, print::FillMode mode) {
  if (points.size() < 2) return;
  auto fill = mode == print::FillMode::Winding ? engine::FillMode::Winding : engine::FillMode::Alternate;
  Filled([&](const engine::Brush& brush) { return dc_.Polygon(ToDevice(points), DevicePen(), brush, fill); },
         "to draw a polygon");
}

void EngineSink::Rectangle(const print::Rect& rect) {
  Filled([&](const engine::Brush& brush) { return dc_.Rectangle(ToDevice(rect), DevicePen(), brush); },
         "to draw a rectangle");
}

void EngineSink::Image(const print::Raster& raster, const print::Rect& dest) {
  if (raster.width <= 0 || raster.height <= 0) return;
  EngineImage image = ToEngineImage(raster);
  Check(dc_.DrawImage(image.image, ToDevice(dest)), "to draw an image");
}

}  // namespace k460::tool
