/*
 * Builds the device instance for an enable request and reports its capabilities. BuildDevice
 * copies the job's device mode into the process-wide document state and the device, loads the
 * renderer settings, and rebuilds the device mode from them. It then derives the job values,
 * geometry, scaled mode and finishing in that order, because each step reads fields set by the one
 * before it. The document state returned by Document() is shared across devices: its first page
 * fixes later sheets, and its n-up continuation flag is only ever set here. CapsOf reads the
 * finished device back for the capability query.
 */
#include "driver/winnt/printer/src/km/device_setup.h"

#include <algorithm>
#include <new>
#include <vector>

#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "driver/winnt/printer/src/common/settings_loading.h"
#include "driver/winnt/printer/src/km/driver_state.h"
#include "driver/winnt/printer/src/km/halftone.h"
#include "driver/winnt/printer/src/km/own_port.h"
#include "platform/spooler/spooler.h"

namespace k460::hbgraph {

namespace {

using hostsettings::PaperEntry;

// Prefers an exact device-code match; otherwise takes the position PositionOfDeviceCode picks for
// the device's country code.
const PaperEntry& PaperOfDeviceCode(const HbDevice& d, std::int32_t code) {
  if (auto position = d.papers.FindDeviceCode(code)) return d.papers[*position];
  return d.papers[d.papers.PositionOfDeviceCode(code, d.countryCode)];
}

// Calls GetPrinterW twice: first with no buffer to learn the size, then to fill it. A failed first
// call leaves needed below the structure size, and a missing port name gives an empty string.
std::u16string PortNameOf(HANDLE hPrinter) {
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return info->pPortName ? std::u16string(reinterpret_cast<const char16_t*>(info->pPortName)) : std::u16string{};
}

// Falls back to major version 6 when GetVersionExW fails.
DWORD OsMajorVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) ? info.dwMajorVersion : 6;
}

// The resolution the device renders at: the job's print quality when the
// driver has it in its table, else the driver's default.
std::int32_t RenderResolution(std::int32_t printQuality, hostsettings::HostVariant variant) {
  if (hostsettings::IsTableResolution(printQuality, variant)) return printQuality;
  return hostsettings::ResolutionOfIndex(hostsettings::DefaultResolutionIndex(variant), variant);
}

// Needs geometry.resolution and d.job set beforehand. At 600 dpi, r is 6. The page's printable
// size is its paper less two margins on each axis, clamped to at least 1 pixel.
void ComputeGeometry(HbDevice& d) {
  const DocumentState& doc = Document();
  DeviceGeometry& g = d.geometry;
  const JobValues& job = d.job;
  g.r = g.resolution / 100;
  g.margin = MarginPixels(g.r);
  g.jobLandscape = d.devMode.dm.dmOrientation == 2;

  const SheetSizing sizing = Profile().sizing;
  const auto paperPixels = [&](const hostsettings::PaperSide& side) { return SidePixelsOf(side, g.r, sizing).paper; };
  const PaperEntry& page = d.papers[static_cast<std::size_t>(d.settings.hsPaperIndex)];
  g.pagePaper = page.deviceCode;
  const PixelSize pagePaper = paperPixels(page.Side(g.jobLandscape));
  g.pagePrintable = {std::max(1, pagePaper.width - 2 * g.margin), std::max(1, pagePaper.height - 2 * g.margin)};

  // Once the document has a page, its sheets keep the first page's paper and orientation.
  g.sheetPaper = doc.first ? doc.first->sheetPaper : job.outputPaper;
  // Without a first page, the sheet is landscape when exactly one of these holds: the job is
  // landscape, or the n-up count turns the sheet. For example, a portrait job whose n-up count
  // turns the sheet prints on a landscape sheet.
  g.sheetLandscape = doc.first ? doc.first->sheetLandscape : g.jobLandscape != TurnsSheet(job.pagesPerSheet);
  const PaperEntry& sheet = PaperOfDeviceCode(d, g.sheetPaper);
  const hostsettings::PaperSide& side = sheet.Side(g.sheetLandscape);
  g.sheetTurn = side.turn != 0;
  const SidePixels sheetPixels = SidePixelsOf(side, g.r, sizing);
  g.sheetPaperSize = sheetPixels.paper;
  g.surface = sheetPixels.surface;
  // Only raster-table sizing sets layout here; metric sizing leaves it as it was.
  if (sizing == SheetSizing::kRasterTable) g.layout = g.sheetPaperSize;
  g.placeX = sheetPixels.placeX;
  g.placeY = sheetPixels.placeY;
  // Rows padded to 32 bits, as both monitors read them: most fax raster
  // widths are no multiple of 32 (A4 landscape at 200 dpi is 2276 pixels).
  g.bytesPerRow = (g.surface.width + 31) / 32 * 4;
  // Multiplied in size_t so a large surface cannot overflow 32 bits. A 2276-pixel row takes (2276
  // + 31) / 32 * 4 = 288 bytes.
  g.sheetBytes = static_cast<std::size_t>(g.bytesPerRow) * static_cast<std::size_t>(g.surface.height);

  // The scale is judged against the first page of the document when there is one. The sheet paper
  // compared is the job's output paper in portrait, not g.sheetPaper, which may be the first
  // page's paper.
  ScaleInputs s;
  s.pagesPerSheet = job.pagesPerSheet;
  s.margin = g.margin;
  s.fit = job.fit;
  s.zoom = job.zoom;
  s.inDocument = doc.InDocument();
  s.jobLandscape = g.jobLandscape;
  s.firstLandscape = doc.first ? doc.first->orientation == 2 : g.jobLandscape;
  s.samePaperAsFirst = !doc.first || doc.first->windowsPaper == d.devMode.dm.dmPaperSize;
  s.sheetPaper = paperPixels(PaperOfDeviceCode(d, job.outputPaper).portrait);
  s.firstSheetPaper = doc.first ? paperPixels(PaperOfDeviceCode(d, doc.first->sheetPaper).portrait) : s.sheetPaper;
  s.pagePrintable = g.pagePrintable;
  g.scale = ComputeScale(s);
  g.grid = PlacementGrid(s);
}

