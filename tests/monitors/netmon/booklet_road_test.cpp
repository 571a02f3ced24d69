// A booklet printed as a person prints one: the k460 program draws the
// document with the host-based driver and hands the job through the spooler
// to the network monitor, which sends the booklet's sides to the emulated
// device run in this process. The device's pages must be the driver's
// pages, as the same program writes them to a file, combined two to a side
// and every back of a portrait sheet half-turned, pixel for pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"
#include "tests/monitors/netmon/road_fixture.h"

namespace k460::testing {
namespace {

// Both sheets' black pixels, turned by half when asked.
Bits Side(const Sheet& a, const Sheet* b, bool halfTurn) {
  const int w = a.header.Width, h = a.header.Height;
  Bits bits{w, h, std::vector<bool>(std::size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = halfTurn ? w - 1 - x : x, sy = halfTurn ? h - 1 - y : y;
      bits.black[std::size_t(y) * w + x] = a.Black(sx, sy) || (b && b->Black(sx, sy));
    }
  return bits;
}

using BookletRoadTest = RoadTest;

TEST_F(BookletRoadTest, KPrintBookletReachesTheDeviceAsTheDriversPagesComposedIntoSides) {
  // Five pages, each with its number: sides (1), (2), (3), (4 and 5).
  std::ofstream doc(root() / "booklet.k460");
  doc << "unit mm\n";
  for (int n = 1; n <= 5; ++n)
    doc << "page A4 portrait\npen 1 black\nrect 10 10 190 277\nfont \"Helvetica\" 200pt bold\ntext 60 180 \"" << n
        << "\"\n";
  doc.close();
  // Landscape pages two to a portrait sheet: the backs are half-turned.
  const std::string options =
      "-q --driver hbgraph -o booklet=A4 -o landscape '" + (root() / "booklet.k460").string() + "'";

  ProgramRun written = K460("print --output '" + (root() / "booklet.pgs").string() + "' " + options);
  ASSERT_EQ(written.exitCode, 0) << written.output;
  std::ifstream in(root() / "booklet.pgs", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::vector<Sheet> sheets = ReadSheets(bytes.str());
  ASSERT_EQ(sheets.size(), 5u);
  ASSERT_EQ(sheets[0].header.Orient, 0);

  ProgramRun printed = K460("print --device 127.0.0.1:" + std::to_string(Device().port()) + " " + options);
  ASSERT_EQ(printed.exitCode, 0) << printed.output;
  const auto jobs = Device().core().Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, device::JobState::Completed) << jobs[0].outcome;
  ASSERT_EQ(jobs[0].pages.size(), 4u);
  const struct {
    int first, second;
    bool halfTurned;
  } sides[] = {{1, 0, false}, {2, 0, true}, {3, 0, false}, {4, 5, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("side " + std::to_string(i + 1));
    const auto& s = sides[i];
    const Bits want = Side(sheets[s.first - 1], s.second ? &sheets[s.second - 1] : nullptr, s.halfTurned);
    const Bits got = DevicePage(root() / "device" / jobs[0].folder / jobs[0].pages[i].image);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got == want) << "the device's side is not the driver's pages " << s.first << " and " << s.second;
  }
}

}  // namespace
}  // namespace k460::testing
