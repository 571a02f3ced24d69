// Fax and TIFF jobs through the spooler and the network monitor: a fax's
// pages gathered into one TIFF file, announced with CREATE FAX, uploaded
// once and checked page by page by the emulated device, then the device's
// fax login page opened; the device's faults ending a fax as cleanly as a
// print job; and a TIFF job's file offered for saving into the TIFF maker's
// folder, or the monitor's temporary folder when its key is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "formats/page_stream/page_codes.h"
#include "monitors/netmon/fax_delivery.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/outside/qtxtoenc/qtxtoenc.h"
#include "platform/process/process_host.h"
#include "platform/registry/registry.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using pagestream::testing::TestPage;
using V = std::vector<std::string>;

bool Black(const TestPage& page, int x, int y) {
  const std::size_t pitch = page.raster.size() / static_cast<std::size_t>(page.header.Height);
  return !(page.raster[std::size_t(y) * pitch + x / 8] & (0x80 >> (x % 8)));
}

// A page's rows as the device keeps them: 16-bit rows, white padding;
// turned left (the right-hand column becomes the top row) when asked.
std::vector<std::uint8_t> DeviceRowsOf(const TestPage& page, bool turnedLeft) {
  const int w = page.header.Width, h = page.header.Height;
  const int width = turnedLeft ? h : w, height = turnedLeft ? w : h;
  const std::uint32_t rowBytes = ENCODE_ROW_BYTES(width);
  std::vector<std::uint8_t> rows(std::size_t{rowBytes} * height, 0xFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!Black(page, x, y)) continue;
      const int tx = turnedLeft ? y : x, ty = turnedLeft ? w - 1 - x : y;
      rows[std::size_t(ty) * rowBytes + tx / 8] &= static_cast<std::uint8_t>(~(0x80 >> (tx % 8)));
    }
  return rows;
}

// Fax pages with the automatic submission's fields, or without them.
TestPage FaxPage(std::int32_t devId, std::int16_t width, std::int16_t height, std::uint32_t seed) {
  TestPage page = pagestream::testing::MakePage(devId, width, height, seed);
  if (devId == pagestream::PI_DEVID_FAX2) {
    page.header.FaxAuto = 1;
    page.header.FaxItem = 4;  // kept on the device: no "txdoc"
    std::snprintf(page.header.FaxUserName, sizeof page.header.FaxUserName, "0042:Aoki");
    std::snprintf(page.header.FaxPassword, sizeof page.header.FaxPassword, "pw1234");
  }
  return page;
}

std::vector<std::uint8_t> Stream(const std::vector<TestPage>& pages) {
  std::vector<std::uint8_t> stream;
  for (const TestPage& page : pages) {
    const auto bytes = pagestream::testing::EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  return stream;
}

std::string ServiceIdText(std::uint32_t id) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
  return text;
}

class FaxJobTest : public NetmonJobTest {
 protected:
  // The browser records of the message log, once `expected` are in.
  std::vector<ShownMessage> Browsers(std::size_t expected) { return AwaitMessages("Browser", expected); }
};

