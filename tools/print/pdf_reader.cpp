/*
 * Reads a PDF file through MuPDF as a PageSource. The constructor checks the raster resolution,
 * makes a context whose warnings and errors collect in messages_, then opens the document and
 * counts its pages; on failure it releases everything before throwing DocumentError. LoadPage
 * loads one page and plays it into operations. It then replaces each region placeholder, or the
 * whole page on overflow, with a raster from RasterisePdfRegion, and attaches warnings prefixed by
 * the page's place. The context, document and font cache live as long as the source, and Release
 * frees the fonts before the context they were made with.
 */
#include "tools/print/pdf_reader.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "tools/print/pdf_fonts.h"
#include "tools/print/pdf_player.h"
#include "tools/print/pdf_region.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

constexpr double kLowestDpi = 10;
constexpr double kHighestDpi = 2400;

void CollectMessage(void* user, const char* message) {
  // user is the vector the source registers, messages_.
  static_cast<std::vector<std::string>*>(user)->push_back(message);
}

// MuPDF calls that may throw, kept free of objects with destructors.
fz_document* TryOpen(fz_context* ctx, const char* path, char* why, std::size_t size) {
  fz_document* volatile document = nullptr;
  fz_stream* volatile stream = nullptr;
  // Opened as PDF whatever the file's name: its first bytes said it is one.
  fz_try(ctx) {
    stream = fz_open_file(ctx, path);
    document = fz_open_document_with_stream(ctx, "application/pdf", stream);
  }
  // fz_always drops the stream whether or not the document opened.
  fz_always(ctx) fz_drop_stream(ctx, stream);
  fz_catch(ctx) std::snprintf(why, size, "%s", fz_caught_message(ctx));
  return document;
}
int TryCountPages(fz_context* ctx, fz_document* document, char* why, std::size_t size) {
  // -1 marks a failed count, which the constructor tests for.
  volatile int count = -1;
  fz_try(ctx) count = fz_count_pages(ctx, document);
  fz_catch(ctx) std::snprintf(why, size, "%s", fz_caught_message(ctx));
  return count;
}
fz_page* TryLoadPage(fz_context* ctx, fz_document* document, int index, fz_rect* bounds, char* why, std::size_t size) {
  fz_page* volatile page = nullptr;
  fz_try(ctx) {
    page = fz_load_page(ctx, document, index);
    // A page tree entry that is no page object is loaded as an empty page: it is not one.
    pdf_page* pdf = pdf_page_from_fz_page(ctx, page);
    if (pdf && !pdf_is_dict(ctx, pdf->obj)) fz_throw(ctx, FZ_ERROR_GENERIC, "the page tree names no page object");
    *bounds = fz_bound_page(ctx, page);
  }
  fz_catch(ctx) {
    std::snprintf(why, size, "%s", fz_caught_message(ctx));
    // The page is dropped in the catch, so a page that loaded but failed its check is not kept.
    fz_drop_page(ctx, page);
    return nullptr;
  }
  return page;
}

