// The sending stage alone, against the emulated device: what the commands of
// a finished page say about the job comes from the page itself.
#include <gtest/gtest.h>

#include <memory>

#include "formats/page_stream/page_codes.h"
#include "monitors/netmon/device_page_sender.h"
#include "monitors/netmon/job_record.h"
#include "platform/files/files.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using V = std::vector<std::string>;

class DevicePageSenderTest : public NetmonJobTest {
 protected:
  void SetUp() override {
    NetmonJobTest::SetUp();
    port_ = netmon::AppendPort(monitor_, u"KP2_127.0.0.1");
    ASSERT_TRUE(port_);
  }
  void TearDown() override {
    netmon::FreeAllPorts(monitor_);
    NetmonJobTest::TearDown();
  }

  // A job on the port, as StartDocPort leaves it for the sender.
  std::unique_ptr<netmon::IniJob> NewJob() {
    auto job = std::make_unique<netmon::IniJob>();
    job->pIniPort = port_;
    std::u16string name = kJobPrinter;
    EXPECT_TRUE(OpenPrinterW(name.data(), &job->hPrinter, nullptr));
    job->commands = command::LoadNetworkCommandLibrary();
    EXPECT_TRUE(job->commands);
    job->command.documentName = "Report";
    job->command.computerName = "OFFICE";
    job->command.senderIp = "127.0.0.1";
    return job;
  }

  // A page file for the upload; the sender deletes it.
  static std::u16string PageFile() {
    std::u16string name = u"C:\\page.mmr";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const char bytes[] = "not decoded here";
    DWORD written = 0;
    WriteFile(file, bytes, sizeof bytes, &written, nullptr);
    CloseHandle(file);
    return name;
  }

 private:
  netmon::MonitorHandle monitor_{};
  netmon::IniPort* port_ = nullptr;
};

TEST_F(DevicePageSenderTest, AFaxPageAsksNoStatusBecauseTheKindOfJobComesFromThePage) {
  const struct {
    std::int32_t devId;
    V conversation;  // with the status checks
  } cases[] = {
      {kPrinterDevId, V{"GETSTATUS", "CREATE", "GETSTATUS", "DATA"}},
      {pagestream::PI_DEVID_FAX, V{"CREATE", "DATA"}},
      {pagestream::PI_DEVID_FAX2, V{"CREATE", "DATA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("DevId " + std::to_string(c.devId));
    const std::size_t before = Conversation(true).size();
    auto job = NewJob();
    const auto made = pagestream::testing::MakePage(c.devId, 96, 64);
    netmon::EncodedPage page{1, made.info, made.header, PageFile()};
    page.header.Coding = pagestream::kCodingMMR;
    netmon::SendPrintData(*job, command::kPortIdNetwork, page);
    const V all = Conversation(true);
    EXPECT_EQ(V(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.conversation);
  }
}

}  // namespace
}  // namespace k460::testing
