// A fax sent as a person sends one: the k460 program draws the document
// with the fax driver and hands the job through the spooler to the network
// monitor, which gathers the pages into one TIFF file and sends it to the
// emulated device run in this process, then opens the device's fax login
// page. The device's pages must be the driver's pages, as the same program
// writes them to a file, a landscape page turned to fax width.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/process/message_log.h"
#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"
#include "tests/monitors/netmon/road_fixture.h"

namespace k460::testing {
namespace {

// The sheet's black pixels; turned left (its right-hand column becomes the
// top row) for a landscape A4 page the monitor turns to fax width.
Bits SheetBits(const Sheet& sheet, bool turnLeft) {
  const int w = sheet.header.Width, h = sheet.header.Height;
  Bits bits{turnLeft ? h : w, turnLeft ? w : h, std::vector<bool>(std::size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int tx = turnLeft ? y : x, ty = turnLeft ? w - 1 - x : y;
      bits.black[std::size_t(ty) * bits.width + tx] = sheet.Black(x, y);
    }
  return bits;
}

class FaxRoadTest : public RoadTest {
 protected:
  std::vector<std::u16string> BrowserAddresses(std::size_t expected) {
    std::vector<std::u16string> addresses;
    for (int i = 0; i < 500 && addresses.size() < expected; ++i) {
      if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      addresses.clear();
      for (const auto& m : ReadMessageLog())
        if (m.kind == "Browser") addresses.push_back(m.details.at("address"));
    }
    return addresses;
  }

};

TEST_F(FaxRoadTest, KPrintFaxReachesTheDeviceAsOneTiffOfTheDriversPagesAndOpensItsLoginPage) {
  std::ofstream doc(root() / "fax.k460");
  doc << "unit mm\n";
  for (int n = 1; n <= 3; ++n)
    doc << "page A4 portrait\npen 1 black\nrect 10 10 180 260\nbrush solid gray:128\nrect 30 200 60 40\n"
           "font \"Helvetica\" 150pt bold\ntext 60 150 \""
        << n << "\"\n";
  doc.close();
  const struct {
    const char* options;
    std::size_t pages;
    bool turned;
  } cases[] = {{"", 3, false}, {"-o landscape", 3, true}};
  std::size_t faxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string options =
        std::string("-q --driver faxgraph ") + c.options + " '" + (root() / "fax.k460").string() + "'";
    ProgramRun written = K460("print --output '" + (root() / "fax.pgs").string() + "' " + options);
    ASSERT_EQ(written.exitCode, 0) << written.output;
    std::ifstream in(root() / "fax.pgs", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<Sheet> sheets = ReadSheets(bytes.str());
    ASSERT_EQ(sheets.size(), c.pages);
    ASSERT_EQ(sheets[0].info.BmpRotate, c.turned ? 1 : 0);

    ProgramRun sent = K460("print --device 127.0.0.1:" + std::to_string(Device().port()) + " " + options);
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    ++faxes;
    const auto jobs = Device().core().Jobs();
    ASSERT_EQ(jobs.size(), faxes);
    const device::DeviceJob& job = jobs.front();
    EXPECT_TRUE(job.fax);
    EXPECT_EQ(job.state, device::JobState::Completed) << job.outcome;
    EXPECT_EQ(job.name, "fax.k460");
    ASSERT_EQ(job.pages.size(), c.pages);
    for (std::size_t i = 0; i < c.pages; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const Bits want = SheetBits(sheets[i], c.turned);
      const Bits got = DevicePage(root() / "device" / job.folder / job.pages[i].image);
      EXPECT_EQ(got.width, 1728) << "the fax line width at 200 dpi";
      EXPECT_EQ(got.width, want.width);
      EXPECT_EQ(got.height, want.height);
      EXPECT_TRUE(got == want) << "the device's page is not the driver's page";
    }
    char service[9];
    std::snprintf(service, sizeof service, "%08x", static_cast<unsigned>(job.serviceId));
    const auto addresses = BrowserAddresses(faxes);
    ASSERT_EQ(addresses.size(), faxes);
    EXPECT_EQ(Utf16ToUtf8(addresses.back()),
              "http://127.0.0.1:" + std::to_string(Device().port()) + "/FAXLOGIN.HTM?SERVICE=" + service);
  }
}

}  // namespace
}  // namespace k460::testing