class PdfSource final : public PageSource {
 public:
  PdfSource(const std::string& path, const ReadOptions& options) : path_(path), options_(options) {
    // Written as a negated range test so that NaN fails too. For example, 5 dpi or NaN throws
    // OptionError.
    if (!(options.rasterDpi >= kLowestDpi && options.rasterDpi <= kHighestDpi)) {
      char dpi[32];
      std::snprintf(dpi, sizeof dpi, "%g", options.rasterDpi);
      throw OptionError(std::string("PDF raster resolution ") + dpi + " dpi is not within " +
                        std::to_string(int(kLowestDpi)) + ".." + std::to_string(int(kHighestDpi)));
    }
    ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx_) throw DocumentError(path + ": no memory to read the PDF document");
    // The callbacks are set before opening, so messages from the open are collected into
    // loadWarnings_ and given to the first page played.
    fz_set_warning_callback(ctx_, CollectMessage, &messages_);
    fz_set_error_callback(ctx_, CollectMessage, &messages_);
    fz_register_document_handlers(ctx_);
    // The font cache is made only once the context exists.
    fonts_.emplace(ctx_);
    char why[256] = "";
    document_ = TryOpen(ctx_, path.c_str(), why, sizeof why);
    // Fail releases before throwing because a destructor does not run when the constructor throws.
    if (!document_) Fail(path + ": not a readable PDF document" + Reason(why));
    if (fz_needs_password(ctx_, document_)) Fail(path + ": the PDF document is protected by a password");
    pageCount_ = TryCountPages(ctx_, document_, why, sizeof why);
    if (pageCount_ < 0) Fail(path + ": not a readable PDF document" + Reason(why));
    if (pageCount_ == 0) Fail(path + ": the PDF document has no pages");
    loadWarnings_ = TakeMessages(path);
  }

  ~PdfSource() override { Release(); }

  const std::string& Source() const override { return path_; }
  int PageCount() const override { return pageCount_; }

  Page LoadPage(int index) override {
    const std::string where = path_ + ": page " + std::to_string(index + 1);
    // index is 0-based, while the message names the page 1-based.
    if (index < 0 || index >= pageCount_) throw DocumentError(where + ": no such page");
    char why[256] = "";
    fz_rect bounds{};
    fz_page* page = TryLoadPage(ctx_, document_, index, &bounds, why, sizeof why);
    if (!page) throw DocumentError(where + ": cannot be read" + Reason(why));
    // The page is dropped on both the normal and the throwing path.
    try {
      Page result = Play(page, bounds, where);
      fz_drop_page(ctx_, page);
      return result;
    } catch (...) {
      fz_drop_page(ctx_, page);
      throw;
    }
  }

 private:
  // The page as it is shown (its crop box, turned by its rotation) in page units from its top-left corner.
  Page Play(fz_page* page, fz_rect bounds, const std::string& where) {
    const double widthPt = bounds.x1 - bounds.x0, heightPt = bounds.y1 - bounds.y0;
    if (!(widthPt > 0 && heightPt > 0)) throw DocumentError(where + ": the page has no size");
    // Translating first moves the crop box's top-left corner to 0, 0, and the scale then turns
    // points into page units.
    const fz_matrix ctm = fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(kUnitsPerPoint, kUnitsPerPoint));
    const Rect area{0, 0, widthPt * kUnitsPerPoint, heightPt * kUnitsPerPoint};

    Page result;
    result.setup.size = Size{area.Width(), area.Height()};
    // A square page counts as portrait.
    result.setup.orientation = widthPt > heightPt ? Orientation::Landscape : Orientation::Portrait;
    // The load warnings go only to the first page played, whichever index it has.
    if (first_) result.warnings = loadWarnings_;
    first_ = false;

    std::function<void(int)> progress;
    if (options_.progress)
      progress = [&](int objects) { options_.progress(where + ": " + std::to_string(objects) + " objects read"); };
    PdfPagePlay played = PlayPdfPage(ctx_, page, ctm, area, *fonts_, options_.color, progress);
    // A refusal such as an image too large to print fails the whole page.
    if (!played.error.empty()) throw DocumentError(where + ": " + played.error);
    for (const std::string& warning : played.warnings) result.warnings.push_back(where + ": " + warning);
    if (played.overflow) {
      result.warnings.push_back(where + ": more objects than a page is played with; printed as one image");
      if (options_.progress) options_.progress(where + ": rasterising the whole page");
      // On overflow the played operations are dropped and the whole page area becomes one region,
      // with 0 passed as the last object.
      result.operations.push_back(Region(page, ctm, area, 0));
    } else {
      result.operations = std::move(played.operations);
      for (const PdfRegionRequest& request : played.regions)
        result.operations[request.operation] = Region(page, ctm, request.area, request.object);
    }
    // MuPDF's messages raised while this page was played are added after the player's own
    // warnings.
    for (const std::string& message : TakeMessages(where)) result.warnings.push_back(message);
    return result;
  }

  ImageOp Region(fz_page* page, fz_matrix ctm, const Rect& area, int lastObject) {
    PdfRegion region = RasterisePdfRegion(ctx_, page, ctm, area, lastObject, options_.rasterDpi, options_.color);
    return ImageOp{std::move(region.raster), region.dest};
  }

  std::vector<std::string> TakeMessages(const std::string& where) {
    std::vector<std::string> out;
    for (const std::string& message : messages_) out.push_back(where + ": " + message);
    messages_.clear();
    return out;
  }

  // Adds ": " and the reason only when MuPDF gave a message.
  static std::string Reason(const char* why) { return *why ? std::string(": ") + why : std::string(); }

  [[noreturn]] void Fail(const std::string& message) {
    Release();
    throw DocumentError(message);
  }

  // Each pointer is nulled after it is dropped, so Release can run twice.
  void Release() {
    fonts_.reset();
    if (document_) fz_drop_document(ctx_, document_);
    document_ = nullptr;
    if (ctx_) fz_drop_context(ctx_);
    ctx_ = nullptr;
  }

  std::string path_;
  ReadOptions options_;
  fz_context* ctx_ = nullptr;
  fz_document* document_ = nullptr;
  std::optional<PdfFonts> fonts_;
  int pageCount_ = 0;
  bool first_ = true;
  std::vector<std::string> messages_;
  std::vector<std::string> loadWarnings_;
};

}  // namespace

std::unique_ptr<PageSource> OpenPdfDocument(const std::string& path, const ReadOptions& options) {
  // The constructor throws OptionError or DocumentError when the document cannot be used.
  return std::make_unique<PdfSource>(path, options);
}

}  // namespace k460::print
