// A temporary file belongs to the process that made it: another process
// finds it marked temporary and cannot delete it while that process lives;
// once the process is killed anyone may; a process that ends normally lets
// go of what it kept, which then is no temporary file of anyone. Folders
// are listed with FindFirstFileW.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/file_claims.h"
#include "platform/files/file_paths.h"
#include "platform/files/files.h"
#include "tests/support/machine_fixture.h"

namespace {

using k460::testing::MachineTest;
using TempFileOwnersTest = MachineTest;

enum class Ending { StillRunning, Killed, EndedNormally };

// A child process that makes "C:\Windows\Temp\Job<n>.tmp" and then ends as
// asked; answers the file's name once the child has made it.
struct Maker {
  pid_t pid = -1;
  std::u16string file;
};
Maker MakeInChild(Ending ending) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  Maker maker;
  maker.pid = ::fork();
  if (maker.pid == 0) {
    WCHAR name[MAX_PATH] = {};
    const bool made = GetTempFileNameW(u"C:\\Windows\\Temp", u"Job", 0, name) != 0;
    const std::string text = k460::Utf16ToUtf8(name) + "\n";
    (void)::write(ready[1], text.data(), text.size());
    if (!made || ending == Ending::EndedNormally) std::exit(made ? 0 : 1);
    ::pause();  // until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  std::string text;
  char c;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') text += c;
  ::close(ready[0]);
  maker.file = k460::Utf8ToUtf16(text);
  if (ending != Ending::StillRunning) {
    if (ending == Ending::Killed) ::kill(maker.pid, SIGKILL);
    ::waitpid(maker.pid, nullptr, 0);
    maker.pid = -1;
  }
  return maker;
}

std::vector<std::u16string> Listed(const std::u16string& pattern) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find, &found));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  return names;
}

TEST_F(TempFileOwnersTest, AnotherProcessMayDeleteATemporaryFileOnlyOnceItsMakerIsGone) {
  struct Case {
    Ending ending;
    bool temporary;  // FILE_ATTRIBUTE_TEMPORARY seen here
    bool deletable;
  };
  const Case cases[] = {
      {Ending::StillRunning, true, false},
      {Ending::Killed, true, true},
      {Ending::EndedNormally, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    Maker maker = MakeInChild(c.ending);
    ASSERT_FALSE(maker.file.empty());
    const DWORD attributes = GetFileAttributesW(maker.file.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_TEMPORARY) != 0, c.temporary);
    const std::u16string moved = maker.file + u".moved";
    EXPECT_EQ(MoveFileW(maker.file.c_str(), moved.c_str()) != FALSE, c.deletable);
    const std::u16string& current = c.deletable ? moved : maker.file;
    EXPECT_EQ(DeleteFileW(current.c_str()) != FALSE, c.deletable);
    if (!c.deletable) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    if (maker.pid > 0) {
      ::kill(maker.pid, SIGKILL);
      ::waitpid(maker.pid, nullptr, 0);
      EXPECT_TRUE(DeleteFileW(current.c_str()));  // its maker is gone now
    }
  }
  // A file this process makes is its own to delete.
  WCHAR own[MAX_PATH] = {};
  ASSERT_NE(GetTempFileNameW(u"C:\\Windows\\Temp", u"Own", 0, own), 0u);
  EXPECT_NE(GetFileAttributesW(own) & FILE_ATTRIBUTE_TEMPORARY, 0u);
  EXPECT_TRUE(DeleteFileW(own));
}

// A process killed after it made a temporary file but before it recorded
// the file as its own still leaves it known as a dead job's file: the claim
// is taken before the file is made.
TEST_F(TempFileOwnersTest, AFileMadeByAProcessKilledBeforeItsClaimIsADeadJobsFile) {
  const std::u16string file = u"C:\\ProgramData\\WBL123456789.txt";
  CreateDirectoryW(u"C:\\ProgramData", nullptr);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // As CreateFileW does, cut short where a kill may land: claimed, made, no more.
    std::filesystem::path path;
    DWORD error = 0;
    if (!k460::ResolveFileName(file.c_str(), &path, &error)) ::_exit(1);
    k460::PendClaim(path);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    (void)::write(ready[1], fd >= 0 ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char made = 'n';
  ASSERT_EQ(::read(ready[0], &made, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(made, 'y');
  EXPECT_FALSE(DeleteFileW(file.c_str())) << "its maker lives";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_TEMPORARY, 0u);
  EXPECT_TRUE(DeleteFileW(file.c_str())) << "a dead job's file";
}

TEST_F(TempFileOwnersTest, FindFirstFileListsTheEntriesThatMatch) {
  for (const char16_t* name : {u"C:\\Data\\Mmr1A.tmp", u"C:\\Data\\mmr2B.TMP", u"C:\\Data\\Bok3.tmp", u"C:\\Data\\notes"})
    WriteMachineFile(name, "x");
  struct Case {
    std::u16string pattern;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {u"C:\\Data\\*", {u"Bok3.tmp", u"Mmr1A.tmp", u"mmr2B.TMP", u"notes"}},
      {u"C:\\Data\\*.*", {u"Bok3.tmp", u"Mmr1A.tmp", u"mmr2B.TMP", u"notes"}},
      {u"c:\\data\\MMR*.tmp", {u"Mmr1A.tmp", u"mmr2B.TMP"}},
      {u"C:\\Data\\Bok?.tmp", {u"Bok3.tmp"}},
      {u"C:\\Data\\Fax*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(k460::Utf16ToUtf8(c.pattern));
    EXPECT_EQ(Listed(c.pattern), c.names);
  }
  WIN32_FIND_DATAW found{};
  EXPECT_EQ(FindFirstFileW(u"C:\\Missing\\*", &found), INVALID_HANDLE_VALUE);
}

}  // namespace
