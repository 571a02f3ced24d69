/*
 * Turns the staple and punch settings into the finishing codes of the page header and into shifts
 * that move the front and back pages on the sheet. ComputeFinishing builds the table keys from the
 * host settings, looks up one part of a row with FindFinishing, and takes the front shift's
 * direction from that part's signs. In duplex the binding edge overrides those directions and sets
 * the back shift. ShiftPixels then turns each shift from tenths of a millimetre into pixels, and
 * backTurn is settled last from the binding and the row's turn code.
 */
#include "driver/winnt/printer/src/km/finishing.h"

#include <array>

#include "driver/winnt/printer/src/common/settings_codes.h"

namespace k460::hbgraph {

namespace {

// One table row: the staple and punch keys it matches and its four parts, indexed by landscape x 2
// + long paper.
struct FinishingRow {
  std::int32_t staple;
  std::int32_t punch;
  std::array<FinishingPart, 4> parts;
};

constexpr FinishingPart kNone{};
// Rows holding this still match and stop the search, but every code is zero, so Active() is false
// and no front shift follows from the signs.
constexpr std::array<FinishingPart, 4> kNoFinishing{kNone, kNone, kNone, kNone};

// Searched in this order; the first row with both keys wins.
constexpr FinishingRow kRows[] = {
    {0, 0, kNoFinishing},
    {0, 2, {{{0, 1, 1, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 1, 0}}}},
    {0, 5, {{{0, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 0, 1, 0}}}},
    {0, 1, {{{1, 0, 3, 0, 0, 0, 1, 1}, {1, 0, 3, 0, 0, 0, 0, 1}, {1, 0, 3, 0, 0, 0, 1, 1}, {1, 0, 3, 0, 0, 0, 1, 1}}}},
    {0, 4, {{{1, 0, 3, 1, 0, 0, 1, 1}, {1, 0, 3, 1, 0, 0, 0, 1}, {1, 0, 3, 1, 0, 0, 1, 1}, {1, 0, 3, 1, 0, 0, 1, 1}}}},
    {0, 3, {{{-1, 0, 4, 0, 0, 0, 1, 0}, {-1, 0, 4, 0, 0, 0, 0, 1}, {-1, 0, 4, 0, 0, 0, 1, 0}, {-1, 0, 4, 0, 0, 0, 1, 0}}}},
    {0, 6, {{{-1, 0, 4, 1, 0, 0, 1, 0}, {-1, 0, 4, 1, 0, 0, 0, 1}, {-1, 0, 4, 1, 0, 0, 1, 0}, {-1, 0, 4, 1, 0, 0, 1, 0}}}},
    {1, 0, {{{0, 0, 0, 0, 3, 2, 1, 1}, {0, 0, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 3, 2, 1, 1}}}},
    {1, 2, {{{0, 1, 1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 1, 0, 1, 1}}}},
    {1, 5, {{{0, 1, 1, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 1, 0, 1, 1}}}},
    {1, 1, {{{1, 0, 3, 0, 3, 2, 1, 1}, {1, 0, 3, 0, 3, 2, 0, 1}, {1, 0, 3, 0, 3, 2, 1, 1}, {1, 0, 3, 0, 3, 2, 1, 1}}}},
    {1, 4, {{{1, 0, 3, 1, 3, 2, 1, 1}, {1, 0, 3, 1, 3, 2, 0, 1}, {1, 0, 3, 1, 3, 2, 1, 1}, {1, 0, 3, 1, 3, 2, 1, 1}}}},
    {1, 3, kNoFinishing},
    {1, 6, kNoFinishing},
    {2, 0, {{{0, 0, 0, 0, 4, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0, 1}, {0, 0, 0, 0, 1, 2, 0, 1}, {0, 0, 0, 0, 4, 0, 1, 0}}}},
    {2, 2, {{{0, 1, 1, 0, 1, 2, 0, 1}, {0, 1, 1, 0, 1, 2, 0, 1}, {0, 1, 1, 0, 1, 2, 0, 1}, {0, 1, 1, 0, 1, 2, 1, 0}}}},
    {2, 5, {{{0, 1, 1, 1, 1, 2, 0, 1}, {0, 1, 1, 1, 1, 2, 0, 1}, {0, 1, 1, 1, 1, 2, 0, 1}, {0, 1, 1, 1, 1, 2, 1, 0}}}},
    {2, 1, kNoFinishing},
    {2, 4, kNoFinishing},
    {2, 3, {{{-1, 0, 4, 0, 4, 0, 1, 0}, {-1, 0, 4, 0, 4, 0, 0, 1}, {-1, 0, 4, 0, 4, 0, 1, 0}, {-1, 0, 4, 0, 4, 0, 1, 0}}}},
    {2, 6, {{{-1, 0, 4, 1, 4, 0, 1, 0}, {-1, 0, 4, 1, 4, 0, 0, 1}, {-1, 0, 4, 1, 4, 0, 1, 0}, {-1, 0, 4, 1, 4, 0, 1, 0}}}},
    {3, 0, {{{0, 1, 0, 0, 1, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 1, 1}}}},
    {3, 2, {{{0, 1, 1, 0, 1, 1, 0, 1}, {0, 1, 1, 0, 1, 1, 0, 1}, {0, 1, 1, 0, 1, 1, 0, 1}, {0, 1, 1, 0, 1, 1, 1, 1}}}},
    {3, 5, {{{0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 1, 1}}}},
    {3, 1, kNoFinishing},
    {3, 4, kNoFinishing},
    {3, 3, kNoFinishing},
    {3, 6, kNoFinishing},
    {4, 0, {{{1, 0, 0, 0, 3, 1, 1, 1}, {1, 0, 0, 0, 3, 1, 0, 1}, {1, 0, 0, 0, 3, 1, 1, 1}, {1, 0, 0, 0, 3, 1, 1, 1}}}},
    {4, 2, kNoFinishing},
    {4, 5, kNoFinishing},
    {4, 3, kNoFinishing},
    {4, 6, kNoFinishing},
    {4, 1, {{{1, 0, 3, 0, 3, 1, 1, 1}, {1, 0, 3, 0, 3, 1, 0, 1}, {1, 0, 3, 0, 3, 1, 1, 1}, {1, 0, 3, 0, 3, 1, 1, 1}}}},
    {4, 4, {{{1, 0, 3, 1, 3, 1, 1, 1}, {1, 0, 3, 1, 3, 1, 0, 1}, {1, 0, 3, 1, 3, 1, 1, 1}, {1, 0, 3, 1, 3, 1, 1, 1}}}},
    {5, 0, {{{-1, 0, 0, 0, 4, 1, 1, 0}, {-1, 0, 0, 0, 4, 1, 0, 1}, {-1, 0, 0, 0, 4, 1, 1, 0}, {-1, 0, 0, 0, 4, 1, 1, 0}}}},
    {5, 2, kNoFinishing},
    {5, 5, kNoFinishing},
    {5, 1, kNoFinishing},
    {5, 4, kNoFinishing},
    {5, 3, {{{-1, 0, 4, 0, 4, 1, 1, 0}, {-1, 0, 4, 0, 4, 1, 0, 1}, {-1, 0, 4, 0, 4, 1, 1, 0}, {-1, 0, 4, 0, 4, 1, 1, 0}}}},
    {5, 6, {{{-1, 0, 4, 1, 4, 1, 1, 0}, {-1, 0, 4, 1, 4, 1, 0, 1}, {-1, 0, 4, 1, 4, 1, 1, 0}, {-1, 0, 4, 1, 4, 1, 1, 0}}}},
};

}  // namespace

std::optional<FinishingPart> FindFinishing(std::int32_t stapleKey, std::int32_t punchKey, std::int32_t part) {
  // Keeps the index inside the four parts before the table is read.
  if (part < 0 || part > 3) return std::nullopt;
  for (const FinishingRow& row : kRows) {
    if (row.staple == stapleKey && row.punch == punchKey) return row.parts[part];
  }
  return std::nullopt;
}

std::int32_t ShiftPixels(std::int32_t tenthMm, std::int32_t resolution) {
  // The product is taken in 64 bits so that a large shift times the resolution cannot overflow;
  // 10.0 mm at 600 dpi gives (100 x 600 + 127) / 254 = 236.
  return static_cast<std::int32_t>((std::int64_t{tenthMm} * resolution + 127) / 254);
}

Finishing ComputeFinishing(const hostsettings::HostBlocks& b, const FinishingInputs& in) {
  Finishing result;
  SheetShifts& s = result.shifts;
  // Set before the booklet return, so a booklet keeps the sheet's own turn and has no shifts at
  // all.
  s.backTurn = in.sheetTurn;
  if (in.booklet) return result;

  const std::int32_t front = hostsettings::MarginInTenthMm(b.hsMarginUnit, b.hsMarginFront);
  const std::int32_t back = hostsettings::MarginInTenthMm(b.hsMarginUnit, b.hsMarginBack);
  // A key is 0 when this driver takes no part in finishing or the option is not 1, and the 0/0 row
  // carries no finishing.
  const std::int32_t stapleKey = in.enabled && b.hsStaple == 1 ? b.hsStaplePosition : 0;
  const std::int32_t punchKey = in.enabled && b.hsPunch == 1 ? b.hsPunchPosition : 0;
  // A landscape page on long paper gives part 3; a portrait page on short paper gives part 0.
  const std::int32_t part = (in.landscape ? 2 : 0) + (in.longPaper ? 1 : 0);
  // When no row has both keys, codes stay zero and active stays false.
  if (auto found = FindFinishing(stapleKey, punchKey, part)) {
    result.codes = *found;
    result.active = found->Active();
  }
  // A sign of 0 leaves that axis unshifted; a front margin of 100 with signX -1 shifts the front
  // page 100 tenths of a millimetre left.
  std::int32_t frontX = front * result.codes.signX;
  std::int32_t frontY = front * result.codes.signY;
  std::int32_t backX = 0;
  std::int32_t backY = 0;
  // The binding edge fixes the front shift on its own axis and shifts the back page the other way.
  // The back page moves on the other axis only when the front page already does there. Without
  // duplex the back shifts stay zero.
  if (in.duplex) {
    switch (b.hsDuplexBinding) {
      case 0:  // top
        frontY = front;
        backX = frontX != 0 ? back : 0;
        backY = -back;
        break;
      case 1:  // left
        frontX = front;
        backX = -back;
        backY = frontY != 0 ? back : 0;
        break;
      case 2:  // right
        frontX = -front;
        backX = back;
        backY = frontY != 0 ? back : 0;
        break;
      default:
        break;
    }
  }
  s.frontX = ShiftPixels(frontX, in.resolution);
  s.frontY = ShiftPixels(frontY, in.resolution);
  s.backX = ShiftPixels(backX, in.resolution);
  s.backY = ShiftPixels(backY, in.resolution);
  // Top binding turns the back page against the sheet's turn.
  s.backTurn = b.hsDuplexBinding == 0 ? !in.sheetTurn : in.sheetTurn;
  // A finishing row whose turn disagrees with the sheet's turn flips the back page again: top
  // binding, sheetTurn false, row turn 1 gives true, then false.
  if (result.active && (result.codes.turn != 0) != in.sheetTurn) s.backTurn = !s.backTurn;
  return result;
}

}  // namespace k460::hbgraph
