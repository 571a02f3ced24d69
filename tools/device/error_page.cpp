/*
 * Builds, as a string, a whole print job whose one A4 page lists an error. PJL enters PCL XL and
 * the stream's header line follows; then comes a session with one page of text lines in Courier,
 * and the job closes with the same escape sequence it opened with. Bytes writes the binary
 * operators: each operator follows its attributes, each attribute is written as its value and then
 * its id, and all numbers go low byte first. Lines splits the error into the page's lines, and
 * Printable keeps them to ASCII.
 */
#include "tools/device/error_page.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace k460::device {
namespace {

// Just the protocol the error page needs: operators, attributes and data
// types of PCL XL's binary binding (low byte first).
enum : std::uint8_t {
  kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44, kOpenDataSource = 0x48,
  kCloseDataSource = 0x49, kSetBrushSource = 0x63, kSetCursor = 0x6B, kSetFont = 0x6F, kText = 0xA8
};
enum : std::uint8_t {
  kGrayLevel = 0x09, kMediaSize = 0x25, kOrientation = 0x28, kPageCopies = 0x31, kPoint = 0x4C,
  kDataOrg = 0x82, kMeasure = 0x86, kSourceType = 0x88, kUnitsPerMeasure = 0x89, kCharSize = 0xA6,
  kFontName = 0xA8, kSymbolSet = 0xAA, kTextData = 0xAB
};
constexpr std::uint8_t kA4 = 2;
constexpr unsigned kUnits = 300;       // per inch
constexpr unsigned kLineHeight = 60;   // 14.4 points
constexpr std::size_t kLineLength = 60;

class Bytes {
 public:
  Bytes& UByte(std::uint8_t v) { return Put(0xC0).Put(v); }
  Bytes& UInt16(std::uint16_t v) { return Put(0xC1).Word(v); }
  // The float's bits are copied unchanged and written low byte first.
  Bytes& Real32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    Put(0xC5);
    for (int i = 0; i < 4; ++i) Put(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  Bytes& UInt16XY(std::uint16_t x, std::uint16_t y) { return Put(0xD1).Word(x).Word(y); }
  Bytes& Text(const std::string& s) {
    Put(0xC8).Put(0xC1).Word(static_cast<std::uint16_t>(s.size()));
    out += s;
    return *this;
  }
  Bytes& Attr(std::uint8_t id) { return Put(0xF8).Put(id); }
  Bytes& Op(std::uint8_t code) { return Put(code); }
  std::string out;

 private:
  Bytes& Put(std::uint8_t b) {
    out += static_cast<char>(b);
    return *this;
  }
  Bytes& Word(std::uint16_t w) { return Put(static_cast<std::uint8_t>(w)).Put(static_cast<std::uint8_t>(w >> 8)); }
};

// "byte N, Operator: Name: detail" as the page's lines.
std::vector<std::string> Lines(const std::string& title, const std::string& error) {
  // Example: "byte 1234, Text: CharacterUndefined: character code 3" gives Error
  // CharacterUndefined, Operator Text, Position 1234, a blank line, then "character code 3". An
  // error of any other form follows the blank line whole, cut into pieces of 60 characters.
  std::vector<std::string> lines = {title};
  std::string rest = error;
  std::size_t comma = rest.find(", ");
  std::size_t colon = rest.find(": ", comma == std::string::npos ? 0 : comma);
  std::size_t second = colon == std::string::npos ? std::string::npos : rest.find(": ", colon + 2);
  if (rest.starts_with("byte ") && comma != std::string::npos && colon != std::string::npos &&
      second != std::string::npos) {
    lines.push_back("    Error:     " + rest.substr(colon + 2, second - colon - 2));
    lines.push_back("    Operator:  " + rest.substr(comma + 2, colon - comma - 2));
    lines.push_back("    Position:  " + rest.substr(5, comma - 5));
    rest = rest.substr(second + 2);
  }
  lines.emplace_back();
  for (std::size_t at = 0; at < rest.size(); at += kLineLength) lines.push_back(rest.substr(at, kLineLength));
  return lines;
}

// Printable ASCII only: the text goes out in the Roman-8 symbol set.
std::string Printable(std::string line) {
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return line;
}

}  // namespace

std::string ErrorPageJob(const std::string& title, const std::string& error) {
  Bytes b;
  b.out = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0;error page\n";
  b.UInt16XY(kUnits, kUnits).Attr(kUnitsPerMeasure).UByte(0).Attr(kMeasure).Op(kBeginSession);
  b.UByte(0).Attr(kSourceType).UByte(1).Attr(kDataOrg).Op(kOpenDataSource);
  b.UByte(0).Attr(kOrientation).UByte(kA4).Attr(kMediaSize).Op(kBeginPage);
  b.UByte(0).Attr(kGrayLevel).Op(kSetBrushSource);
  // The font name is padded to 16 characters.
  b.Text("Courier         ").Attr(kFontName).Real32(50).Attr(kCharSize).UInt16(277).Attr(kSymbolSet).Op(kSetFont);
  // Lines are placed in 300ths of an inch, half an inch from the left, the first at 260 and each
  // one 60 further down.
  unsigned y = 2 * kUnits / 3 + kLineHeight;
  for (const std::string& line : Lines(title, error)) {
    if (!line.empty()) {
      b.UInt16XY(kUnits / 2, static_cast<std::uint16_t>(y)).Attr(kPoint).Op(kSetCursor);
      b.Text(Printable(line)).Attr(kTextData).Op(kText);
    }
    y += kLineHeight;
    // Past 11 inches the rest is dropped: the last line written sits at 3260, so a page holds at
    // most 51 lines, blank ones included.
    if (y > 11 * kUnits) break;
  }
  b.UInt16(1).Attr(kPageCopies).Op(kEndPage);
  b.Op(kCloseDataSource).Op(kEndSession);
  b.out += "\x1B%-12345X";
  return b.out;
}

}  // namespace k460::device