// The three assignments are ordered so the last one wins. N-up, a non-1000 scale or a continuing
// n-up document turns scaled mode on. Not printing to the own port turns it off. A document from
// Paint turns it on regardless of the other two.
void ComputeScaledMode(HbDevice& d) {
  const DocumentState& doc = Document();
  OwnPortInputs port;
  port.portName = d.portName;
  port.logAddress = d.logAddress;
  port.printerName = d.printerName;
  port.osMajorVersion = OsMajorVersion();
  port.documentStarted = doc.started;
  port.pageSent = doc.pageSent;
  port.documentHasPages = doc.logicalPages > 0;
  DeviceGeometry& g = d.geometry;
  g.scaledMode = doc.nupContinuation || d.job.pagesPerSheet != 1 || g.scale != 1000;
  if (!PrintsToOwnPort(port)) g.scaledMode = false;
  if (d.settings.blocks.hsFromPaint != 0) g.scaledMode = true;
}

// Must run after ComputeGeometry, because it reads sheetPaper, sheetLandscape and sheetTurn. The
// landscape input takes the n-up turn back out of the sheet's orientation.
void ComputeFinishing(HbDevice& d) {
  const PaperEntry& sheet = PaperOfDeviceCode(d, d.geometry.sheetPaper);
  FinishingInputs in;
  in.enabled = Profile().finishing;
  in.booklet = d.job.booklet;
  in.duplex = d.job.duplex;
  in.landscape = d.geometry.sheetLandscape != TurnsSheet(d.job.pagesPerSheet);
  // Long paper means the longest side is above 2970 in the paper table's units, or either code is
  // a free-size code.
  in.longPaper = std::max(sheet.portrait.width, sheet.portrait.length) > 2970 ||
                 sheet.deviceCode >= hostsettings::kFreeSizePaperCode ||
                 sheet.windowsCode >= hostsettings::kFreeSizePaperCode;
  in.sheetTurn = d.geometry.sheetTurn;
  in.resolution = d.geometry.resolution;
  d.finishing = hbgraph::ComputeFinishing(d.settings.blocks, in);
}

