/*
 * Rasterises one region of a PDF page by running the whole page through a wrapping device that
 * forwards MuPDF's drawing calls to a draw device only up to a chosen object. Each callback asks a
 * shared PdfCallOrder which object or clip it is, then forwards it or drops it. The `forwarded`
 * stack records, for every clip, mask, group or tile opened, whether the open was passed on, so
 * the matching pop or end is passed on exactly when its open was. RasterisePdfRegion caps the
 * resolution, allocates a white pixmap over the region, draws the prefix and returns the pixels
 * with their page-unit rectangle.
 */
#include "tools/print/pdf_region.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/print/pdf_call_order.h"
#include "tools/print/pdf_pixels.h"
#include "tools/print/pdf_player.h"
#include "tools/print/read_options.h"

namespace k460::print {
namespace {

// Passes the calls of the objects up to the last one on to the draw device,
// and after them only the pops and ends of what they left open.
struct PrefixDevice {
  // Must stay the first member: MuPDF hands the callbacks this fz_device*, and Of() reinterprets
  // it as the whole PrefixDevice.
  fz_device base;
  // Receives the forwarded calls; it is not owned here, and DrawPrefix drops it after this device.
  fz_device* target;
  int lastObject;
  PdfCallOrder* order;
  // A true entry means the open call reached `target`, so its pop or end must reach it too,
  // keeping the target's clip and group nesting balanced.
  std::vector<bool>* forwarded;  // one entry for each clip, group or tile open
};

// Valid only because NewPrefixDevice allocated sizeof(PrefixDevice) bytes and `base` sits at
// offset zero.
PrefixDevice* Of(fz_device* dev) { return reinterpret_cast<PrefixDevice*>(dev); }
// With lastObject 5, objects 1 to 5 pass and 6 does not; lastObject 0 or below lets every object
// pass.
bool Within(PrefixDevice* d, int object) { return d->lastObject <= 0 || object <= d->lastObject; }
// Painting calls are judged by the object number the call order reports for the current call.
bool Draw(fz_device* dev) { return Within(Of(dev), Of(dev)->order->Object()); }
// The decision is pushed even when false, so the matching Close pops this entry and not one
// belonging to an outer clip.
bool Open(fz_device* dev, int object) {
  const bool pass = Within(Of(dev), object);
  Of(dev)->forwarded->push_back(pass);
  return pass;
}
// An unmatched pop, with nothing open, forwards nothing instead of popping from an empty stack.
bool Close(fz_device* dev) {
  auto& open = *Of(dev)->forwarded;
  if (open.empty()) return false;
  const bool pass = open.back();
  open.pop_back();
  return pass;
}

// `order` and `forwarded` must outlive the device. Clip and scope callbacks update `order` before
// deciding, and pop_clip, end_group and end_tile update it even when nothing is forwarded, so the
// numbering is the same whether or not calls reach the target.
fz_device* NewPrefixDevice(fz_context* ctx, fz_device* target, int lastObject, PdfCallOrder& order,
                           std::vector<bool>& forwarded) {
  auto* d = reinterpret_cast<PrefixDevice*>(fz_new_device_of_size(ctx, sizeof(PrefixDevice)));
  d->target = target;
  d->lastObject = lastObject;
  d->order = &order;
  d->forwarded = &forwarded;
  fz_device& dev = d->base;
  dev.fill_path = [](fz_context* ctx, fz_device* dev, const fz_path* p, int eo, fz_matrix m, fz_colorspace* cs,
                     const float* c, float a, fz_color_params cp) {
    if (Draw(dev)) fz_fill_path(ctx, Of(dev)->target, p, eo, m, cs, c, a, cp);
  };
  dev.stroke_path = [](fz_context* ctx, fz_device* dev, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
    if (Draw(dev)) fz_stroke_path(ctx, Of(dev)->target, p, s, m, cs, c, a, cp);
  };
  dev.clip_path = [](fz_context* ctx, fz_device* dev, const fz_path* p, int eo, fz_matrix m, fz_rect sc) {
    // The flag given to PushClip is false for plain path clips, PdfTextNeedsRaster for text clips,
    // and true for stroked, image-mask and soft-mask clips.
    if (Open(dev, Of(dev)->order->PushClip(false))) fz_clip_path(ctx, Of(dev)->target, p, eo, m, sc);
  };
  dev.clip_stroke_path = [](fz_context* ctx, fz_device* dev, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                            fz_rect sc) {
    if (Open(dev, Of(dev)->order->PushClip(true))) fz_clip_stroke_path(ctx, Of(dev)->target, p, s, m, sc);
  };
  dev.fill_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, fz_matrix m, fz_colorspace* cs,
                     const float* c, float a, fz_color_params cp) {
    if (Draw(dev)) fz_fill_text(ctx, Of(dev)->target, t, m, cs, c, a, cp);
  };
  dev.stroke_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
    if (Draw(dev)) fz_stroke_text(ctx, Of(dev)->target, t, s, m, cs, c, a, cp);
  };
  dev.clip_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, fz_matrix m, fz_rect sc) {
    if (Open(dev, Of(dev)->order->PushClip(PdfTextNeedsRaster(t)))) fz_clip_text(ctx, Of(dev)->target, t, m, sc);
  };
  dev.clip_stroke_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                            fz_rect sc) {
    if (Open(dev, Of(dev)->order->PushClip(true))) fz_clip_stroke_text(ctx, Of(dev)->target, t, s, m, sc);
  };
  dev.ignore_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, fz_matrix m) {
    if (Draw(dev)) fz_ignore_text(ctx, Of(dev)->target, t, m);
  };
  dev.fill_shade = [](fz_context* ctx, fz_device* dev, fz_shade* s, fz_matrix m, float a, fz_color_params cp) {
    if (Draw(dev)) fz_fill_shade(ctx, Of(dev)->target, s, m, a, cp);
  };
  dev.fill_image = [](fz_context* ctx, fz_device* dev, fz_image* i, fz_matrix m, float a, fz_color_params cp) {
    if (Draw(dev)) fz_fill_image(ctx, Of(dev)->target, i, m, a, cp);
  };
  dev.fill_image_mask = [](fz_context* ctx, fz_device* dev, fz_image* i, fz_matrix m, fz_colorspace* cs,
                           const float* c, float a, fz_color_params cp) {
    if (Draw(dev)) fz_fill_image_mask(ctx, Of(dev)->target, i, m, cs, c, a, cp);
  };
  dev.clip_image_mask = [](fz_context* ctx, fz_device* dev, fz_image* i, fz_matrix m, fz_rect sc) {
    if (Open(dev, Of(dev)->order->PushClip(true))) fz_clip_image_mask(ctx, Of(dev)->target, i, m, sc);
  };
  dev.pop_clip = [](fz_context* ctx, fz_device* dev) {
    // Called before Close and whatever Close decides, so the order's clip nesting follows the
    // page's and not what was forwarded.
    Of(dev)->order->PopClip();
    if (Close(dev)) fz_pop_clip(ctx, Of(dev)->target);
  };
  dev.begin_mask = [](fz_context* ctx, fz_device* dev, fz_rect area, int lum, fz_colorspace* cs, const float* bc,
                      fz_color_params cp) {
    // A soft mask is opened like a clip: its entry stays on `forwarded` through end_mask and is
    // removed by the pop_clip that closes the masked content.
    if (Open(dev, Of(dev)->order->PushClip(true))) fz_begin_mask(ctx, Of(dev)->target, area, lum, cs, bc, cp);
  };
  dev.end_mask = [](fz_context* ctx, fz_device* dev) {
    // Reads the top entry without popping it; the mask stays open as a clip until pop_clip.
    auto& open = *Of(dev)->forwarded;
    if (!open.empty() && open.back()) fz_end_mask(ctx, Of(dev)->target);
  };
  dev.begin_group = [](fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                       int blend, float alpha) {
    // Groups and tiles are numbered through BeginScope and EndScope rather than as clips.
    if (Open(dev, Of(dev)->order->BeginScope()))
      fz_begin_group(ctx, Of(dev)->target, area, cs, isolated, knockout, blend, alpha);
  };
  dev.end_group = [](fz_context* ctx, fz_device* dev) {
    Of(dev)->order->EndScope();
    if (Close(dev)) fz_end_group(ctx, Of(dev)->target);
  };
  dev.begin_tile = [](fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xs, float ys, fz_matrix m,
                      int id) {
    // When the tile is not forwarded, returning 1 tells MuPDF's interpreter that the tile is
    // already drawn, so it skips the tile's content; end_tile still follows and pops the false
    // entry.
    if (!Open(dev, Of(dev)->order->BeginScope())) return 1;
    return fz_begin_tile_id(ctx, Of(dev)->target, area, view, xs, ys, m, id);
  };
  dev.end_tile = [](fz_context* ctx, fz_device* dev) {
    Of(dev)->order->EndScope();
    if (Close(dev)) fz_end_tile(ctx, Of(dev)->target);
  };
  return &dev;
}

