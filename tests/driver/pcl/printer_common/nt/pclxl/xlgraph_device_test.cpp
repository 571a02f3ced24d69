// The driver frame: enabling the driver, devices and their capabilities,
// the signature checks of every entry point, banding and device resets.
#include <cstring>
#include <functional>

#include "driver/pcl/printer_common/nt/pclxl/xldriver.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpdev.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpool.h"
#include "platform/base/host.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_test_support.h"

namespace xltest {
namespace {

using Lines = std::vector<std::string>;
using Change = std::function<void(JobSettings&)>;

// Copies JobDefaults and lets the row's change edit the copy. A null change, as in the "A4" rows,
// leaves the defaults unchanged, and the rows below expect A4 at 600 dpi from them.
JobSettings With(const Change& change) {
  JobSettings js = JobDefaults();
  if (change) change(js);
  return js;
}

// Puts a millimetre size in the first custom slot and selects it through the first custom paper
// code, so the merge reads the size from that slot. A length of 0 makes the paper unknown, as the
// "unknown paper" row shows.
void CustomPaper(JobSettings& js, float width, float length) {
  CustomPaperEntry& entry = js.pv.pvCustomPapers[0];
  entry.fWidth = width;
  entry.fLength = length;
  entry.lUnit = kUnitMillimetre;
  LeSet(js.dm.dmPaperSize, kFirstCustomPaperCode);
}

TEST_F(XlDriverTest, EnableDriverHandsTheFunctionTableInOrder) {
  DRVENABLEDATA data{};
  // The NT4 version is accepted, yet the table reports version 0x20000, and bNewEngine stays FALSE
  // until a later call passes ENGINE_VERSION.
  ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  // ASSERT rather than EXPECT: if the count differed from the 25 pairs below, the loop would read
  // past one of the arrays.
  ASSERT_EQ(data.c, 25u);
  // Pairs follow table order, not index order: the second entry is DrvResetPDEV with function
  // index 7. The check pins both the order and each index.
  const std::pair<ULONG, PFN> expected[] = {
      {0, reinterpret_cast<PFN>(DrvEnablePDEV)},        {7, reinterpret_cast<PFN>(DrvResetPDEV)},
      {1, reinterpret_cast<PFN>(DrvCompletePDEV)},      {2, reinterpret_cast<PFN>(DrvDisablePDEV)},
      {3, reinterpret_cast<PFN>(DrvEnableSurface)},     {4, reinterpret_cast<PFN>(DrvDisableSurface)},
      {23, reinterpret_cast<PFN>(DrvTextOut)},          {26, reinterpret_cast<PFN>(DrvQueryFont)},
      {27, reinterpret_cast<PFN>(DrvQueryFontTree)},    {28, reinterpret_cast<PFN>(DrvQueryFontData)},
      {37, reinterpret_cast<PFN>(DrvGetGlyphMode)},     {32, reinterpret_cast<PFN>(DrvSendPage)},
      {33, reinterpret_cast<PFN>(DrvStartPage)},        {35, reinterpret_cast<PFN>(DrvStartDoc)},
      {34, reinterpret_cast<PFN>(DrvEndDoc)},           {18, reinterpret_cast<PFN>(DrvBitBlt)},
      {20, reinterpret_cast<PFN>(DrvStretchBlt)},       {19, reinterpret_cast<PFN>(DrvCopyBits)},
      {31, reinterpret_cast<PFN>(DrvLineTo)},           {14, reinterpret_cast<PFN>(DrvStrokePath)},
      {15, reinterpret_cast<PFN>(DrvFillPath)},         {16, reinterpret_cast<PFN>(DrvStrokeAndFillPath)},
      {12, reinterpret_cast<PFN>(DrvRealizeBrush)},     {57, reinterpret_cast<PFN>(DrvStartBanding)},
      {58, reinterpret_cast<PFN>(DrvNextBand)},
  };
  // Entry i is compared with pair i, and the streamed i names the entry that differs.
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i].first) << i;
    EXPECT_EQ(data.pdrvfn[i].pfn, expected[i].second) << i;
  }
  EXPECT_TRUE(DriverState().bNewEngine == FALSE);
  // Enabling a second time without DrvDisableDriver is accepted, and it updates the engine flag to
  // the newer version.
  ASSERT_TRUE(DrvEnableDriver(ENGINE_VERSION, sizeof data, &data));
  EXPECT_TRUE(DriverState().bNewEngine);
  // The font-tree queries further down expect this same default glyph set pointer back.
  EXPECT_NE(DriverState().pDefaultGlyphSet, nullptr);
  // The glyph mode is answered without any device or font object.
  EXPECT_EQ(DrvGetGlyphMode(nullptr, nullptr), 1u);
}

