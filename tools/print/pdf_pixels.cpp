/*
 * Converts MuPDF's values into the document model: colours into device RGB bytes, paths into Path
 * segments through a walker that maps each point, glyph outlines in em units, and decoded images
 * into Raster objects. Each MuPDF call that can throw (decode, convert, outline) sits in a small
 * Try function that catches with fz_try/fz_catch and answers null, copying the message into the
 * caller's buffer. Because of this, the callers that hold std::string and shared_ptr never see an
 * error longjmp over them. The image entry points check size first, then decode, convert to the
 * target space and copy rows, dropping every pixmap they got on each way out.
 */
#include "tools/print/pdf_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/print/read_options.h"

namespace k460::print {
namespace {

// Clamps to 0..1 before scaling and rounds to nearest, so 0.5 gives lround(127.5) = 128 and an
// out-of-range 1.2 gives 255 instead of wrapping.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// State the walker callbacks share through their void* argument: the path being built and the
// matrix each point goes through, so the path comes out already in page units.
struct PathBuilder {
  Path path;
  fz_matrix ctm;
  Point At(float x, float y) const {
    const fz_point p = fz_transform_point_xy(x, y, ctm);
    return {p.x, p.y};
  }
};

// The four callbacks cast arg back to the PathBuilder that PdfPath hands to fz_walk_path. A curve
// keeps its two control points and its end point in that order, and Close carries no points.
void MoveTo(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->path.push_back({PathSegment::Kind::MoveTo, {b->At(x, y)}});
}
void LineTo(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->path.push_back({PathSegment::Kind::LineTo, {b->At(x, y)}});
}
void CurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->path.push_back({PathSegment::Kind::BezierTo, {b->At(x1, y1), b->At(x2, y2), b->At(x3, y3)}});
}
void ClosePath(fz_context*, void* arg) {
  static_cast<PathBuilder*>(arg)->path.push_back({PathSegment::Kind::Close, {}});
}

// MuPDF calls that may throw, kept free of objects with destructors.
fz_pixmap* TryDecode(fz_context* ctx, fz_image* image, fz_matrix* ctm, char* why, std::size_t size) {
  // A local assigned inside fz_try must be volatile to keep its value across the longjmp into
  // fz_catch.
  fz_pixmap* volatile pixmap = nullptr;
  fz_try(ctx) pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, ctm, nullptr, nullptr);
  fz_catch(ctx) {
    std::snprintf(why, size, "%s", fz_caught_message(ctx));
    return nullptr;
  }
  return pixmap;
}

fz_pixmap* TryConvert(fz_context* ctx, fz_pixmap* pixmap, fz_colorspace* space, char* why, std::size_t size) {
  fz_pixmap* volatile converted = nullptr;
  // The last argument 0 keeps no alpha channel in the result.
  fz_try(ctx) converted = fz_convert_pixmap(ctx, pixmap, space, nullptr, nullptr, fz_default_color_params, 0);
  fz_catch(ctx) {
    std::snprintf(why, size, "%s", fz_caught_message(ctx));
    return nullptr;
  }
  return converted;
}

fz_path* TryOutline(fz_context* ctx, fz_font* font, int glyph) {
  fz_path* volatile path = nullptr;
  fz_try(ctx) path = fz_outline_glyph(ctx, font, glyph, fz_identity);
  // A glyph that cannot be outlined gives null without a message, which PdfGlyphOutline turns into
  // no outline.
  fz_catch(ctx) return nullptr;
  return path;
}

// An image claiming more pixels than this is refused before it is decoded.
constexpr double kMaxDecodedBytes = 4.0 * static_cast<double>(kMaxImageBytes);

}  // namespace

bool PdfImageTooLarge(fz_image* image, std::string* why) {
  // Computed in double so that width × height × components cannot overflow int, with at least one
  // component counted. For example, 3000 × 2000 with 3 components is 18,000,000 bytes. Both sides
  // and the byte count must be within their limits for the image to pass.
  const double bytes = double(image->w) * double(image->h) * std::max(1, int(image->n));
  if (image->w <= kMaxImageSide && image->h <= kMaxImageSide && bytes <= kMaxDecodedBytes) return false;
  *why = "an image of " + std::to_string(image->w) + " x " + std::to_string(image->h) +
         " pixels is too large to print";
  return true;
}

Color PdfColor(fz_context* ctx, fz_colorspace* space, const float* values, fz_color_params params) {
  float rgb[3] = {0, 0, 0};
  // With a null colour space or null values the colour stays black.
  if (space && values) fz_convert_color(ctx, space, values, fz_device_rgb(ctx), rgb, nullptr, params);
  const Color c = Color::Rgb(Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2]));
  // A colour whose three channels agree, such as (128, 128, 128), becomes Gray(128), so a gray PDF
  // colour stays gray after going through RGB.
  return c.red == c.green && c.green == c.blue ? Color::Gray(c.red) : c;
}

