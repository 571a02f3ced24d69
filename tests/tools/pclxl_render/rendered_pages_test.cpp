// The renderer on small hand-written pages, each with the pixels it must
// produce: fills and fill rules, strokes with dashes and caps, raster
// patterns, raster operations and transparency, clips, images of every
// pixel form, shapes, orientation and the page's coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/tools/pclxl_render/xl_test_writer.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace k460::testing {
namespace {

using namespace xl;

// Every pixel of the box must have this gray.
struct Region {
  // A half-open box, x0 ≤ x < x1 and y0 ≤ y < y1, matching how the test loops walk it. Gray is
  // compared exactly.
  int x0, y0, x1, y1;
  int gray;
};

struct PageCase {
  const char* name;
  // Runs between the page's start and its closing PageCopies and EndPage, which Job adds.
  std::function<void(Writer&)> draw;  // on a page of 1 × 1 inch at 100 units per inch: 100 × 100 pixels
  // Regions are checked first. If `pixel` is set, it is then applied to every pixel of the page as
  // well.
  std::vector<Region> regions = {};
  // Or the gray of every pixel (-1: any).
  std::function<int(int x, int y)> pixel = nullptr;
  // The page must render at 100 pixels per inch, so 1 × 2 inches must come out as 100 × 200
  // pixels.
  float widthInches = 1, heightInches = 1;
  // Passed on to BeginPageOf; the landscape case uses 1.
  std::uint8_t orientation = 0;
};

// ---- Drawing helpers of the cases ----------------------------------------

void Brush(Writer& w, std::uint8_t gray) {
  // Sets a gray color space, then a solid brush of `gray`. It also removes the pen, so shapes are
  // filled without an outline.
  w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace);
  w.UByte(gray).Attr(at::GrayLevel).Op(op::SetBrushSource);
  w.UByte(0).Attr(at::NullPen).Op(op::SetPenSource);
}

// The mirror of Brush: it removes the brush, so paths are only stroked.
void Pen(Writer& w, std::uint8_t gray, std::uint16_t width) {
  w.UByte(0).Attr(at::NullBrush).Op(op::SetBrushSource);
  w.UByte(gray).Attr(at::GrayLevel).Op(op::SetPenSource);
  w.UInt16(width).Attr(at::PenWidth).Op(op::SetPenWidth);
}

void Rect(Writer& w, int x1, int y1, int x2, int y2) {
  w.SInt16Box(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
              static_cast<std::int16_t>(y2))
      .Attr(at::BoundingBox)
      .Op(op::Rectangle);
}

void Cursor(Writer& w, int x, int y) {
  w.SInt16XY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)).Attr(at::Point).Op(op::SetCursor);
}

// A line or relative line path with embedded 16-bit (PointType 3) or
// signed-byte (PointType 1) points.
void Polyline(Writer& w, std::uint8_t code, const std::vector<std::pair<int, int>>& points, bool bytes = false) {
  // Coordinates are written low byte first. With `bytes`, only the low byte is kept, so -80
  // becomes 0xB0, its two's-complement signed byte.
  std::string data;
  for (auto [x, y] : points) {
    for (int v : {x, y}) {
      data += static_cast<char>(v & 0xFF);
      if (!bytes) data += static_cast<char>((v >> 8) & 0xFF);
    }
  }
  // The point count and point type are attributes of the path operator. The packed points follow
  // it as embedded data.
  w.UInt16(static_cast<std::uint16_t>(points.size())).Attr(at::NumberOfPoints).UByte(bytes ? 1 : 3).Attr(at::PointType);
  w.Op(code).Data(data);
}