TEST_F(XlDriverTest, EnableDriverRefusesOldEnginesAndShortTables) {
  struct Case {
    const char* what;
    ULONG version;
    ULONG size;
    bool table;
  } cases[] = {
      {"engine older than 0x20000", 0x1FFFF, sizeof(DRVENABLEDATA), true},
      {"table of 11 bytes", ENGINE_VERSION, 11, true},
      // Shorter than the record the driver writes (12 bytes held it on 32-bit hosts only).
      {"table of 12 bytes", ENGINE_VERSION, 12, true},
      {"no table", ENGINE_VERSION, sizeof(DRVENABLEDATA), false},
  };
  // Each row clears the last error first, so ERROR_INVALID_PARAMETER must come from this refusal.
  // data.c staying 0 shows nothing was written to the table, even in rows where its pointer was
  // passed.
  for (const Case& c : cases) {
    DRVENABLEDATA data{};
    SetLastError(0);
    EXPECT_FALSE(DrvEnableDriver(c.version, c.size, c.table ? &data : nullptr)) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    EXPECT_EQ(data.c, 0u) << c.what;
  }
  // Without its glyph set the driver cannot serve fonts: no driver.
  DrvDisableDriver();
  // With a skip count of 0, the very first EngComputeGlyphSet call fails, with out-of-memory as
  // its error.
  k460::InjectFault("EngComputeGlyphSet", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  DRVENABLEDATA data{};
  EXPECT_FALSE(DrvEnableDriver(ENGINE_VERSION, sizeof data, &data));
  k460::ClearFaults();
  // Once faults are cleared, the same call succeeds again, so a failed enable leaves nothing that
  // blocks the next one.
  EXPECT_TRUE(DrvEnableDriver(ENGINE_VERSION, sizeof data, &data));
}

TEST_F(XlDriverTest, QueryDriverInfoAnswersOnlyTheUserModeQuery) {
  struct Case {
    DWORD mode;
    DWORD size;
    BOOL result;
    DWORD needed;
    DWORD error;
  } cases[] = {
      {DRVQUERY_USERMODE, 4, TRUE, 4, 0},
      {DRVQUERY_USERMODE, 8, TRUE, 4, 0},
      {DRVQUERY_USERMODE, 3, FALSE, 4, ERROR_INSUFFICIENT_BUFFER},
      {2, 4, FALSE, 99, ERROR_INVALID_PARAMETER},
  };
  // Sizes of 4 and 8 bytes both succeed and report 4 needed. 3 bytes fails with
  // ERROR_INSUFFICIENT_BUFFER but still reports 4. The unknown mode 2 fails without touching
  // `needed`, which keeps its seeded 99.
  for (const Case& c : cases) {
    DWORD buffer[2] = {0, 0};
    DWORD needed = 99;
    SetLastError(0);
    EXPECT_EQ(DrvQueryDriverInfo(c.mode, buffer, c.size, &needed), c.result) << c.mode << "/" << c.size;
    EXPECT_EQ(needed, c.needed);
    // On success the single DWORD answer is 1; on any failure the buffer keeps its 0.
    EXPECT_EQ(buffer[0], c.result ? 1u : 0u);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  DWORD buffer = 0;
  // A null pointer for the needed size is refused even though the buffer is large enough.
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, &buffer, 4, nullptr));
}

TEST_F(XlDriverTest, CapabilitiesFollowPaperOrientationAndResolution) {
  struct Case {
    const char* what;
    Change change;
    LONG dpi;
    ULONG horzMm, vertMm, horzRes, vertRes;
    LONG offset, physWidth, physHeight;
  } cases[] = {
      {"Letter at 600 dpi", [](JobSettings& js) { LeSet(js.dm.dmPaperSize, DMPAPER_LETTER); }, 600,
       208, 272, 4900, 6400, 100, 5100, 6600},
      {"Letter at 300 dpi",
       [](JobSettings& js) {
         LeSet(js.dm.dmPaperSize, DMPAPER_LETTER);
         LeSet(js.dm.dmPrintQuality, 300);
       },
       300, 208, 272, 2450, 3200, 50, 2550, 3300},
      {"Letter at 1200 dpi", [](JobSettings& js) { LeSet(js.dm.dmPaperSize, DMPAPER_LETTER); }, 1200,
       208, 272, 9800, 12800, 200, 10200, 13200},
      {"A4", nullptr, 600, 202, 289, 4760, 6814, 100, 4960, 7014},
      {"A4 in landscape", [](JobSettings& js) { LeSet(js.dm.dmOrientation, DMORIENT_LANDSCAPE); }, 600,
       289, 202, 6814, 4760, 100, 7014, 4960},
      {"custom 210 x 297 mm", [](JobSettings& js) { CustomPaper(js, 210.0f, 297.0f); }, 600,
       202, 289, 4760, 6815, 100, 4960, 7015},
      // The merge hands over a custom size already turned with the page:
      // the landscape row takes it as it is, as wide as landscape A4.
      {"custom in landscape",
       [](JobSettings& js) {
         CustomPaper(js, 210.0f, 297.0f);
         LeSet(js.dm.dmOrientation, DMORIENT_LANDSCAPE);
       },
       600, 289, 202, 6815, 4760, 100, 7015, 4960},
      // A custom paper without a length is no paper of the table: it is
      // printed as Letter, as the PJL header and BeginPage name it.
      {"unknown paper", [](JobSettings& js) { CustomPaper(js, 100.0f, 0.0f); }, 600,
       208, 272, 4900, 6400, 100, 5100, 6600},
  };
  // Letter at 600 dpi is 8.5 x 11 in, which gives a physical page of 5100 x 6600 pixels. Removing
  // the 100-pixel offset from each side leaves a printable 4900 x 6400. At 300 dpi every pixel
  // count halves, and at 1200 it doubles, while the millimetre sizes stay 208 x 272.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row enables its own device and disables it at the end, so no setting carries from one
    // row into the next.
    PDEV* pdev = Enable(With(c.change));
    ASSERT_NE(pdev, nullptr);
    GDIINFO g;
    if (c.dpi == 1200) pdev->resolution = 1200;  // no merged record asks for it
    FillPclDevCaps(pdev, &g);
    // caps() holds the record DrvEnablePDEV filled. In the 1200 dpi row the resolution was raised
    // after enabling, so only the other rows can match that record byte for byte.
    if (c.dpi != 1200) {
      EXPECT_EQ(std::memcmp(&g, &caps(), sizeof g), 0) << "DrvEnablePDEV reports the same";
    }
    EXPECT_EQ(g.ulHorzSize, c.horzMm);
    EXPECT_EQ(g.ulVertSize, c.vertMm);
    EXPECT_EQ(g.ulHorzRes, c.horzRes);
    EXPECT_EQ(g.ulVertRes, c.vertRes);
    // In every row, landscape included, the offset is the same on both axes.
    EXPECT_EQ(g.ptlPhysOffset.x, c.offset);
    EXPECT_EQ(g.ptlPhysOffset.y, c.offset);
    EXPECT_EQ(g.szlPhysSize.cx, c.physWidth);
    EXPECT_EQ(g.szlPhysSize.cy, c.physHeight);
    EXPECT_EQ(g.ulLogPixelsX, static_cast<ULONG>(c.dpi));
    EXPECT_EQ(g.ulLogPixelsY, static_cast<ULONG>(c.dpi));
    EXPECT_EQ(g.ulDevicePelsDPI, static_cast<ULONG>(c.dpi));
    // The drawing surface takes the printable size, not the physical size.
    EXPECT_EQ(pdev->surfaceWidth, static_cast<LONG>(c.horzRes));
    EXPECT_EQ(pdev->surfaceHeight, static_cast<LONG>(c.vertRes));
    Disable(pdev);
  }
}

