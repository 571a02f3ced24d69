// SendBookletData: one sheet side of a booklet, from its pages' "Bok" files
// to the device.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/page_stream/page_codes.h"
#include "formats/page_stream/raster_rows.h"
#include "monitors/common/booklet_send.h"
#include "monitors/common/device_commands.h"
#include "monitors/common/encoder_blocks.h"
#include "monitors/common/half_turn.h"
#include "platform/files/files.h"

namespace k460::monitor {
namespace {

using pagestream::kBitmapHeaderBlockSize;

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// A page's "Bok" file read from its raster's start, through the handle
// it was written with.
class BokReader {
 public:
  bool Open(const BookletPage& page) {
    handle_ = page.file.handle();
    if (handle_ == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    return SetFilePointer(handle_, kBitmapHeaderBlockSize, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  }
  bool Read(std::uint8_t* bytes, DWORD count) {
    DWORD read = 0;
    if (!ReadFile(handle_, bytes, count, &read, nullptr)) return false;
    if (read == count) return true;
    return Fail(ERROR_HANDLE_EOF);  // the file is shorter than its page
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// One side in hand: its geometry, its two block buffers and its files.
class Side {
 public:
  Side(BookletRoad& road, const BookletPage& first, const BookletPage* second, std::uint32_t side)
      : road_(road), first_(first), second_(second), side_(side) {}
  ~Side() {
    if (encoding_) road_.encoder.DropPage();
  }

  // Composes, turns and encodes the side; its page in *page. When it
  // fails, why in reason().
  bool Build(EncodedPage* page) {
    return Stage(Prepare(), "its temporary files or buffers could not be made") &&
           Stage(Compose(), "its pages could not be combined") &&
           Stage(!HalfTurned() || HalfTurn(), "it could not be turned by half") &&
           Stage(Encode(), "it could not be encoded") && Stage(Finish(page), "its encoding could not be finished");
  }
  const std::string& reason() const { return reason_; }

 private:
  bool Prepare();
  bool Compose();
  bool HalfTurned() const { return side_ % 2 == 0 && first_.header.Orient == 0; }
  bool HalfTurn();
  bool AlignHalfTurnedFile();
  bool Encode();
  bool EncodeTurned();
  bool EncodeAsComposed();
  bool Finish(EncodedPage* page);
  // Keeps the first reason a stage gives (a more precise one may be set
  // already); the last error stays.
  bool Stage(bool ok, const char* what) {
    if (ok || !reason_.empty()) return ok;
    const DWORD error = GetLastError();
    reason_ = std::string(what) + " (error " + std::to_string(error) + ")";
    SetLastError(error);
    return false;
  }

  BookletRoad& road_;
  const BookletPage& first_;
  const BookletPage* second_;
  const std::uint32_t side_;

  std::uint32_t width_ = 0, height_ = 0;  // as the pages arrived, unturned
  std::uint32_t rowBytes_ = 0;            // 16-bit rows of the composed side
  std::uint32_t rowsPerBlock_ = 0;
  pagestream::PageHeader told_{};  // what the device is told: turned size, MMR
  std::uint32_t toldRowBytes_ = 0, toldRowsPerBlock_ = 0;
  std::vector<std::uint8_t> buffer1_, buffer2_;
  ScratchFile composed_;    // "Tmp"
  ScratchFile halfTurned_;  // "18R": what is encoded
  bool encoding_ = false;
  std::string reason_;
};

bool Side::Prepare() {
  if (!composed_.Create(road_.folder, u"Tmp") || !halfTurned_.Create(road_.folder, u"18R")) return false;
  if (road_.keepFiles) composed_.Keep(), halfTurned_.Keep();
  const pagestream::PageHeader& h = first_.header;
  if (h.Width <= 0 || h.Height <= 0) return Fail(ERROR_INVALID_DATA);
  width_ = static_cast<std::uint32_t>(h.Width);
  height_ = static_cast<std::uint32_t>(h.Height);
  rowBytes_ = pagestream::RowBytes16(h.Width);
  rowsPerBlock_ = pagestream::BlockBytes(rowBytes_, h.Coding, rowBytes_ * height_) / rowBytes_;
  told_ = h;
  if (first_.info.BmpRotate != 0) std::swap(told_.Width, told_.Height);
  told_.Coding = pagestream::kCodingMMR;
  toldRowBytes_ = pagestream::RowBytes16(told_.Width);
  toldRowsPerBlock_ =
      pagestream::BlockBytes(toldRowBytes_, h.Coding, toldRowBytes_ * static_cast<std::uint32_t>(told_.Height)) /
      toldRowBytes_;
  const std::size_t size = std::max({std::size_t{rowsPerBlock_} * std::max(first_.rowBytes, rowBytes_),
                                     std::size_t{toldRowsPerBlock_} * toldRowBytes_});
  try {
    buffer1_.assign(size, 0);
    buffer2_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return true;
}

// Both pages, block by block, into one: a pixel is black when it is black
// on either page (white is 1). The rows lose any padding beyond 16 bits.
bool Side::Compose() {
  BokReader one, two;
  if (!one.Open(first_)) return false;
  if (second_) {
    const pagestream::PageHeader& h = second_->header;
    if (second_->rasterBytes != first_.rasterBytes || h.Width != first_.header.Width ||
        h.Height != first_.header.Height) {
      reason_ = "page " + std::to_string(second_->number) + " (" + std::to_string(h.Width) + " x " +
                std::to_string(h.Height) + ") is not of the size of page " + std::to_string(first_.number) + " (" +
                std::to_string(first_.header.Width) + " x " + std::to_string(first_.header.Height) + ")";
      return Fail(ERROR_INVALID_DATA);
    }
    if (!two.Open(*second_)) return false;
  }
  const std::uint32_t pitch = first_.rowBytes;
  for (std::uint32_t done = 0; done < height_;) {
    const std::uint32_t rows = std::min(rowsPerBlock_, height_ - done);
    const DWORD bytes = rows * pitch;
    if (!one.Read(buffer1_.data(), bytes)) return false;
    if (second_) {
      if (!two.Read(buffer2_.data(), bytes)) return false;
      for (DWORD i = 0; i < bytes; ++i) buffer1_[i] &= buffer2_[i];
    }
    for (std::uint32_t r = 1; r < rows && pitch != rowBytes_; ++r)
      std::memmove(&buffer1_[std::size_t{r} * rowBytes_], &buffer1_[std::size_t{r} * pitch], rowBytes_);
    if (!composed_.Append(buffer1_.data(), rows * rowBytes_) || !halfTurned_.Append(buffer1_.data(), rows * rowBytes_))
      return false;
    done += rows;
  }
  return true;
}

bool Side::HalfTurn() {
  return Rotate180(composed_.handle(), halfTurned_.handle(), buffer2_.data(), buffer1_.data(),
                   rowsPerBlock_ * rowBytes_) &&
         (width_ % 16 == 0 || AlignHalfTurnedFile());
}

// Rows narrower than their 16 bits came out of the half turn with the
// padding first: each block of rows is put right where it lies.
bool Side::AlignHalfTurnedFile() {
  HANDLE file = halfTurned_.handle();
  for (std::uint32_t done = 0; done < height_;) {
    const std::uint32_t rows = std::min(rowsPerBlock_, height_ - done);
    const LONG offset = static_cast<LONG>(done * rowBytes_);
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !halfTurned_.ReadExactly(buffer1_.data(), rows * rowBytes_))
      return false;
    AlignHalfTurnedRows(buffer1_.data(), rows, rowBytes_, width_);
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !halfTurned_.Append(buffer1_.data(), rows * rowBytes_))
      return false;
    done += rows;
  }
  return true;
}

bool Side::Encode() {
  if (!road_.encoder.BeginPage({told_.Width, told_.Height, told_.Resolution})) return false;
  encoding_ = true;
  return first_.info.BmpRotate != 0 ? EncodeTurned() : EncodeAsComposed();
}

// Through the encoder's turning reader, in the direction the page asks for.
bool Side::EncodeTurned() {
  ROTATESTATE state{};
  if (!road_.library.RotateInit(&state, told_.Height, told_.Width, encoder::ReadFileCallback, encoder::SeekFileCallback,
                                halfTurned_.handle()))
    return false;
  const bool right = command::TurnsRight(first_.info.BmpRotate, first_.header.Paper);
  const std::uint32_t height = static_cast<std::uint32_t>(told_.Height);
  for (std::uint32_t done = 0; done < height;) {
    const std::uint32_t rows = std::min(toldRowsPerBlock_, height - done);
    const BOOL turned = right ? road_.library.RotateOut(&state, buffer1_.data(), rows)
                              : road_.library.LeftRotateOut(&state, buffer1_.data(), rows);
    if (!turned || !road_.encoder.EncodeRows(buffer1_.data(), rows)) return false;
    done += rows;
  }
  return true;
}

bool Side::EncodeAsComposed() {
  if (!halfTurned_.Rewind()) return false;
  for (std::uint32_t done = 0; done < height_;) {
    const std::uint32_t rows = std::min(rowsPerBlock_, height_ - done);
    if (!halfTurned_.ReadExactly(buffer1_.data(), rows * rowBytes_) || !road_.encoder.EncodeRows(buffer1_.data(), rows))
      return false;
    done += rows;
  }
  return true;
}

bool Side::Finish(EncodedPage* page) {
  encoding_ = false;
  page->number = side_;
  page->info = first_.info;
  page->header = told_;
  return road_.encoder.EndPage(&page->file);
}

}  // namespace

bool SendBookletData(BookletRoad& road, const BookletPage* first, const BookletPage* second, std::uint32_t side,
                     std::uint32_t sides, std::string* reason) {
  std::string why;
  bool ok = first != nullptr || (why = "a page of it is missing", Fail(ERROR_INVALID_PARAMETER));
  ok = ok && (!road.stillWanted || road.stillWanted() || (why = "the job was deleted", Fail(ERROR_PRINT_CANCELLED)));
  EncodedPage page;
  if (ok) {
    Side work(road, *first, second, side);
    ok = work.Build(&page);
    if (!ok) why = work.reason();
  }  // the side's files go here (kept while tracing)
  if (ok && !road.sender.SendPage(page)) {
    ok = false;
    why = "the device did not take it (error " + std::to_string(GetLastError()) + ")";
  }
  if (!ok && reason) *reason = why;
  if (ok && side < sides) return true;
  const DWORD error = GetLastError();
  const bool ended = road.sender.SendEnd(side);
  if (!ok) SetLastError(error);
  return ok && ended;
}

}  // namespace k460::monitor