// The page's 2 × 2 checker pattern 7 (black top left), DestinationSize d × d.
void CheckerPattern(Writer& w, std::uint16_t d) {
  // One byte per pixel (ColorDepth 2), as the four data bytes for 2 × 2 pixels show.
  // DestinationSize d spreads the two source pixels over d units, so with d = 8 each cell is 4
  // units, matching the (x / 4 + y / 4) % 2 checks.
  w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(2).Attr(at::SourceWidth);
  w.UInt16(2).Attr(at::SourceHeight).UInt16XY(d, d).Attr(at::DestinationSize).SInt16(7).Attr(at::PatternDefineID);
  w.UByte(1).Attr(at::PatternPersistence).Op(op::BeginRastPattern);
  w.UInt16(0).Attr(at::StartLine).UInt16(2).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
  // PadBytesMultiple 1 keeps each 2-byte row unpadded. Rows 00 FF and FF 00 put black at the top
  // left and bottom right.
  w.UByte(1).Attr(at::PadBytesMultiple).Op(op::ReadRastPattern).Data(std::string("\x00\xFF\xFF\x00", 4));
  w.Op(op::EndRastPattern);
}

// An image at the cursor: `mapping` 0 direct or 1 indexed, `depth` 0/1/2.
void Image(Writer& w, std::uint8_t mapping, std::uint8_t depth, int width, int height, int dw, int dh,
           std::uint8_t compress, const std::string& data) {
  w.UByte(mapping).Attr(at::ColorMapping).UByte(depth).Attr(at::ColorDepth);
  w.UInt16(static_cast<std::uint16_t>(width)).Attr(at::SourceWidth);
  w.UInt16(static_cast<std::uint16_t>(height)).Attr(at::SourceHeight);
  w.UInt16XY(static_cast<std::uint16_t>(dw), static_cast<std::uint16_t>(dh)).Attr(at::DestinationSize);
  w.Op(op::BeginImage);
  w.UInt16(0).Attr(at::StartLine).UInt16(static_cast<std::uint16_t>(height)).Attr(at::BlockHeight);
  w.UByte(compress).Attr(at::CompressMode).Op(op::ReadImage).Data(data);
  w.Op(op::EndImage);
}

void Palette(Writer& w, const std::vector<std::uint8_t>& grays) {
  // Each palette entry is one byte of gray, and index i paints grays[i]. The palette takes effect
  // only through SetColorSpace.
  w.UByte(1).Attr(at::ColorSpace).UByte(2).Attr(at::PaletteDepth).UByteArray(grays).Attr(at::PaletteData);
  w.Op(op::SetColorSpace);
}

// 0xCC copies the source, and 0xA0 ANDs the brush with the page, as the cases below show.
void Rop(Writer& w, std::uint8_t rop) { w.UByte(rop).Attr(at::ROP3).Op(op::SetROP); }

// The five points of a star around (50, 50), every second corner in turn.
std::vector<std::pair<int, int>> Star() {
  // The angle starts at -90°, the top of the page since y grows downward, and steps 144°. This
  // visits every second corner of a pentagon of radius 40, so the edges cross. For example, k = 0
  // gives (50, 10) and k = 1 gives (74, 82).
  std::vector<std::pair<int, int>> points;
  for (int k = 0; k < 5; ++k) {
    const double a = (-90 + 144 * k) * std::numbers::pi / 180;
    points.emplace_back(static_cast<int>(std::lround(50 + 40 * std::cos(a))),
                        static_cast<int>(std::lround(50 + 40 * std::sin(a))));
  }
  return points;
}

void StarFill(Writer& w, std::uint8_t fillMode) {
  Brush(w, 0);
  // The fill mode decides the pentagon where the star's edges cross: the even-odd case below
  // expects its centre white, the winding case black.
  w.UByte(fillMode).Attr(at::FillMode).Op(op::SetFillMode);
  const auto star = Star();
  w.Op(op::NewPath);
  Cursor(w, star[0].first, star[0].second);
  // The path starts at the first corner and runs a line through the other four. CloseSubPath then
  // adds the fifth edge back to the start.
  Polyline(w, op::LinePath, {star.begin() + 1, star.end()});
  w.Op(op::CloseSubPath).Op(op::PaintPath);
}