TEST_F(XlDriverTest, CapabilitiesDescribeAMonochromeRasterPrinter) {
  ASSERT_NE(Enable(JobDefaults()), nullptr);
  // Every value here is what enabling with the defaults reported, read back through caps().
  const GDIINFO& g = caps();
  EXPECT_EQ(g.ulVersion, 0x400u);
  EXPECT_EQ(g.ulTechnology, DT_RASPRINTER);
  EXPECT_EQ(g.cBitsPixel, 1u);
  EXPECT_EQ(g.cPlanes, 1u);
  EXPECT_EQ(g.ulNumColors, 0xFFFFFFu);
  EXPECT_EQ(g.flTextCaps, 0x19EFu);
  EXPECT_EQ(g.ulAspectX, 60u);
  EXPECT_EQ(g.ulAspectY, 60u);
  // 84 is the diagonal of a 60 by 60 aspect: sqrt(7200) = 84.85, cut to a whole number.
  EXPECT_EQ(g.ulAspectXY, 84u);
  EXPECT_EQ(g.denStyleStep, 24);
  EXPECT_EQ(g.ulNumPalReg, 256u);
  EXPECT_EQ(g.ciDevice.Red.x, 6700);
  EXPECT_EQ(g.ciDevice.Green.y, 7100);
  EXPECT_EQ(g.ciDevice.AlignmentWhite.y, 3290);
  EXPECT_EQ(g.ciDevice.BlueGamma, 20000);
  EXPECT_EQ(g.ulHTPatternSize, 15u);
  // One bit per pixel, matching cBitsPixel and cPlanes above.
  EXPECT_EQ(g.ulHTOutputFormat, HT_FORMAT_1BPP);
  EXPECT_EQ(g.flHTFlags, HT_FLAG_ADDITIVE_PRIMS);
}

