/*
 * Carries out the driver's own bit-block transfers onto the device's sheet. BlitToSheet and
 * StretchToSheet check the call and build pattern rows from the brush only when the raster
 * operation reads a pattern. They also build a source: a one-bit bitmap read directly, or a grey
 * source dithered through index maps that scale and mirror it. Draw walks the parts of the target
 * that ForEachPart yields within the clip and the current page. Per-part callbacks place a source
 * or a shape for each part, and CombineArea writes the result into the sheet. BlitToSheet hands
 * any source that is not 1bpp to StretchToSheet at its own size.
 */
#include "driver/winnt/printer/src/km/sheet_drawing.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "driver/winnt/printer/src/km/brush_pattern.h"
#include "driver/winnt/printer/src/km/colour_transfer.h"
#include "driver/winnt/printer/src/km/device_surface.h"
#include "driver/winnt/printer/src/km/rop_table.h"

namespace k460::hbgraph {

namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;

// Both pointers are needed; a source without them is left to the engine.
bool HasBits(const SURFOBJ* so) { return so && so->pvBits && so->pvScan0; }

// Normalises a rectangle so that left <= right and top <= bottom; StretchToSheet reads mirroring
// from the original rectangles before this.
RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// The colours of a one-bit source's two indexes, as rows (null: plain).
void SetOneBitColours(OneBitSource& source, XLATEOBJ* xlate, std::int32_t bytesPerRow) {
  // Without an xlate the source's indexes are used as they are.
  if (!xlate) return;
  const COLORREF zero = ColourOfIndex(xlate, 0, kBlack) & 0xFFFFFF, one = ColourOfIndex(xlate, 1, kWhite) & 0xFFFFFF;
  // Plain black for 0 and white for 1 needs no colour rows.
  if (zero == kBlack && one == kWhite) return;
  // Held by shared_ptr so that the lambdas given to SetColours keep the rows alive for as long as
  // the source holds them.
  std::shared_ptr<PatternRows> oneRows = ColourRows(one, bytesPerRow);
  std::shared_ptr<PatternRows> zeroRows = ColourRows(zero, bytesPerRow);
  source.SetColours([oneRows](std::int32_t y) { return oneRows->SheetRow(y); },
                    [zeroRows](std::int32_t y) { return zeroRows->SheetRow(y); });
}

// Source pixel indexes of `extent` destination pixels from `start`, mirrored when asked.
std::vector<std::int32_t> Indexes(std::int32_t start, std::int32_t sourceExtent, std::int32_t extent, bool mirrored) {
  // The map from ScaleMap is offset by start and reversed when mirrored; e.g. a map [0, 1, 2] with
  // start 10 becomes [10, 11, 12], or [12, 11, 10].
  std::vector<std::int32_t> map = ScaleMap(sourceExtent, extent);
  for (auto& v : map) v += start;
  if (mirrored) std::reverse(map.begin(), map.end());
  return map;
}

using PerPart = std::function<void(RowInput*&, const SheetArea&, std::int32_t, std::int32_t)>;

// The call's shape, read under each part as its pattern.
PerPart ShapeOf(const BlitCall& call, std::unique_ptr<OneBitSource>& part) {
  // With no shape the function is empty, and Draw leaves the pattern as it is.
  if (!call.shape) return {};
  // Captures by reference, so call and part must outlive Draw; each part replaces and destroys the
  // previous OneBitSource.
  return [&call, &part](RowInput*& p, const SheetArea& area, std::int32_t dx, std::int32_t dy) {
    part = std::make_unique<OneBitSource>(*call.shape, dx, dy, area);
    p = part.get();
  };
}

Transfer Draw(HbDevice& d, const BlitCall& call, const RECTL& target, RowInput* source, RowInput* pattern,
              const PerPart& perPart, const PerPart& patternPerPart = {}) {
  const SheetBits sheet = SheetOf(d);
  const bool ok = ForEachPart(
      call.target, call.clip, target, PageOf(d),
      [&](const SheetArea& area, std::int32_t dx, std::int32_t dy) {
        // s and p restart from the shared inputs for every part, so a callback's pointer serves
        // only the part it was made for.
        RowInput* s = source;
        RowInput* p = pattern;
        if (perPart) perPart(s, area, dx, dy);
        if (patternPerPart) patternPerPart(p, area, dx, dy);
        CombineArea(sheet, area, call.rop3, s, p);
        return true;
      },
      call.clipScale);
  // ForEachPart failing is reported as a cancelled print.
  if (!ok) SetLastError(ERROR_PRINT_CANCELLED);
  return ok ? Transfer::kDone : Transfer::kFailed;
}

Transfer Fail(DWORD error) {
  SetLastError(error);
  return Transfer::kFailed;
}

// The logical page as a source, copied first: a transfer from the sheet
// onto itself would otherwise read what it has already written.
struct PageCopy {
  std::vector<std::uint8_t> bits;
  SURFOBJ so{};
};

PageCopy CopyOfPage(const HbDevice& d, const PageOnSheet& page) {
  PageCopy c;
  // The copy takes whole sheet rows for the page's height, so the sheet's pitch still applies to
  // it.
  const std::size_t pitch = static_cast<std::size_t>(d.geometry.bytesPerRow);
  const std::uint8_t* first = d.sheet.get() + page.y * pitch;
  c.bits.assign(first, first + static_cast<std::size_t>(page.size.height) * pitch);
  c.so.sizlBitmap = {page.size.width, page.size.height};
  // page.x is a multiple of 8 (see PageOf), so the page's left edge begins on a whole byte.
  c.so.pvBits = c.so.pvScan0 = c.bits.data() + page.x / 8;
  c.so.lDelta = static_cast<LONG>(pitch);
  c.so.iBitmapFormat = BMF_1BPP;
  return c;
}

}  // namespace