void DashedLine(Writer& w, std::uint16_t offset) {
  // A 4-unit pen around y = 50 covers rows 48 to 51, the band DashRegions checks. Cap style 0
  // keeps each dash to its exact length. The pattern is 10 on and 5 off, starting at x = 10, so
  // dashes run 10–20, 25–35 and so on, and the last is cut at 90. An offset of 5 starts 5 units
  // into the first dash, giving 10–15 and then 20–30.
  Pen(w, 0, 4);
  w.UByte(0).Attr(at::LineCapStyle).Op(op::SetLineCap);
  w.UInt16Array({10, 5}).Attr(at::LineDashStyle).UInt16(offset).Attr(at::DashOffset).Op(op::SetLineDash);
  w.Op(op::NewPath);
  Cursor(w, 10, 50);
  w.SInt16XY(90, 50).Attr(at::EndPoint).Op(op::LinePath).Op(op::PaintPath);
}

// Regions of a row band [48, 52) along x: `on` runs black, the rest of the
// band and of the page white.
std::vector<Region> DashRegions(const std::vector<std::pair<int, int>>& on) {
  // These four white boxes are fixed: above the band, below it, and left and right of the line's
  // ends. The loop then fills the band from x = 10, adding a white gap only where a run starts
  // past the last one's end. For example, runs {10, 20} and {25, 35} give black 10–20, white 20–25
  // and black 25–35. Runs must be in ascending order.
  std::vector<Region> r = {{0, 0, 100, 48, 255}, {0, 52, 100, 100, 255}, {0, 48, 10, 52, 255}, {90, 48, 100, 52, 255}};
  int x = 10;
  for (auto [a, b] : on) {
    if (a > x) r.push_back({x, 48, a, 52, 255});
    r.push_back({a, 48, b, 52, 0});
    x = b;
  }
  return r;
}

// Background gray everywhere, then a triangle clip of corners (10, 10),
// (90, 10), (10, 90) set by `clipOperator` with `region`.
void TriangleClip(Writer& w, std::uint8_t clipOperator, std::uint8_t region) {
  // The triangle's long side is x + y = 100. Region 0 keeps its interior and 1 its exterior, as
  // the clip cases expect.
  w.Op(op::NewPath);
  Cursor(w, 10, 10);
  Polyline(w, op::LinePath, {{90, 10}, {10, 90}});
  w.Op(op::CloseSubPath).UByte(region).Attr(at::ClipRegion).Op(clipOperator);
}

void ClipRectangle(Writer& w, int x1, int y1, int x2, int y2, std::uint8_t region) {
  w.SInt16Box(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
              static_cast<std::int16_t>(y2))
      .Attr(at::BoundingBox)
      .UByte(region)
      .Attr(at::ClipRegion)
      .Op(op::SetClipRectangle);
}

// This rounds toward negative infinity, unlike integer `/`. At x = 0, (0 - 2) / 4 gives cell -1,
// not 0, which keeps the shifted checker correct at the left edge.
int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

// ---- The cases ------------------------------------------------------------