TEST_F(XlDriverTest, DeviceInformationFollowsGraphicsAndTrueTypeModes) {
  struct Case {
    Change change;
    FLONG caps;
    ULONG fonts;
    LONG height;
  } cases[] = {
      {nullptr, 0x200081DF, 78, -83},
      {[](JobSettings& js) { js.pv.pvGraphicsMode = 1; }, 0x200081DE, 78, -83},
      {[](JobSettings& js) { js.pv.pvTrueTypeMode = 1; }, 0x200081DF, 0, -83},
      {[](JobSettings& js) {  // a watermark needs the printer's fonts
         js.pv.pvTrueTypeMode = 1;
         js.pv.pvWatermarkIndex = 2;
       },
       0x200081DF, 78, -83},
      {[](JobSettings& js) { LeSet(js.dm.dmPrintQuality, 300); }, 0x200081DF, 78, -41},
  };
  // Raster graphics mode clears the lowest bit of the graphics caps (0x...DF becomes 0x...DE).
  // TrueType mode reports no device fonts unless a watermark is chosen, in which case all 78
  // printer fonts stay. At 300 dpi the default font height is -41 instead of -83.
  for (const Case& c : cases) {
    PDEV* pdev = Enable(With(c.change));
    ASSERT_NE(pdev, nullptr);
    const DEVINFO& d = info();
    EXPECT_EQ(d.flGraphicsCaps, c.caps);
    EXPECT_EQ(d.cFonts, c.fonts);
    EXPECT_EQ(d.lfDefaultFont.lfHeight, c.height);
    EXPECT_EQ(d.lfDefaultFont.lfWeight, 400);
    // The default font carries no face name. The ANSI variable and fixed fonts name the same face
    // and differ only in pitch-and-family, 0x22 against 0x32.
    EXPECT_EQ(d.lfDefaultFont.lfCharSet, 1);
    EXPECT_EQ(d.lfDefaultFont.lfPitchAndFamily, 0x32);
    EXPECT_EQ(d.lfDefaultFont.lfFaceName[0], 0);
    EXPECT_EQ(std::u16string(d.lfAnsiVarFont.lfFaceName), u"CG Times (WN)");
    EXPECT_EQ(d.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(std::u16string(d.lfAnsiFixFont.lfFaceName), u"CG Times (WN)");
    EXPECT_EQ(d.lfAnsiFixFont.lfPitchAndFamily, 0x32);
    // Dithering is asked for at 24 bits per pixel even though the surface itself is 1 bit per
    // pixel.
    EXPECT_EQ(d.iDitherFormat, BMF_24BPP);
    EXPECT_NE(d.hpalDefault, nullptr);
    // The palette handed to the engine is the same handle the device record holds.
    EXPECT_EQ(d.hpalDefault, pdev->hpalDefault);
    Disable(pdev);
  }
}

TEST_F(XlDriverTest, DeviceDataTakesTheMergedSettings) {
  struct Case {
    const char* what;
    Change change;
    int paperIndex;
    int pagesPerSheet;
    int duplex;
  } cases[] = {
      {"A4", nullptr, 5, 1, 1},
      {"A3", [](JobSettings& js) { LeSet(js.dm.dmPaperSize, DMPAPER_A3); }, 4, 1, 1},
      {"Executive", [](JobSettings& js) { LeSet(js.dm.dmPaperSize, 7); }, 11, 1, 1},
      {"Kaku-2", [](JobSettings& js) { LeSet(js.dm.dmPaperSize, 71); }, 20, 1, 1},
      {"custom paper", [](JobSettings& js) { CustomPaper(js, 100.0f, 150.0f); }, 5, 1, 1},
      {"booklet", [](JobSettings& js) { js.pv.pvBookletBinding = 2; }, 5, 2, 2},
  };
  // The paper index is the merged paper's place in the driver's table. A4 gives 5, A3 gives 4,
  // Executive (code 7) gives 11 and Kaku-2 (code 71) gives 20. A custom 100 x 150 mm paper reports
  // 5, the same as A4. A booklet binding of 2 gives two pages per sheet and duplex 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PDEV* pdev = Enable(With(c.change));
    ASSERT_NE(pdev, nullptr);
    const JobSettings& js = pdev->settings;
    EXPECT_EQ(js.pv.pvPaperIndex, c.paperIndex);
    EXPECT_EQ(js.pv.pvPagesPerSheet, c.pagesPerSheet);
    EXPECT_EQ(EffectiveDuplex(&js), c.duplex);
    // Every row's merge marks the new engine and keeps the 600 dpi resolution of the defaults.
    EXPECT_EQ(js.pv.pvNewEngine, 1);
    EXPECT_EQ(pdev->resolution, 600);
    Disable(pdev);
  }
  // Without a device mode the device prints with the defaults of the locale.
  HSURF patterns[HS_DDI_MAX + 2];
  // Filling every byte with 0xCC lets each slot the driver writes be told apart from one it left
  // alone.
  std::memset(patterns, 0xCC, sizeof patterns);
  GDIINFO g;
  DEVINFO d;
  // No device mode is passed, and two more pattern slots are offered than HS_DDI_MAX.
  auto* pdev = reinterpret_cast<PDEV*>(
      DrvEnablePDEV(nullptr, nullptr, HS_DDI_MAX + 2, patterns, sizeof g, &g, sizeof d, &d, nullptr, nullptr, printer()));
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(LeGet(pdev->settings.dm.dmPaperSize), DMPAPER_A4);
  // The first HS_DDI_MAX slots get handles equal to their index, and the two extra slots are
  // cleared to 0. So the driver writes every slot it is given.
  for (ULONG i = 0; i < HS_DDI_MAX + 2; ++i)
    EXPECT_EQ(patterns[i], reinterpret_cast<HSURF>(static_cast<ULONG_PTR>(i < HS_DDI_MAX ? i : 0))) << i;
  // This device came straight from DrvEnablePDEV, so it is released directly through
  // DrvDisablePDEV.
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(XlDriverTest, EnablingThatFailsLeavesNothingBehind) {
  struct Case {
    const char* function;
    int skip;
  } cases[] = {
      {"GlobalAlloc", 0},      // the pool
      {"GlobalAlloc", 1},      // the device record
      {"LocalAlloc", 0},       // the merge's scratch copy
      {"EngCreatePalette", 0},
  };
  // `skip` counts the calls of that function let through before one fails. GlobalAlloc with skip 1
  // lets the pool's allocation succeed and fails the device record's.
  for (const Case& c : cases) {
    k460::InjectFault(c.function, c.skip, 1, ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    // The error was cleared just before, so the out-of-memory code seen afterwards is the one the
    // failing step set and the cleanup kept.
    EXPECT_EQ(Enable(JobDefaults()), nullptr) << c.function << " " << c.skip;
    // Undoing what was made keeps the reason of the failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << c.function << " " << c.skip;
    // Faults are cleared every round, so one row's fault never reaches the next row.
    k460::ClearFaults();
  }
  GDIINFO g;
  DEVINFO d;
  SetLastError(0);
  // A null GDIINFO pointer is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof g, nullptr, sizeof d, &d, nullptr, nullptr, printer()),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(XlDriverTest, DamagedSignatureIsRefusedByEveryEntryPoint) {
  PDEV* pdev = Enable(JobDefaults());
  ASSERT_NE(pdev, nullptr);
  // A second intact device lets DrvResetPDEV be tried with the damaged device in either role.
  PDEV* other = Enable(JobDefaults());
  ASSERT_NE(other, nullptr);
  SURFOBJ* so = Surface(pdev);
  DHPDEV dh = reinterpret_cast<DHPDEV>(pdev);
  SURFOBJ bitmap{};
  bitmap.iType = STYPE_BITMAP;
  RECTL rect{0, 0, 10, 10};
  POINTL point{0, 0};
  STROBJ str{};
  FONTOBJ font{};
  using Call = std::function<bool()>;  // true: refused
  // Each call returns true when refused. DrvCompletePDEV shows its refusal by leaving
  // hEngineDevice null. The two disable calls only have to return, because the record must survive
  // for the checks after the loop.
  const std::pair<const char*, Call> calls[] = {
      {"DrvCompletePDEV", [&] { DrvCompletePDEV(dh, reinterpret_cast<HDEV>(0x99)); return pdev->hEngineDevice == nullptr; }},
      {"DrvResetPDEV", [&] { return !DrvResetPDEV(dh, reinterpret_cast<DHPDEV>(other)); }},
      {"DrvResetPDEV (new)", [&] { return !DrvResetPDEV(reinterpret_cast<DHPDEV>(other), dh); }},
      {"DrvEnableSurface", [&] { return DrvEnableSurface(dh) == nullptr; }},
      {"DrvStartDoc", [&] { return !DrvStartDoc(so, nullptr, 1); }},
      {"DrvStartPage", [&] { return !DrvStartPage(so); }},
      {"DrvSendPage", [&] { return !DrvSendPage(so); }},
      {"DrvEndDoc", [&] { return !DrvEndDoc(so, 0); }},
      {"DrvStartBanding", [&] { return !DrvStartBanding(so, &point); }},
      {"DrvNextBand", [&] { return !DrvNextBand(so, &point); }},
      {"DrvBitBlt", [&] { return !DrvBitBlt(so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xF0F0); }},
      {"DrvStretchBlt", [&] { return !DrvStretchBlt(so, &bitmap, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect, nullptr, 3); }},
      {"DrvCopyBits", [&] { return !DrvCopyBits(so, &bitmap, nullptr, nullptr, &rect, &point); }},
      {"DrvLineTo", [&] { return !DrvLineTo(so, nullptr, nullptr, 0, 0, 5, 5, &rect, R2_COPYPEN); }},
      {"DrvStrokePath", [&] { return !DrvStrokePath(so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN); }},
      {"DrvFillPath", [&] { return !DrvFillPath(so, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN, 0); }},
      {"DrvStrokeAndFillPath", [&] { return !DrvStrokeAndFillPath(so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN, 0); }},
      {"DrvRealizeBrush", [&] { return !DrvRealizeBrush(nullptr, so, nullptr, nullptr, nullptr, 0); }},
      {"DrvTextOut", [&] { return !DrvTextOut(so, &str, &font, nullptr, nullptr, nullptr, nullptr, nullptr, &point, R2_COPYPEN); }},
      {"DrvQueryFont", [&] { return DrvQueryFont(dh, 0, 1, nullptr) == nullptr; }},
      {"DrvQueryFontTree", [&] { return DrvQueryFontTree(dh, 0, 1, QFT_GLYPHSET, nullptr) == nullptr; }},
      {"DrvQueryFontData", [&] { return DrvQueryFontData(dh, &font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0) == -1; }},
      {"DrvDisableSurface", [&] { DrvDisableSurface(dh); return true; }},
      {"DrvDisablePDEV", [&] { DrvDisablePDEV(dh); return true; }},  // the record must stay
  };
  // The leading and trailing signature fields are damaged in turn, using a value other than
  // PCL_DEVICE_SIGNATURE, and each is restored after its round. So every entry point is shown to
  // check both fields.
  for (DWORD PDEV::*signature : {&PDEV::dwSignature, &PDEV::dwSignature2}) {
    pdev->*signature = 0x5750434D;
    for (const auto& [name, call] : calls) {
      SetLastError(0);
      EXPECT_TRUE(call()) << name << (signature == &PDEV::dwSignature ? " (leading)" : " (trailing)");
    }
    pdev->*signature = PCL_DEVICE_SIGNATURE;
  }
  // No device at all.
  SURFOBJ none{};
  // A surface with no device behind it, and a null surface, are refused as well.
  EXPECT_FALSE(DrvStartDoc(&none, nullptr, 1));
  EXPECT_FALSE(DrvStartDoc(nullptr, nullptr, 1));
  // A reset whose old device is null is refused.
  EXPECT_FALSE(DrvResetPDEV(nullptr, dh));
  // The intact device still works.
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_GLYPHSET, nullptr), DriverState().pDefaultGlyphSet);
  // After both rounds the restored device still prints a document, so none of the refused calls,
  // disables included, tore down its state.
  EXPECT_TRUE(DrvStartDoc(so, nullptr, 1));
  EXPECT_TRUE(DrvEndDoc(so, 0));
}