Path PdfPath(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  // Built once, with only the four callbacks set and the other fields left null by value
  // initialisation.
  static const fz_path_walker walker = [] {
    fz_path_walker w{};
    w.moveto = MoveTo;
    w.lineto = LineTo;
    w.curveto = CurveTo;
    w.closepath = ClosePath;
    return w;
  }();
  PathBuilder builder{{}, ctm};
  fz_walk_path(ctx, path, &walker, &builder);
  return std::move(builder.path);
}

std::optional<Path> PdfGlyphOutline(fz_context* ctx, fz_font* font, int glyph) {
  fz_path* outline = TryOutline(ctx, font, glyph);
  if (!outline) return std::nullopt;
  // The identity matrix leaves the outline in the glyph's own em space, and the MuPDF path is
  // dropped once it has been copied.
  Path path = PdfPath(ctx, outline, fz_identity);
  fz_drop_path(ctx, outline);
  return path;
}

Raster RasterOfPixmap(fz_context* ctx, const fz_pixmap* pixmap) {
  // The caller must pass a pixmap without alpha that has 1 component (gray) or 3 (RGB). Each row
  // copies w or 3w bytes from its own stride, because the pixmap's stride may be wider than its
  // pixels.
  const int n = fz_pixmap_components(ctx, const_cast<fz_pixmap*>(pixmap));
  const int w = fz_pixmap_width(ctx, const_cast<fz_pixmap*>(pixmap));
  const int h = fz_pixmap_height(ctx, const_cast<fz_pixmap*>(pixmap));
  Raster raster = Raster::White(w, h, n == 1 ? PixelFormat::Gray8 : PixelFormat::Rgb24);
  const std::size_t bytes = static_cast<std::size_t>(w) * (n == 1 ? 1 : 3);
  for (int y = 0; y < h; ++y)
    std::memcpy(raster.Row(y), pixmap->samples + static_cast<std::size_t>(y) * pixmap->stride, bytes);
  return raster;
}

std::shared_ptr<const Raster> PdfImagePixels(fz_context* ctx, fz_image* image, fz_matrix ctm, bool color,
                                             bool* alpha, std::string* why) {
  *alpha = image->mask != nullptr;
  if (PdfImageTooLarge(image, why)) return nullptr;
  if (*alpha) return nullptr;
  char message[256] = "";
  fz_pixmap* decoded = TryDecode(ctx, image, &ctm, message, sizeof message);
  if (!decoded) {
    *why = message;
    return nullptr;
  }
  if (decoded->alpha) {
    *alpha = true;
    fz_drop_pixmap(ctx, decoded);
    return nullptr;
  }
  fz_colorspace* target = color ? fz_device_rgb(ctx) : fz_device_gray(ctx);
  fz_pixmap* converted = decoded;
  // A conversion is done only when the decoded space differs from the target. The decoded pixmap
  // is dropped either way, and the converted one is dropped after its rows are copied.
  if (decoded->colorspace != target) {
    converted = TryConvert(ctx, decoded, target, message, sizeof message);
    fz_drop_pixmap(ctx, decoded);
    if (!converted) {
      *why = message;
      return nullptr;
    }
  }
  auto raster = std::make_shared<Raster>(RasterOfPixmap(ctx, converted));
  fz_drop_pixmap(ctx, converted);
  return raster;
}

std::shared_ptr<const Raster> PdfMaskPixels(fz_context* ctx, fz_image* image, fz_matrix ctm, std::string* why) {
  if (PdfImageTooLarge(image, why)) return nullptr;
  char message[256] = "";
  fz_pixmap* decoded = TryDecode(ctx, image, &ctm, message, sizeof message);
  if (!decoded) {
    *why = message;
    return nullptr;
  }
  const int w = decoded->w, h = decoded->h, n = decoded->n;
  // Each row is cleared to zero and then gets one bit per pixel, most significant bit first. For
  // example, x = 10 sets 0x80 >> 2 = 0x20 in byte 1 when its last component is at least 128.
  auto raster = std::make_shared<Raster>(Raster::White(w, h, PixelFormat::Gray1));
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = raster->Row(y);
    std::memset(out, 0, raster->stride);
    const unsigned char* in = decoded->samples + static_cast<std::size_t>(y) * decoded->stride;
    // The coverage is the last component (the alpha of a stencil).
    for (int x = 0; x < w; ++x)
      if (in[x * n + n - 1] >= 128) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
  }
  fz_drop_pixmap(ctx, decoded);
  return raster;
}

}  // namespace k460::print
