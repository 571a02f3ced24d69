// The metrics of one installed font as a resident face's metrics record
// carries them: everything scaled to an em of 2048 units, the advances of
// the codes 32 .. 255 (Windows Latin 1, or the font's own encoding for the
// symbol faces) and the kerning pairs between those codes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fontmetrics {

inline constexpr int kEm = 2048;
inline constexpr int kFirstCode = 32;
inline constexpr int kLastCode = 255;
inline constexpr int kCodes = kLastCode - kFirstCode + 1;

struct KernPair {
  uint8_t first;
  uint8_t second;
  int16_t amount;
};

struct FaceMetrics {
  std::string familyName;  // of the installed font
  bool fixedPitch = false;
  int ascender = 0;        // above the baseline
  int descender = 0;       // below the baseline, positive
  int lineGap = 0;
  int avgWidth = 0;        // fixed pitch: the advance; else the weighted average of a-z and space
  int maxWidth = 0;
  int capHeight = 0, xHeight = 0, lowerAscent = 0, lowerDescent = 0;
  int underlinePosition = 0;  // of the line's top, negative below the baseline
  int underlineThickness = 0;
  int strikeoutPosition = 0, strikeoutSize = 0;
  int superscriptSize = 0, superscriptOffset = 0, subscriptSize = 0, subscriptOffset = 0;
  int slant = 0;           // italic angle in tenths of a degree, negative leaning right
  std::array<uint16_t, kCodes> widths{};  // 0: the code has no glyph
  std::vector<KernPair> kerning;          // ordered by first, then second code
};

// Reads `path` (a Type 1 font takes the kerning pairs of the .afm file beside
// it). Throws std::runtime_error naming the file when it cannot be read.
FaceMetrics MeasureFace(const std::filesystem::path& path, bool symbolEncoding);

// The Unicode character of a Windows Latin 1 code (the codes 0x80 .. 0x9F
// that stand for nothing give 0).
char16_t Cp1252ToUnicode(uint8_t code);

}  // namespace fontmetrics