const std::vector<PageCase>& Cases() {
  // The vector is static, so it is built once and the references handed to ValuesIn and GetParam
  // stay valid.
  static const std::vector<PageCase> cases = {
      {"FilledRectangle",
       [](Writer& w) {
         Brush(w, 0);
         // The black box and the four white boxes around it together cover every pixel of the
         // page.
         Rect(w, 10, 20, 40, 50);
       },
       {{10, 20, 40, 50, 0},
        {0, 0, 100, 20, 255},
        {0, 50, 100, 100, 255},
        {0, 20, 10, 50, 255},
        {40, 20, 100, 50, 255}}},
      {"EvenOddStarLeavesItsCentreWhite", [](Writer& w) { StarFill(w, 1); },
       {{47, 47, 53, 53, 255}, {49, 16, 51, 20, 0}, {0, 0, 12, 12, 255}, {88, 88, 100, 100, 255}}},
      {"WindingStarFillsItsCentre", [](Writer& w) { StarFill(w, 0); },
       {{47, 47, 53, 53, 0}, {49, 16, 51, 20, 0}, {0, 0, 12, 12, 255}, {88, 88, 100, 100, 255}}},
      {"DashedStroke", [](Writer& w) { DashedLine(w, 0); },
       DashRegions({{10, 20}, {25, 35}, {40, 50}, {55, 65}, {70, 80}, {85, 90}})},
      {"DashedStrokeWithOffset", [](Writer& w) { DashedLine(w, 5); },
       DashRegions({{10, 15}, {20, 30}, {35, 45}, {50, 60}, {65, 75}, {80, 90}})},
      {"RoundCapsReachPastTheEnds",
       [](Writer& w) {
         Pen(w, 0, 10);
         // Round caps of a 10-unit pen reach 5 units past the ends, to x = 25 and x = 75. Pixels
         // 27–28 and 71–72 must be black, and those from 76 outward white.
         w.UByte(1).Attr(at::LineCapStyle).Op(op::SetLineCap).Op(op::NewPath);
         Cursor(w, 30, 50);
         w.SInt16XY(70, 50).Attr(at::EndPoint).Op(op::LinePath).Op(op::PaintPath);
       },
       {{27, 49, 29, 51, 0}, {71, 49, 73, 51, 0}, {20, 40, 24, 60, 255}, {76, 40, 80, 60, 255}, {40, 46, 60, 54, 0}}},
      {"PatternFillScaledToItsDestinationSize",
       [](Writer& w) {
         CheckerPattern(w, 8);
         // Selects the pattern just defined with ID 7 as the brush.
         w.SInt16(7).Attr(at::PatternSelectID).Op(op::SetBrushSource);
         w.UByte(0).Attr(at::NullPen).Op(op::SetPenSource);
         Rect(w, 0, 0, 40, 40);
       },
       {},
       [](int x, int y) { return x >= 40 || y >= 40 ? 255 : (x / 4 + y / 4) % 2 == 0 ? 0 : 255; }},
      {"PatternTiledFromItsOrigin",
       [](Writer& w) {
         CheckerPattern(w, 8);
         // PatternOrigin (2, 0) moves the tiling 2 units right, so the check uses x - 2.
         w.SInt16(7).Attr(at::PatternSelectID).SInt16XY(2, 0).Attr(at::PatternOrigin).Op(op::SetBrushSource);
         w.UByte(0).Attr(at::NullPen).Op(op::SetPenSource);
         Rect(w, 0, 0, 40, 40);
       },
       {},
       [](int x, int y) { return x >= 40 || y >= 40 ? 255 : (FloorDiv(x - 2, 4) + y / 4) % 2 == 0 ? 0 : 255; }},
      {"Rop0xA0AndsTheBrushWithThePage",
       [](Writer& w) {
         // The first rectangle is drawn before the ROP is set, so the page keeps 0xCC. Where the
         // two overlap (x 40 to 59), 0xCC AND 0xAA gives 0x88. On white page, 255 AND 0xAA leaves
         // 0xAA.
         Brush(w, 0xCC);
         Rect(w, 0, 0, 60, 100);
         Rop(w, 0xA0);
         Brush(w, 0xAA);
         Rect(w, 40, 0, 100, 100);
       },
       {{0, 0, 40, 100, 0xCC}, {40, 0, 60, 100, 0x88}, {60, 0, 100, 100, 0xAA}}},
      {"TransparentPaintModeKeepsThePageUnderWhitePatternPixels",
       [](Writer& w) {
         Brush(w, 100);
         Rect(w, 0, 0, 100, 100);
         // With paint transparency on, the pattern's white cells leave the gray 100 underneath,
         // and only its black cells paint 0.
         w.UByte(1).Attr(at::TxMode).Op(op::SetPaintTxMode);
         CheckerPattern(w, 8);
         w.SInt16(7).Attr(at::PatternSelectID).Op(op::SetBrushSource);
         Rect(w, 0, 0, 40, 40);
       },
       {},
       [](int x, int y) { return x >= 40 || y >= 40 ? 100 : (x / 4 + y / 4) % 2 == 0 ? 0 : 100; }},
      {"TransparentSourceModeKeepsThePageUnderWhiteImagePixels",
       [](Writer& w) {
         Brush(w, 100);
         Rect(w, 0, 0, 100, 100);
         Brush(w, 0);
         // With source transparency on and ROP 0xCC copying the source, FF pixels leave the page's
         // 100, while 00 and 0x40 paint themselves. Each of the 4 source pixels covers a 10 × 10
         // box from (10, 10).
         w.UByte(1).Attr(at::TxMode).Op(op::SetSourceTxMode);
         Rop(w, 0xCC);
         Cursor(w, 10, 10);
         Image(w, 0, 2, 4, 1, 40, 10, 0, std::string("\xFF\x00\xFF\x40", 4));
       },
       {{10, 10, 20, 20, 100}, {20, 10, 30, 20, 0}, {30, 10, 40, 20, 100}, {40, 10, 50, 20, 0x40},
        {0, 20, 100, 100, 100}}},
      // One-bit direct gray under ROP 0xE2 (the source's white bits take the
      // brush, its black ones leave the page): glyphs drawn as images.
      {"OneBitDirectImageSelectsTheBrush",
       [](Writer& w) {
         Brush(w, 100);
         Rect(w, 0, 0, 100, 100);
         Brush(w, 0);
         Rop(w, 0xE2);
         Cursor(w, 10, 10);
         // 0xA0 is the bits 1010 for the four pixels. The remaining 3 bytes pad the row to 4. Set
         // bits take the black brush, and clear bits keep the page's 100.
         Image(w, 0, 0, 4, 1, 40, 10, 0, std::string("\xA0\x00\x00\x00", 4));
       },
       {{10, 10, 20, 20, 0}, {20, 10, 30, 20, 100}, {30, 10, 40, 20, 0}, {40, 10, 50, 20, 100},
        {0, 20, 100, 100, 100}}},
      {"ClipRectangleInterior",
       [](Writer& w) {
         // Region 0 keeps painting inside the box only, so the full-page rectangle shows only
         // there.
         ClipRectangle(w, 20, 30, 60, 70, 0);
         Brush(w, 0);
         Rect(w, 0, 0, 100, 100);
       },
       {{20, 30, 60, 70, 0},
        {0, 0, 100, 30, 255},
        {0, 70, 100, 100, 255},
        {0, 30, 20, 70, 255},
        {60, 30, 100, 70, 255}}},
      {"ClipRectangleExteriorReplacesTheClip",
       [](Writer& w) {
         ClipRectangle(w, 0, 0, 10, 10, 0);
         // If the clips were intersected, nothing would be painted. Because the exterior clip
         // replaces the first, the old 0–10 box comes out black too.
         ClipRectangle(w, 20, 30, 60, 70, 1);
         Brush(w, 0);
         Rect(w, 0, 0, 100, 100);
       },
       {{20, 30, 60, 70, 255}, {0, 0, 100, 30, 0}, {0, 70, 100, 100, 0}, {0, 30, 20, 70, 0}, {60, 30, 100, 70, 0}}},
      {"ClipPathReplacesTheClip",
       [](Writer& w) {
         ClipRectangle(w, 0, 0, 20, 20, 0);
         // The box (40–59, 12–19) lies outside the earlier 20 × 20 clip but inside the triangle.
         // It must be black, which shows the first clip was discarded.
         TriangleClip(w, op::SetClipReplace, 0);
         Brush(w, 0);
         w.Op(op::NewPath);
         Rect(w, 0, 0, 100, 100);
       },
       {{12, 12, 30, 30, 0}, {40, 12, 60, 20, 0}, {60, 60, 100, 100, 255}, {0, 0, 100, 9, 255}}},
      {"ClipPathExterior",
       [](Writer& w) {
         // The triangle starts at y = 10, so rows 0–8 lie outside it and must be black.
         TriangleClip(w, op::SetClipReplace, 1);
         Brush(w, 0);
         Rect(w, 0, 0, 100, 100);
       },
       {{12, 12, 30, 30, 255}, {60, 60, 100, 100, 0}, {0, 0, 100, 9, 0}}},
      {"ClipPathIntersectsTheClip",
       [](Writer& w) {
         ClipRectangle(w, 0, 0, 50, 100, 0);
         // The box (52–69, 11–19) lies inside the triangle but right of the x = 50 clip, so the
         // intersection leaves it white.
         TriangleClip(w, op::SetClipIntersect, 0);
         Brush(w, 0);
         Rect(w, 0, 0, 100, 100);
       },
       {{12, 12, 30, 30, 0}, {52, 11, 70, 20, 255}, {60, 60, 100, 100, 255}}},
      {"PopGSBringsBackTheClip",
       [](Writer& w) {
         // The clip set after PushGS belongs to the saved state, so PopGS drops it and the full
         // page is painted.
         w.Op(op::PushGS);
         ClipRectangle(w, 0, 0, 10, 10, 0);
         w.Op(op::PopGS);
         Brush(w, 0);
         Rect(w, 0, 0, 100, 100);
       },
       {{0, 0, 100, 100, 0}}},
      {"RunLengthImageOfOneBitPixels",
       [](Writer& w) {
         Brush(w, 128);
         Rect(w, 0, 0, 100, 100);
         Brush(w, 0);
         Rop(w, 0xCC);
         // Index 0 paints black and index 1 paints white. Each of the 8 × 2 source pixels covers a
         // 2 × 2 box from (20, 30). So 0x0F gives four black pixels (x 20–27) and four white ones
         // (x 28–35).
         Palette(w, {0, 255});
         Cursor(w, 20, 30);
         // Rows 0x0F and 0xF0, each padded to 4 bytes: a literal packet and
         // a run of three zeros.
         Image(w, 1, 0, 8, 2, 16, 4, 1, std::string("\x00\x0F\xFE\x00\x00\xF0\xFE\x00", 8));
       },
       {{20, 30, 28, 32, 0}, {28, 30, 36, 32, 255}, {20, 32, 28, 34, 255}, {28, 32, 36, 34, 0},
        {0, 0, 100, 30, 128}, {0, 34, 100, 100, 128}, {36, 30, 100, 34, 128}}},
      {"PaletteImageOfFourBitPixels",
       [](Writer& w) {
         Rop(w, 0xCC);
         std::vector<std::uint8_t> grays;
         // A palette step of 17 maps index 5 to 85, A to 170 and F to 255.
         for (int i = 0; i < 16; ++i) grays.push_back(static_cast<std::uint8_t>(i * 17));
         Palette(w, grays);
         Cursor(w, 10, 10);
         // The high nibble comes first: 0x0F is indices 0 and F, and 0x5A is 5 and A. No brush is
         // set, so the rest of the page stays 255.
         Image(w, 1, 1, 4, 1, 40, 10, 0, std::string("\x0F\x5A\x00\x00", 4));
       },
       {{10, 10, 20, 20, 0}, {20, 10, 30, 20, 255}, {30, 10, 40, 20, 85}, {40, 10, 50, 20, 170},
        {0, 20, 100, 100, 255}}},
      {"DeltaRowImage",
       [](Writer& w) {
         Rop(w, 0xCC);
         Cursor(w, 10, 10);
         // Row 0 replaces its 4 bytes; row 1 only its second byte.
         Image(w, 0, 2, 4, 2, 40, 20, 3, std::string("\x05\x00\x60\x00\x55\xAA\xFF" "\x02\x00\x01\x00", 11));
       },
       {{10, 10, 20, 30, 0}, {20, 10, 30, 20, 85}, {20, 20, 30, 30, 0}, {30, 10, 40, 30, 170}, {40, 10, 50, 30, 255}}},
      {"RgbImageBecomesGrayByLuminance",
       [](Writer& w) {
         Rop(w, 0xCC);
         // With ColorSpace 2, each pixel takes 3 bytes, so the 9-byte row is padded to 12.
         w.UByte(2).Attr(at::ColorSpace).Op(op::SetColorSpace);
         Cursor(w, 10, 10);
         // Pure red, green and blue give 76, 150 and 29. These match luminance weights of about
         // 0.299, 0.587 and 0.114 times 255.
         Image(w, 0, 2, 3, 1, 30, 10, 0, std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12));
       },
       {{10, 10, 20, 20, 76}, {20, 10, 30, 20, 150}, {30, 10, 40, 20, 29}}},
      {"EllipseInItsBox",
       [](Writer& w) {
         Brush(w, 0);
         // The centre (50, 40) and the left end of the horizontal axis must be black. The box's
         // corners fall outside the ellipse and must be white.
         w.SInt16Box(20, 20, 80, 60).Attr(at::BoundingBox).Op(op::Ellipse);
       },
       {{45, 35, 55, 45, 0}, {20, 20, 24, 24, 255}, {76, 56, 80, 60, 255}, {22, 38, 30, 42, 0}}},
      {"RoundRectangleRoundsItsCorners",
       [](Writer& w) {
         Brush(w, 0);
         // A 40 × 40 corner ellipse rounds each corner with radius 20. This leaves the 4 × 4
         // corner boxes white while the central cross stays filled.
         w.SInt16Box(10, 10, 90, 90).Attr(at::BoundingBox).SInt16XY(40, 40).Attr(at::EllipseDimension);
         w.Op(op::RoundRectangle);
       },
       {{10, 10, 14, 14, 255}, {86, 86, 90, 90, 255}, {10, 30, 90, 70, 0}, {30, 10, 70, 90, 0}}},
      {"PieCounterclockwiseFromRightToTop",
       [](Writer& w) {
         Brush(w, 0);
         w.SInt16Box(10, 10, 90, 90).Attr(at::BoundingBox).SInt16XY(90, 50).Attr(at::StartPoint);
         // The start (90, 50) is the box's right and the end (50, 10) is its top. With 1 in
         // attribute 0x41, only the upper-right quarter must be filled.
         w.SInt16XY(50, 10).Attr(at::EndPoint).UByte(1).Attr(0x41).Op(op::Pie);
       },
       {{60, 25, 75, 40, 0}, {25, 25, 40, 40, 255}, {25, 60, 40, 75, 255}, {60, 60, 75, 75, 255}}},
      {"PieClockwiseFromRightToTop",
       [](Writer& w) {
         Brush(w, 0);
         w.SInt16Box(10, 10, 90, 90).Attr(at::BoundingBox).SInt16XY(90, 50).Attr(at::StartPoint);
         // The same pie with 0 in attribute 0x41 must fill the other three quarters and leave the
         // upper right white.
         w.SInt16XY(50, 10).Attr(at::EndPoint).UByte(0).Attr(0x41).Op(op::Pie);
       },
       {{60, 25, 75, 40, 255}, {25, 25, 40, 40, 0}, {25, 60, 40, 75, 0}, {60, 60, 75, 75, 0}}},
      {"RelativeLinesOfSignedBytes",
       [](Writer& w) {
         Brush(w, 0);
         w.Op(op::NewPath);
         Cursor(w, 10, 10);
         // From the cursor at (10, 10), the relative steps reach (90, 10), (90, 90) and (10, 90).
         // The negative step travels as a single signed byte.
         Polyline(w, op::LineRelPath, {{80, 0}, {0, 80}, {-80, 0}}, true);
         w.Op(op::CloseSubPath).Op(op::PaintPath);
       },
       {{10, 10, 90, 90, 0}, {0, 0, 100, 10, 255}, {0, 90, 100, 100, 255}}},
      {"BezierBulgesTowardItsControlPoints",
       [](Writer& w) {
         Brush(w, 0);
         w.Op(op::NewPath);
         Cursor(w, 10, 80);
         // Both control points lie at y = 0, which pulls the middle of the curve up toward the top
         // of the page.
         w.SInt16XY(10, 0).Attr(at::ControlPoint1).SInt16XY(90, 0).Attr(at::ControlPoint2);
         w.SInt16XY(90, 80).Attr(at::EndPoint).Op(op::BezierPath).Op(op::CloseSubPath).Op(op::PaintPath);
       },
       // The curve's top lies at y = 80 - 0.75 * 80 = 20.
       {{45, 22, 55, 78, 0}, {45, 10, 55, 18, 255}, {10, 10, 16, 40, 255}}},
      {"PageOriginAndScale",
       [](Writer& w) {
         // The origin moves to (50, 50) and then units double, so the 10 × 5 rectangle lands at
         // 50–69 × 50–59.
         w.SInt16XY(50, 50).Attr(at::PageOrigin).Op(op::SetPageOrigin);
         w.Real32XY(2, 2).Attr(at::PageScale).Op(op::SetPageScale);
         Brush(w, 0);
         Rect(w, 0, 0, 10, 5);
       },
       {{50, 50, 70, 60, 0}, {0, 0, 100, 50, 255}, {0, 60, 100, 100, 255}, {70, 50, 100, 60, 255}}},
      {"LandscapePageTurnedOnThePortraitSheet",
       [](Writer& w) {
         Brush(w, 0);
         // The landscape page is 200 units wide and 100 high on a 100 × 200 sheet. Page x runs up
         // the sheet from its bottom, and page y runs right. So x 0–10 becomes rows 190–199, and y
         // 0–20 becomes columns 0–19.
         Rect(w, 0, 0, 10, 20);
       },
       {{0, 190, 20, 200, 0}, {0, 0, 100, 190, 255}, {20, 190, 100, 200, 255}},
       {},
       1,
       2,
       1},
  };
  return cases;
}

