// Plays documents into a graphics driver: the print host's page sink over a
// device context of the engine stand-in. Each page is placed on the paper
// the device has at its start (page_placement.h); page units (1/600 inch
// from the physical page's top-left corner) then become device pixels of
// the driver's resolution, less the printable area's offset.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/device_context.h"
#include "tools/k460/clip_region.h"
#include "tools/k460/page_placement.h"
#include "tools/print/page_sink.h"

namespace k460::tool {

class EngineSink : public print::PageSink {
 public:
  // `dc` stays the caller's; each page becomes one StartPage/EndPage. With
  // `fitToPage` every page is scaled to the printable area.
  EngineSink(engine::DeviceContext& dc, bool fitToPage);
  ~EngineSink() override;
  EngineSink(const EngineSink&) = delete;
  EngineSink& operator=(const EngineSink&) = delete;

  void StartDocument(const std::string& source, int pageCount) override;
  void StartPage(const print::PageSetup& setup, int pageNumber) override;
  void SetPen(const print::Pen& pen) override { pen_ = pen; }
  void SetBrush(const print::Brush& brush) override;
  void SetFont(const print::Font& font) override { font_ = font; }
  void SetTextColor(const print::Color& color) override { textColor_ = color; }
  void ClipRect(const print::Rect& rect) override;
  void ClipPath(const print::Path& path, print::FillMode mode) override;
  void ResetClip() override;
  void Text(const print::TextOp& text) override;
  void Line(const print::Point& from, const print::Point& to) override;
  void Polyline(const std::vector<print::Point>& points) override;
  void Bezier(const std::vector<print::Point>& points) override;
  void Rectangle(const print::Rect& rect) override;
  void Polygon(const std::vector<print::Point>& points, print::FillMode mode) override;
  void Image(const print::Raster& raster, const print::Rect& dest) override;
  void FillPath(const print::FillPathOp& fill) override;
  void StrokePath(const print::StrokePathOp& stroke) override;
  void PushClip(const print::PushClipOp& clip) override;
  void PopClip() override;
  void GlyphRun(const print::GlyphRunOp& run) override;
  void ImageMask(const print::ImageMaskOp& mask) override;
  void EndPage() override;
  void EndDocument() override;

 private:
  RECTL ToDevice(const print::Rect& rect) const;
  POINTL ToDevice(const print::Point& point) const;
  std::vector<POINTL> ToDevice(const std::vector<print::Point>& points) const;
  LONG X(double x) const;
  LONG Y(double y) const;
  // A length in page units (pen widths, dashes) in device pixels.
  double Length(double units) const { return units * placement_.scale * scaleX_; }
  engine::Pen DevicePen() const;
  engine::Brush DeviceBrush(bool* overPage) const;
  // Draws a filled shape with the current brush, combined with the page
  // where the brush lets it show through.
  template <class Draw>
  void Filled(Draw draw, const char* what);
  void Check(bool ok, const char* what);
  // A path in page units as the device's 28.4 fixed point; with
  // `straightCurves` its curves are cut into lines within a quarter pixel.
  engine::Path DevicePath(const print::Path& path, bool straightCurves = false) const;
  POINTFIX Fix(const print::Point& p) const;
  // The clip nest into the device context.
  void ApplyClip();
  // A document's font loaded into the engine once; null when it cannot be
  // (its glyphs are then filled as outlines, said once per font).
  HANDLE MemoryFont(const std::shared_ptr<const print::EmbeddedFont>& font);
  void GlyphOutlines(const print::GlyphRunOp& run);
  void ReleaseFonts();

  engine::DeviceContext& dc_;
  bool fitToPage_;
  Placement placement_;
  double scaleX_ = 1, scaleY_ = 1;
  POINTL offset_{0, 0};
  print::Pen pen_;
  print::Font font_;
  print::Color textColor_;
  print::Brush brush_;
  std::array<std::uint8_t, 32> patternBits_{};  // the brush pattern as 1-bit rows of 4 bytes
  std::vector<ClipShape> clips_;                 // the nest, outermost first
  std::string source_;
  struct LoadedFont {
    std::shared_ptr<const print::EmbeddedFont> font;  // keeps the key alive
    HANDLE handle = nullptr;
  };
  std::map<const print::EmbeddedFont*, LoadedFont> fonts_;
};

}  // namespace k460::tool
