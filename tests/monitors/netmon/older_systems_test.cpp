// Fax and TIFF jobs where the monitor cannot start programs in the user's
// session (Windows 2000, or a later system where the program does not
// start): the fax login page through the resident program's window or the
// shell, and the TIFF handed to that window as a copy-data block or offered
// in the system's save dialog. The resident program is the real stand-in
// "qtxweb", a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "formats/page_stream/page_codes.h"
#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/process/process_host.h"
#include "platform/registry/registry.h"
#include "platform/ui/window_host.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using pagestream::testing::TestPage;
using V = std::vector<std::string>;

constexpr char16_t kSaveFolder[] = u"C:\\TiffOut";
constexpr char16_t kSaveAsTitle[] = u"名前を付けて保存";

enum class System { kWindows2000, kXpWithoutProgram };

std::vector<std::uint8_t> OnePageJob(std::int32_t devId) {
  return pagestream::testing::EncodeRecord(pagestream::testing::MakePage(devId, 96, 64, 7));
}

std::vector<std::uint8_t> FromHex(const std::u16string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(Utf16ToUtf8(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::string Ansi(const std::u16string& text) {
  std::string bytes(text.size() * 2 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(std::max(n, 0)));
  return bytes;
}

class OlderSystemsTest : public NetmonJobTest {
 protected:
  void TearDown() override {
    CloseResidentPrograms();
    NetmonJobTest::TearDown();
  }

  void UseSystem(System system) {
    if (system == System::kWindows2000) {
      SetOsVersion(5, 0);
    } else {
      SetOsVersion(5, 1);
      InjectFault("CreateProcessAsUserW", 0, -1, ERROR_ACCESS_DENIED);
    }
  }

  // The resident program's window once it is up (it starts as a process of
  // its own), or null after 20 s.
  static HWND ResidentWindow() {
    for (int i = 0; i < 2000; ++i) {
      if (HWND window = FindWindowW(u"qtxwebwndclass", nullptr)) return window;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  // Starts the resident program as the user's session would have it, with
  // the name its save dialog will be given.
  HWND StartResidentProgram(const std::string& chosenName) {
    QueueProgramAnswers(u"qtxweb.exe", {chosenName});
    std::u16string line = u"qtxweb.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return nullptr;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ResidentWindow();
  }

  static void CloseResidentPrograms() {
    for (int i = 0; i < 100; ++i) {
      HWND window = FindWindowW(u"QtxWebWndClass", nullptr);
      if (!window) return;
      SendMessageW(window, WM_CLOSE, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  static int ShellStarts() {
    int starts = 0;
    for (const CallRecord& call : CallLog()) starts += call.function == "ShellExecuteW";
    return starts;
  }

  // The records of `kind`, once `expected` are in (programs log them).
  std::vector<ShownMessage> Records(const std::string& kind, std::size_t expected) {
    return AwaitMessages(kind, expected);
  }

  void SetSaveFolderKey() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string folder = kSaveFolder;
    RegSetValueExW(key, u"PrintFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    ASSERT_TRUE(CreateDirectoryW(kSaveFolder, nullptr));
  }

  // The TIFF files on the C: drive, by Windows path below it.
  std::vector<std::string> TiffFiles() {
    std::vector<std::string> files;
    const auto drive = HostPath(u"C:\\");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive))
      if (entry.is_regular_file() && entry.path().extension() == ".tif")
        files.push_back(entry.path().lexically_relative(drive).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string Content(const std::u16string& file) {
    std::ifstream in(HostPath(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// ---- The fax login page ---------------------------------------------------------

struct LoginCase {
  const char* name;
  System system;
  bool windowFirst;
  int shellStarts;  // the resident program (when no window), then the address
};

void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

class FaxLoginTest : public OlderSystemsTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FaxLoginTest, TheResidentProgramIsStartedOnlyWithoutItsWindowThenGivenTheAddress) {
  const LoginCase& c = GetParam();
  if (c.windowFirst) {
    ASSERT_NE(StartResidentProgram(""), nullptr);
  }
  UseSystem(c.system);
  EnableCallLog(true);
  ASSERT_TRUE(PrintStream(OnePageJob(pagestream::PI_DEVID_FAX)));
  EnableCallLog(false);
  EXPECT_EQ(ShellStarts(), c.shellStarts);
  const auto browsers = Records("Browser", 1);
  ASSERT_EQ(browsers.size(), 1u);
  EXPECT_TRUE(browsers[0].details.at("address").starts_with(u"http://127.0.0.1:")) << Utf16ToUtf8(browsers[0].text);
  EXPECT_NE(ResidentWindow(), nullptr) << "the resident program runs afterwards";
  EXPECT_TRUE(Messages("ProgramMessage").empty());
  EXPECT_TRUE(Messages("MessageBox").empty()) << "no print error";
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FaxLoginTest,
    ::testing::Values(LoginCase{"Windows2000WithoutWindow", System::kWindows2000, false, 2},
                      LoginCase{"Windows2000WithWindow", System::kWindows2000, true, 1},
                      LoginCase{"XpWithoutProgramOrWindow", System::kXpWithoutProgram, false, 2},
                      LoginCase{"XpWithoutProgramWithWindow", System::kXpWithoutProgram, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The TIFF handed to the resident program's window ------------------------------

class TiffToWindowTest : public OlderSystemsTest, public ::testing::WithParamInterface<System> {};

TEST_P(TiffToWindowTest, TheWindowGetsTheSaveDialogsTextsAsFiveAnsiFieldsAndTheTiffGoes) {
  SetSaveFolderKey();
  ASSERT_NE(StartResidentProgram("copy.tif"), nullptr);
  UseSystem(GetParam());
  ASSERT_TRUE(PrintStream(OnePageJob(pagestream::PI_DEVID_TIF)));

  std::vector<ShownMessage> sent;
  for (const ShownMessage& m : Messages("WindowMessage"))
    if (m.text == u"WM_COPYDATA") sent.push_back(m);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].caption, u"QtxWebWndClass");
  EXPECT_EQ(sent[0].details.at("dataKind"), u"2");
  const std::vector<std::uint8_t> block = FromHex(sent[0].details.at("data"));
  ASSERT_EQ(block.size(), 1300u);
  auto field = [&](int index) {
    return std::string(block.begin() + index * 260, block.begin() + (index + 1) * 260);
  };
  auto padded = [](std::string text) {
    text.resize(260, '\0');
    return text;
  };
  EXPECT_EQ(field(0), padded(std::string("Tiff files\0*.tif", 16)));
  EXPECT_EQ(field(1), padded("tif"));
  EXPECT_EQ(field(2), padded(Ansi(kSaveAsTitle)));
  const std::string tiff = field(3).substr(0, field(3).find('\0'));
  EXPECT_EQ(field(3), padded(tiff));
  EXPECT_TRUE(tiff.starts_with("C:\\") && tiff.ends_with(".tif")) << tiff;
  EXPECT_EQ(field(4), padded("C:\\TiffOut"));

  // The program read the block back into its save dialog.
  const auto dialogs = Messages("SaveDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, kSaveAsTitle);
  EXPECT_EQ(dialogs[0].details.at("filter"), u"Tiff files|*.tif");
  EXPECT_EQ(Utf16ToUtf8(dialogs[0].details.at("file")), tiff);
  EXPECT_EQ(TiffFiles(), V{"TiffOut/copy.tif"}) << "saved by the program; the job's own file is gone";
}

INSTANTIATE_TEST_SUITE_P(Systems, TiffToWindowTest,
                         ::testing::Values(System::kWindows2000, System::kXpWithoutProgram),
                         [](const auto& info) { return info.param == System::kWindows2000 ? "Windows2000" : "Xp"; });

// ---- The TIFF offered in the system's save dialog -----------------------------------

struct DialogCase {
  const char* name;
  System system;
  bool keyed;                              // the TIFF maker's folder, else the temporary one
  std::optional<std::u16string> chosen;    // the name the person types
  std::vector<int> answers;                // of the boxes and the dialog, in order
  const char* existing;                    // what C:\TiffOut\report.tif held before
  bool printed;
  std::vector<std::string> tiffFiles;      // afterwards ("*" stands for the job's own file)
  const char* status;                      // part of the job's error
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class TiffDialogTest : public OlderSystemsTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(TiffDialogTest, TheDialogsAnswerDecidesWhatIsCopiedAndTheJobsResult) {
  const DialogCase& c = GetParam();
  if (c.keyed) SetSaveFolderKey();
  if (c.existing) {
    std::ofstream(HostPath(u"C:\\TiffOut\\report.tif"), std::ios::binary) << c.existing;
  }
  if (c.chosen) QueueChosenFileNames({*c.chosen});
  QueueMessageAnswers(c.answers);
  UseSystem(c.system);
  EXPECT_EQ(PrintStream(OnePageJob(pagestream::PI_DEVID_TIF)), c.printed);

  const auto dialogs = Messages("SaveDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  const ShownMessage& dialog = dialogs[0];
  EXPECT_EQ(dialog.caption, kSaveAsTitle);
  EXPECT_EQ(dialog.style, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
  EXPECT_EQ(dialog.details.at("filter"), u"Tiff files|*.tif");
  EXPECT_EQ(dialog.details.at("extension"), u"tif");
  const std::u16string proposed = dialog.details.at("file");
  EXPECT_TRUE(proposed.starts_with(u"Tif") && proposed.find(u'\\') == std::u16string::npos) << "the file's title";
  if (c.keyed) {
    EXPECT_EQ(dialog.details.at("folder"), kSaveFolder);
  }
  EXPECT_EQ(QueuedMessageAnswerCount(), 0u) << "every box and the dialog were shown";

  // The job's own file, where the dialog proposed to save it.
  std::string ownFile = Utf16ToUtf8(dialog.text.substr(3));
  std::replace(ownFile.begin(), ownFile.end(), '\\', '/');
  EXPECT_TRUE(c.keyed || ownFile.ends_with(Utf16ToUtf8(proposed))) << ownFile;
  std::vector<std::string> expected;
  for (const std::string& file : c.tiffFiles) expected.push_back(file == "*" ? ownFile : file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TiffFiles(), expected);
  if (c.existing) {
    const std::string saved = Content(u"C:\\TiffOut\\report.tif");
    EXPECT_EQ(saved == c.existing, !c.printed) << "replaced by the job's TIFF only when saved";
    if (c.printed) {
      EXPECT_TRUE(saved.starts_with(std::string("II*\0", 4)) || saved.starts_with("MM")) << "a TIFF";
    }
  }
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  if (c.status) {
    EXPECT_NE(jobs[0].error.find(c.status), std::string::npos) << jobs[0].error;
  }
}

const std::vector<std::string> kNoTiff;

INSTANTIATE_TEST_SUITE_P(
    Answers, TiffDialogTest,
    ::testing::Values(
        // The key's message box, the dialog, the question whether to replace the file itself.
        DialogCase{"SameNameLeavesTheFileInPlace", System::kWindows2000, false, std::nullopt,
                   {IDOK, IDOK, IDYES}, nullptr, true, {"*"}, nullptr},
        DialogCase{"OtherNameIsCopiedOverAnExistingFile", System::kWindows2000, true, u"report",
                   {IDOK, IDYES}, "old report", true, {"TiffOut/report.tif"}, nullptr},
        DialogCase{"NotReplacingIsACancel", System::kWindows2000, true, u"report.tif",
                   {IDOK, IDNO}, "old report", false, {"TiffOut/report.tif"}, "cancelled"},
        DialogCase{"CancelOnlyDeletes", System::kWindows2000, true, std::nullopt,
                   {IDCANCEL}, nullptr, false, kNoTiff, "saving the TIFF file was cancelled"},
        DialogCase{"DialogErrorDeletesAndFails", System::kWindows2000, true, std::nullopt,
                   {kAnswerFailed}, nullptr, false, kNoTiff, "the save dialog failed (error 0xFFFF)"},
        DialogCase{"XpWithoutProgramFallsBackToTheDialog", System::kXpWithoutProgram, true, u"C:\\TiffOut\\fax.tif",
                   {IDOK}, nullptr, true, {"TiffOut/fax.tif"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k460::testing
