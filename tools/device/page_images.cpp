/*
 * Writes one decoded page as two PNGs at the same time: a one-bit image of the whole page and an
 * eight-bit grey thumbnail, each through its own PngFile. Open sizes both images and picks a
 * shrink factor. Row must then be called once for each page row, top to bottom, and Finish closes
 * both files. Each page row adds its black pixels to per-column counts for the current block of
 * scale_ rows, and a full block becomes one grey thumbnail row, so only one thumbnail row of
 * counts is held. The destructor deletes both files unless Finish succeeded.
 */
#include "tools/device/page_images.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace k460::device {

// One PNG file written through libpng. libpng reports errors by jumping
// back to the setjmp of the call in progress, so each call that can fail
// holds no object with a destructor across the jump.
class PngFile {
 public:
  // The libpng state is destroyed before the file it writes to is closed; Finish nulls both, so a
  // finished file is not closed a second time.
  ~PngFile() {
    if (png_) png_destroy_write_struct(&png_, &info_);
    if (file_) std::fclose(file_);
  }

  bool Open(const std::filesystem::path& path, int width, int height, int bitDepth) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
      error_ = "cannot create " + path.string();
      return false;
    }
    // Passing `this` as the error pointer lets OnError find this PngFile and record the message.
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (!png_) return Failed("libpng could not start");
    info_ = png_create_info_struct(png_);
    if (!info_) return Failed("libpng could not start");
    // Start has its own setjmp, so a libpng error while writing the header returns false from
    // there.
    return Start(width, height, bitDepth);
  }

  bool Row(const std::uint8_t* bits) {
    if (!png_) return false;
    // OnError jumps back here, setjmp then returns nonzero, and the row is reported as failed.
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_row(png_, bits);
    return true;
  }

  bool Finish() {
    if (!png_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_end(png_, info_);
    // Once png_ is null, any later Row or Finish returns false at once.
    png_destroy_write_struct(&png_, &info_);
    png_ = nullptr;
    // fclose flushes the buffered bytes, so a write failure such as a full disk may first show up
    // here.
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) error_ = "the PNG file could not be written";
    return closed;
  }

  const std::string& error() const { return error_; }

 private:
  bool Start(int width, int height, int bitDepth) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    // Grey at depth 1 is the page image and grey at depth 8 is the thumbnail; in a one-bit grey
    // PNG a 0 bit is black, which matches the 0-black rows that Row receives.
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    return true;
  }
  bool Failed(const char* why) {
    error_ = why;
    return false;
  }
  static void OnError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngFile*>(png_get_error_ptr(png));
    // Only the first message is kept. png_longjmp does not return, so control goes on at the
    // setjmp of the call in progress.
    if (self->error_.empty()) self->error_ = std::string("libpng: ") + message;
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}

  std::FILE* file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string error_;
};

PageImages::PageImages() = default;

// Resetting both PngFiles first closes their files before they are removed; std::error_code makes
// a failed remove quiet.
PageImages::~PageImages() {
  page_.reset();
  thumb_.reset();
  if (!finished_) {
    std::error_code ignored;
    if (!pagePath_.empty()) std::filesystem::remove(pagePath_, ignored);
    if (!thumbPath_.empty()) std::filesystem::remove(thumbPath_, ignored);
  }
}

std::string PageImages::Open(const std::filesystem::path& page, const std::filesystem::path& thumbnail, int width,
                             int height) {
  width_ = width;
  height_ = height;
  const int side = std::max(width, height);
  // Ceiling division, so the longer side shrinks to at most kThumbnailSide. A 1728x2200 page gives
  // (2200+199)/200 = 11, a 158x200 thumbnail, and any page of 200 or less keeps scale 1.
  scale_ = std::max(1, (side + kThumbnailSide - 1) / kThumbnailSide);
  thumbWidth_ = (width + scale_ - 1) / scale_;
  thumbHeight_ = (height + scale_ - 1) / scale_;
  // Both buffers hold one entry per thumbnail column.
  blackCounts_.assign(static_cast<std::size_t>(thumbWidth_), 0);
  grey_.assign(static_cast<std::size_t>(thumbWidth_), 0);
  pagePath_ = page;
  thumbPath_ = thumbnail;
  page_ = std::make_unique<PngFile>();
  // The paths are stored before this call, so when an Open fails the destructor still removes any
  // file it created.
  if (!page_->Open(page, width, height, 1)) return page_->error();
  thumb_ = std::make_unique<PngFile>();
  if (!thumb_->Open(thumbnail, thumbWidth_, thumbHeight_, 8)) return thumb_->error();
  return "";
}

bool PageImages::Row(const std::uint8_t* bits) {
  if (!page_->Row(bits)) return false;
  for (int x = 0; x < width_; ++x) {
    // Pixel x is bit 7 - x%8 of byte x/8, so bits must hold at least (width_+7)/8 bytes; each 0
    // bit is counted in thumbnail column x/scale_.
    if (!((bits[x / 8] >> (7 - x % 8)) & 1)) ++blackCounts_[static_cast<std::size_t>(x / scale_)];
  }
  ++rows_;
  // Every scale_ page rows close one block and emit one thumbnail row.
  if (rows_ % scale_ == 0) EmitThumbnailRow(scale_);
  return true;
}

void PageImages::EmitThumbnailRow(int rowsInBlock) {
  for (int t = 0; t < thumbWidth_; ++t) {
    // The last column can cover fewer page columns: at width 1728 and scale 11, column 157 covers
    // only 1728 - 1727 = 1.
    const int columns = std::min(scale_, width_ - t * scale_);
    const std::uint32_t pixels = static_cast<std::uint32_t>(columns * rowsInBlock);
    // Grey is 255 minus the rounded black fraction. For 121 pixels with 60 black, (255*60 +
    // 60)/121 = 126, giving grey 129.
    grey_[static_cast<std::size_t>(t)] =
        static_cast<std::uint8_t>(255 - (255 * blackCounts_[static_cast<std::size_t>(t)] + pixels / 2) / pixels);
  }
  thumb_->Row(grey_.data());
  // The counts are cleared so the next block starts from zero.
  std::fill(blackCounts_.begin(), blackCounts_.end(), 0);
}

std::string PageImages::Finish() {
  // A page with the wrong row count leaves finished_ false, so its files are deleted.
  if (rows_ != height_) return "the page has " + std::to_string(rows_) + " rows, not " + std::to_string(height_);
  // A trailing part block is averaged over its own rows. A height of 2205 at scale 12 leaves 9
  // rows for the 184th thumbnail row.
  if (rows_ % scale_ != 0) EmitThumbnailRow(rows_ % scale_);
  if (!page_->Finish()) return page_->error();
  if (!thumb_->Finish()) return thumb_->error();
  // This is the only place that marks the files for keeping.
  finished_ = true;
  return "";
}

}  // namespace k460::device