// Draws the prefix of the page into `pixmap`; MuPDF's error as text ("" when none).
std::string DrawPrefix(fz_context* ctx, fz_page* page, fz_matrix ctm, fz_pixmap* pixmap, int lastObject,
                       PdfCallOrder& order, std::vector<bool>& forwarded) {
  // Stays empty unless the catch block fills it, so "" means the page ran without error.
  char message[256] = "";
  // Volatile because fz_try is setjmp-based: values assigned inside the try must survive a longjmp
  // into fz_always.
  fz_device* volatile draw = nullptr;
  fz_device* volatile prefix = nullptr;
  fz_try(ctx) {
    // Identity transform, because `ctm` already maps page units to pixels and the pixmap's own
    // bbox places the region.
    draw = fz_new_draw_device(ctx, fz_identity, pixmap);
    prefix = NewPrefixDevice(ctx, draw, lastObject, order, forwarded);
    fz_run_page(ctx, page, prefix, ctm, nullptr);
    // The wrapper is closed before the draw device it forwards to, and in fz_always it is dropped
    // first too.
    fz_close_device(ctx, prefix);
    fz_close_device(ctx, draw);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, prefix);
    fz_drop_device(ctx, draw);
  }
  // Messages longer than 255 characters are truncated.
  fz_catch(ctx) std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
  return message;
}