TEST_F(XlDriverTest, BandsAre1100LinesUntilThePageEnds) {
  struct Case {
    const char* what;
    Change change;
    LONG height;  // 0: the paper's
    std::vector<LONG> tops;
  } cases[] = {
      {"A4 at 600 dpi", nullptr, 0, {0, 1100, 2200, 3300, 4400, 5500, 6600}},
      {"A4 at 300 dpi", [](JobSettings& js) { LeSet(js.dm.dmPrintQuality, 300); }, 0, {0, 1100, 2200, 3300}},
      {"6800 lines", nullptr, 6800, {0, 1100, 2200, 3300, 4400, 5500, 6600}},
      {"exactly one band", nullptr, 1100, {0}},
      {"one line more", nullptr, 1101, {0, 1100}},
  };
  // A4 at 600 dpi has 6814 printable lines, so bands start at multiples of 1100 up to 6600, seven
  // bands covering 7700. At 300 dpi, 3407 lines need four bands. 1100 lines fit exactly one band,
  // and 1101 need a second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE printer = k460::OpenCapturePrinter();
    // Raster graphics mode is on in every row, and the row's own change is applied on top of it.
    PDEV* pdev = Enable(With([&](JobSettings& js) {
                          js.pv.pvGraphicsMode = 1;
                          if (c.change) c.change(js);
                        }),
                        printer);
    ASSERT_NE(pdev, nullptr);
    // A nonzero height replaces the surface height after enabling, which tries band counts no
    // paper gives.
    if (c.height) pdev->surfaceHeight = c.height;
    SURFOBJ* so = Surface(pdev);
    ASSERT_TRUE(DrvStartDoc(so, nullptr, 1) && DrvStartPage(so));
    // 7, 7 is a value DrvStartBanding must overwrite; an origin left as it was fails the x check.
    POINTL origin{7, 7};
    ASSERT_TRUE(DrvStartBanding(so, &origin));
    std::vector<LONG> tops;
    // The cap of 20 ends the loop if the driver never reports the end with y = -1.
    while (origin.y != -1 && tops.size() < 20) {
      EXPECT_EQ(origin.x, 0);
      tops.push_back(origin.y);
      EXPECT_EQ(pdev->band.top, origin.y);
      EXPECT_EQ(pdev->band.width, pdev->surfaceWidth);
      // Every band, the last one included, is reported 1100 lines high, even when the page ends
      // inside it.
      EXPECT_EQ(pdev->band.height, 1100);
      ASSERT_TRUE(DrvNextBand(so, &origin));
    }
    EXPECT_EQ(tops, c.tops);
    // The end of banding is signalled with both coordinates set to -1.
    EXPECT_EQ(origin.x, -1);
    EXPECT_EQ(pdev->band.top, 0) << "the next page starts at the first band";
    // After the last band the page was sent.
    EXPECT_EQ(Matching(Items(k460::CapturedOutput(printer), false), "EndPage").size(), 1u);
    ASSERT_TRUE(DrvEndDoc(so, 0));
    Disable(pdev);
    CloseHandle(printer);
  }
}

