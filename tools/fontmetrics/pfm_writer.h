// A resident face's metrics record in the printer-font-metrics layout that
// xlgraph reads (all fields little-endian, packed, units of a 2048 em):
//
//   0   header (117 bytes): version 0x0100, size, 60-byte vendor text, type,
//       points, resolutions, ascent, internal and external leading, italic,
//       underline, strike-out, weight, character set, pixel width (fixed
//       pitch) and height (ascent + descent), pitch and family (bit 0: variable
//       pitch), average and maximum width, first, last, default and break
//       character (the last two relative to the first), width bytes, offsets
//       of the device name and the face name, two unused offsets
//   117 extension (30 bytes): its size, offsets of the extended text metrics,
//       the width table, an origin table (0), the kerning pairs, a track
//       kerning table (0), the driver information, a reserved word
//   147 extended text metrics (26 words; master height and units 2048, cap
//       and x height, slant, super- and subscript, underline, strike-out,
//       the number of kerning pairs)
//       the width table: one word per code from the first to the last
//       character (0: no glyph)
//       the kerning pairs: first code, second code (bytes), amount (word)
//       the driver information (30 bytes) with the offset of the PCL
//       font-selection string at byte 20
//       the device name, the face name and the selection string, each with
//       a terminating zero
#pragma once

#include <string>
#include <vector>

#include "tools/fontmetrics/face_metrics.h"
#include "tools/fontmetrics/resident_faces.h"

namespace fontmetrics {

// The PCL font selection of a face, without pitch and height (the driver adds
// them): symbol set, spacing, style, stroke weight and typeface, as
// "\x1B(19U\x1B(s1p0s0b24580T".
std::string SelectionString(const ResidentFace& face, bool fixedPitch);

std::vector<unsigned char> BuildPfm(const ResidentFace& face, const FaceMetrics& metrics);

}  // namespace fontmetrics
