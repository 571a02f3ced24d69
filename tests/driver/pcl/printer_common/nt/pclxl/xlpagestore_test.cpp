// Booklet and reverse-order printing through the page store: the order in
// which `k460 print --driver xlgraph` sends the sheet sides, read back with
// the PCL XL reader from documents whose page k draws k boxes; the page
// files gone after every job, after injected failures, after an aborted
// document and after a killed print process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_test_support.h"

namespace xltest {
namespace {

namespace fs = std::filesystem;
namespace pclxl = k460::pclxl;

// A page script of `pages` A4 pages; page k draws k boxes.
std::string CountedPages(int pages) {
  std::string script;
  for (int k = 1; k <= pages; ++k) {
    script += "page A4 portrait\n";
    for (int i = 0; i < k; ++i) script += "rect " + std::to_string(100 + 12 * i) + " 100 8 8\n";
  }
  return script;
}

std::string OperatorOf(const pclxl::Item& item) {
  const auto* op = std::get_if<pclxl::Operator>(&item);
  return op ? std::string(pclxl::OperatorName(op->code)) : "";
}

// The sheet sides of a job in the order sent, "|" between sides: each
// logical page on a side (a SetPageOrigin) shows how many boxes it drew, so
// page k reads "k" and a blank page set up from the kept block "0". A
// side that is not framed by one BeginPage and one EndPage reads "?".
std::string Sides(const std::string& job) {
  pclxl::Job parsed = pclxl::ParseJob(job);
  if (parsed.error) return "unreadable: " + pclxl::FormatError(*parsed.error);
  std::string sides, side;
  bool open = false;
  std::vector<int> pages;
  for (const auto& item : parsed.items) {
    std::string op = OperatorOf(item);
    if (op == "BeginPage") {
      if (open) return sides + "?";
      open = true;
      pages.clear();
    } else if (op == "SetPageOrigin") {
      pages.push_back(0);
    } else if (op == "PaintPath") {
      if (pages.empty()) return sides + "?";
      ++pages.back();
    } else if (op == "EndPage") {
      if (!open) return sides + "?";
      open = false;
      if (!sides.empty()) sides += " | ";
      for (std::size_t i = 0; i < pages.size(); ++i) sides += (i ? " " : "") + std::to_string(pages[i]);
    }
  }
  return open ? sides + "?" : sides;
}

// The bytes of each page of a job: from its BeginPage to the end of its
// EndPage; before and after: the job's header and trailer.
struct CutJob {
  std::string header, trailer;
  std::vector<std::string> pages;
};
CutJob CutAtPages(const std::string& job) {
  pclxl::Job parsed = pclxl::ParseJob(job);
  EXPECT_FALSE(parsed.error);
  CutJob cut;
  std::size_t begin = std::string::npos, end = 0;
  bool afterEnd = false;
  // An operator's attributes come before it: the item starts with them.
  auto offsetOf = [](const pclxl::Item& item) {
    const auto* op = std::get_if<pclxl::Operator>(&item);
    if (op && !op->attributes.empty()) return op->attributes.front().value.offset;
    return std::visit([](const auto& i) { return i.offset; }, item);
  };
  for (const auto& item : parsed.items) {
    std::size_t offset = offsetOf(item);
    if (afterEnd) {
      cut.pages.push_back(job.substr(begin, offset - begin));
      end = offset;
      afterEnd = false;
    }
    std::string op = OperatorOf(item);
    if (op == "BeginPage") {
      if (cut.pages.empty()) cut.header = job.substr(0, offset);
      begin = offset;
    }
    if (op == "EndPage") afterEnd = true;
  }
  cut.trailer = job.substr(end);
  return cut;
}

class XlPageStoreTest : public XlDriverTest {
 protected:
  fs::path Script(int pages) {
    fs::path file = root() / ("pages" + std::to_string(pages) + ".k460");
    std::ofstream(file) << CountedPages(pages);
    return file;
  }
  std::string K460(const std::string& arguments) const {
    return std::string("'") + K460_BIN_DIR + "/k460' --root '" + root().string() + "' " + arguments;
  }
  // The exit code of `k460 print --driver xlgraph OPTIONS`; the job is in job().
  int Print(const fs::path& file, const std::string& options, const std::string& environment = "") {
    fs::remove(JobFile());
    std::string command = environment + " " + K460("print -q --driver xlgraph " + options + " --output '" +
                                                   JobFile().string() + "' '" + file.string() + "'") +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path JobFile() const { return root() / "job.pxl"; }
  std::string Job() const {
    std::ifstream in(JobFile(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Page files and folder test files anywhere on the machine.
  std::vector<std::string> StoreFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      std::string name = entry.path().filename().string();
      bool pageFile = name.starts_with("WBL") && name.ends_with(".txt");
      bool folderTest = name.ends_with(".tmp") && entry.path().string().find("ProgramData") != std::string::npos;
      if (entry.is_regular_file() && (pageFile || folderTest)) found.push_back(entry.path().string());
    }
    return found;
  }
};

TEST_F(XlPageStoreTest, BookletSendsTheSheetSidesInBookletOrderWithBlankPagesFramed) {
  // Four pages a sheet: (2k+1, N-2k) in front, (N-2k-1, 2k+2) behind, N the
  // page count rounded up to 4; a missing page is blank ("0" where it opens
  // a side, nothing where it closes one).
  const struct {
    int pages;
    const char* sides;
  } kCases[] = {
      {1, "1 | 0"},
      {2, "1 | 0 2"},
      {3, "1 | 3 2"},
      {4, "1 4 | 3 2"},
      {5, "1 | 0 2 | 3 | 5 4"},  // 1, 8, 7, 2, 3, 6, 5, 4: 6, 7, 8 blank
      {6, "1 | 0 2 | 3 6 | 5 4"},
      {7, "1 | 7 2 | 3 6 | 5 4"},
      {8, "1 8 | 7 2 | 3 6 | 5 4"},
      {9, "1 | 0 2 | 3 | 9 4 | 5 8 | 7 6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages");
    ASSERT_EQ(Print(Script(c.pages), "-o booklet=A4"), 0);
    EXPECT_EQ(Sides(Job()), c.sides);
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
  }
}

TEST_F(XlPageStoreTest, ReverseOrderSendsTheSidesFromTheLastWithThePaddingThePagesNeed) {
  const struct {
    int pages;
    const char* options;
    const char* sides;
  } kCases[] = {
      {3, "-o outputorder=reverse", "3 | 2 | 1"},
      {4, "-o outputorder=reverse -o number-up=2", "3 4 | 1 2"},
      // The last side is incomplete: its EndPage is sent after page 5.
      {5, "-o outputorder=reverse -o number-up=2", "5 | 3 4 | 1 2"},
      // Duplex: whole sheets; the back of the last one stays empty.
      {3, "-o outputorder=reverse -o sides=two-sided-long-edge", "0 | 3 | 2 | 1"},
      {4, "-o outputorder=reverse -o sides=two-sided-long-edge", "4 | 3 | 2 | 1"},
      // Booklet in reverse: each sheet's back side before its front.
      {5, "-o booklet=A4 -o outputorder=reverse", "0 2 | 1 | 5 4 | 3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages " + c.options);
    ASSERT_EQ(Print(Script(c.pages), c.options), 0);
    EXPECT_EQ(Sides(Job()), c.sides);
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
  }
}

TEST_F(XlPageStoreTest, ReverseOrderJobIsTheForwardJobsPagesInReverseByteForByte) {
  fs::path file = Script(6);
  ASSERT_EQ(Print(file, ""), 0);
  CutJob forward = CutAtPages(Job());
  ASSERT_EQ(forward.pages.size(), 6u);
  ASSERT_EQ(Print(file, "-o outputorder=reverse"), 0);
  std::string expected = forward.header;
  for (auto page = forward.pages.rbegin(); page != forward.pages.rend(); ++page) expected += *page;
  expected += forward.trailer;
  std::string reversed = Job();
  EXPECT_EQ(reversed.size(), expected.size());
  EXPECT_TRUE(reversed == expected) << "the reverse job differs from the forward pages in reverse";
  EXPECT_EQ(CutAtPages(reversed).pages.size(), 6u);
}

TEST_F(XlPageStoreTest, AFailingPageFileOrReplayFailsTheJobAndLeavesNoFile) {
  // The page files of a booklet job are written, read back and sent; any
  // of these failing loses the job: nothing reaches the output, the
  // program says it failed, and no page file stays.
  const char* kFaults[] = {
      "WriteFile:0:1:112",    // the first page's first write: disk full
      "WriteFile:4:1:112",    // a later page
      "ReadFile:2:1:30",      // a page file read back for the replay
      "WritePrinter:0:1:112"  // the spooler refusing the replayed job
  };
  fs::path file = Script(5);
  for (const char* fault : kFaults) {
    SCOPED_TRACE(fault);
    EXPECT_NE(Print(file, "-o booklet=A4", std::string("K460_FAULTS=") + fault), 0);
    EXPECT_FALSE(fs::exists(JobFile()));
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
  }
}

TEST_F(XlPageStoreTest, AnAbortedOrAbandonedDocumentLeavesNoPageFileAndPrintsNothing) {
  enum class Ending { AbortDoc, DisableWithoutEndDoc };
  for (Ending ending : {Ending::AbortDoc, Ending::DisableWithoutEndDoc}) {
    SCOPED_TRACE(ending == Ending::AbortDoc ? "DrvEndDoc(ED_ABORTDOC)" : "DrvDisablePDEV without DrvEndDoc");
    JobSettings js = JobDefaults();
    js.pv.pvReverseOrder = 1;
    HANDLE printer = k460::OpenCapturePrinter();
    PDEV* pdev = Enable(js, printer);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ* so = Surface(pdev);
    ASSERT_TRUE(DrvStartDoc(so, nullptr, 1));
    for (int page = 0; page < 3; ++page) ASSERT_TRUE(DrvStartPage(so) && DrvSendPage(so));
    EXPECT_EQ(StoreFiles().size(), 3u) << "the pages wait in files";
    if (ending == Ending::AbortDoc) {
      EXPECT_TRUE(DrvEndDoc(so, ED_ABORTDOC));
    }
    Disable(pdev);
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
    EXPECT_EQ(k460::CapturedOutput(printer), "");
    CloseHandle(printer);
  }
}

// A booklet or reverse-order document without a page sends what the same
// document sends printed straight (no sheet), and leaves nothing behind.
TEST_F(XlPageStoreTest, ADocumentWithoutPagesSendsWhatAStraightOneSends) {
  const std::string straight = PrintJob(JobDefaults(), 0);
  for (bool booklet : {true, false}) {
    SCOPED_TRACE(booklet ? "booklet" : "reverse order");
    JobSettings js = JobDefaults();
    if (booklet) {
      js.pv.pvBookletBinding = 1;
    } else {
      js.pv.pvReverseOrder = 1;
    }
    EXPECT_EQ(PrintJob(js, 0), straight);
    EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
  }
}

TEST_F(XlPageStoreTest, PageFilesOfAKilledPrintAreRemovedByTheNextStoredJob) {
  // A long booklet job killed while its pages wait in files: its files
  // stay, until the next booklet job on the machine starts.
  fs::path large = Script(9);
  std::string pages;
  for (int copy = 0; copy < 400; ++copy) pages += CountedPages(9);
  std::ofstream(large) << pages;
  pid_t child = fork();
  if (child == 0) {
    std::string command = K460("print -q --driver xlgraph -o booklet=A4 --output '" + (root() / "killed.pxl").string() +
                               "' '" + large.string() + "' >/dev/null 2>&1");
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool stored = false;
  for (int poll = 0; poll < 6000 && !stored; ++poll) {
    stored = StoreFiles().size() >= 2;
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(stored) << "the job never stored a page";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the job ended before it was killed";
  std::vector<std::string> left = StoreFiles();
  ASSERT_FALSE(left.empty());

  ASSERT_EQ(Print(Script(2), "-o booklet=A4"), 0);
  EXPECT_EQ(Sides(Job()), "1 | 0 2");
  EXPECT_EQ(StoreFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace xltest