TEST_F(FaxJobTest, AFaxOfFivePagesIsOneTiffUploadedOnceAndItsLoginPageOpened) {
  for (std::int32_t devId : {pagestream::PI_DEVID_FAX2, pagestream::PI_DEVID_FAX}) {
    SCOPED_TRACE("DevId " + std::to_string(devId));
    device().core().ClearReceived();
    std::vector<TestPage> pages;
    // The third page lies on its side: the monitor turns it to fax width.
    for (std::uint32_t n = 1; n <= 5; ++n) {
      pages.push_back(n == 3 ? FaxPage(devId, 120, 96, n) : FaxPage(devId, 96, 120, n));
      if (n == 3) pages.back().info.BmpRotate = 1;
    }
    ASSERT_TRUE(PrintStream(Stream(pages), u"Quote"));
    EXPECT_EQ(Conversation(true), (V{"CREATE FAX", "DATA"})) << "a fax asks no status";

    const auto jobs = device().core().Jobs();
    ASSERT_FALSE(jobs.empty());
    const device::DeviceJob& job = jobs.front();
    EXPECT_TRUE(job.fax);
    EXPECT_EQ(job.state, device::JobState::Completed) << job.outcome;
    EXPECT_EQ(job.name, "Quote");
    ASSERT_EQ(job.pages.size(), 5u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      int width = 0, height = 0;
      EXPECT_EQ(DevicePageRows(job.folder, job.pages[i].image, &width, &height), DeviceRowsOf(pages[i], i == 2));
      EXPECT_EQ(width, 96);
      EXPECT_EQ(height, 120);
    }
    V params;
    for (const auto& [name, value] : job.faxParams) params.push_back(name + "=" + value);
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, devId == pagestream::PI_DEVID_FAX2
                          ? (V{"faxauto=1", "item=tmp", "password=pw1234", "userno=0042:Aoki"})
                          : V{}) << "no fax parameters without the automatic submission's fields";
    const std::string status = device().core().StatusPage();
    EXPECT_EQ(status.find("pw1234"), std::string::npos) << "the status page hides the fax password";
    EXPECT_EQ(status.find("******"), std::string::npos) << "and its length";
    EXPECT_EQ(device().core().FaxLoginPage(job.serviceId).find("pw1234"), std::string::npos);

    const auto browsers = Browsers(devId == pagestream::PI_DEVID_FAX2 ? 1 : 2);
    ASSERT_FALSE(browsers.empty());
    EXPECT_EQ(Utf16ToUtf8(browsers.back().details.at("address")),
              "http://127.0.0.1:" + std::to_string(device().port()) + "/FAXLOGIN.HTM?SERVICE=" +
                  ServiceIdText(job.serviceId));
    EXPECT_EQ(LeftoverFiles(), V{});
  }
  EXPECT_TRUE(Messages("ProgramMessage").empty());
}

TEST_F(FaxJobTest, TheLoginAddressNamesTheServiceInEightLowerCaseDigits) {
  const struct {
    std::uint32_t id;
    const char16_t* address;
  } cases[] = {{0x1A2B, u"http://10.0.0.7:80/FAXLOGIN.HTM?SERVICE=00001a2b"},
               {0xFEDCBA98, u"http://10.0.0.7:80/FAXLOGIN.HTM?SERVICE=fedcba98"}};
  for (const auto& c : cases) EXPECT_EQ(netmon::FaxLoginAddress(u"10.0.0.7", 80, c.id), c.address);
}

// A device fault during a fax: the job ends as a print job would, with the
// file gone and, when the fax did not reach the device, message 314.
struct FaxFault {
  const char* name;
  const char* faults;
  bool sent;
  V conversation;
};

class FaxFaultTest : public FaxJobTest, public ::testing::WithParamInterface<FaxFault> {};

