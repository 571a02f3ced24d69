// k460 print as a person runs it: a fresh machine, a document, the PCL XL
// driver, the job in a file, read back with the PCL XL reader; the
// host-based driver's job read back with k460 dump; and the exit codes and
// messages of bad documents and options.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"
#include "tools/pclxl_reader/pclxl_reader.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace {

namespace pclxl = k460::pclxl;
namespace pclxl_render = k460::pclxl_render;

using CommandRun = k460::testing::ProgramRun;

class PrintCommandTest : public k460::testing::MachineTest {
 protected:
  CommandRun K460(const std::string& arguments) {
    return k460::testing::RunProgram(std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " + arguments);
  }
  std::string Sample(const std::string& name) { return std::string(K460_SOURCE_DIR) + "/samples/" + name; }
  std::string Output() { return (root() / "job.prn").string(); }
  pclxl::Job ReadJob() { return pclxl::ParseJob(ReadHostFile(Output())); }
};

// The PJL lines of a job, and how often an operator occurs.
std::vector<std::string> PjlLines(const pclxl::Job& job) {
  std::vector<std::string> lines;
  for (const auto& item : job.items)
    if (auto* pjl = std::get_if<pclxl::PjlLine>(&item)) lines.push_back(pjl->text);
  return lines;
}

int Count(const pclxl::Job& job, std::string_view name) {
  int n = 0;
  for (const auto& item : job.items)
    if (auto* op = std::get_if<pclxl::Operator>(&item); op && pclxl::OperatorName(op->code) == name) ++n;
  return n;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l == text) return true;
  return false;
}

TEST_F(PrintCommandTest, EveryKindOfDocumentBecomesACompletePclXlJob) {
  struct Case {
    std::string file;
    int pages;
  };
  const Case cases[] = {{"sample.k460", 2}, {"sample.png", 1}, {"ramp.pgm", 1}, {"sample.pdf", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CommandRun run = K460("print -q --driver xlgraph --output " + Output() + " " + Sample(c.file));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    pclxl::Job job = ReadJob();
    ASSERT_FALSE(job.error) << pclxl::FormatError(*job.error);
    EXPECT_EQ(Count(job, "BeginSession"), 1);
    EXPECT_EQ(Count(job, "BeginPage"), c.pages);
    EXPECT_EQ(Count(job, "EndPage"), c.pages);
    EXPECT_EQ(Count(job, "EndSession"), 1);
    EXPECT_TRUE(HasLine(PjlLines(job), "@PJL ENTER LANGUAGE=PCLXL"));
  }
}

TEST_F(PrintCommandTest, OptionsReachTheJobHeader) {
  struct Case {
    std::string options;
    std::string pjl;
  };
  const Case cases[] = {
      {"-n 3", "@PJL SET COPIES = 3"},
      {"-o media=Letter", "@PJL SET PAPER = LETTER"},
      {"-o media=A4", "@PJL SET PAPER = A4"},
      {"-o toner-save=true", "@PJL SET ECONOMODE = ON"},
      {"-o resolution=300dpi", "@PJL SET RESOLUTION = 300"},
      {"-o print-quality=draft", "@PJL SET RESOLUTION = 300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    CommandRun run = K460("print -q --driver xlgraph --output " + Output() + " " + c.options + " " + Sample("sample.k460"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto lines = PjlLines(ReadJob());
    EXPECT_TRUE(HasLine(lines, c.pjl)) << run.output;
  }
}

TEST_F(PrintCommandTest, BadInputIsAClearErrorAndSendsNothing) {
  std::ofstream(root() / "bad.k460") << "page\nrectnagle 1 2 3 4\n";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {(root() / "bad.k460").string(), 2, "bad.k460:2:"},
      {(root() / "missing.k460").string(), 2, "missing.k460"},
      {"-o colour=red " + Sample("sample.k460"), 2, "colour"},
      {"-o number-up=3 " + Sample("sample.k460"), 2, "number-up"},
      {"--printer 'No Such Printer' " + Sample("sample.k460"), 2, "No Such Printer"},
      // An option the driver does not take names the driver.
      {"--driver hbgraph -o colour=red " + Sample("sample.k460"), 2, "unknown option 'colour' for hbgraph.dll"},
      {"--driver xlgraph -o colour=red " + Sample("sample.k460"), 2, "unknown option 'colour' for xlgraph.dll"},
      {"--driver hbgraph -o media=Kaku2 " + Sample("sample.k460"), 2, "media=Kaku2: unknown value 'Kaku2'"},
      {"--driver hbgraph --set pvZoom=100 " + Sample("sample.k460"), 2, "unknown field 'pvZoom'"},
      {"--driver hbgraph -o staple=dual-top -o sides=two-sided-long-edge " + Sample("sample.k460"), 2,
       "staple=dual-top cannot be combined with sides=two-sided-long-edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    CommandRun run = K460("print -q --output " + Output() + " " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Output()));
  }
}

}  // namespace

namespace {

// `k460 dump` of a page stream: one line a page with its fields and "black=N".
std::vector<long> BlackPixelsPerPage(const std::string& dump) {
  std::vector<long> black;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    auto at = line.find(" black=");
    if (line.rfind("page ", 0) == 0 && at != std::string::npos) black.push_back(std::stol(line.substr(at + 7)));
  }
  return black;
}

// The fields of each page line of `k460 dump` (NAME=VALUE, a value in
// quotes may hold blanks), by name.
std::vector<std::map<std::string, std::string>> PageFields(const std::string& dump) {
  std::vector<std::map<std::string, std::string>> pages;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("page ", 0) != 0) continue;
    std::map<std::string, std::string>& fields = pages.emplace_back();
    for (std::size_t at = line.find(' ', 5); at < line.size();) {
      const std::size_t start = at + 1, equals = line.find('=', start);
      if (equals == std::string::npos) break;
      const bool quoted = equals + 1 < line.size() && line[equals + 1] == '"';
      const std::size_t end = quoted ? line.find('"', equals + 2) + 1 : line.find(' ', equals);
      fields[line.substr(start, equals - start)] = line.substr(equals + 1, end - equals - 1);
      at = end;
    }
  }
  return pages;
}

