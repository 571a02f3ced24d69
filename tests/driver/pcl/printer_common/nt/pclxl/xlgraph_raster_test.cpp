// Images and bit-block transfers as an application draws them: xlgraph
// loaded by name and driven through the engine's device context onto a
// capture printer, its output read back with the PCL XL reader and the
// image data decoded to gray levels.
#include <functional>

#include "driver/pcl/printer_common/nt/pclxl/xlgray.h"
#include "driver/pcl/printer_common/settings/settings.h"
#include "platform/engine/device_context.h"
#include "platform/spooler/capture.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_engine_page.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlimage_decode.h"
#include "tests/support/machine_fixture.h"

namespace xltest {
namespace {

using k460::engine::Brush;
using k460::engine::DeviceContext;
using k460::engine::Image;
using k460::engine::RGB;
using Bytes = std::vector<std::uint8_t>;

// The banding tests below pass true, so their jobs are expected in bands with a clip rectangle per
// band; every other test uses false.
JobSettings Defaults(bool rasterGraphics = false) { return EngineDefaults(rasterGraphics); }

// An application's bitmap with the colour of every pixel it should print.
struct TestImage {
  // Built over the buffer of bits (see Indexed and Direct), so bits must stay alive and unresized
  // for as long as image is drawn.
  Image image;
  std::vector<std::uint8_t> bits;
  // One entry per pixel, width times height in all; every expected gray in the tests is derived
  // from it, never from bits.
  std::vector<COLORREF> colors;  // row by row

