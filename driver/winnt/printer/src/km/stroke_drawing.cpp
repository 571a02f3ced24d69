#include "driver/winnt/printer/src/km/stroke_drawing.h"

#include <algorithm>
#include <cstring>

#include "driver/winnt/printer/src/km/brush_pattern.h"
#include "driver/winnt/printer/src/km/device_surface.h"
#include "driver/winnt/printer/src/km/sheet_drawing.h"

namespace k460::hbgraph {

namespace {

constexpr std::uint8_t kAnd = 0x88;          // S & D: black ink, the rest kept
constexpr std::uint8_t kOr = 0xEE;           // S | D: white ink, the rest kept
constexpr std::uint8_t kPatternInk = 0xB8;   // S ? D : P: the pen's pattern where the ink (0) is
constexpr MIX kCopyPen = 0x0D0D;
// Index 0 (black) and 1 (white) of the scratch bitmap's palette.
constexpr ULONG kScratchBlack = 0, kScratchWhite = 1;

// A one-bit bitmap over the scratch buffer, showing the logical page.
class ScratchBitmap {
 public:
  ScratchBitmap(HbDevice& d, const PageOnSheet& page) {
    std::uint8_t* origin = d.scratch.get() + static_cast<std::ptrdiff_t>(page.y) * d.geometry.bytesPerRow + page.x / 8;
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap({page.size.width, page.size.height}, d.geometry.bytesPerRow,
                                                      BMF_1BPP, BMF_TOPDOWN, origin));
    surface_ = handle_ ? EngLockSurface(handle_) : nullptr;
  }
  ~ScratchBitmap() {
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(handle_);
  }
  ScratchBitmap(const ScratchBitmap&) = delete;
  ScratchBitmap& operator=(const ScratchBitmap&) = delete;
  SURFOBJ* Surface() const { return surface_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// The part of the page the stroke can reach, on the sheet: the clip's
// bounds, which the engine gives as the path's reach even when nothing is
// clipped, so that a short line does not clear and merge the whole page.
SheetArea ReachOf(const StrokeCall& call, const PageOnSheet& page) {
  RECTL r{0, 0, page.size.width, page.size.height};
  if (call.clip) r = call.clip->rclBounds;
  const SheetArea area{std::max<LONG>(r.left, 0) + page.x, std::max<LONG>(r.top, 0) + page.y,
                       std::min<LONG>(r.right, page.size.width) + page.x,
                       std::min<LONG>(r.bottom, page.size.height) + page.y};
  return area;
}

void FillScratch(const HbDevice& d, const SheetArea& area, bool white) {
  const SheetBits scratch = ScratchOf(d);
  const std::int32_t first = area.left / 8, last = (area.right - 1) / 8;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::memset(scratch.bits + static_cast<std::ptrdiff_t>(y) * scratch.bytesPerRow + first, white ? 0xFF : 0x00,
                static_cast<std::size_t>(last - first + 1));
  }
}

// The stroke in black ink on white, or in white ink on black, in the scratch sheet.
bool StrokeIntoScratch(HbDevice& d, const StrokeCall& call, const PageOnSheet& page, const SheetArea& area,
                       bool whiteInk) {
  FillScratch(d, area, !whiteInk);
  ScratchBitmap bitmap(d, page);
  if (!bitmap.Surface()) return false;
  BRUSHOBJ ink{whiteInk ? kScratchWhite : kScratchBlack, nullptr, 0};
  return EngStrokePath(bitmap.Surface(), call.path, call.clip, call.xform, &ink, call.brushOrigin, call.line,
                       kCopyPen) != FALSE;
}

}  // namespace

bool StrokeOnSheet(HbDevice& d, const StrokeCall& call) {
  const PageOnSheet page = PageOf(d);
  const SheetArea area = ReachOf(call, page);
  if (page.size.width <= 0 || page.size.height <= 0 || area.Empty()) return true;
  const ULONG colour = call.pen ? call.pen->iSolidColor : 0;
  // A pattern pen puts its pattern where the ink is (taking its bits for
  // the ink and OR-ing them would leave its black lines out).
  std::unique_ptr<PatternRows> pattern;
  if (colour == BRUSHOBJ_NOT_SOLID) pattern = BrushRows(call.pen, d.geometry.bytesPerRow);
  const bool whiteInk = colour == 0xFFFFFF;
  if (!StrokeIntoScratch(d, call, page, area, whiteInk)) return false;
  SURFOBJ scratch{};
  scratch.pvBits = scratch.pvScan0 = d.scratch.get();
  scratch.lDelta = d.geometry.bytesPerRow;
  scratch.sizlBitmap = {d.geometry.surface.width, d.geometry.surface.height};
  scratch.iBitmapFormat = BMF_1BPP;
  OneBitSource source(scratch, area.left, area.top, area);
  const std::uint8_t rop = pattern ? kPatternInk : whiteInk ? kOr : kAnd;
  CombineArea(SheetOf(d), area, rop, &source, pattern.get());
  return true;
}

}  // namespace k460::hbgraph
