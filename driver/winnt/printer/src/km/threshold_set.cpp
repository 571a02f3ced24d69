/*
 * Supplies the dither threshold sets and picks the one a job uses. The two built-in sets share one
 * cell order, differ only in their thresholds, and are built at compile time. ChooseThresholdSet
 * returns the fax set when asked for it. Otherwise it takes a caller's base set, if it passes
 * UsableThresholdSet and a contrast is given, or else the built-in set. In either case the chosen
 * set goes through ApplyDensityShift before it is returned.
 */
#include "driver/winnt/printer/src/km/threshold_set.h"

#include <algorithm>

namespace k460::hbgraph {

namespace {

// Where the thresholds go in the matrix, for both built-in sets: cell i of
// the matrix takes threshold order[i].
constexpr std::uint8_t kOrder[] = {
    40, 32, 56,  75, 99,  107, 43, 35, 59,  72, 96,  104,  //
    0,  16, 48,  91, 123, 139, 3,  19, 51,  88, 120, 136,  //
    8,  24, 64,  83, 115, 131, 11, 27, 67,  80, 112, 128,  //
    79, 103, 111, 44, 36, 60,  76, 100, 108, 47, 39,  63,  //
    95, 127, 143, 4,  20, 52,  92, 124, 140, 7,  23,  55,  //
    87, 119, 135, 12, 28, 68,  84, 116, 132, 15, 31,  71,  //
    42, 34, 58,  73, 97,  105, 41, 33, 57,  74, 98,  106,  //
    2,  18, 50,  89, 121, 137, 1,  17, 49,  90, 122, 138,  //
    10, 26, 66,  81, 113, 129, 9,  25, 65,  82, 114, 130,  //
    77, 101, 109, 46, 38, 62,  78, 102, 110, 45, 37,  61,  //
    93, 125, 141, 6,  22, 54,  94, 126, 142, 5,  21,  53,  //
    85, 117, 133, 14, 30, 70,  86, 118, 134, 13, 29,  69  //
};

// The host-based printer's set: 144 thresholds from 251 down to 0.
constexpr std::uint8_t kHostThresholds[] = {
    251, 249, 247, 246, 244, 243, 241, 240, 238, 237, 234, 231,  //
    228, 225, 224, 221, 218, 215, 214, 213, 211, 209, 208, 207,  //
    205, 204, 202, 200, 199, 198, 196, 194, 193, 191, 190, 188,  //
    186, 184, 182, 179, 176, 174, 172, 170, 168, 167, 166, 165,  //
    164, 163, 162, 161, 160, 159, 158, 157, 156, 154, 152, 150,  //
    149, 148, 146, 144, 142, 141, 139, 137, 135, 134, 132, 130,  //
    129, 127, 126, 125, 123, 122, 121, 119, 118, 117, 116, 115,  //
    114, 112, 111, 110, 109, 108, 107, 105, 104, 102, 100, 98,  //
    96,  95,  93,  91,  90,  89,  87,  86,  84,  82,  81,  80,  //
    78,  77,  75,  74,  72,  71,  69,  68,  67,  65,  61,  58,  //
    56,  53,  50,  46,  43,  41,  39,  36,  34,  33,  30,  28,  //
    26,  23,  22,  20,  17,  15,  13,  11,  8,   6,   3,   0  //
};

// The fax set: from 253 down to 1, lighter in the highlights; no threshold
// is 0, so pure black stays solid black.
constexpr std::uint8_t kFaxThresholds[] = {
    253, 252, 251, 250, 249, 248, 247, 246, 245, 244, 243, 242,  //
    241, 240, 239, 238, 237, 236, 235, 234, 233, 232, 230, 229,  //
    228, 226, 225, 223, 222, 220, 219, 217, 216, 214, 212, 209,  //
    207, 206, 204, 201, 199, 198, 195, 193, 190, 189, 186, 183,  //
    181, 178, 176, 174, 171, 168, 166, 163, 160, 157, 156, 152,  //
    149, 146, 143, 141, 138, 135, 132, 130, 127, 124, 121, 117,  //
    116, 113, 109, 106, 105, 102, 98,  95,  94,  91,  88,  85,   //
    82,  80,  77,  74,  71,  70,  67,  65,  62,  61,  58,  55,   //
    53,  50,  49,  47,  44,  42,  41,  39,  37,  35,  34,  32,   //
    30,  28,  26,  25,  24,  22,  20,  20,  18,  17,  15,  14,   //
    13,  12,  11,  10,  9,   8,   7,   6,   6,   5,   5,   5,    //
    4,   4,   4,   3,   3,   3,   2,   2,   2,   1,   1,   1};

// Copies one threshold table and the shared order into a record carrying the cell count and matrix
// width; the remaining fields are left zero.
constexpr DitherBaseRecord WithSharedOrder(const std::uint8_t (&thresholds)[hostsettings::kDitherCells]) {
  DitherBaseRecord set{static_cast<std::int16_t>(hostsettings::kDitherCells), {}, hostsettings::kDitherMatrixWidth,
                       {}, 0};
  for (std::size_t i = 0; i < hostsettings::kDitherCells; ++i) {
    set.thresholds[i] = thresholds[i];
    set.order[i] = kOrder[i];
  }
  return set;
}

// Built at compile time, so no startup code fills them.
constexpr DitherBaseRecord kBuiltIn = WithSharedOrder(kHostThresholds);
constexpr DitherBaseRecord kFax = WithSharedOrder(kFaxThresholds);

// Kept signed so that comparisons with std::int32_t values and the clamp bounds need no casts.
constexpr std::int32_t kCells = static_cast<std::int32_t>(hostsettings::kDitherCells);

}  // namespace

const DitherBaseRecord& BuiltInThresholdSet() { return kBuiltIn; }

const DitherBaseRecord& FaxThresholdSet() { return kFax; }

bool UsableThresholdSet(const DitherBaseRecord& set) {
  // The pattern rows hold the matrix row twice in 24 pixels and repeat every
  // 12 rows, so only a 12 x 12 matrix can be drawn with them.
  if (set.cellCount != kCells || set.matrixWidth != hostsettings::kDitherMatrixWidth) return false;
  // Every order entry must name a cell; an entry of 144 or more would point past the matrix.
  return std::all_of(std::begin(set.order), std::end(set.order), [](std::uint8_t i) { return i < kCells; });
}

void ApplyDensityShift(DitherBaseRecord& set, std::int32_t shift) {
  // A zero shift leaves the set untouched, end values included.
  if (shift == 0) return;
  // Beyond +-254 every threshold is at a limit already; this keeps the sum in range.
  shift = std::clamp(shift, -254, 254);
  // With any non-zero shift, the first threshold becomes 254 and the last 1, whatever they held
  // before.
  set.thresholds[0] = 254;
  for (std::int32_t i = 1; i < kCells - 1; ++i)
    set.thresholds[i] = static_cast<std::uint8_t>(std::clamp(set.thresholds[i] + shift, 1, 254));
  set.thresholds[kCells - 1] = 1;
}

DitherBaseRecord ChooseThresholdSet(const DitherInputs& inputs, ThresholdChoice choice) {
  if (choice == ThresholdChoice::kFixedFax) return kFax;
  // A base set is used only together with a contrast, and that contrast, not the density, is the
  // shift applied.
  if (inputs.base && inputs.contrast && UsableThresholdSet(*inputs.base)) {
    DitherBaseRecord set = *inputs.base;
    ApplyDensityShift(set, *inputs.contrast);
    return set;
  }
  // Otherwise the built-in set is shifted by the density.
  DitherBaseRecord set = kBuiltIn;
  ApplyDensityShift(set, inputs.density);
  return set;
}

}  // namespace k460::hbgraph