  // Runs each expected colour through GetGray, the same gray rule the driver's header provides, so
  // a match means the driver kept each pixel's colour.
  std::vector<std::uint8_t> Grays() const {
    std::vector<std::uint8_t> grays;
    for (COLORREF c : colors) grays.push_back(GetGray(c));
    return grays;
  }
};

// Rows padded to a multiple of 4 bytes: 13 pixels take (13 + 31) / 32 * 4 = 4 bytes at 1 bit, 16
// bytes at 8 bits and (312 + 31) / 32 * 4 = 40 bytes at 24 bits.
LONG Stride(ULONG bpp, LONG width) { return static_cast<LONG>((width * bpp + 31) / 32 * 4); }

// Indexed pixels (x * 3 + y) modulo the palette size: neighbouring rows
// differ whatever the palette's size.
TestImage Indexed(ULONG format, ULONG bpp, LONG width, LONG height, std::vector<COLORREF> palette) {
  TestImage t;
  LONG stride = Stride(bpp, width);
  // Zero-filled, because the 1- and 4-bit cases below OR their indices into bytes shared by
  // several pixels.
  t.bits.assign(static_cast<size_t>(stride * height), 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      // With a 2-colour palette, pixel (1, 0) gets 3 % 2 = 1 and pixel (1, 1) gets 4 % 2 = 0, so
      // vertically neighbouring pixels differ.
      ULONG index = static_cast<ULONG>(x * 3 + y) % palette.size();
      std::uint8_t* row = t.bits.data() + y * stride;
      // Leftmost pixel in the byte's high bit: x = 0 lands at bit 7, x = 9 at bit 6 of the second
      // byte.
      if (bpp == 1) row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
      // Even x takes the high nibble, odd x the low one.
      if (bpp == 4) row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
      if (bpp == 8) row[x] = static_cast<std::uint8_t>(index);
      t.colors.push_back(palette[index]);
    }
  // The palette goes with the image so the driver can map each index back to the colour pushed
  // above.
  t.image = {width, height, format, t.bits.data(), stride, true, palette};
  return t;
}

// Direct pixels: 16-bit 5-5-5 of full or no channels, 24- and 32-bit colours.
TestImage Direct(ULONG format, ULONG bpp, LONG width, LONG height) {
  TestImage t;
  LONG stride = Stride(bpp, width);
  t.bits.assign(static_cast<size_t>(stride * height), 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      // bpp / 8 bytes per pixel: 2, 3 or 4.
      std::uint8_t* p = t.bits.data() + y * stride + x * (bpp / 8);
      if (bpp == 16) {
        // k runs through all eight on/off combinations of the three channels, and each row starts
        // two further on, so rows differ.
        unsigned k = static_cast<unsigned>(x + 2 * y) % 8;  // which channels are on
        // Only 0 or 31 per channel, so widening the 5 bits to 8 gives exactly 0 or 255 and the
        // expected colour needs no rounding rule.
        unsigned r = k & 4 ? 31 : 0, g = k & 2 ? 31 : 0, b = k & 1 ? 31 : 0;
        // Red in bits 10 to 14, green 5 to 9, blue 0 to 4; bit 15 stays clear.
        unsigned v = (r << 10) | (g << 5) | b;
        // Stored low byte first.
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        t.colors.push_back(RGB(r ? 255 : 0, g ? 255 : 0, b ? 255 : 0));
      } else {
        // The BYTE casts wrap: at x = 7, y = 0 red is 259 mod 256 = 3 and green is 255 - 161 = 94.
        auto r = static_cast<BYTE>(x * 37 + y * 11), g = static_cast<BYTE>(255 - x * 23),
             b = static_cast<BYTE>(y * 70 + x);
        // Bytes in blue, green, red order, while RGB below takes them as red, green, blue.
        p[0] = b;
        p[1] = g;
        p[2] = r;
        // The expected colour leaves this byte out, so a gray that came out different would show
        // the fourth byte reaching the printer.
        if (bpp == 32) p[3] = 0xA5;  // not a colour
        t.colors.push_back(RGB(r, g, b));
      }
    }
  // Direct formats carry no palette.
  t.image = {width, height, format, t.bits.data(), stride, true, {}};
  return t;
}

// Varied colours; i * 97 wraps modulo 256 through the BYTE cast, so even a 256-entry palette holds
// no repeated runs.
std::vector<COLORREF> Palette(size_t n) {
  std::vector<COLORREF> p;
  for (size_t i = 0; i < n; ++i)
    p.push_back(RGB(static_cast<BYTE>(i * 97), static_cast<BYTE>(255 - i * 13), static_cast<BYTE>(i * 7 + 30)));
  return p;
}

// One image of every format the engine has, 13 x 4 pixels.
struct FormatCase {
  const char* name;
  // Made fresh per use, since each TestImage owns the buffer its Image points into.
  std::function<TestImage()> make;
  // The header values the image must carry when sent unchanged: colorMapping 1 for indexed and 0
  // for direct pixels, colorDepth 0, 1 or 2 for 1-, 4- or 8-bit samples.
  int colorMapping;
  int colorDepth;
};
// Thirteen pixels make rows end inside a byte at 1 and 4 bits and need padding at every depth; the
// short palettes check that fewer entries than the depth allows still print right.
const FormatCase kFormats[] = {
    {"1 bit",
     [] {
       // Red and blue, so the two indices give two different grays.
       return Indexed(BMF_1BPP, 1, 13, 4, {RGB(255, 0, 0), RGB(0, 0, 255)});
     },
     1, 0},
    {"4 bits", [] { return Indexed(BMF_4BPP, 4, 13, 4, Palette(16)); }, 1, 1},
    {"4 bits, short palette", [] { return Indexed(BMF_4BPP, 4, 13, 4, Palette(5)); }, 1, 1},
    {"8 bits", [] { return Indexed(BMF_8BPP, 8, 13, 4, Palette(256)); }, 1, 2},
    {"8 bits, short palette", [] { return Indexed(BMF_8BPP, 8, 13, 4, Palette(7)); }, 1, 2},
    {"16 bits", [] { return Direct(BMF_16BPP, 16, 13, 4); }, 0, 2},
    {"24 bits", [] { return Direct(BMF_24BPP, 24, 13, 4); }, 0, 2},
    {"32 bits", [] { return Direct(BMF_32BPP, 32, 13, 4); }, 0, 2},
};

// The result of a ternary operation, channel by channel, on a white page.
COLORREF RopOnWhite(BYTE rop, COLORREF source, COLORREF pattern) {
  // Destination bit is always 1 because the page is white; the result bit is the ROP's bit number
  // 4p + 2s + d. For 0xCC with s = 1 that is bit 3, which is 1; with s = 0 bit 1, which is 0, so
  // the result is the source.
  COLORREF out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    unsigned p = (pattern >> bit) & 1, s = (source >> bit) & 1, d = 1;
    out |= static_cast<COLORREF>((rop >> (4 * p + 2 * s + d)) & 1) << bit;
  }
  return out;
}

using XlRasterTest = XlEngineTest;

// ---- Formats and raster operations -----------------------------------------

TEST_F(XlRasterTest, EverySourceFormatPrintsItsPixelsInGrayWithEachOperation) {
  // Every channel different, so a brush sent as the wrong gray would show.
  const COLORREF brushColor = RGB(0, 128, 255);
  struct RopCase {
    BYTE rop;
    bool brush;
    // Without the engine flag the printer gets the source pixels and the ROP unchanged.
    bool engine;  // drawn by the engine and handed back as 24-bit pixels
  } rops[] = {
      {ROP3_SRCCOPY, false, false},
      {ROP3_SRCAND, false, false},
      {ROP3_NOTSRCCOPY, false, false},
      {ROP3_SRCINVERT, false, false},
      {ROP3_MERGECOPY, true, false},
      {ROP3_DSTINVERT, false, true},
      {0xB8, true, true},
  };
  // Eight formats by seven operations: 56 pages, each with one image.
  for (const FormatCase& f : kFormats) {
    for (const RopCase& r : rops) {
      SCOPED_TRACE(std::string(f.name) + ", ROP " + std::to_string(r.rop));
      TestImage t = f.make();
      Brush brush = Brush::Solid(brushColor);
      // Exactly 13 by 4 pixels, so nothing is stretched and the cursor and sizes can be checked
      // one to one.
      RECTL dest{300, 400, 313, 404};
      std::string bytes = PrintPage(Defaults(), [&](DeviceContext& dc) {
        EXPECT_TRUE(dc.DrawImage(t.image, dest, nullptr, r.rop, r.brush ? &brush : nullptr)) << GetLastError();
      });
      auto images = Images(bytes);
      ASSERT_EQ(images.size(), 1u);
      const XlImage& image = images[0];
      EXPECT_EQ(image.cursorX, 300);
      EXPECT_EQ(image.cursorY, 400);
      EXPECT_EQ(image.destWidth, 13);
      EXPECT_EQ(image.destHeight, 4);
      // Expected as 4 for every format and operation alike.
      EXPECT_EQ(image.padBytes, 4);
      if (!r.engine) {
        EXPECT_EQ(image.rop, r.rop);
        EXPECT_EQ(image.colorMapping, f.colorMapping);
        EXPECT_EQ(image.colorDepth, f.colorDepth);
        EXPECT_EQ(image.width, 13);
        EXPECT_EQ(image.height, 4);
        if (image.colorMapping == 1) {
          // The palette is sent at its full size for the depth, 2, 16 or 256 entries, even when
          // the bitmap's own palette is shorter.
          EXPECT_EQ(image.palette.size(), 1u << (f.colorDepth == 0 ? 1 : f.colorDepth == 1 ? 4 : 8));
        }
        EXPECT_EQ(image.Grays(), t.Grays());
        // Only cases that pass the brush check it: its colour must reach the printer as its gray,
        // once.
        if (r.brush) {
          EXPECT_EQ(ItemsNamed(bytes, "SetBrushSource"),
                    Lines{"SetBrushSource GrayLevel=ubyte(" + std::to_string(GetGray(brushColor)) + ")"});
        }
        continue;
      }
      // The engine's result on a white page comes back as finished pixels.
      EXPECT_EQ(image.rop, ROP3_SRCCOPY);
      EXPECT_EQ(image.colorMapping, 0);
      EXPECT_EQ(image.colorDepth, 2);
      std::vector<std::uint8_t> expected;
      for (COLORREF c : t.colors) expected.push_back(GetGray(RopOnWhite(r.rop, c, brushColor)));
      // Compares rows 0 to 2 with rows 1 to 3, so it holds only when every row equals the next;
      // then one row is expected. DSTINVERT gives black everywhere (bit 1, 3, 5 and 7 of 0x55 are
      // all 0), so its images are one row of 13.
      bool alike = std::equal(expected.begin(), expected.end() - 13, expected.begin() + 13);
      if (alike) expected.resize(13);
      EXPECT_EQ(image.height, alike ? 1 : 4);
      EXPECT_EQ(image.Grays(), expected);
    }
  }
}

// Two images with the same ROP on one page: the state sent before the first and what the second
// sends again.
TEST_F(XlRasterTest, AnImageCallSendsItsStateThenTheImage) {
  TestImage t = Indexed(BMF_8BPP, 8, 13, 4, Palette(256));
  std::string bytes = PrintPage(Defaults(), [&](DeviceContext& dc) {
    EXPECT_TRUE(dc.DrawImage(t.image, {0, 0, 13, 4}, nullptr, ROP3_SRCAND));
    EXPECT_TRUE(dc.DrawImage(t.image, {0, 10, 13, 14}, nullptr, ROP3_SRCAND));
  });
  // The operators that carry each image itself, after its state.
  const Lines image{"SetColorSpace", "SetCursor", "BeginImage", "ReadImage", "EndImage"};
  // State the first image needs before it can be drawn: ROP, both transparency modes and the page
  // clip.
  Lines expected{"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage"};
  expected.insert(expected.end(), image.begin(), image.end());
  // The second call finds ROP and clip in place.
  expected.insert(expected.end(), {"SetSourceTxMode", "SetPaintTxMode"});
  expected.insert(expected.end(), image.begin(), image.end());
  EXPECT_EQ(DrawingOperators(bytes), expected);
}

TEST_F(XlRasterTest, FillsArePaintedByThePrinterOrLeftToTheEngine) {
  // operators is the exact drawing sequence expected of one PatBlt and brushes the SetBrushSource
  // items it must carry.
  struct Case {
    const char* name;
    Brush brush;
    BYTE rop;
    Lines operators;
    Lines brushes;
  } cases[] = {
      {"blackness",
       Brush::Solid(RGB(9, 9, 9)),
       ROP3_BLACKNESS,
       {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage", "SetPenSource", "SetPenWidth", "SetBrushSource",
        "NewPath", "RectanglePath", "PaintPath"},
       {"SetBrushSource GrayLevel=ubyte(0)"}},
      {"whiteness",
       Brush::Solid(RGB(9, 9, 9)),
       ROP3_WHITENESS,
       {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage", "SetPenSource", "SetPenWidth", "SetBrushSource",
        "NewPath", "RectanglePath", "PaintPath"},
       {"SetBrushSource GrayLevel=ubyte(255)"}},
      {"a solid colour",
       Brush::Solid(RGB(0, 0, 255)),
       ROP3_PATCOPY,
       {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage", "SetPenSource", "SetPenWidth", "SetBrushSource",
        "NewPath", "RectanglePath", "PaintPath"},
       {"SetBrushSource GrayLevel=ubyte(25)"}},
      {"brush and destination",
       Brush::Solid(RGB(0, 255, 0)),
       ROP3_PATINVERT,
       {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage", "SetBrushSource", "SetPenSource", "Rectangle"},
       {"SetBrushSource GrayLevel=ubyte(153)"}},
      {"no operation", Brush::Solid(0), ROP3_NOP, {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage"}, {}},
      // A hatch goes to the printer as a raster pattern.
      {"a hatch",
       Brush::Hatched(HS_CROSS, 0),
       ROP3_PATCOPY,
       {"SetROP", "SetSourceTxMode", "SetPaintTxMode", "SetClipToPage", "SetPenSource", "SetPenWidth",
        "SetColorSpace", "BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource", "NewPath",
        "RectanglePath", "PaintPath"},
       {"SetBrushSource PatternSelectID=sint16(10)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = PrintPage(Defaults(), [&](DeviceContext& dc) {
      // The same rectangle for every case, so any RectanglePath sent must carry it unchanged.
      EXPECT_TRUE(dc.PatBlt({100, 200, 150, 260}, c.brush, c.rop)) << GetLastError();
    });
    EXPECT_EQ(DrawingOperators(bytes), c.operators);
    // Blackness and whiteness go as gray 0 and 255 whatever the brush's colour; a no-operation
    // sends no brush at all.
    EXPECT_EQ(ItemsNamed(bytes, "SetBrushSource"), c.brushes);
    for (const auto& path : ItemsNamed(bytes, "RectanglePath"))
      EXPECT_EQ(path, "RectanglePath BoundingBox=sint16_box(100, 200, 150, 260)");
  }
}

TEST_F(XlRasterTest, AFlatImageIsSentAsOneRowStretchedToItsHeight) {
  // 100 x 50 pixels at 3 bytes: a stride of 300, already a multiple of 4, so rows need no padding.
  std::vector<std::uint8_t> flat(100 * 3 * 50);
  // Blue 200, green 100, red 50 in memory, which is RGB(50, 100, 200) below.
  for (size_t i = 0; i < flat.size(); i += 3) flat[i] = 200, flat[i + 1] = 100, flat[i + 2] = 50;
  Image image{100, 50, BMF_24BPP, flat.data(), 300, true, {}};
  auto images = Images(PrintPage(Defaults(), [&](DeviceContext& dc) {
    EXPECT_TRUE(dc.DrawImage(image, {10, 20, 110, 70}));
  }));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 100);
  // Every row is the same, so one row is sent and the printer stretches it to the full destination
  // height of 50.
  EXPECT_EQ(images[0].height, 1);
  EXPECT_EQ(images[0].destWidth, 100);
  EXPECT_EQ(images[0].destHeight, 50);
  EXPECT_EQ(images[0].Grays(), Bytes(100, GetGray(RGB(50, 100, 200))));
  EXPECT_EQ(images[0].compressMode, 1);
}

// ---- Stretching ---------------------------------------------------------------

TEST_F(XlRasterTest, StretchedImagesKeepTheirPixelsAndTakeTheDestinationSize) {
  TestImage t = Indexed(BMF_8BPP, 8, 10, 6, Palette(256));
  // The expected grays of a source rectangle, read backwards along a mirrored axis: for the part
  // turned both ways, from {2, 1, 7, 5}, the first pixel is source (6, 4).
  auto grays = [&](RECTL from, bool mirrorX, bool mirrorY) {
    Bytes out;
    for (LONG y = 0; y < from.bottom - from.top; ++y)
      for (LONG x = 0; x < from.right - from.left; ++x) {
        LONG sx = mirrorX ? from.right - 1 - x : from.left + x;
        LONG sy = mirrorY ? from.bottom - 1 - y : from.top + y;
        // colors holds 10 pixels per row of this 10 x 6 image.
        out.push_back(GetGray(t.colors[static_cast<size_t>(sy * 10 + sx)]));
      }
    return out;
  };
  const RECTL whole{0, 0, 10, 6};
  struct Case {
    const char* name;
    RECTL dest;
    RECTL from;
    bool mirrorX, mirrorY;
  } cases[] = {
      {"enlarged", {100, 200, 125, 260}, whole, false, false},
      {"reduced", {100, 200, 105, 203}, whole, false, false},
      {"mirrored left to right", {125, 200, 100, 260}, whole, true, false},
      {"upside down", {100, 260, 125, 200}, whole, false, true},
      {"a part of it", {100, 200, 150, 240}, {2, 1, 7, 5}, false, false},
      {"a part, turned", {150, 240, 100, 200}, {2, 1, 7, 5}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto images = Images(PrintPage(
        Defaults(), [&](DeviceContext& dc) { EXPECT_TRUE(dc.DrawImage(t.image, c.dest, &c.from)) << GetLastError(); }));
    ASSERT_EQ(images.size(), 1u);
    const XlImage& image = images[0];
    EXPECT_EQ(image.rop, ROP3_SRCCOPY);
    // The cursor is the lesser corner and the size the absolute extent: {125, 200, 100, 260} gives
    // x 100 and width 25.
    EXPECT_EQ(image.cursorX, std::min(c.dest.left, c.dest.right));
    EXPECT_EQ(image.cursorY, std::min(c.dest.top, c.dest.bottom));
    EXPECT_EQ(image.destWidth, std::abs(c.dest.right - c.dest.left));
    EXPECT_EQ(image.destHeight, std::abs(c.dest.bottom - c.dest.top));
    EXPECT_EQ(image.width, c.from.right - c.from.left);
    EXPECT_EQ(image.height, c.from.bottom - c.from.top);
    EXPECT_EQ(image.Grays(), grays(c.from, c.mirrorX, c.mirrorY));
  }
}

// ---- Clipping -------------------------------------------------------------------

TEST_F(XlRasterTest, RectangularClipIsSentAsAClipRectangle) {
  // A 60 x 60 image at 40..100 with a clip of 50..80, so the clip cuts it on all four sides.
  TestImage t = Indexed(BMF_8BPP, 8, 60, 60, Palette(256));
  std::string bytes = PrintPage(Defaults(), [&](DeviceContext& dc) {
    dc.SetClip({{50, 50, 80, 80}});
    EXPECT_TRUE(dc.DrawImage(t.image, {40, 40, 100, 100}));
  });
  EXPECT_EQ(ItemsNamed(bytes, "SetClipRectangle"),
            Lines{"SetClipRectangle BoundingBox=sint16_box(50, 50, 80, 80) ClipRegion=ubyte(0)"});
  auto images = Images(bytes);
  ASSERT_EQ(images.size(), 1u);
  // The message states the expectation: the pixels are not cut by the driver.
  EXPECT_EQ(images[0].Grays(), t.Grays()) << "the whole image, for the printer to clip";
}

TEST_F(XlRasterTest, ComplexClipIsSentAsTheOutlineOfItsRectangles) {
  TestImage t = Indexed(BMF_8BPP, 8, 60, 60, Palette(256));
  std::string bytes = PrintPage(Defaults(), [&](DeviceContext& dc) {
    // Two disjoint rectangles, which a single clip rectangle cannot express.
    dc.SetClip({{0, 0, 20, 20}, {40, 40, 60, 60}});
    EXPECT_TRUE(dc.DrawImage(t.image, {0, 0, 60, 60}));
    // Drawn twice with the same clip, to check the clip path is not sent again.
    EXPECT_TRUE(dc.DrawImage(t.image, {0, 0, 60, 60}));
  });
  Lines path{"SetCursor", "LineRelPath", "CloseSubPath"};
  Lines expected{"SetROP", "SetClipReplace"};  // (filled in below)
  Lines ops = DrawingOperators(bytes);
  // Each rectangle becomes its own closed subpath, and both must come before the one
  // SetClipReplace.
  Lines clip{"NewPath", "SetColorSpace", "SetBrushSource", "SetPenSource", "SetPenWidth"};
  clip.insert(clip.end(), path.begin(), path.end());
  clip.insert(clip.end(), path.begin(), path.end());
  clip.push_back("SetClipReplace");
  auto at = std::search(ops.begin(), ops.end(), clip.begin(), clip.end());
  EXPECT_NE(at, ops.end()) << "the clip path";
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "SetClipReplace"), 1) << "sent once for both calls";
  // The second and third cursors are the rectangles' top-left corners.
  EXPECT_EQ(ItemsNamed(bytes, "SetCursor").at(1), "SetCursor Point=sint16_xy(0, 0)");
  EXPECT_EQ(ItemsNamed(bytes, "SetCursor").at(2), "SetCursor Point=sint16_xy(40, 40)");
  // Each rectangle: three steps from its corner, in signed bytes.
  auto job = k460::pclxl::ParseJob(bytes);
  for (const auto& item : job.items) {
    const auto* op = std::get_if<k460::pclxl::Operator>(&item);
    if (!op || op->code != 0x9D) continue;
    EXPECT_EQ(Num(*op, 0x4D), 3);
    EXPECT_EQ(Num(*op, 0x50), 1);
    // Three steps of an x and a y byte each.
    ASSERT_EQ(op->dataLength, 6u);
    Bytes steps(bytes.begin() + static_cast<std::ptrdiff_t>(op->dataOffset),
                bytes.begin() + static_cast<std::ptrdiff_t>(op->dataOffset + 6));
    // As signed bytes: right 20, down 20, then 0xEC = -20 back left; closing the subpath draws the
    // last side. Both 20 x 20 rectangles give the same bytes.
    EXPECT_EQ(steps, (Bytes{20, 0, 0, 20, 0xEC, 0}));
  }
  // One image per DrawImage call, both cut by the same clip.
  EXPECT_EQ(Images(bytes).size(), 2u);
}

// ---- Raster graphics mode: bands -------------------------------------------------

TEST_F(XlRasterTest, BandedImagesAreSentInPageCoordinatesClippedToEachBand) {
  // Drawn from y 1000 to 1300, so it crosses the band edge the expected clips put at 1100.
  TestImage t = Indexed(BMF_8BPP, 8, 40, 300, Palette(256));
  std::string bytes = PrintPage(Defaults(true), [&](DeviceContext& dc) {
    EXPECT_TRUE(dc.DrawImage(t.image, {100, 1000, 140, 1300}));
  });
  auto images = Images(bytes);
  ASSERT_EQ(images.size(), 2u) << "the image touches two bands";
  // The first band's clip stops at its edge; the second covers the rest down to 1300.
  EXPECT_EQ(images[0].clip, "SetClipRectangle BoundingBox=sint16_box(100, 1000, 140, 1100) ClipRegion=ubyte(0)");
  EXPECT_EQ(images[1].clip, "SetClipRectangle BoundingBox=sint16_box(100, 1100, 140, 1300) ClipRegion=ubyte(0)");
  // Both copies keep the image's page position and all its pixels, so only the band clips decide
  // what prints.
  for (const XlImage& image : images) {
    EXPECT_EQ(image.cursorX, 100);
    EXPECT_EQ(image.cursorY, 1000);
    EXPECT_EQ(image.Grays(), t.Grays());
  }
}

TEST_F(XlRasterTest, BandedComplexClipSendsEachVisiblePieceOnItsOwn) {
  TestImage t = Indexed(BMF_8BPP, 8, 30, 30, Palette(256));
  struct Case {
    const char* name;
    RECTL dest;
    RECTL piece1Source, piece2Source;
  } cases[] = {
      {"at its own size", {0, 1200, 30, 1230}, {0, 0, 10, 10}, {20, 20, 30, 30}},
      {"stretched twice", {0, 1200, 60, 1260}, {0, 0, 5, 5}, {10, 10, 15, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = PrintPage(Defaults(true), [&](DeviceContext& dc) {
      dc.SetClip({{0, 1200, 10, 1210}, {20, 1220, 30, 1230}});
      EXPECT_TRUE(dc.DrawImage(t.image, c.dest));
    });
    // In raster graphics mode the complex clip becomes separate images rather than a clip path.
    EXPECT_TRUE(ItemsNamed(bytes, "SetClipReplace").empty());
    auto images = Images(bytes);
    ASSERT_EQ(images.size(), 2u);
    const RECTL pieces[] = {{0, 1200, 10, 1210}, {20, 1220, 30, 1230}};
    const RECTL sources[] = {c.piece1Source, c.piece2Source};
    for (int i = 0; i < 2; ++i) {
      const XlImage& image = images[static_cast<size_t>(i)];
      EXPECT_EQ(image.clip, "SetClipToPage") << "no older clip cuts the pieces";
      EXPECT_EQ(image.cursorX, pieces[i].left);
      EXPECT_EQ(image.cursorY, pieces[i].top);
      EXPECT_EQ(image.destWidth, 10);
      EXPECT_EQ(image.destHeight, 10);
      const RECTL& s = sources[i];
      ASSERT_EQ(image.width, s.right - s.left);
      ASSERT_EQ(image.height, s.bottom - s.top);
      Bytes expected;
      for (LONG y = s.top; y < s.bottom; ++y)
        for (LONG x = s.left; x < s.right; ++x) expected.push_back(GetGray(t.colors[static_cast<size_t>(y * 30 + x)]));
      EXPECT_EQ(image.Grays(), expected);
    }
  }
}

TEST_F(XlRasterTest, BandedFillsAndEngineResultsLandOnThePage) {
  std::string bytes = PrintPage(Defaults(true), [&](DeviceContext& dc) {
    // This rectangle straddles the band edge at 1100, so it is painted once per band, each time
    // under that band's clip.
    EXPECT_TRUE(dc.PatBlt({0, 1050, 100, 1150}, Brush::Solid(0), ROP3_BLACKNESS));
    // An 8 x 2 strip inside a single band, whose result must come from the engine.
    EXPECT_TRUE(dc.PatBlt({0, 2300, 8, 2302}, Brush::Solid(0), ROP3_DSTINVERT));
  });
  EXPECT_EQ(ItemsNamed(bytes, "RectanglePath"), Lines(2, "RectanglePath BoundingBox=sint16_box(0, 1050, 100, 1150)"));
  EXPECT_EQ(ItemsNamed(bytes, "SetClipRectangle"),
            (Lines{"SetClipRectangle BoundingBox=sint16_box(0, 1050, 100, 1100) ClipRegion=ubyte(0)",
                   "SetClipRectangle BoundingBox=sint16_box(0, 1100, 100, 1150) ClipRegion=ubyte(0)"}));
  // The inverted white page comes back from the engine: black, drawn as it is.
  auto images = Images(bytes);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rop, ROP3_SRCCOPY);
  EXPECT_EQ(images[0].cursorY, 2300);
  EXPECT_EQ(images[0].clip, "SetClipToPage") << "the call lies inside its band";
  // The two rows are alike, so a single row of 8 black pixels is sent.
  EXPECT_EQ(images[0].Grays(), Bytes(8, 0));
}

}  // namespace
}  // namespace xltest