TEST_F(XlDriverTest, DrawingNotDoneByTheDriverIsLeftToTheEngine) {
  PDEV* pdev = Enable(JobDefaults());
  ASSERT_NE(pdev, nullptr);
  SURFOBJ* so = Surface(pdev);
  SURFOBJ bitmap{};
  bitmap.iType = STYPE_BITMAP;
  RECTL rect{0, 0, 10, 10};
  POINTL point{0, 0};
  // The two outcomes differ only in the error code: ERROR_NOT_SUPPORTED hands the drawing back to
  // the engine, while ERROR_INVALID_PARAMETER rejects a malformed call. Neither lambda clears the
  // error, so each relies on the failing call setting it.
  auto leftToEngine = [](BOOL result) { return !result && GetLastError() == ERROR_NOT_SUPPORTED; };
  auto refused = [](BOOL result) { return !result && GetLastError() == ERROR_INVALID_PARAMETER; };
  // Wide lines are widened by the engine, which hands their outline back as a fill.
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.elWidth.e = 12;
  EXPECT_TRUE(leftToEngine(DrvStrokePath(so, nullptr, nullptr, nullptr, nullptr, nullptr, &wide, R2_COPYPEN)));
  EXPECT_TRUE(leftToEngine(
      DrvStrokeAndFillPath(so, nullptr, nullptr, nullptr, nullptr, &wide, nullptr, nullptr, R2_COPYPEN, 0)));
  // A call without its path or brush is malformed.
  EXPECT_TRUE(refused(DrvStrokePath(so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN)));
  EXPECT_TRUE(refused(DrvFillPath(so, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN, 0)));
  EXPECT_TRUE(refused(DrvRealizeBrush(nullptr, so, nullptr, nullptr, nullptr, 0)));
  // Even a simple line is refused when its surface has no device behind it.
  EXPECT_TRUE(refused(DrvLineTo(Surface(nullptr), nullptr, nullptr, 0, 0, 5, 5, &rect, R2_COPYPEN)));
  // Bitmaps go only to the device's surface.
  SetLastError(0);
  // A copy between two plain bitmaps, neither of them the device's surface, is refused as
  // malformed rather than left to the engine.
  EXPECT_FALSE(DrvCopyBits(&bitmap, &bitmap, nullptr, nullptr, &rect, &point));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Fonts: the default glyph set (the resident fonts' queries are tested with the fonts).
  DHPDEV dh = reinterpret_cast<DHPDEV>(pdev);
  ULONG_PTR id = 99;
  // With a non-null id pointer, the query still answers with the driver-wide default glyph set.
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_GLYPHSET, &id), DriverState().pDefaultGlyphSet);
}

// A device that has printed one page of a document, and a new device for
// the same document with other settings.
struct ResetPair {
  // The device that printed the first page and whose document is still open.
  PDEV* old = nullptr;
  // The device enabled with the new settings, into which the old one is reset.
  PDEV* fresh = nullptr;
};

