// k460 print of PDF documents made by the tests, through the real program
// and both drivers: the pages are compared with MuPDF's own raster of the
// same page; page ranges choose the pages; bad files and options are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/tools/k460/emulated_device_test.h"
#include "tests/support/run_program.h"
#include "tests/tools/print/test_pdf.h"
#include "tools/device/emulator.h"

namespace {

using k460::testing::ProgramRun;
using ::testing::HasSubstr;

// A gray page image, a byte a pixel, rows top first.
struct Gray {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int At(unsigned x, unsigned y) const { return pixels[std::size_t{y} * width + x]; }
};

Gray ReadPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Gray gray;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return gray;
  image.format = PNG_FORMAT_GRAY;
  gray.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, gray.pixels.data(), 0, nullptr)) return {};
  gray.width = image.width;
  gray.height = image.height;
  return gray;
}

// MuPDF's raster of the page at 600 dpi in gray: what the page should look like.
Gray MuPdfRaster(const std::string& pdf, int page) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_register_document_handlers(ctx);
  fz_document* document = fz_open_document(ctx, pdf.c_str());
  fz_pixmap* pixmap = fz_new_pixmap_from_page_number(ctx, document, page, fz_scale(600.0 / 72, 600.0 / 72),
                                                     fz_device_gray(ctx), 0);
  Gray gray;
  gray.width = pixmap->w;
  gray.height = pixmap->h;
  for (int y = 0; y < pixmap->h; ++y)
    gray.pixels.insert(gray.pixels.end(), pixmap->samples + y * pixmap->stride,
                       pixmap->samples + y * pixmap->stride + pixmap->w);
  fz_drop_pixmap(ctx, pixmap);
  fz_drop_document(ctx, document);
  fz_drop_context(ctx);
  return gray;
}

// The printed sheet shows the page as MuPDF draws it, seen at 1/16 of the
// resolution (16 x 16 pixels averaged, so that halftones count as their
// gray): the sheet may be a little larger than the page, centred on it.
void ExpectTheSamePicture(const Gray& sheet, const Gray& page) {
  ASSERT_GT(page.width, 0u);
  ASSERT_GE(sheet.width + 2, page.width);
  ASSERT_GE(sheet.height + 2, page.height);
  const int dx = (int(sheet.width) - int(page.width)) / 2, dy = (int(sheet.height) - int(page.height)) / 2;
  constexpr unsigned kBlock = 16;
  long differ = 0, inked = 0;
  for (unsigned by = kBlock; by + 2 * kBlock <= page.height; by += kBlock)
    for (unsigned bx = kBlock; bx + 2 * kBlock <= page.width; bx += kBlock) {
      long a = 0, b = 0;
      for (unsigned y = by; y < by + kBlock; ++y)
        for (unsigned x = bx; x < bx + kBlock; ++x) {
          a += sheet.At(x + dx, y + dy);
          b += page.At(x, y);
        }
      a /= kBlock * kBlock, b /= kBlock * kBlock;
      inked += b < 200;
      differ += std::abs(a - b) > 48;
    }
  EXPECT_GT(inked, 500) << "the page has drawing on it";
  EXPECT_LT(differ, inked / 50 + 1) << differ << " of " << inked << " inked blocks differ";
}

