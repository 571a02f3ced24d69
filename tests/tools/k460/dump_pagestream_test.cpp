// `k460 dump` of a page stream: the names a record carries are shown
// escaped, so that whatever a driver wrote into them the dump stays text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/formats/page_stream/page_stream_support.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace k460::pagestream;
using k460::pagestream::testing::EncodeRecord;
using k460::pagestream::testing::MakePage;

class DumpPageStream : public k460::testing::MachineTest {
 protected:
  k460::testing::ProgramRun Dump(const std::vector<std::uint8_t>& stream) {
    auto file = root() / "job.hbp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                static_cast<std::streamsize>(stream.size()));
    return k460::testing::RunProgram(std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' dump '" +
                                     file.string() + "'");
  }
};

// No control byte but the line ends, nothing beyond ASCII (the names below
// hold no UTF-8 character).
bool PrintableOnly(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c >= 0x7F) return false;
  return true;
}

TEST_F(DumpPageStream, ShowsControlBytesAndBytesOfNoCharacterInNamesEscaped) {
  auto page = MakePage(PI_DEVID_FAX2, 64, 2);
  std::u16string driver = u"K460\x1B[2J\"";
  std::copy(driver.begin(), driver.end(), page.info.DriverName);
  page.info.DriverName[driver.size()] = 0;
  std::copy_n("Ta\aro\xFF\\", 8, page.header.FaxUserName);
  k460::testing::ProgramRun run = Dump(EncodeRecord(page, RecordForm::kFull));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(PrintableOnly(run.output)) << run.output;
  EXPECT_NE(run.output.find(" DriverName=\"K460\\x1b[2J\\\"\" "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" FaxUserName=\"Ta\\x07ro\\xff\\\\\" "), std::string::npos) << run.output;
}

}  // namespace

namespace {

// A format asked for that dump does not have, or a file of no format it
// knows, names the formats it has.
TEST_F(DumpPageStream, UnknownFormatsListTheFormatsDumpHas) {
  const auto file = root() / "notes.txt";
  std::ofstream(file) << "plain text\n";
  const std::string k460 = std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' dump ";
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--format pcl6 '" + file.string() + "'", "no format \"pcl6\"; the formats are pagestream, pclxl"},
      {"'" + file.string() + "'", "format not recognised; the formats are pagestream, pclxl"},
  };
  for (const Case& c : cases) {
    k460::testing::ProgramRun run = k460::testing::RunProgram(k460 + c.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
