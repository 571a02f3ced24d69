// Images: BeginImage places SourceWidth × SourceHeight pixels on
// DestinationSize user units from the cursor; ReadImage brings their rows;
// EndImage paints them as the source of the raster operation, with the
// brush as its pattern.
#include <algorithm>
#include <cmath>

#include "tools/pclxl_render/painting.h"
#include "tools/pclxl_render/path_shapes.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// The nearest source pixel of every device pixel.
class ImageRows : public RowSource {
 public:
  ImageRows(const RasterCollector& image, const cairo_matrix_t& deviceToSource)
      : image_(image), toSource_(deviceToSource) {}
  void Row(int y, int x0, int n, std::uint8_t* out) const override {
    const int w = static_cast<int>(image_.Format().width), h = static_cast<int>(image_.Format().height);
    // Steps along the row instead of transforming every pixel.
    double u = x0 + 0.5, v = y + 0.5;
    cairo_matrix_transform_point(&toSource_, &u, &v);
    const std::uint8_t* gray = image_.Gray().data();
    for (int i = 0; i < n; ++i, u += toSource_.xx, v += toSource_.yx) {
      const int col = std::clamp(static_cast<int>(std::floor(u)), 0, w - 1);
      const int row = std::clamp(static_cast<int>(std::floor(v)), 0, h - 1);
      out[i] = gray[static_cast<std::size_t>(row) * w + col];
    }
  }

 private:
  const RasterCollector& image_;
  cairo_matrix_t toSource_;
};

void BeginImage(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  RasterFormat format = ReadRasterFormat(args, c.gs.colorSpace);
  const PointXY size = args.XY(attr::DestinationSize);
  if (size.x <= 0 || size.y <= 0) Fail(XlError::IllegalAttributeValue, "DestinationSize must be positive");
  const cairo_matrix_t& m = c.gs.ctm;
  const double sx = size.x / format.width, sy = size.y / format.height;
  cairo_matrix_t toDevice;
  cairo_matrix_init(&toDevice, m.xx * sx, m.yx * sx, m.xy * sy, m.yy * sy, c.gs.cursorX, c.gs.cursorY);
  c.image.emplace(ImageUnderWay{RasterCollector(std::move(format), c.dataLowByteFirst), toDevice});
}

void ReadImage(RenderContext& c, OperatorArgs& args) {
  if (!c.image) Fail(XlError::IllegalOperatorSequence, "no BeginImage before it");
  c.image->rows.ReadBlock(args);
}

void EndImage(RenderContext& c, OperatorArgs&) {
  if (!c.image) Fail(XlError::IllegalOperatorSequence, "no BeginImage before it");
  const ImageUnderWay image = std::move(*c.image);
  c.image.reset();
  image.rows.CheckComplete();
  cairo_matrix_t toSource = image.sourceToDevice;
  if (cairo_matrix_invert(&toSource) != CAIRO_STATUS_SUCCESS) Fail(XlError::IllegalAttributeValue, "the image's placement is singular");
  // The image covers the parallelogram its corners span on the page.
  const double w = image.rows.Format().width, h = image.rows.Format().height;
  GraphicsState outline;
  double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&image.sourceToDevice, &corners[i][0], &corners[i][1]);
    if (i == 0) MoveCursor(outline, corners[i][0], corners[i][1]);
    else AddLine(outline, corners[i][0], corners[i][1]);
  }
  CloseSubpath(outline);
  PaintMask(c, FillMask(outline.path, CAIRO_FILL_RULE_WINDING, c.gs.clip.Box()), ImageRows(image.rows, toSource),
            *PatternRowsOf(c.gs.brush, c.gs.rasterOp.rop3, "brush"));
}

}  // namespace

void AddImageOperators(OperatorTable& t) {
  t[0xB0] = BeginImage;
  t[0xB1] = ReadImage;
  t[0xB2] = EndImage;
}

}  // namespace k460::pclxl_render