class XlResetTest : public XlDriverTest {
 protected:
  // Prints one page on the old device and leaves its document open (no DrvEndDoc). Then it enables
  // the new device and resets the old one into it.
  ResetPair StartAndReset(const JobSettings& before, const JobSettings& after) {
    ResetPair pair;
    pair.old = Enable(before);
    EXPECT_NE(pair.old, nullptr);
    SURFOBJ* so = Surface(pair.old);
    // The chain stops at the first call that fails, so a failed DrvStartDoc skips both page calls.
    EXPECT_TRUE(DrvStartDoc(so, nullptr, 1) && DrvStartPage(so) && DrvSendPage(so));
    pair.fresh = Enable(after);
    EXPECT_NE(pair.fresh, nullptr);
    EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pair.old), reinterpret_cast<DHPDEV>(pair.fresh)));
    return pair;
  }
  // The rest of the document on the new device, as the engine drives it.
  void Finish(ResetPair& pair, int pages) {
    // The old device is freed before the fresh one prints, so anything the fresh device still
    // pointed into would already be gone.
    Disable(pair.old);
    SURFOBJ* so = Surface(pair.fresh);
    // The fresh device gets its own DrvStartDoc, then `pages` pages, then the job's single
    // DrvEndDoc.
    EXPECT_TRUE(DrvStartDoc(so, nullptr, 1));
    for (int page = 0; page < pages; ++page) EXPECT_TRUE(DrvStartPage(so) && DrvSendPage(so));
    EXPECT_TRUE(DrvEndDoc(so, 0));
  }
};

TEST_F(XlResetTest, PlainLayoutContinuesTheJobOnANewStream) {
  ResetPair pair = StartAndReset(JobDefaults(), With([](JobSettings& js) { LeSet(js.dm.dmPaperSize, DMPAPER_A3); }));
  // The page count and the sent PJL header carry over. The fresh device continues at page 1 and
  // does not send a second job header.
  EXPECT_EQ(pair.fresh->cPages, 1u);
  EXPECT_EQ(pair.fresh->settings.pv.pvPjlSent, 1);
  EXPECT_EQ(pair.fresh->paper.paperId, DMPAPER_A3);
  // In plain layout the stream stays with the old device; the fresh one has none until its own
  // DrvStartDoc.
  EXPECT_EQ(pair.fresh->pStream, nullptr);
  EXPECT_NE(pair.old->pStream, nullptr);
  Finish(pair, 1);
  Lines items = Items(Output());
  // Both devices write into one job: one PJL header and a single EndSession. The two BeginPage
  // lines differ only in MediaSize, one for each device's paper.
  EXPECT_EQ(Matching(items, "PJL @PJL ENTER").size(), 1u) << "one job header";
  EXPECT_EQ(Matching(items, "BeginPage"),
            (Lines{"BeginPage Orientation=ubyte(0) MediaSize=ubyte(2) MediaSource=ubyte(1)",
                   "BeginPage Orientation=ubyte(0) MediaSize=ubyte(5) MediaSource=ubyte(1)"}));
  EXPECT_EQ(Matching(items, "EndSession").size(), 1u);
}

TEST_F(XlResetTest, StoredJobHandsItsStreamAndCommandOver) {
  // Reverse order makes the job a stored one, which keeps one stream across the reset.
  auto reverse = With([](JobSettings& js) { js.pv.pvReverseOrder = 1; });
  PDEV* old = Enable(reverse);
  ASSERT_NE(old, nullptr);
  SURFOBJ* so = Surface(old);
  ASSERT_TRUE(DrvStartDoc(so, nullptr, 1) && DrvStartPage(so) && DrvSendPage(so));
  // Saved before the reset, to check where the stream ends up afterwards.
  XlStream* stream = old->pStream;
  ResetPair pair{old, Enable(reverse)};
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(pair.fresh)));
  EXPECT_EQ(pair.fresh->pStream, stream);
  EXPECT_EQ(old->pStream, nullptr) << "the old device must not close the stream it gave away";
  // The store command reaches both the fresh device and the stream's own parameters, so the stream
  // keeps using the old device's command.
  EXPECT_EQ(pair.fresh->dwStoreCommand, old->dwStoreCommand);
  EXPECT_EQ(stream->devParams.dwStoreCommand, old->dwStoreCommand);
  Finish(pair, 1);
  Lines items = Items(Output());
  EXPECT_EQ(Matching(items, "BeginPage").size(), 2u);
  EXPECT_EQ(Matching(items, "PJL @PJL ENTER").size(), 1u);
}

TEST_F(XlResetTest, SheetUnderConstructionKeepsItsPaper) {
  auto twoUp = [](SHORT paper) {
    // Two pages per sheet on the given paper.
    return With([paper](JobSettings& js) {
      js.pv.pvPagesPerSheet = 2;
      LeSet(js.dm.dmPaperSize, paper);
    });
  };
  // The reset comes after one page, while the open sheet still has room for the second.
  ResetPair pair = StartAndReset(twoUp(DMPAPER_A4), twoUp(DMPAPER_A3));
  // The fresh device keeps the open sheet's A4 instead of the A3 it was enabled with.
  EXPECT_EQ(pair.fresh->paper.paperId, DMPAPER_A4);
  Finish(pair, 1);
  Lines items = Items(Output());
  EXPECT_EQ(Matching(items, "BeginPage").size(), 1u) << "the second page shares the first one's sheet";
  EXPECT_EQ(Matching(items, "EndPage").size(), 1u);
}