std::string Job(const PageCase& c) {
  Writer w = SessionStart();
  BeginPageOf(w, c.widthInches, c.heightInches, c.orientation);
  c.draw(w);
  // Every case ends its one page with a single copy.
  w.UInt16(1).Attr(at::PageCopies).Op(op::EndPage);
  return SessionEnd(w);
}

class RenderedPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(RenderedPage, HasThePixelsItMust) {
  const PageCase& c = GetParam();
  // The job is rendered in memory, at the renderer's default 100 pixels per inch.
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(Job(c));
  ASSERT_EQ(rendered.error, "");
  ASSERT_EQ(rendered.pages.size(), 1u);
  const pclxl_render::Page& page = rendered.pages[0];
  ASSERT_EQ(page.width, static_cast<int>(c.widthInches * 100));
  ASSERT_EQ(page.height, static_cast<int>(c.heightInches * 100));
  // All mismatches are counted, but only the first 8 are reported, so one broken case does not
  // flood the log.
  int wrong = 0;
  auto check = [&](int x, int y, int want) {
    // A negative `want` accepts any gray.
    if (want < 0 || page.At(x, y) == want) return;
    if (++wrong <= 8) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(page.At(x, y)) << ", not " << want;
  };
  for (const Region& r : c.regions)
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) check(x, y, r.gray);
  if (c.pixel) {
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) check(x, y, c.pixel(x, y));
  }
  EXPECT_EQ(wrong, 0) << "pixels not as they must be";
}

// Each case's name becomes the test's name, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RenderedPage, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k460::testing
