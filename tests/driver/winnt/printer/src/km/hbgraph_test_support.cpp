/*
 * Builds job device modes from host settings, drives the library through the engine's device
 * context into a capture printer, and reads the captured page stream back as sheets of 1-bit
 * rasters. A test builds a JobDevMode, hands its DEVMODEW to PrintPages or Open, and then inspects
 * the Sheets that ReadSheets makes of the captured output. The fixture owns one capture printer
 * handle: SetUp opens it, CapturedOutputReset replaces it and TearDown closes it. Output therefore
 * piles up across prints until a reset.
 */
#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"

#include <gtest/gtest.h>

#include <bit>

#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "driver/winnt/printer/src/common/settings_defaults.h"
#include "formats/page_stream/page_stream_reader.h"
#include "platform/spooler/capture.h"
#include "tests/formats/page_stream/page_stream_support.h"

namespace k460::testing {

using namespace hostsettings;

JobDevMode::JobDevMode(HostVariant variant)
    : variant(variant), settings(DefaultHostSettings(variant, kDefaultCountryCode)) {
  // Building here means `bytes` holds a complete record from construction on, before any test
  // calls Build.
  Build();
}

const DEVMODEW* JobDevMode::Build(const std::function<void(HostDevMode&)>& tweak) {
  // Each call starts again from `settings`, so a tweak from an earlier call does not carry over.
  HostDevMode devMode = BuildHostDevMode(settings, PaperTable(variant), {}, kDefaultCountryCode);
  if (tweak) tweak(devMode);
  // The buffer is zero-filled to exactly kHostDevModeSize bytes first, so a byte the store leaves
  // untouched is zero.
  bytes.assign(kHostDevModeSize, 0);
  StoreHostDevMode(devMode, std::span(bytes).first<kHostDevModeSize>());
  // The pointer aims into `bytes` and stays valid only until the next Build or the object's end.
  return reinterpret_cast<const DEVMODEW*>(bytes.data());
}

bool Sheet::Black(std::int32_t x, std::int32_t y) const {
  const std::uint8_t byte = raster[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8];
  // Bits run most significant first, and a clear bit is black. For example, x = 10 reads byte 1
  // with mask 0x80 >> 2 = 0x20. Coordinates are not checked against the sheet.
  return (byte & (0x80 >> (x % 8))) == 0;
}

std::uint64_t Sheet::BlackCount() const {
  std::uint64_t black = 0;
  // Counts every zero bit of the raster, including the padding bits past Width at the end of each
  // row.
  for (std::uint8_t byte : raster) black += 8 - std::popcount(byte);
  return black;
}

std::uint64_t Sheet::BlackIn(const RECTL& area) const {
  std::uint64_t black = 0;
  // The rectangle is clipped to the sheet, with right and bottom exclusive. For example, {-5, -5,
  // 3, 2} visits x 0..2 and y 0..1, six pixels. An empty or inverted rectangle counts 0.
  for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, header.Height); ++y)
    for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, header.Width); ++x) black += Black(x, y);
  return black;
}

RECTL Sheet::BlackBounds() const {
  // The bounds start inverted (left = Width, right = 0), so the first black pixel sets all four
  // edges.
  RECTL bounds{header.Width, header.Height, 0, 0};
  for (std::int32_t y = 0; y < header.Height; ++y) {
    const std::uint8_t* row = raster.data() + static_cast<std::size_t>(y) * rowBytes;
    for (std::uint32_t i = 0; i < rowBytes; ++i) {
      // A byte of all white bits holds no black pixel and is skipped whole.
      if (row[i] == 0xFF) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (row[i] & (0x80 >> bit)) continue;
        const LONG x = static_cast<LONG>(i * 8 + bit);
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x + 1);
        bounds.top = std::min<LONG>(bounds.top, y);
        bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
      }
    }
  }
  // Any black pixel raises right to at least 1, so right still at 0 means none was found.
  return bounds.right == 0 ? RECTL{0, 0, 0, 0} : bounds;
}

std::vector<Sheet> ReadSheets(const std::string& stream) {
  pagestream::PageStreamReader reader;
  pagestream::testing::RecordingConsumer consumer;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  pagestream::testing::FeedInPieces(reader, std::span(bytes, stream.size()), consumer, 1 << 20);
  // These are EXPECTs rather than ASSERTs, so the pages that did read are still returned.
  EXPECT_FALSE(reader.failed()) << "the page stream does not read";
  const pagestream::EndOfStream end = reader.Finish(consumer);
  EXPECT_TRUE(end.Clean()) << "the page stream ends inside a record";
  std::vector<Sheet> sheets;
  for (const auto& page : consumer.pages) {
    // A page whose end never arrived is dropped rather than returned half read.
    if (!page.ended) continue;
    Sheet sheet;
    sheet.info = page.record.info;
    sheet.header = page.record.header;
    sheet.rowBytes = page.record.rowBytes;
    sheet.raster = page.raster;
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

void HbgraphTest::SetUp() {
  MachineTest::SetUp();
  printer_ = OpenCapturePrinter();
}

void HbgraphTest::TearDown() {
  // Closes the printer before the base TearDown, the reverse of SetUp's order.
  CloseHandle(printer_);
  MachineTest::TearDown();
}

void HbgraphTest::CapturedOutputReset() {
  // The old handle is closed and a new one opened, so later reads see only what is printed after
  // this call.
  CloseHandle(printer_);
  printer_ = OpenCapturePrinter();
}

std::string HbgraphTest::CapturedOutput(HANDLE printer) { return k460::CapturedOutput(printer); }

std::unique_ptr<engine::DeviceContext> HbgraphTest::Open(const DEVMODEW* devMode, std::u16string logAddress) {
  return engine::DeviceContext::Open(library_, printer_, devMode, {u"K460 Test", std::move(logAddress)});
}

std::vector<Sheet> HbgraphTest::PrintPages(const DEVMODEW* devMode, int pages,
                                           const std::function<void(engine::DeviceContext&, int)>& draw) {
  auto dc = Open(devMode);
  EXPECT_TRUE(dc) << GetLastError();
  // When opening fails, the EXPECT above has already failed the test, and no sheets are returned.
  if (!dc) return {};
  EXPECT_TRUE(dc->StartDoc(u"Test"));
  for (int page = 0; page < pages; ++page) {
    EXPECT_TRUE(dc->StartPage());
    if (draw) draw(*dc, page);
    EXPECT_TRUE(dc->EndPage()) << GetLastError();
  }
  EXPECT_TRUE(dc->EndDoc()) << GetLastError();
  dc->Close();
  // Returns every sheet captured since the last reset, including those from earlier prints in the
  // same test.
  return Sheets();
}

}  // namespace k460::testing