TEST_F(XlResetTest, DownloadedFontsMoveWithFreshCopiesOfTheirArrays) {
  PDEV* old = Enable(JobDefaults());
  ASSERT_NE(old, nullptr);
  TTDownloadEntry& entry = old->fonts.pDownloads[0];
  entry.cGlyphs = 10;
  // All three arrays come from the old device's pool, sized for 10 glyphs. The glyph vector holds
  // 100 to 109, the mapped indices 200 to 209, and byte 1 of the defined-glyph bits is 0x03.
  entry.phgVector = static_cast<HGLYPH*>(HEAPALLOC(old->pPool, GlyphVectorBytes(10)));
  entry.DefinedGlyphs = static_cast<BYTE*>(HEAPALLOC(old->pPool, DefinedGlyphBytes(10)));
  entry.adwMappedIndex = static_cast<DWORD*>(HEAPALLOC(old->pPool, MappedIndexBytes(10)));
  for (ULONG i = 0; i < 10; ++i) {
    entry.phgVector[i] = 100 + i;
    entry.adwMappedIndex[i] = 200 + i;
  }
  entry.DefinedGlyphs[1] = 0x03;
  // One downloaded font, with the next download slot at 1.
  old->fonts.cDownloaded = 1;
  old->fonts.iNextDownload = 1;
  PDEV* fresh = Enable(JobDefaults());
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  Disable(old);  // its pool, and the old arrays with it, are gone
  const TTDownloadEntry& copy = fresh->fonts.pDownloads[0];
  EXPECT_EQ(fresh->fonts.cDownloaded, 1u);
  EXPECT_EQ(fresh->fonts.iNextDownload, 1u);
  ASSERT_EQ(copy.cGlyphs, 10u);
  // Reading the last entries after the old pool is gone shows the fresh entry points at its own
  // copies: 109 and 209 are the last values written.
  EXPECT_EQ(copy.phgVector[9], 109u);
  EXPECT_EQ(copy.adwMappedIndex[9], 209u);
  EXPECT_EQ(copy.DefinedGlyphs[1], 0x03);
}

TEST_F(XlResetTest, ResetOfADamagedDeviceIsRefused) {
  PDEV* old = Enable(JobDefaults());
  PDEV* fresh = Enable(JobDefaults());
  ASSERT_TRUE(old && fresh);
  // Only the fresh device's trailing signature is damaged; that alone is enough to refuse the
  // whole reset.
  fresh->dwSignature2 = 0;
  SetLastError(0);
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(fresh)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Restored so the device passes the signature check again when the test leaves it.
  fresh->dwSignature2 = PCL_DEVICE_SIGNATURE;
}

// Raster graphics mode draws a styled thin line only when it starts with a
// gap: the style's first two entries are its dash and gap, as shares of a
// hundred pixel steps.
TEST_F(XlDriverTest, BandedStyledLinesThatStartWithAGapAreDrawnStepByStep) {
  HANDLE printer = k460::OpenCapturePrinter();
  PDEV* pdev = Enable(With([](JobSettings& js) { js.pv.pvGraphicsMode = 1; }), printer);
  ASSERT_NE(pdev, nullptr);
  SURFOBJ* so = Surface(pdev);
  ASSERT_TRUE(DrvStartDoc(so, nullptr, 1) && DrvStartPage(so));
  PATHOBJ* ppo = EngCreatePath();
  ASSERT_NE(ppo, nullptr);
  // POINTFIX counts sixteenths of a pixel, so 199 * 16 ends the line at pixel 199: pixels 0 to
  // 199, 200 in all.
  POINTFIX end{199 * 16, 0};
  ASSERT_TRUE(PATHOBJ_bMoveTo(ppo, {0, 0}) && PATHOBJ_bPolyLineTo(ppo, &end, 1));
  BRUSHOBJ black{};
  FLOAT_LONG style[2]{};
  // Entries 3 and 1 make each 100 pixel steps a 75-pixel dash and a 25-pixel gap.
  style[0].l = 3;
  style[1].l = 1;
  LINEATTRS la{};
  la.cstyle = 2;
  la.pstyle = style;
  la.fl = LA_STYLED;
  SetLastError(0);
  // Without LA_STARTGAP, raster mode hands the stroke back to the engine with ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(DrvStrokePath(so, ppo, nullptr, nullptr, &black, nullptr, &la, R2_COPYPEN)) << "no start gap";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  la.fl |= LA_STARTGAP;
  // The same path again, now starting with the gap, is drawn by the driver.
  EXPECT_TRUE(DrvStrokePath(so, ppo, nullptr, nullptr, &black, nullptr, &la, R2_COPYPEN));
  EngDeletePath(ppo);
  ASSERT_TRUE(DrvSendPage(so) && DrvEndDoc(so, 0));
  // Each drawn pixel comes out as its own one-pixel Rectangle.
  Lines rects = Matching(Items(k460::CapturedOutput(printer)), "Rectangle ");
  // 200 pixels: 25 of gap, 75 of dash, 25 of gap, 75 of dash.
  ASSERT_EQ(rects.size(), 150u);
  // The first dash covers pixels 25 to 99, items 0 to 74. After the gap from 100 to 124, the
  // second dash runs from 125 to 199 as items 75 to 149.
  EXPECT_EQ(rects.front(), "Rectangle BoundingBox=sint16_box(25, 0, 26, 1)");
  EXPECT_EQ(rects[74], "Rectangle BoundingBox=sint16_box(99, 0, 100, 1)");
  EXPECT_EQ(rects[75], "Rectangle BoundingBox=sint16_box(125, 0, 126, 1)");
  Disable(pdev);
  CloseHandle(printer);
}

}  // namespace
}  // namespace xltest
