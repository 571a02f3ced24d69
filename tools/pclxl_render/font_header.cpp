// Reading a downloaded font's header.
#include "tools/pclxl_render/font_header.h"

#include "tools/pclxl_render/big_endian.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// The fixed part is 8 bytes; a segment head is a 2-byte identifier and a 4-byte size.
constexpr std::size_t kFixedPart = 8, kSegmentHead = 6;
constexpr unsigned kNullSegment = 0xFFFF;

// The letters become the high and low byte: "BR" gives 0x4252.
unsigned SegmentId(char a, char b) { return static_cast<unsigned>(a) << 8 | static_cast<unsigned>(b); }

std::string SegmentName(unsigned id) {
  const char a = static_cast<char>(id >> 8), b = static_cast<char>(id & 0xFF);
  // Printable identifiers are shown as their two letters in quotes.
  if (a >= 0x20 && a < 0x7F && b >= 0x20 && b < 0x7F) return std::string("\"") + a + b + "\"";
  return "0x" + std::to_string(id);
}

// Layout: byte 0 format, 1 orientation, 2 and 3 symbol set, 4 technology, 5 variety, 6 and 7
// character count.
void ReadFixedPart(std::string_view b, FontHeader& h) {
  if (b.size() < kFixedPart) {
    Fail(XlError::IllegalFontData, "a font header of " + std::to_string(b.size()) + " bytes, shorter than its fixed part");
  }
  if (b[0] != 0) Fail(XlError::IllegalFontHeaderFields, "header format " + std::to_string(b[0] & 0xFF) + " (only 0 is defined)");
  h.orientation = static_cast<std::uint8_t>(b[1]);
  h.symbolSet = ReadU16(b, 2);
  const unsigned technology = static_cast<std::uint8_t>(b[4]);
  if (technology != 1 && technology != 254) {
    Fail(XlError::IllegalFontHeaderFields,
         "font scaling technology " + std::to_string(technology) + " (1 TrueType and 254 bitmap are defined)");
  }
  h.technology = static_cast<FontTechnology>(technology);
  if (b[5] != 0) Fail(XlError::IllegalFontHeaderFields, "variety " + std::to_string(b[5] & 0xFF) + " (only 0 is defined)");
  h.charCount = ReadU16(b, 6);
  if (h.orientation > 3) Fail(XlError::IllegalFontHeaderFields, "orientation " + std::to_string(h.orientation));
  // Only upright bitmap fonts are drawn; TrueType fonts may have any orientation from 0 to 3.
  if (h.technology == FontTechnology::Bitmap && h.orientation != 0) {
    Fail(XlError::NotRendered, "bitmap fonts of orientation " + std::to_string(h.orientation) + " are not rendered");
  }
}

void ReadResolution(std::string_view data, FontHeader& h) {
  if (h.technology != FontTechnology::Bitmap) Fail(XlError::IllegalFontSegment, "\"BR\" in a TrueType font");
  // Two 16-bit resolutions, x then y.
  if (data.size() != 4) {
    Fail(XlError::IllegalBitmapResolutionSegment, "\"BR\" of " + std::to_string(data.size()) + " bytes, not 4");
  }
  h.resolutionX = ReadU16(data, 0);
  h.resolutionY = ReadU16(data, 2);
  if (h.resolutionX == 0 || h.resolutionY == 0) Fail(XlError::IllegalBitmapResolutionSegment, "a resolution of 0");
}

}  // namespace

FontHeader ParseFontHeader(std::string_view b) {
  FontHeader h;
  ReadFixedPart(b, h);
  bool closed = false, haveResolution = false, haveGlobal = false;
  std::size_t at = kFixedPart;
  while (!closed) {
    // `at` never passes the end, so comparing the remaining bytes cannot underflow; a header
    // without the null segment fails here.
    if (b.size() - at < kSegmentHead) Fail(XlError::IllegalFontData, "the header ends without its null segment");
    const unsigned id = ReadU16(b, at);
    const std::uint32_t size = ReadU32(b, at + 2);
    at += kSegmentHead;
    // The size is compared with the remaining bytes rather than added to `at`, so a 32-bit size
    // near its maximum cannot overflow.
    if (size > b.size() - at) {
      Fail(XlError::IllegalFontSegment, "segment " + SegmentName(id) + " of " + std::to_string(size) +
                                           " bytes runs past the header's end");
    }
    const std::string_view data = b.substr(at, size);
    at += size;
    if (id == kNullSegment) {
      // The null segment ends the loop and must be empty.
      if (size != 0) Fail(XlError::IllegalNullSegmentSize, "a null segment of " + std::to_string(size) + " bytes");
      closed = true;
    } else if (id == SegmentId('B', 'R')) {
      // A repeated "BR" or "GT" replaces the values of the earlier one.
      ReadResolution(data, h);
      haveResolution = true;
    } else if (id == SegmentId('G', 'T')) {
      if (h.technology != FontTechnology::TrueType) Fail(XlError::IllegalFontSegment, "\"GT\" in a bitmap font");
      // Twelve bytes is the size of a TrueType table directory's header.
      if (data.size() < 12) Fail(XlError::IllegalGlobalTrueTypeSegment, "\"GT\" shorter than a table directory");
      h.globalTrueType.assign(data);
      haveGlobal = true;
    } else if (id == SegmentId('G', 'C') || id == SegmentId('V', 'I') || id == SegmentId('V', 'R') ||
               id == SegmentId('V', 'T')) {
      // Galley characters, vendor information and vertical data: they
      // change nothing for horizontal text, which is all that is drawn.
    } else {
      Fail(XlError::IllegalFontSegment, "segment " + SegmentName(id) + " is not defined");
    }
  }
  // Bytes after the null segment make the header illegal.
  if (at != b.size()) {
    Fail(XlError::IllegalFontData, std::to_string(b.size() - at) + " bytes after the header's null segment");
  }
  // The required segments are checked only after the loop, so their order among the segments does
  // not matter.
  if (h.technology == FontTechnology::Bitmap && !haveResolution) {
    Fail(XlError::MissingRequiredSegment, "a bitmap font without its \"BR\" segment");
  }
  if (h.technology == FontTechnology::TrueType && !haveGlobal) {
    Fail(XlError::MissingRequiredSegment, "a TrueType font without its \"GT\" segment");
  }
  return h;
}

}  // namespace k460::pclxl_render