// Turns MuPDF's allocation failure into nullptr, so the caller throws a C++ exception instead of a
// longjmp crossing C++ frames.
fz_pixmap* TryPixmap(fz_context* ctx, fz_colorspace* space, fz_irect box) {
  fz_pixmap* volatile pixmap = nullptr;
  // No separations and alpha 0: the pixmap holds only colour channels, 1 or 3 bytes a pixel.
  fz_try(ctx) pixmap = fz_new_pixmap_with_bbox(ctx, space, box, nullptr, 0);
  fz_catch(ctx) return nullptr;
  return pixmap;
}

}  // namespace

PdfRegion RasterisePdfRegion(fz_context* ctx, fz_page* page, fz_matrix ctm, const Rect& area, int lastObject,
                             double dpi, bool color) {
  const int channels = color ? 3 : 1;
  // The region's area in square inches, e.g. a whole A4 page of 8.27 x 11.69 inches is about 96.7.
  const double inches = area.Width() / kUnitsPerInch * area.Height() / kUnitsPerInch;
  // Highest dpi at which dpi² × square inches × channels fits kMaxImageBytes: an A4 region in
  // colour gives sqrt(134217728 / 3 / 96.7) ≈ 680 dpi, so 300 dpi stands. The 1e-6 floor keeps an
  // empty area from dividing by zero.
  const double most = std::sqrt(static_cast<double>(kMaxImageBytes) / channels / std::max(inches, 1e-6));
  dpi = std::min(dpi, most);
  const double pixelsPerUnit = dpi / kUnitsPerInch;
  const fz_matrix toPixels = fz_concat(ctm, fz_scale(pixelsPerUnit, pixelsPerUnit));
  // The area is scaled like the page content, then rounded to whole pixels; this box is the
  // pixmap's extent.
  const fz_irect box = fz_round_rect(fz_transform_rect(FzRect(area), fz_scale(pixelsPerUnit, pixelsPerUnit)));
  // An area that rounds to no pixels gives an empty PdfRegion with no raster.
  if (box.x1 <= box.x0 || box.y1 <= box.y0) return {};

  fz_pixmap* pixmap = TryPixmap(ctx, color ? fz_device_rgb(ctx) : fz_device_gray(ctx), box);
  if (!pixmap) throw std::runtime_error("no memory for a region of " + std::to_string(box.x1 - box.x0) + " x " +
                                        std::to_string(box.y1 - box.y0) + " pixels");
  // 255 is white in both gray and RGB, so whatever the prefix leaves uncovered prints as paper.
  fz_clear_pixmap_with_value(ctx, pixmap, 255);
  // A fresh order and stack on each call: numbering starts at the top of the page, as the object
  // numbers given to this function do.
  PdfCallOrder order;
  std::vector<bool> forwarded;
  // A damaged page is drawn as far as it can be read; the player said so already.
  DrawPrefix(ctx, page, toPixels, pixmap, lastObject, order, forwarded);
  PdfRegion region;
  region.raster = std::make_shared<const Raster>(RasterOfPixmap(ctx, pixmap));
  fz_drop_pixmap(ctx, pixmap);
  // Dest is the rounded pixel box mapped back to page units, not `area`, so the raster's pixels
  // cover dest exactly. For example, with 4 pixels a unit, x0 10.1 gives pixel 40 if it rounds
  // down, and dest starts at 10.0.
  region.dest = {box.x0 / pixelsPerUnit, box.y0 / pixelsPerUnit, box.x1 / pixelsPerUnit, box.y1 / pixelsPerUnit};
  return region;
}

}  // namespace k460::print
