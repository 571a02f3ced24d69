// A tiny PCL XL byte writer of the tests' own (binary binding, low byte
// first), so that the renderer is fed jobs that no code under test wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace k460::testing::xl {

// Operator codes and attribute identifiers of the protocol, as the tests use them.
namespace op {
// Op writes each of these codes as a single bare byte, with no type tag before it.
inline constexpr std::uint8_t BeginSession = 0x41, EndSession = 0x42, BeginPage = 0x43, EndPage = 0x44,
                              OpenDataSource = 0x48, CloseDataSource = 0x49, PopGS = 0x60, PushGS = 0x61,
                              SetClipReplace = 0x62, SetBrushSource = 0x63, SetClipIntersect = 0x67,
                              SetClipRectangle = 0x68, SetClipToPage = 0x69, SetColorSpace = 0x6A, SetCursor = 0x6B,
                              SetCursorRel = 0x6C, SetFillMode = 0x6E, SetFont = 0x6F, SetLineDash = 0x70,
                              SetLineCap = 0x71, SetLineJoin = 0x72, SetPageOrigin = 0x75, SetPageScale = 0x77,
                              SetPaintTxMode = 0x78, SetPenSource = 0x79, SetPenWidth = 0x7A, SetROP = 0x7B,
                              SetSourceTxMode = 0x7C, SetClipMode = 0x7F, CloseSubPath = 0x84, NewPath = 0x85,
                              PaintPath = 0x86, BezierPath = 0x93, Ellipse = 0x98, LinePath = 0x9B,
                              LineRelPath = 0x9D, Pie = 0x9E, Rectangle = 0xA0, RectanglePath = 0xA1,
                              RoundRectangle = 0xA2, Text = 0xA8, TextPath = 0xA9, BeginImage = 0xB0, ReadImage = 0xB1,
                              EndImage = 0xB2, BeginRastPattern = 0xB3, ReadRastPattern = 0xB4,
                              EndRastPattern = 0xB5, BeginFontHeader = 0x4F, ReadFontHeader = 0x50,
                              EndFontHeader = 0x51, BeginChar = 0x52, ReadChar = 0x53, EndChar = 0x54,
                              RemoveFont = 0x55, SetCharAttributes = 0x56, SetCharAngle = 0x64,
                              SetCharScale = 0x65, SetCharShear = 0x66, SetCharBoldValue = 0x7D;
}  // namespace op
namespace at {
// Attr writes each of these ids right after the 0xF8 tag.
inline constexpr std::uint8_t PaletteDepth = 0x02, ColorSpace = 0x03, NullBrush = 0x04, NullPen = 0x05,
                              PaletteData = 0x06, PatternSelectID = 0x08, GrayLevel = 0x09, RGBColor = 0x0B,
                              PatternOrigin = 0x0C, MediaSize = 0x25, Orientation = 0x28, PageOrigin = 0x2A,
                              PageScale = 0x2B, ROP3 = 0x2C, TxMode = 0x2D, CustomMediaSize = 0x2F,
                              CustomMediaSizeUnits = 0x30, PageCopies = 0x31, BoundingBox = 0x42, DashOffset = 0x43,
                              EllipseDimension = 0x44, EndPoint = 0x45, FillMode = 0x46, LineCapStyle = 0x47,
                              LineJoinStyle = 0x48, LineDashStyle = 0x4A, PenWidth = 0x4B, Point = 0x4C,
                              NumberOfPoints = 0x4D, SolidLine = 0x4E, StartPoint = 0x4F, PointType = 0x50,
                              ControlPoint1 = 0x51, ControlPoint2 = 0x52, ClipRegion = 0x53, ClipMode = 0x54,
                              ColorDepth = 0x62, BlockHeight = 0x63, ColorMapping = 0x64, CompressMode = 0x65,
                              DestinationSize = 0x67, PatternPersistence = 0x68, PatternDefineID = 0x69,
                              SourceHeight = 0x6B, SourceWidth = 0x6C, StartLine = 0x6D, PadBytesMultiple = 0x6E,
                              DataOrg = 0x82, Measure = 0x86, SourceType = 0x88, UnitsPerMeasure = 0x89,
                              FontName = 0xA8, CharSize = 0xA6, SymbolSet = 0xAA, CharAngle = 0xA1,
                              CharCode = 0xA2, CharDataSize = 0xA3, CharScale = 0xA4, CharShear = 0xA5,
                              FontHeaderLength = 0xA7, FontFormat = 0xA9, TextData = 0xAB, WritingMode = 0xAD,
                              XSpacingData = 0xAF, YSpacingData = 0xB0, CharBoldValue = 0xB1;
}  // namespace at

