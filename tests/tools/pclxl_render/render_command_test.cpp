// `k460 render` as a person runs it: PNG pages in the folder, a line per
// page, a lower resolution on request, and exit status 1 with the file,
// offset and operator for what it cannot render.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/tools/pclxl_render/gray_png.h"
#include "tests/tools/pclxl_render/xl_test_writer.h"

namespace k460::testing {
namespace {

namespace fs = std::filesystem;
using namespace xl;

// Page 1: portrait, a black square at (10, 10)-(30, 30). Page 2: landscape
// 1 × 2 inches, two copies, a black bar along its top edge.
std::string TwoPageJob() {
  // Page 1 is 1 × 1 inch with the default orientation. At the default resolution it becomes 100 ×
  // 100 pixels, and its line in the output carries no copies count.
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  // The box's right and bottom edges are exclusive: the square covers pixels 10 to 29, so (29, 29)
  // is black and (30, 30) is white.
  w.UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource).SInt16Box(10, 10, 30, 30).Attr(at::BoundingBox);
  w.Op(op::Rectangle).Op(op::EndPage);
  // Orientation 1 is what the output reports as "landscape": a 1 × 2 inch page that comes out 100
  // × 200 pixels.
  BeginPageOf(w, 1, 2, 1);
  w.UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource).SInt16Box(0, 0, 200, 10).Attr(at::BoundingBox);
  // PageCopies is set only on this page, so only its line says "2 copies".
  w.Op(op::Rectangle).UInt16(2).Attr(at::PageCopies).Op(op::EndPage);
  return SessionEnd(w);
}

class RenderCommand : public MachineTest {
 protected:
  // Every call writes the same job.pxl under the fixture's root. A later call replaces the
  // previous job's bytes, which the loop in FailsOnWhatIsNoJob relies on.
  fs::path Write(const std::string& bytes) {
    fs::path file = root() / "job.pxl";
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // The job path, options and the fixture's --root go into one command line. The test reads both
  // the exit status and the captured output.
  ProgramRun Render(const std::string& arguments) {
    return RunProgram(std::string(K460_BIN_DIR) + "/k460 --root " + root().string() + " render " + arguments);
  }
};

TEST_F(RenderCommand, WritesAPngPerPageAndALinePerPage) {
  const fs::path job = Write(TwoPageJob()), out = root() / "pages";
  const ProgramRun run = Render(job.string() + " --out " + out.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // There is one line per page, in page order, and each file is named with a three-digit page
  // number.
  EXPECT_EQ(run.output, "page 1: 100x100 pixels, portrait, " + (out / "page-001.png").string() + "\n" +
                            "page 2: 100x200 pixels, landscape, 2 copies, " + (out / "page-002.png").string() + "\n");
  const GrayImage first = ReadGrayPng(out / "page-001.png");
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(first.width, 100);
  EXPECT_EQ(first.At(10, 10), 0);
  EXPECT_EQ(first.At(29, 29), 0);
  EXPECT_EQ(first.At(30, 30), 255);
  // The landscape page's top edge runs up the sheet's left edge.
  const GrayImage second = ReadGrayPng(out / "page-002.png");
  ASSERT_EQ(second.error, "");
  ASSERT_EQ(second.height, 200);
  // Column 5 lies inside the 10-unit bar, and column 15 lies just past it.
  EXPECT_EQ(second.At(5, 100), 0);
  EXPECT_EQ(second.At(15, 100), 255);
}

TEST_F(RenderCommand, RendersAtALowerResolutionOnRequest) {
  const fs::path job = Write(TwoPageJob()), out = root() / "pages";
  // At 50 dpi every length halves. The 1-inch page becomes 50 pixels and the square spans pixels 5
  // to 14, so (15, 15) is white.
  const ProgramRun run = Render(job.string() + " --out " + out.string() + " --dpi 50");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const GrayImage first = ReadGrayPng(out / "page-001.png");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.width, 50);
  EXPECT_EQ(first.At(5, 5), 0);
  EXPECT_EQ(first.At(14, 14), 0);
  EXPECT_EQ(first.At(15, 15), 255);
}

TEST_F(RenderCommand, FailsWithTheFileOffsetAndOperator) {
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  // Mark stores in `at` the byte offset where the next operator is written, here SetFont. The
  // error message must report that same offset.
  std::size_t at = 0;
  w.UByteArray({'A'}).Attr(at::FontName).Real32(12).Attr(at::CharSize).UInt16(277).Attr(at::SymbolSet);
  w.Mark(at).Op(op::SetFont).Op(op::EndPage);
  const fs::path job = Write(SessionEnd(w));
  const ProgramRun run = Render(job.string() + " --out " + (root() / "pages").string());
  // No font named "A" is defined, so SetFont cannot complete and the command must exit with status
  // 1.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "k460 render: " + job.string() + ": byte " + std::to_string(at) +
                ", SetFont: FontUndefined: the font \"A\" is neither downloaded nor resident\n");
}

TEST_F(RenderCommand, FailsOnWhatIsNoJob) {
  // Only substrings are checked: the job's path and the reason must both appear somewhere in the
  // output.
  const struct {
    std::string bytes;
    std::string says;
  } cases[] = {
      {"", "the job holds no page"},
      {"hello\n", "unexpected text"},
  };
  for (const auto& c : cases) {
    const fs::path job = Write(c.bytes);
    const ProgramRun run = Render(job.string() + " --out " + (root() / "pages").string());
    EXPECT_EQ(run.exitCode, 1) << c.says;
    EXPECT_NE(run.output.find(job.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  // A path that does not exist still fails with status 1, and the message names the file.
  const ProgramRun missing = Render((root() / "none.pxl").string() + " --out " + (root() / "pages").string());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("none.pxl"), std::string::npos) << missing.output;
  // The fixture's root is a directory, so it is passed as the job to test a path that is not a
  // regular file.
  const ProgramRun folder = Render(root().string() + " --out " + (root() / "pages").string());
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.output.find("not a regular file"), std::string::npos) << folder.output;
}

}  // namespace
}  // namespace k460::testing