PageOnSheet PageOf(const HbDevice& d) {
  const PageView view = d.CurrentPageView();
  // x is rounded down to a multiple of 8, e.g. 13 becomes 8, so the page starts on a byte boundary
  // of the one-bit sheet.
  return {view.x / 8 * 8, view.y, view.size};
}

Transfer BlitToSheet(HbDevice& d, const BlitCall& call) {
  std::unique_ptr<PatternRows> pattern;
  if (RopReadsPattern(call.rop3)) {
    pattern = BrushRows(call.brush, d.geometry.bytesPerRow);
    // A brush that BrushRows cannot turn into rows sends the whole transfer back to the engine.
    if (!pattern) return Transfer::kEngine;
  }
  const RECTL target = Ordered(call.destination);
  // An operation that does not read the source draws without one, even when call.source is null.
  if (!RopReadsSource(call.rop3)) return Draw(d, call, target, nullptr, pattern.get(), {});
  if (!call.source) return Fail(ERROR_INVALID_PARAMETER);
  if (!HasBits(call.source)) return Transfer::kEngine;
  PageCopy own;
  // When the source is the sheet itself, the page is copied first, so that reads see the sheet as
  // it was before the transfer.
  if (call.source->pvBits == d.sheet.get()) own = CopyOfPage(d, PageOf(d));
  const SURFOBJ& src = own.bits.empty() ? *call.source : own.so;
  if (src.iBitmapFormat == BMF_1BPP) {
    std::unique_ptr<OneBitSource> part;
    return Draw(d, call, target, nullptr, pattern.get(),
                [&](RowInput*& s, const SheetArea& area, std::int32_t dx, std::int32_t dy) {
                  // Each part reads the source from sourceRect's corner plus that part's offset
                  // within the target.
                  part = std::make_unique<OneBitSource>(src, call.sourceRect.left + dx, call.sourceRect.top + dy, area);
                  SetOneBitColours(*part, call.xlate, d.geometry.bytesPerRow);
                  s = part.get();
                });
  }
  // Only a source that is not 1bpp reaches here; its source rectangle is given the target's size,
  // so the stretch copies it without scaling.
  BlitCall stretch = call;
  stretch.sourceRect = {call.sourceRect.left, call.sourceRect.top, call.sourceRect.left + (target.right - target.left),
                        call.sourceRect.top + (target.bottom - target.top)};
  stretch.destination = target;
  return StretchToSheet(d, stretch);
}

Transfer StretchToSheet(HbDevice& d, const BlitCall& call) {
  if (!call.source) return Fail(ERROR_INVALID_PARAMETER);
  if (!HasBits(call.source)) return Transfer::kEngine;
  std::optional<SourceGrey> grey = SourceGrey::Open(*call.source, call.xlate);
  if (!grey) return Fail(ERROR_INVALID_PARAMETER);
  std::unique_ptr<PatternRows> pattern;
  // A shape replaces the brush as the pattern, so the brush is not read.
  if (RopReadsPattern(call.rop3) && !call.shape) {
    pattern = BrushRows(call.brush, d.geometry.bytesPerRow);
    if (!pattern) return Transfer::kEngine;
  }
  const RECTL target = Ordered(call.destination), from = Ordered(call.sourceRect);
  const std::int32_t wd = target.right - target.left, hd = target.bottom - target.top;
  const std::int32_t ws = from.right - from.left, hs = from.bottom - from.top;
  // An empty rectangle on either side draws nothing and still counts as done.
  if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return Transfer::kDone;
  if (from.left < 0 || from.top < 0 || from.right > grey->Width() || from.bottom > grey->Height()) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // A flip happens when exactly one of the two rectangles is given mirrored; if both are mirrored,
  // the flips cancel.
  const bool flipX = (call.destination.right < call.destination.left) != (call.sourceRect.right < call.sourceRect.left);
  const bool flipY = (call.destination.bottom < call.destination.top) != (call.sourceRect.bottom < call.sourceRect.top);
  const PageOnSheet page = PageOf(d);
  // The dithered source is placed at the target's sheet position, the page origin added, so
  // dithering follows sheet coordinates.
  DitheredSource source(*grey, Indexes(from.left, ws, wd, flipX), Indexes(from.top, hs, hd, flipY),
                        target.left + page.x, target.top + page.y, d.geometry.surface.width);
  std::unique_ptr<OneBitSource> shape;
  return Draw(d, call, target, &source, pattern.get(), {}, ShapeOf(call, shape));
}

}  // namespace k460::hbgraph
