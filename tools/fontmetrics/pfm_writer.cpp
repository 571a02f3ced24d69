/*
 * Lays out one resident face's binary metrics record. Writer appends bytes, writing multi-byte
 * values low byte first. BuildPfm writes the header, extension table, extended text metrics, the
 * 224 widths, kerning pairs, driver information and three strings, in that order. Fields pointing
 * at later parts start as zeros and are patched once those parts' offsets are known.
 */
#include "tools/fontmetrics/pfm_writer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace fontmetrics {
namespace {

constexpr size_t kHeaderSize = 117;
constexpr size_t kExtensionSize = 30;
constexpr size_t kExtTextMetricSize = 52;
constexpr size_t kDriverInfoSize = 30;
constexpr uint8_t kAnsiCharSet = 0, kSymbolCharSet = 2;

class Writer {
 public:
  size_t Size() const { return bytes_.size(); }
  void U8(unsigned v) { bytes_.push_back(static_cast<unsigned char>(v)); }
  // Keeps the low 16 bits, so negatives go in as two's complement: -1 gives FF FF.
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(static_cast<int>(v & 0xFFFF));
    U16(static_cast<int>(v >> 16));
  }
  void Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    U8(0);
  }
  // Writes exactly n bytes: longer text is cut, shorter text is padded with zeros.
  void Fixed(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
  }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
  std::vector<unsigned char> Take() { return std::move(bytes_); }

 private:
  std::vector<unsigned char> bytes_;
};

// 400 gives 0, 700 gives 3, and anything above 800 gives 6.
int StrokeWeight(int weight) {
  if (weight <= 100) return -5;
  if (weight <= 200) return -4;
  if (weight <= 300) return -3;
  if (weight <= 500) return 0;
  if (weight <= 600) return 2;
  if (weight <= 700) return 3;
  if (weight <= 800) return 4;
  return 6;
}

// Offsets patched once the parts behind the header are laid out.
struct Offsets {
  // These follow the writing order. The size sits after the two-byte version, at 2, and the device
  // and face names at 101 and 105. The header ends at 117, and the extension's offsets start after
  // its size word at 119, four bytes apart, skipping 127, 135 and 143.
  size_t size = 2, device = 101, face = 105;
  size_t extMetrics = 119, extent = 123, pairKern = 131, driverInfo = 139;
  size_t selection = 0;  // within the driver information
};

void WriteHeader(Writer& w, const ResidentFace& face, const FaceMetrics& m) {
  w.U16(0x0100);
  w.U32(0);  // size, patched
  w.Fixed("Velkaro K-410/460 resident font; metrics of " + m.familyName, 60);
  w.U16(0x0081);  // outline font realised by the device
  w.U16(12);
  w.U16(600);
  w.U16(600);
  w.U16(m.ascender);
  // Ascender 1900 and descender 500 give 352 over the 2048 em; never below 0.
  w.U16(std::max(0, m.ascender + m.descender - kEm));
  w.U16(m.lineGap);
  w.U8(face.italic ? 1 : 0);
  w.U8(0);
  w.U8(0);
  w.U16(face.weight);
  w.U8(IsSymbolFace(face) ? kSymbolCharSet : kAnsiCharSet);
  w.U16(m.fixedPitch ? m.avgWidth : 0);
  w.U16(m.ascender + m.descender);
  // The low bit is set for a proportional face and clear for a fixed one.
  w.U8(static_cast<unsigned>(face.family) | (m.fixedPitch ? 0 : 1));
  w.U16(m.avgWidth);
  w.U16(m.maxWidth);
  w.U8(kFirstCode);
  w.U8(kLastCode);
  const bool symbol = IsSymbolFace(face);
  // '?' counted from the first code gives 31; a symbol face gets 0.
  w.U8(symbol ? 0 : '?' - kFirstCode);
  w.U8(0);  // the space
  w.U16(0);
  w.U32(0);  // device name, patched
  w.U32(0);  // face name, patched
  w.U32(0);
  w.U32(0);
}

void WriteExtension(Writer& w) {
  w.U16(kExtensionSize);
  for (int i = 0; i < 7; ++i) w.U32(0);  // offsets, patched
}