// The options reach every page record of the host-based driver's job.
TEST_F(PrintCommandTest, HostBasedOptionsReachThePageRecords) {
  struct Case {
    std::string options;
    std::map<std::string, std::string> fields;
    std::size_t sheets = 2;  // the sample's two pages
  };
  const Case cases[] = {
      {"-o media=A4 -o sides=two-sided-long-edge", {{"Paper", "A4"}, {"Duplex", "ON"}, {"DuplexBinding", "LONGEDGE"}}},
      {"-o media=Letter -o sides=two-sided-short-edge",
       {{"Paper", "LETTER"}, {"Duplex", "ON"}, {"DuplexBinding", "SHORTEDGE"}}},
      {"-o media=B5 -o landscape -o sides=two-sided-long-edge",
       {{"Paper", "B5"}, {"Orient", "LANDSCAPE"}, {"Duplex", "ON"}, {"DuplexBinding", "LONGEDGE"}}},
      {"-n 2 -o media=A3 -o collate", {{"Paper", "A3"}, {"CopyNum", "2"}, {"Collated", "1"}}},
      {"-o number-up=2 -o resolution=300dpi", {{"MultPagePrint", "2UP"}, {"Resolution", "300"}}, 1},
      {"-o media-source=Manual --set hsTonerSave=1", {{"Casset", "MANUALPAPER"}, {"TonerSaving", "ON"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    CommandRun run = K460("print -q --driver hbgraph --output " + Output() + " " + c.options + " " + Sample("sample.k460"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    CommandRun dump = K460("dump " + Output());
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    const auto pages = PageFields(dump.output);
    ASSERT_EQ(pages.size(), c.sheets) << dump.output;
    for (const auto& page : pages)
      for (const auto& [name, value] : c.fields) EXPECT_EQ(page.count(name) ? page.at(name) : "(none)", value) << name;
  }
}

// The fax driver takes the host-based driver's options where it has what
// they ask for, and refuses the rest by name instead of faxing something else.
TEST_F(PrintCommandTest, FaxDriverOptionsReachThePageRecordsAndWhatItLacksIsRefused) {
  struct Case {
    std::string options;
    std::map<std::string, std::string> fields;
  };
  const Case printed[] = {
      {"", {{"DevId", "4(fax2)"}, {"Resolution", "200"}, {"Width", "1728"}, {"Height", "2276"}, {"Paper", "A4"}}},
      {"-o landscape", {{"Width", "2276"}, {"Height", "1728"}, {"BmpRotate", "1"}, {"Orient", "PORTRAIT"}}},
      {"-o media=B4 -o resolution=600dpi", {{"Paper", "B4"}, {"Resolution", "600"}, {"Width", "6144"}}},
      {"-n 99 -o media=Ledger", {{"CopyNum", "99"}, {"Paper", "LEDGER"}, {"Width", "2432"}}},
  };
  for (const auto& c : printed) {
    SCOPED_TRACE(c.options);
    CommandRun run =
        K460("print -q --driver faxgraph --output " + Output() + " " + c.options + " " + Sample("sample.k460"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    CommandRun dump = K460("dump " + Output());
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    const auto pages = PageFields(dump.output);
    ASSERT_EQ(pages.size(), 2u) << dump.output;
    for (const auto& page : pages)
      for (const auto& [name, value] : c.fields) EXPECT_EQ(page.count(name) ? page.at(name) : "(none)", value) << name;
  }
  const Case refused[] = {
      {"-o resolution=300dpi", {{"says", "faxes at 200, 400 or 600 dpi, not 300"}}},
      {"--set dmPaperSize=256", {{"says", "has no paper of this size (paper code 256)"}}},
      {"-n 150", {{"says", "sends at most 99 copies, not 150"}}},
      {"-o staple=top-left", {{"says", "neither staples nor punches"}}},
      {"-o booklet=A4", {{"says", "prints no booklets"}}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.options);
    std::remove(Output().c_str());
    CommandRun run =
        K460("print -q --driver faxgraph --output " + Output() + " " + c.options + " " + Sample("sample.k460"));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("faxgraph.dll " + c.fields.at("says")), std::string::npos) << run.output;
    EXPECT_FALSE(std::ifstream(Output()).good()) << "nothing is faxed";
  }
}

TEST_F(PrintCommandTest, HostBasedDriverWritesOneSheetPerPageWithWhatWasDrawn) {
  struct Case {
    std::string file;
    std::size_t sheets;
  };
  const Case cases[] = {{"sample.k460", 2}, {"sample.png", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CommandRun run = K460("print -q --driver hbgraph --output " + Output() + " " + Sample(c.file));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    CommandRun dump = K460("dump " + Output());
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    auto black = BlackPixelsPerPage(dump.output);
    ASSERT_EQ(black.size(), c.sheets) << dump.output;
    for (long b : black) EXPECT_GT(b, 10000);  // the page's drawing reached the sheet
  }
}

}  // namespace

namespace {

// Each page of a PCL XL job: its BeginPage's paper (the MediaSize
// enumeration, -1 for a named or custom size) and its orientation (0
// portrait, 1 landscape).
struct XlPage {
  int mediaSize = -1;
  int orientation = -1;
};

const pclxl::Attribute* AttributeOf(const pclxl::Operator& op, std::string_view name) {
  for (const auto& attribute : op.attributes)
    if (pclxl::AttributeName(attribute.id) == name) return &attribute;
  return nullptr;
}

std::vector<XlPage> XlPages(const pclxl::Job& job) {
  std::vector<XlPage> pages;
  for (const auto& item : job.items) {
    const auto* op = std::get_if<pclxl::Operator>(&item);
    if (!op) continue;
    const std::string_view name = pclxl::OperatorName(op->code);
    if (name == "BeginPage") {
      XlPage& page = pages.emplace_back();
      const auto* media = AttributeOf(*op, "MediaSize");
      if (media && media->value.type == pclxl::DataType::UByte) page.mediaSize = int(media->value.numbers.at(0));
      if (const auto* turn = AttributeOf(*op, "Orientation")) page.orientation = int(turn->value.numbers.at(0));
    }
  }
  return pages;
}

// PCL XL's MediaSize and Orientation enumerations.
constexpr int kLetter = 0, kA4 = 2, kA3 = 5, kA5 = 16;
constexpr int kPortrait = 0, kLandscape = 1;

// Ink within the rectangle of a rendered sheet.
long InkWithin(const pclxl_render::Page& page, int left, int top, int right, int bottom) {
  long ink = 0;
  for (int y = std::max(0, top); y < std::min(page.height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(page.width, right); ++x) ink += page.At(x, y) < 128;
  return ink;
}

// Text is drawn: the sample's heading is on the sheet where it stands (20 mm,
// 25 mm baseline; its capitals 470 to 590 dots down), as an independent PCL
// XL renderer draws the job, and a page that draws nothing is still a page.
TEST_F(PrintCommandTest, TextReachesThePclXlPage) {
  CommandRun run = K460("print -q --driver xlgraph --output " + Output() + " " + Sample("sample.k460"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("not drawn"), std::string::npos) << run.output;
  auto rendered = pclxl_render::RenderJobPages(ReadHostFile(Output()));
  ASSERT_EQ(rendered.error, "");
  ASSERT_EQ(rendered.pages.size(), 2u);
  EXPECT_GT(InkWithin(rendered.pages[0], 472, 470, 2500, 595), 20000) << "the heading";
  EXPECT_EQ(InkWithin(rendered.pages[0], 472, 380, 2500, 465), 0) << "nothing above it";

  std::ofstream(root() / "blank.k460") << "page A4\npage A4\nfont \"Arial\" 20pt\ntext 20mm 25mm \"Hello\"\n";
  run = K460("print -q --driver xlgraph --output " + Output() + " " + (root() / "blank.k460").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  rendered = pclxl_render::RenderJobPages(ReadHostFile(Output()));
  ASSERT_EQ(rendered.error, "");
  ASSERT_EQ(rendered.pages.size(), 2u);
  EXPECT_EQ(InkWithin(rendered.pages[0], 0, 0, 1 << 20, 1 << 20), 0) << "the blank page";
  EXPECT_GT(InkWithin(rendered.pages[1], 472, 450, 1300, 600), 2000) << "Hello";
}

// Each page prints on the paper it asks for, unless the person fixed the
// paper (-o media) or the orientation (-o orientation-requested) for the job.
TEST_F(PrintCommandTest, EachPagePrintsOnThePaperItAsksFor) {
  std::ofstream(root() / "papers.k460") << "page A4\npage A5 landscape\npage Letter\npage 420mm 297mm\npage\n"
                                           "page 100mm 150mm\n";
  struct Case {
    std::string arguments;
    std::vector<std::pair<int, int>> papers;  // (MediaSize, Orientation) of each page
  };
  const std::string script = (root() / "papers.k460").string();
  const Case cases[] = {
      // A page without a size, or of a size no paper has, goes on the job's paper.
      {script,
       {{kA4, kPortrait}, {kA5, kLandscape}, {kLetter, kPortrait}, {kA3, kLandscape}, {kA4, kPortrait},
        {kA4, kPortrait}}},
      {"-o media=A3 " + script,
       {{kA3, kPortrait}, {kA3, kLandscape}, {kA3, kPortrait}, {kA3, kLandscape}, {kA3, kPortrait},
        {kA3, kPortrait}}},
      {"-o landscape " + script,
       {{kA4, kLandscape}, {kA5, kLandscape}, {kLetter, kLandscape}, {kA3, kLandscape}, {kA4, kLandscape},
        {kA4, kLandscape}}},
      {"-o media=Letter -o portrait " + script, std::vector<std::pair<int, int>>(6, {kLetter, kPortrait})},
      // A PDF's pages: A4, then A5 landscape.
      {Sample("sample.pdf"), {{kA4, kPortrait}, {kA5, kLandscape}}},
      // Several pages a sheet: every page takes the first page's paper, A4
      // portrait (2-up turns the sheet; six pages make three sheets).
      {"-o number-up=2 " + script, std::vector<std::pair<int, int>>(3, {kA4, kLandscape})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    CommandRun run = K460("print -q --driver xlgraph --output " + Output() + " " + c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::pair<int, int>> papers;
    for (const XlPage& page : XlPages(ReadJob())) papers.emplace_back(page.mediaSize, page.orientation);
    EXPECT_EQ(papers, c.papers);
  }
  // The page no paper fits is named.
  CommandRun run = K460("print -q --driver xlgraph --output " + Output() + " " + script);
  EXPECT_NE(run.output.find("papers.k460: page 6: the printer has no paper 100 x 150 mm"), std::string::npos)
      << run.output;
}

// The host-based driver keeps the first page's paper for the sheets of the
// whole document: the job's paper is the first page's.
TEST_F(PrintCommandTest, HostBasedSheetsTakeTheFirstPagesPaper) {
  std::ofstream(root() / "a5.k460") << "page A5 landscape\npage A4 portrait\n";
  CommandRun run = K460("print -q --driver hbgraph --output " + Output() + " " + (root() / "a5.k460").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  CommandRun dump = K460("dump " + Output());
  const auto pages = PageFields(dump.output);
  ASSERT_EQ(pages.size(), 2u) << dump.output;
  for (const auto& page : pages) {
    EXPECT_EQ(page.at("Paper"), "A5");
    EXPECT_EQ(page.at("Orient"), "LANDSCAPE");
  }
}

// Text no installed font can draw stops the job, naming the script's line.
TEST_F(PrintCommandTest, TextNoFontCanDrawIsAnErrorNamingTheLine) {
  std::ofstream(root() / "private.k460") << "page A4\ntext 10mm 10mm \"fine\"\n\ntext 10mm 20mm \"\xEE\x80\x80\"\n";
  for (const std::string driver : {"xlgraph", "hbgraph"}) {
    SCOPED_TRACE(driver);
    CommandRun run =
        K460("print -q --driver " + driver + " --output " + Output() + " " + (root() / "private.k460").string());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("private.k460:4: no installed font can draw U+E000"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Output()) && std::filesystem::file_size(Output()) > 0);
  }
}

}  // namespace