// Resets the shared dither inputs first, so nothing from an earlier device survives. Base and
// contrast are taken only when both are nonzero; otherwise the defaults stay.
void LoadDitherInputs(const hostsettings::RendererSettings& loaded) {
  DitherInputs& dither = Document().dither;
  dither = DitherInputs{};
  dither.density = loaded.settings.blocks.hsDensity;
  if (loaded.ditherBase && loaded.ditherContrast) {
    dither.base = loaded.ditherBase;
    dither.contrast = loaded.ditherContrast;
  }
  LoadHalftone(dither);
}

}  // namespace

std::unique_ptr<HbDevice> BuildDevice(const EnableRequest& request) {
  DocumentState& doc = Document();
  const hostsettings::HostVariant variant = Profile().variant;
  // A device mode longer than the document's buffer is cut to the buffer's size. The copy happens
  // before allocation, so the document keeps it even when allocation fails.
  doc.devModeSize = std::min(request.devMode.size(), doc.devMode.size());
  std::copy_n(request.devMode.begin(), doc.devModeSize, doc.devMode.begin());

  std::unique_ptr<HbDevice> d(new (std::nothrow) HbDevice);
  if (!d) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  d->hPrinter = request.hPrinter;
  d->logAddress.assign(request.logAddress);
  d->printerName.assign(request.printerName);
  d->portName = PortNameOf(request.hPrinter);
  d->jobDevModeSize = doc.devModeSize;
  std::copy_n(doc.devMode.begin(), doc.devModeSize, d->jobDevMode.begin());

  hostsettings::RendererSettings loaded = hostsettings::LoadRendererSettings(request.hPrinter, request.devMode, variant);
  d->settings = loaded.settings;
  d->papers = loaded.papers;
  d->users = loaded.users;
  d->countryCode = loaded.countryCode;
  // A negative or out-of-range paper index is replaced by the country's default position. This has
  // to happen before the table is indexed below and in ComputeGeometry.
  if (d->settings.hsPaperIndex < 0 || static_cast<std::size_t>(d->settings.hsPaperIndex) >= d->papers.size()) {
    d->settings.hsPaperIndex = static_cast<std::int32_t>(d->papers.DefaultPosition(d->countryCode));
  }
  LoadDitherInputs(loaded);

  // The device mode the device works with: rebuilt from the settings, which
  // already hold what the job's device mode asked for, checked and repaired.
  d->devMode = hostsettings::BuildHostDevMode(d->settings, d->papers, loaded.forms, d->countryCode);
  // The render resolution is written into print quality, Y resolution and logical pixels so all
  // three agree.
  const std::int32_t resolution = RenderResolution(d->devMode.dm.dmPrintQuality, variant);
  d->devMode.dm.dmPrintQuality = d->devMode.dm.dmYResolution = d->devMode.dm.dmLogPixels =
      static_cast<decltype(d->devMode.dm.dmLogPixels)>(resolution);
  d->geometry.resolution = resolution;

  const hostsettings::PaperEntry& page = d->papers[static_cast<std::size_t>(d->settings.hsPaperIndex)];
  d->job = DeriveJobValues(d->settings, page.deviceCode, resolution);
  if (d->job.nupContinuation) doc.nupContinuation = true;
  ComputeGeometry(*d);
  ComputeScaledMode(*d);
  // Must follow ComputeScaledMode, because it reads scaledMode. An n-up job in scaled mode marks
  // the document as continuing n-up for the devices after it.
  if (d->job.pagesPerSheet > 1 && d->geometry.scaledMode) doc.nupContinuation = true;
  ComputeFinishing(*d);
  return d;
}

// Copies the values the capability query needs. Enhance is true only when the setting is exactly
// 1.
CapsInputs CapsOf(const HbDevice& d) {
  CapsInputs in;
  in.printQuality = d.devMode.dm.dmPrintQuality;
  in.yResolution = d.devMode.dm.dmYResolution;
  in.scalePercent = d.devMode.dm.dmScale;
  in.r = d.geometry.r;
  in.margin = d.geometry.margin;
  in.printableWidth = d.geometry.pagePrintable.width;
  in.printableHeight = d.geometry.pagePrintable.height;
  in.scaledMode = d.geometry.scaledMode;
  in.scale = d.geometry.scale;
  in.pagesPerSheet = d.job.pagesPerSheet;
  in.enhance = d.settings.blocks.hsGraphicEnhance == 1;
  return in;
}

}  // namespace k460::hbgraph
