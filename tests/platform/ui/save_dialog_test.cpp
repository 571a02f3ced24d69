// The save dialog: what it records, and how the answer policy's answers and
// the chosen names become its results.
#include <gtest/gtest.h>

#include <optional>

#include "platform/base/internal.h"
#include "platform/files/files.h"
#include "platform/process/message_log.h"
#include "platform/ui/window_host.h"
#include "tests/support/machine_fixture.h"

namespace k460::testing {
namespace {

// One row per dialog run: what is queued for the dialog (a chosen name, answers and flags), the
// buffer size handed in, and what GetSaveFileNameW and CommDlgExtendedError must give back.
struct DialogCase {
  const char* what;
  std::optional<std::u16string> chosen;
  std::vector<int> answers;  // the dialog's, then the replace question's
  DWORD flags;
  DWORD bufferChars;
  BOOL result;
  DWORD error;
  std::u16string path;  // handed back
  // These are the expected nFileOffset and nFileExtension, indexes into the returned path. In
  // "C:\Out\scan.tif", "C:\Out\" fills indexes 0 to 6, so the name starts at 7, and after "scan."
  // the extension starts at 12.
  WORD offset, extension;
};

// Without a chosen name the dialog keeps the proposed "scan.tif". "old.tif" exists because the
// test writes it, so OFN_OVERWRITEPROMPT asks a second question. With only IDOK queued, that
// question is refused, giving FALSE with no error. A buffer of 8 characters cannot hold the 16
// that "C:\Out\scan.tif" needs with its terminator.
const DialogCase kCases[] = {
    {"the proposed name, as it is", std::nullopt, {IDOK}, 0, 260, TRUE, 0, u"C:\\Out\\scan.tif", 7, 12},
    {"a bare name gets the folder and the extension", u"fax", {IDOK}, 0, 260, TRUE, 0, u"C:\\Out\\fax.tif", 7, 11},
    {"a name with a folder keeps it", u"C:\\Other\\a.b", {IDOK}, 0, 260, TRUE, 0, u"C:\\Other\\a.b", 9, 11},
    {"cancel", std::nullopt, {IDCANCEL}, 0, 260, FALSE, 0, u"", 0, 0},
    {"failed", std::nullopt, {kAnswerFailed}, 0, 260, FALSE, CDERR_DIALOGFAILURE, u"", 0, 0},
    {"a folder that must exist", u"C:\\Missing\\a.tif", {IDOK}, OFN_PATHMUSTEXIST, 260, FALSE,
     FNERR_INVALIDFILENAME, u"", 0, 0},
    {"replacing is confirmed", u"old.tif", {IDOK, IDYES}, OFN_OVERWRITEPROMPT, 260, TRUE, 0, u"C:\\Out\\old.tif", 7,
     11},
    {"replacing is refused by default", u"old.tif", {IDOK}, OFN_OVERWRITEPROMPT, 260, FALSE, 0, u"", 0, 0},
    {"too small a buffer", std::nullopt, {IDOK}, 0, 8, FALSE, FNERR_BUFFERTOOSMALL, u"", 0, 0},
};

// Lets gtest name a row by its `what` text in test names and failures instead of dumping its
// bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.what; }

class SaveDialogTest : public MachineTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SaveDialogTest, AnswersBecomeResults) {
  const DialogCase& c = GetParam();
  // C:\Missing is left absent so that the OFN_PATHMUSTEXIST row fails.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Out", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Other", nullptr));
  WriteMachineFile(u"C:\\Out\\old.tif", "old");
  if (c.chosen) QueueChosenFileNames({*c.chosen});
  QueueMessageAnswers(c.answers);
  // The array always holds 260 characters. nMaxFile limits the dialog to c.bufferChars of them.
  WCHAR file[260] = u"scan.tif";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = u"Tiff files\0*.tif\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = c.bufferChars;
  dialog.lpstrInitialDir = u"C:\\Out";
  dialog.lpstrTitle = u"Save";
  dialog.lpstrDefExt = u"tif";
  dialog.Flags = c.flags;
  EXPECT_EQ(GetSaveFileNameW(&dialog), c.result);
  EXPECT_EQ(CommDlgExtendedError(), c.error);
  // Path and indexes are checked only when the row expects success, since the rows give none for
  // failures.
  if (c.result) {
    EXPECT_EQ(std::u16string(file), c.path);
    EXPECT_EQ(dialog.nFileOffset, c.offset);
    EXPECT_EQ(dialog.nFileExtension, c.extension);
  }
  const auto log = ReadMessageLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].kind, "SaveDialog");
  EXPECT_EQ(log[0].details.at("filter"), u"Tiff files|*.tif");
  // Every queued answer must be used, so the confirmed-replace row proves that the replace
  // question was asked and took IDYES.
  EXPECT_EQ(QueuedMessageAnswerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveDialogTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace k460::testing
