/*
 * Plays documents into a PageSink. PlayDocument puts each page of a PageSource between
 * StartDocument and EndDocument. PlayPage puts one page's operations between StartPage and
 * EndPage, after setting the pen, brush, font, text colour and clip back to their defaults.
 * PlayOperation sends each Operation alternative to its matching sink method. MakeMemorySource
 * wraps a Document that is already loaded as a PageSource, and LoadAllPages goes the other way,
 * pulling every page of a source into one Document.
 */
#include "tools/print/page_sink.h"

#include <type_traits>
#include <utility>

namespace k460::print {
namespace {

// Serves pages from a Document it owns. LoadPage returns the page by value and uses vector::at, so
// an index outside 0..PageCount()-1 throws std::out_of_range.
class MemorySource final : public PageSource {
 public:
  explicit MemorySource(Document document) : document_(std::move(document)) {}
  const std::string& Source() const override { return document_.source; }
  int PageCount() const override { return static_cast<int>(document_.pages.size()); }
  Page LoadPage(int index) override { return document_.pages.at(static_cast<std::size_t>(index)); }

 private:
  Document document_;
};

// The final static_assert depends on T, so it fires only for an alternative that has no branch.
// Adding a new operation type to Operation without playing it here therefore fails the build.
void PlayOperation(const Operation& operation, PageSink& sink) {
  std::visit(
      [&sink](const auto& op) {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, PenOp>) sink.SetPen(op.pen);
        else if constexpr (std::is_same_v<T, BrushOp>) sink.SetBrush(op.brush);
        else if constexpr (std::is_same_v<T, FontOp>) sink.SetFont(op.font);
        else if constexpr (std::is_same_v<T, TextColorOp>) sink.SetTextColor(op.color);
        else if constexpr (std::is_same_v<T, ClipRectOp>) sink.ClipRect(op.rect);
        else if constexpr (std::is_same_v<T, ClipPathOp>) sink.ClipPath(op.path, op.mode);
        else if constexpr (std::is_same_v<T, ResetClipOp>) sink.ResetClip();
        else if constexpr (std::is_same_v<T, TextOp>) sink.Text(op);
        else if constexpr (std::is_same_v<T, LineOp>) sink.Line(op.from, op.to);
        else if constexpr (std::is_same_v<T, PolylineOp>) sink.Polyline(op.points);
        else if constexpr (std::is_same_v<T, BezierOp>) sink.Bezier(op.points);
        else if constexpr (std::is_same_v<T, RectangleOp>) sink.Rectangle(op.rect);
        else if constexpr (std::is_same_v<T, PolygonOp>) sink.Polygon(op.points, op.mode);
        else if constexpr (std::is_same_v<T, ImageOp>) {
          // An image without a raster, a glyph run without a font and an image mask without a mask
          // are dropped here, so the sink never receives null payloads for these three.
          if (op.raster) sink.Image(*op.raster, op.dest);
        } else if constexpr (std::is_same_v<T, FillPathOp>) sink.FillPath(op);
        else if constexpr (std::is_same_v<T, StrokePathOp>) sink.StrokePath(op);
        else if constexpr (std::is_same_v<T, PushClipOp>) sink.PushClip(op);
        else if constexpr (std::is_same_v<T, PopClipOp>) sink.PopClip();
        else if constexpr (std::is_same_v<T, GlyphRunOp>) {
          if (op.font) sink.GlyphRun(op);
        } else if constexpr (std::is_same_v<T, ImageMaskOp>) {
          if (op.mask) sink.ImageMask(op);
        } else static_assert(!sizeof(T), "every operation is played");
      },
      operation);
}

}  // namespace

std::unique_ptr<PageSource> MakeMemorySource(Document document) {
  return std::make_unique<MemorySource>(std::move(document));
}

// StartPage comes first so the sink has a page to apply state to. Every state setter then runs
// before any operation, so nothing set on the previous page carries over.
void PlayPage(const Page& page, int pageNumber, PageSink& sink) {
  sink.StartPage(page.setup, pageNumber);
  sink.SetPen(kDefaultPen);
  sink.SetBrush(kDefaultBrush);
  sink.SetFont(kDefaultFont);
  sink.SetTextColor(kDefaultTextColor);
  sink.ResetClip();
  for (const Operation& operation : page.operations) PlayOperation(operation, sink);
  sink.EndPage();
}

// PageCount is read once and page numbers count from 1, so index 0 is played as page 1. If
// LoadPage or the sink throws, the loop stops and EndDocument is not called.
void PlayDocument(PageSource& source, PageSink& sink) {
  const int count = source.PageCount();
  sink.StartDocument(source.Source(), count);
  for (int i = 0; i < count; ++i) PlayPage(source.LoadPage(i), i + 1, sink);
  sink.EndDocument();
}

// Reading every page up front gives up the page-by-page loading a source allows; reserve sizes the
// vector from PageCount so the push_backs do not reallocate.
Document LoadAllPages(PageSource& source) {
  Document document{source.Source(), {}};
  const int count = source.PageCount();
  document.pages.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) document.pages.push_back(source.LoadPage(i));
  return document;
}

}  // namespace k460::print