// Appends everything to one byte string. Each value method writes a type tag and then the value,
// low byte first. Attr then names the value just written, and Op then writes the operator that
// consumes the pending attributes, so a call must follow the order value, Attr, …, Op. Every
// method returns *this, so calls can be chained.
class Writer {
 public:
  // The type tags are 0xC0 for a byte, 0xC1 for uint16, 0xC3 for sint16 and 0xC5 for real32.
  Writer& UByte(std::uint8_t v) { return Tag(0xC0).Byte(v); }
  Writer& UInt16(std::uint16_t v) { return Tag(0xC1).Word(v); }
  // A negative value keeps its bits: -1 goes out as FF FF.
  Writer& SInt16(std::int16_t v) { return Tag(0xC3).Word(static_cast<std::uint16_t>(v)); }
  Writer& Real32(float v) { return Tag(0xC5).Float(v); }
  // Pairs write x first, then y, each under one tag for the pair.
  Writer& UInt16XY(std::uint16_t x, std::uint16_t y) { return Tag(0xD1).Word(x).Word(y); }
  Writer& SInt16XY(std::int16_t x, std::int16_t y) {
    return Tag(0xD3).Word(static_cast<std::uint16_t>(x)).Word(static_cast<std::uint16_t>(y));
  }
  Writer& Real32XY(float x, float y) { return Tag(0xD5).Float(x).Float(y); }
  // A box is one tag followed by four 16-bit values in the order x1, y1, x2, y2.
  Writer& SInt16Box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Tag(0xE3);
    for (std::int16_t v : {x1, y1, x2, y2}) Word(static_cast<std::uint16_t>(v));
    return *this;
  }
  Writer& UByteArray(const std::vector<std::uint8_t>& v) {
    // An array is its own type tag, then its element count as a tagged uint16, then the elements;
    // for example {65, 66, 65} gives C8 C1 03 00 41 42 41. The count is cast to 16 bits, so an
    // array must hold at most 65535 elements.
    Tag(0xC8).Tag(0xC1).Word(static_cast<std::uint16_t>(v.size()));
    for (std::uint8_t b : v) Byte(b);
    return *this;
  }
  Writer& UInt16Array(const std::vector<std::uint16_t>& v) {
    Tag(0xC9).Tag(0xC1).Word(static_cast<std::uint16_t>(v.size()));
    for (std::uint16_t w : v) Word(w);
    return *this;
  }
  Writer& SInt16Array(const std::vector<std::int16_t>& v) {
    Tag(0xCB).Tag(0xC1).Word(static_cast<std::uint16_t>(v.size()));
    for (std::int16_t w : v) Word(static_cast<std::uint16_t>(w));
    return *this;
  }
  Writer& Attr(std::uint8_t id) { return Tag(0xF8).Byte(id); }
  Writer& Op(std::uint8_t code) { return Byte(code); }
  // Embedded data with a 4-byte length.
  Writer& Data(const std::string& bytes) {
    // Writes the 0xFA tag, the length in 4 bytes low byte first, and then the bytes untouched; for
    // example, 300 bytes start FA 2C 01 00 00.
    Tag(0xFA);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(bytes.size() >> (8 * i)));
    bytes_ += bytes;
    return *this;
  }
  Writer& Raw(const std::string& bytes) {
    // Appends bytes with no tag; SessionStart and SessionEnd use this for the PJL escape lines and
    // the stream header.
    bytes_ += bytes;
    return *this;
  }
  // Notes where the next byte goes (the offset of the operator that follows).
  Writer& Mark(std::size_t& offset) {
    offset = bytes_.size();
    return *this;
  }
  // Returns a reference into the writer, which is valid only while the writer lives and nothing
  // more is appended.
  const std::string& Bytes() const { return bytes_; }

 private:
  Writer& Tag(std::uint8_t t) { return Byte(t); }
  Writer& Byte(std::uint8_t b) {
    bytes_ += static_cast<char>(b);
    return *this;
  }
  // Writes low byte first: 0x1234 goes out as 34 12.
  Writer& Word(std::uint16_t w) { return Byte(static_cast<std::uint8_t>(w)).Byte(static_cast<std::uint8_t>(w >> 8)); }
  Writer& Float(float f) {
    std::uint32_t u;
    // memcpy takes the float's bit pattern without breaking aliasing rules. On the usual IEEE-754
    // platforms, 1.0f goes out as 00 00 80 3F.
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  std::string bytes_;
};

// Written raw, right after the PJL line, before the first tagged value.
inline constexpr const char* kStreamHeader = ") HP-PCL XL;2;0;Comment tests\n";

// A job of one session at `unitsPerInch` with pages begun by BeginPageOf.
inline Writer SessionStart(std::uint16_t unitsPerInch = 100) {
  Writer w;
  w.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\n").Raw(kStreamHeader);
  // Both units per inch go as one UInt16XY pair with Measure 0, so with the default of 100 a
  // 1-inch page is 100 pixels wide.
  w.UInt16XY(unitsPerInch, unitsPerInch).Attr(at::UnitsPerMeasure).UByte(0).Attr(at::Measure).Op(op::BeginSession);
  // The data source is opened here, before any page, and SessionEnd closes it before ending the
  // session.
  w.UByte(0).Attr(at::SourceType).UByte(1).Attr(at::DataOrg).Op(op::OpenDataSource);
  return w;
}

// A custom page of `width` × `height` inches.
inline Writer& BeginPageOf(Writer& w, float width, float height, std::uint8_t orientation = 0) {
  // The width and height go as one Real32XY pair with units byte 0; the caller writes EndPage
  // itself.
  return w.UByte(orientation).Attr(at::Orientation).Real32XY(width, height).Attr(at::CustomMediaSize)
      .UByte(0).Attr(at::CustomMediaSizeUnits).Op(op::BeginPage);
}

inline std::string SessionEnd(Writer& w) {
  // Closes the data source and the session in reverse order of SessionStart, then writes the
  // closing escape. The bytes stay in w, so a second call would append them again.
  w.Op(op::CloseDataSource).Op(op::EndSession).Raw("\x1B%-12345X");
  return w.Bytes();
}

}  // namespace k460::testing::xl