TEST_P(FaxFaultTest, EndsSentOrWithOnePrintErrorAndNoFileLeft) {
  const FaxFault& c = GetParam();
  ASSERT_EQ(device().core().faults().AddText(c.faults), "");
  const std::vector<TestPage> pages = {FaxPage(pagestream::PI_DEVID_FAX2, 96, 64, 1),
                                       FaxPage(pagestream::PI_DEVID_FAX2, 96, 64, 2)};
  EXPECT_EQ(PrintStream(Stream(pages)), c.sent);
  EXPECT_EQ(Conversation(true), c.conversation);
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  const auto cancels = std::count(jobs[0].controls.begin(), jobs[0].controls.end(), JOB_CONTROL_CANCEL);
  EXPECT_EQ(cancels, c.sent ? 0 : 1);
  const auto shown = ProgramMessages(c.sent ? 0 : 1);
  ASSERT_EQ(shown.size(), c.sent ? 0u : 1u);
  if (!c.sent) {
    EXPECT_EQ(shown[0].text, u"印刷エラーが発生しました。");
    EXPECT_EQ(shown[0].caption, kJobPrinter);
  }
  EXPECT_EQ(Browsers(c.sent ? 1 : 0).size(), c.sent ? 1u : 0u);
  EXPECT_EQ(LeftoverFiles(), V{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaxFaultTest,
    ::testing::Values(FaxFault{"Busy", "busy=602@FAX*2", true, V{"CREATE FAX", "CREATE FAX", "CREATE FAX", "DATA"}},
                      FaxFault{"UploadBusy", "busy=601@DATA", true, V{"CREATE FAX", "DATA", "DATA"}},
                      FaxFault{"CreateRefused", "refuse@FAX", false, V{"CREATE FAX"}},
                      FaxFault{"UploadRefused", "refuse@DATA", false, V{"CREATE FAX", "DATA"}},
                      FaxFault{"ConnectionDropped", "drop@DATA", false, V{"CREATE FAX", "DATA"}}),
    [](const auto& info) { return std::string(info.param.name); });

// TIFF jobs: where the save dialog opens, and what stays behind.
class TiffJobTest : public FaxJobTest {
 protected:
  void SetSaveFolder(const std::u16string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"PrintFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  std::vector<ShownMessage> SaveDialogs(std::size_t expected) { return AwaitMessages("SaveDialog", expected); }
};

TEST_F(TiffJobTest, TheTiffIsOfferedInTheMakersFolderOrTheTemporaryOneWhenTheKeyIsMissing) {
  const std::u16string savedFolder = u"C:\\TiffOut";
  ASSERT_TRUE(CreateDirectoryW(savedFolder.c_str(), nullptr));
  const struct {
    const char* what;
    bool keyed;
    std::vector<std::string> answers;  // of the program's runs: the name the user chose; none keeps the proposed one
  } cases[] = {{"registry folder, a name of the user's", true, {"report.tif"}},
               // The key's message is shown by the same program, first.
               {"no key: the temporary folder, under the file's own name", false, {""}}};
  std::size_t dialogs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.keyed) SetSaveFolder(savedFolder);
    else RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker");
    QueueProgramAnswers(u"qtxweb.exe", c.answers);
    const std::vector<TestPage> pages = {pagestream::testing::MakePage(pagestream::PI_DEVID_TIF, 96, 64, 1),
                                         pagestream::testing::MakePage(pagestream::PI_DEVID_TIF, 96, 64, 2)};
    EXPECT_TRUE(PrintStream(Stream(pages)));
    EXPECT_EQ(Conversation(true), V{}) << "a TIFF job never reaches the device";
    const auto shown = SaveDialogs(++dialogs);
    ASSERT_EQ(shown.size(), dialogs);
    const ShownMessage& dialog = shown.back();
    EXPECT_EQ(dialog.caption, u"名前を付けて保存");
    const std::u16string folder = dialog.details.at("folder");
    const std::u16string file = dialog.details.at("file");
    const std::u16string title = file.substr(file.find_last_of(u'\\') + 1);
    EXPECT_TRUE(title.starts_with(u"Tif") && title.ends_with(u".tif")) << Utf16ToUtf8(file);
    const auto keyMessages = ProgramMessages(c.keyed ? 0 : 1);  // shown by a program nobody waits for
    if (c.keyed) {
      EXPECT_EQ(folder, savedFolder);
      EXPECT_TRUE(keyMessages.empty());
      EXPECT_EQ(dialog.text, savedFolder + u"\\report.tif");
      EXPECT_EQ(LeftoverFiles(), V{}) << "the job's own file is gone";
    } else {
      EXPECT_EQ(folder + title, file) << "the monitor's temporary folder";
      ASSERT_EQ(keyMessages.size(), 1u);
      EXPECT_EQ(keyMessages[0].text, u"KEY = (SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker)\n");
      EXPECT_EQ(keyMessages[0].caption, u"RegOpenKeyEx(Get Folders Path Error)");
      EXPECT_EQ(dialog.text, file);
      EXPECT_EQ(LeftoverFiles(), V{Utf16ToUtf8(title)}) << "saved under its own name, the file stays";
    }
    EXPECT_NE(GetFileAttributesW(dialog.text.c_str()), INVALID_FILE_ATTRIBUTES) << "saved as the user chose";
  }
}

}  // namespace
}  // namespace k460::testing