class PrintPdfTest : public k460::testing::DeviceOnDemandTest {
 protected:
  ProgramRun K460(const std::string& arguments) {
    return k460::testing::RunProgram(std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " + arguments);
  }
  std::string Write(const std::string& name, const std::vector<std::string>& pages) {
    const std::string path = (root() / name).string();
    k460::testing::TestPdf(pages).Write(path);
    return path;
  }
  // The pages of a PCL XL job as `k460 render` draws them.
  std::vector<Gray> Rendered(const std::string& job) {
    const std::filesystem::path out = root() / "rendered";
    std::filesystem::remove_all(out);
    ProgramRun run = K460("render '" + job + "' -o '" + out.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<Gray> pages;
    for (int i = 1; std::filesystem::exists(out / PageFile(i)); ++i) pages.push_back(ReadPng(out / PageFile(i)));
    return pages;
  }
  static std::string PageFile(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.png", i);
    return name;
  }

};

// Paths, dashes, text in both fonts, a clipped image and a shading, as the
// PCL XL driver writes them (drawn by the PCL XL renderer) and as the
// host-based driver sends them to the emulated device.
TEST_F(PrintPdfTest, BothDriversPrintThePageAsMuPdfDrawsIt) {
  const std::string pdf = Write("every.pdf", {k460::testing::kEveryKindOfDrawing});
  const Gray expected = MuPdfRaster(pdf, 0);
  {
    SCOPED_TRACE("xlgraph");
    const std::string job = (root() / "every.pxl").string();
    ProgramRun run = K460("print -q --driver xlgraph --output '" + job + "' '" + pdf + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Gray> pages = Rendered(job);
    ASSERT_EQ(pages.size(), 1u);
    ExpectTheSamePicture(pages[0], expected);
  }
  {
    SCOPED_TRACE("hbgraph");
    ProgramRun run = K460("print -q --driver hbgraph --device 127.0.0.1:" + std::to_string(Device().port()) + " '" +
                          pdf + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto jobs = Device().core().Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    ExpectTheSamePicture(ReadPng(root() / "device" / jobs[0].folder / jobs[0].pages[0].image), expected);
  }
}

// Page i of the document is a bar i inches from the top: the pages printed are told apart by it.
TEST_F(PrintPdfTest, PageRangesChooseThePages) {
  std::vector<std::string> pages;
  for (int i = 1; i <= 4; ++i) pages.push_back("0 g 72 " + std::to_string(842 - 72 * i - 36) + " 400 36 re f");
  const std::string pdf = Write("four.pdf", pages);
  struct Case {
    std::string ranges;
    std::vector<int> printed;
  };
  for (const Case& c : std::vector<Case>{{"1-2,4", {1, 2, 4}}, {"3-", {3, 4}}, {"2", {2}}, {"4,1-1,9", {1, 4}}}) {
    SCOPED_TRACE(c.ranges);
    const std::string job = (root() / "ranges.pxl").string();
    ProgramRun run = K460("print -q --driver xlgraph -o page-ranges=" + c.ranges + " --output '" + job + "' " + pdf);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("printed " + std::to_string(c.printed.size()) + " page(s)"));
    const std::vector<Gray> printed = Rendered(job);
    ASSERT_EQ(printed.size(), c.printed.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
      const int row = static_cast<int>((72 * c.printed[i] + 18) * 600 / 72);  // the middle of the bar
      EXPECT_LT(printed[i].At(1000, row), 64) << "page " << c.printed[i] << " printed as page " << i + 1;
    }
  }
}

TEST_F(PrintPdfTest, BadRangesAndBadFilesAreRefusedNamingThem) {
  const std::string pdf = Write("one.pdf", {"0 g 0 0 10 10 re f"});
  const std::string garbage = (root() / "garbage.pdf").string();
  std::ofstream(garbage) << "%PDF-1.4\nnothing here\n";
  struct Case {
    std::string arguments;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {"-o page-ranges=0 " + pdf, "page-ranges=0: \"0\" is no page number or range"},
           {"-o page-ranges=3-2 " + pdf, "page-ranges=3-2: the range 3-2 runs backwards"},
           {"-o 'media=A4 page-ranges=1,x' " + pdf, "page-ranges=1,x: \"x\" is no page number or range"},
           {"-o page-ranges=5 " + pdf, "nothing to print: the documents have no pages in the page ranges given"},
           {garbage, garbage + ": not a readable PDF document"},
           {"-o raw -o page-ranges=1 " + pdf, "-o raw sends the files unchanged"},
       }) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run = K460("print -q --driver xlgraph --output '" + (root() / "x.pxl").string() + "' " + c.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.says));
  }
}

}  // namespace
