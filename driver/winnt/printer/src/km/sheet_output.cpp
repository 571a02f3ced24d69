/*
 * Sends a finished sheet to the printer. When blank pages are skipped and nothing was marked, the
 * sheet is skipped; otherwise it may first draw frames around the pages placed so far. It then
 * composes the sheet into the scratch raster with the side's margins, shifts and turn, and writes
 * it as a full page record. A written sheet is counted in the document.
 */
#include "driver/winnt/printer/src/km/sheet_output.h"

#include "driver/winnt/printer/src/km/device_surface.h"
#include "driver/winnt/printer/src/km/driver_state.h"
#include "driver/winnt/printer/src/km/page_fields.h"
#include "driver/winnt/printer/src/km/page_record/page_record_writer.h"

namespace k460::hbgraph {

namespace {

// Frames around the printable areas of the pages placed on the sheet so far.
void DrawFrames(const HbDevice& d) {
  const std::int32_t pages = std::max(1, d.job.pagesPerSheet);
  // The last cell used on this sheet; e.g. 4 per sheet and 6 logical pages give (6 - 1) % 4 = 1,
  // so cells 0 and 1 get frames.
  const std::int32_t last = (static_cast<std::int32_t>(std::max<std::uint32_t>(d.logicalPages, 1)) - 1) % pages;
  const PlacementInputs placement = d.Placement();
  const SheetBits sheet = SheetOf(d);
  for (std::int32_t k = 0; k <= last; ++k) {
    const PageView view = LogicalPageView(k + 1, placement);
    DrawFrame(sheet, view.x, view.y, view.extent, d.job.borderWidth);
  }
}

}  // namespace

Composition SideComposition(const HbDevice& d, bool backSide) {
  const SheetShifts& s = d.finishing.shifts;
  Composition c;
  c.marginX = d.geometry.placeX;
  c.marginY = d.geometry.placeY;
  if (backSide) {
    c.shiftX = s.backX;
    c.shiftY = s.backY;
    c.turned = s.backTurn;
    // A turned back side runs its vertical shift the other way.
    if (c.turned) c.shiftY = -c.shiftY;
  } else {
    c.shiftX = s.frontX;
    c.shiftY = s.frontY;
  }
  // A nonzero angle toggles the turn once more; a turned back side then ends unturned, with its
  // original vertical shift.
  if (d.finishing.codes.angle != 0) {
    c.turned = !c.turned;
    c.shiftY = -c.shiftY;
  }
  return c;
}

SheetWrite WriteSheet(HbDevice& d) {
  SheetWrite result;
  if (d.settings.blocks.hsSkipBlankPages != 0 && !d.marked) return result;
  if (!d.sheet || !d.scratch) {
    SetLastError(ERROR_INVALID_PARAMETER);
    result.ok = false;
    return result;
  }
  const PageFields fields = MakePageFields(d);
  // Frames are drawn into the sheet before composing, so they end up in the raster.
  if (d.job.border) DrawFrames(d);
  ComposeRaster(SheetOf(d), ScratchOf(d), SideComposition(d, d.backSide));
  const std::span<const std::uint8_t> raster(d.scratch.get(), d.geometry.sheetBytes);
  result.ok = hostbased::WritePageRecord(fields.info, fields.header, raster, pagestream::RecordForm::kFull,
                                         hostbased::PrinterWriteFunction(d.hPrinter)) != FALSE;
  result.written = result.ok;
  // Only a sheet that was written is counted.
  if (result.written) ++Document().sheets;
  return result;
}

}  // namespace k460::hbgraph