void WriteExtTextMetric(Writer& w, const FaceMetrics& m) {
  w.U16(kExtTextMetricSize);
  w.U16(12 * 20);  // point size in twips
  w.U16(0);        // orientation: any
  w.U16(kEm);      // master height
  w.U16(1);        // smallest and largest size in device units
  w.U16(0x7FFF);
  w.U16(kEm);      // master units
  w.U16(m.capHeight);
  w.U16(m.xHeight);
  w.U16(m.lowerAscent);
  w.U16(m.lowerDescent);
  w.U16(m.slant);
  w.U16(-m.superscriptOffset);
  w.U16(m.subscriptOffset);
  w.U16(m.superscriptSize);
  w.U16(m.subscriptSize);
  w.U16(-m.underlinePosition);
  w.U16(m.underlineThickness);
  w.U16(-m.underlinePosition);
  // Two thicknesses below the underline: position -200 and thickness 100 give 200 and 400.
  w.U16(-m.underlinePosition + 2 * m.underlineThickness);
  w.U16(m.underlineThickness);
  w.U16(m.underlineThickness);
  w.U16(m.strikeoutPosition);
  w.U16(m.strikeoutSize);
  w.U16(static_cast<int>(m.kerning.size()));
  w.U16(0);  // track kerning
}

// The driver information: caps, font type, adjustments, line positions, and
// the selection string's offset (patched).
void WriteDriverInfo(Writer& w, const FaceMetrics& m, Offsets& o) {
  size_t start = w.Size();
  w.U16(kDriverInfoSize);
  w.U16(0x0200);
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U16(-m.underlinePosition);
  w.U16(-m.underlinePosition + 2 * m.underlineThickness);
  w.U16(m.strikeoutPosition);
  o.selection = w.Size();
  w.U32(0);  // selection string, patched
  w.U32(0);  // font id string: none
  w.U16(0);
  // Ten 16-bit fields put the selection offset 20 bytes in, and the whole must come to 30.
  if (w.Size() - start != kDriverInfoSize) throw std::logic_error("driver information size");
}

}  // namespace

// PCL escapes choosing the symbol set, spacing (0 fixed, 1 proportional), style (1 italic plus 4
// condensed), stroke weight and typeface. An italic face of weight 700 in proportional spacing
// gives "1p1s3b" before its typeface number and "T".
std::string SelectionString(const ResidentFace& face, bool fixedPitch) {
  int style = (face.italic ? 1 : 0) + (face.condensed ? 4 : 0);
  return "\x1B(" + std::string(face.symbolSet) + "\x1B(s" + (fixedPitch ? "0" : "1") + "p" + std::to_string(style) +
         "s" + std::to_string(StrokeWeight(face.weight)) + "b" + std::to_string(face.typeface) + "T";
}

std::vector<unsigned char> BuildPfm(const ResidentFace& face, const FaceMetrics& m) {
  Writer w;
  Offsets o;
  WriteHeader(w, face, m);
  WriteExtension(w);
  size_t extMetrics = w.Size();
  WriteExtTextMetric(w, m);
  size_t extent = w.Size();
  for (uint16_t width : m.widths) w.U16(width);
  size_t pairs = w.Size();
  for (const KernPair& pair : m.kerning) {
    w.U8(pair.first);
    w.U8(pair.second);
    w.U16(pair.amount);
  }
  size_t driverInfo = w.Size();
  WriteDriverInfo(w, m, o);
  size_t device = w.Size();
  w.Text("PCL XL");
  size_t faceName = w.Size();
  w.Text(face.face);
  size_t selection = w.Size();
  w.Text(SelectionString(face, m.fixedPitch));
  w.PatchU32(o.extMetrics, static_cast<uint32_t>(extMetrics));
  w.PatchU32(o.extent, static_cast<uint32_t>(extent));
  // Without kerning pairs the offset stays 0 instead of pointing at an empty run.
  w.PatchU32(o.pairKern, static_cast<uint32_t>(m.kerning.empty() ? 0 : pairs));
  w.PatchU32(o.driverInfo, static_cast<uint32_t>(driverInfo));
  w.PatchU32(o.selection, static_cast<uint32_t>(selection));
  w.PatchU32(o.device, static_cast<uint32_t>(device));
  w.PatchU32(o.face, static_cast<uint32_t>(faceName));
  // Patched last, once every part is written.
  w.PatchU32(o.size, static_cast<uint32_t>(w.Size()));
  return w.Take();
}

}  // namespace fontmetrics
