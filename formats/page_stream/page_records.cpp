/*
 * Classifies `DevId` values and converts the three header records between bytes and structures
 * through the record codec. It also builds and checks the bitmap header block, and tells a
 * full-form stream from a short-form one. Loading a page header picks the form from the span's
 * length, so a span of 80 to 255 bytes loads as the short form.
 */
#include "formats/page_stream/page_records.h"

#include <algorithm>

#include "platform/base/byte_order.h"

namespace k460::pagestream {
namespace {

// Any span shorter than 256 bytes is treated as short and cut to 80, so it must hold at least 80
// bytes.
std::span<const std::uint8_t> HeaderBytesOfForm(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPageHeaderSize ? bytes.first(kPageHeaderSize) : bytes.first(kShortPageHeaderSize);
}

}  // namespace

PageKind KindOfDevId(std::int32_t devId) {
  // Tested before the switch, so any value above 10, such as 205, is a printer page.
  if (devId > kPrinterDevIdAbove) return PageKind::kPrinter;
  switch (devId) {
    case PI_DEVID_FAX: return PageKind::kFax;
    case PI_DEVID_TIF: return PageKind::kTiff;
    case PI_DEVID_FAX2: return PageKind::kFax2;
    default: return PageKind::kUnknown;
  }
}

std::string_view PageKindName(PageKind kind) {
  switch (kind) {
    case PageKind::kFax: return "fax";
    case PageKind::kTiff: return "tiff";
    case PageKind::kFax2: return "fax2";
    case PageKind::kPrinter: return "printer";
    case PageKind::kUnknown: break;
  }
  return "unknown";
}

void StorePageInfo(const PageInfo& info, std::span<std::uint8_t, kPageInfoSize> out) {
  records::StoreFields(info, out);
}

PageInfo LoadPageInfo(std::span<const std::uint8_t, kPageInfoSize> in) { return records::LoadFields<PageInfo>(in); }

void StorePageHeader(const PageHeader& header, std::span<std::uint8_t> out) {
  // An 80-byte `out` stores only the fields that lie inside it; a longer span is cut to 256 bytes.
  records::StoreFields(header, out.first(std::min(out.size(), kPageHeaderSize)));
}

PageHeader LoadPageHeader(std::span<const std::uint8_t> in) {
  // Too short even for the short form: the result is an all-zero header, which then fails the
  // geometry checks.
  if (in.size() < kShortPageHeaderSize) return PageHeader{};
  return records::LoadFields<PageHeader>(HeaderBytesOfForm(in));
}

void StoreBitmapHeaderBlock(const BitmapHeaderBlock& block, std::span<std::uint8_t, kBitmapHeaderBlockSize> out) {
  records::StoreFields(block, out);
}

BitmapHeaderBlock LoadBitmapHeaderBlock(std::span<const std::uint8_t, kBitmapHeaderBlockSize> in) {
  return records::LoadFields<BitmapHeaderBlock>(in);
}

BitmapHeaderBlock MakeBitmapHeaderBlock(std::int32_t width, std::int32_t height, std::uint32_t rasterBytes) {
  BitmapHeaderBlock block{};
  block.bfType = kBitmapSignature;
  // This is the value the header's `Length` must hold: a 21600-byte raster gives 21662.
  block.bfSize = rasterBytes + static_cast<std::uint32_t>(kBitmapHeaderBlockSize);
  block.bfOffBits = kBitmapHeaderBlockSize;
  block.biSize = kBitmapInfoHeaderSize;
  block.biWidth = width;
  block.biHeight = height;
  block.biPlanes = 1;
  block.biBitCount = 1;
  block.biCompression = 0;
  block.biSizeImage = rasterBytes;
  block.biXPelsPerMeter = kBitmapPelsPerMeter;
  block.biYPelsPerMeter = kBitmapPelsPerMeter;
  block.bmiColors[0] = kColourBlack;
  block.bmiColors[1] = kColourWhite;
  return block;
}

bool BitmapHeaderBlockMatches(const BitmapHeaderBlock& block, const PageHeader& header) {
  // Guards the unsigned subtraction below; a `Length` under 62 would wrap around.
  if (header.Length < kBitmapHeaderBlockSize) return false;
  return block.bfType == kBitmapSignature && block.bfSize == header.Length &&
         block.bfOffBits == kBitmapHeaderBlockSize && block.biSize == kBitmapInfoHeaderSize &&
         block.biWidth == header.Width && block.biHeight == header.Height && block.biPlanes == 1 &&
         block.biBitCount == 1 && block.biCompression == 0 &&
         block.biSizeImage == header.Length - kBitmapHeaderBlockSize && block.bmiColors[0] == kColourBlack &&
         block.bmiColors[1] == kColourWhite;
}

// Tries the full form first, whose block would start at 384 (128 + 256); the short form's would
// start at 208 (128 + 80). A form matches when the BM signature sits there and the block's
// `bfSize`, two bytes later, equals `Length`, read at offset 128 where `PageHeader` begins.
std::optional<RecordForm> DetectRecordForm(std::span<const std::uint8_t> head) {
  const auto blockAt = [&](std::size_t offset) {
    // `head` must reach both the block's first six bytes and the four bytes of `Length`.
    if (head.size() < offset + 6 || head.size() < kPageInfoSize + 4) return false;
    return LoadLe<std::uint16_t>(&head[offset]) == kBitmapSignature &&
           LoadLe<std::uint32_t>(&head[offset + 2]) == LoadLe<std::uint32_t>(&head[kPageInfoSize]);
  };
  if (blockAt(HeaderBlockSize(RecordForm::kFull))) return RecordForm::kFull;
  if (blockAt(HeaderBlockSize(RecordForm::kShort))) return RecordForm::kShort;
  return std::nullopt;
}

}  // namespace k460::pagestream
