// The printer's resident fonts as xlgraph offers them: the device-font
// table, the metrics resources measured from the installed fonts (checked
// here against those fonts read with FreeType), the engine's font queries,
// and the fonts a device context on xlgraph offers to applications.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_engine_page.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_test_support.h"

namespace xltest {
namespace {

// Checks the printer's resident fonts as the driver hands them to the graphics engine: the table
// of face and printer names, the metrics resources loaded when a device is enabled, and the entry
// points that query faces, glyph data, kerning pairs and extents. Expected metrics come from
// installed fonts with the same measurements, read through FreeType by RealFont and scaled to the
// driver's 2048-unit em. XlFontsTest enables a device in a chosen TrueType mode and queries it by
// row number, and UnitFont gives a realised font at which one metric unit is one device pixel, so
// glyph results compare directly. A last fixture opens a device context on the driver to see which
// faces applications are offered in each mode.
constexpr ULONG kHelvetica = 39, kArial = 7, kCourier = 28, kTimesRoman = 67, kSymbol = 59, kWingdings = 76,
                kZapfDingbats = 78;
constexpr int kEm = 2048;

// Walks the installed font tree for a file of exactly that name. An error stops the walk, and an
// empty path means the file was not found.
std::filesystem::path InstalledFont(const std::string& name) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename() == name) return it->path();
  }
  return {};
}

// An installed font read with FreeType, with its metrics in a 2048 em.
class RealFont {
 public:
  // On any failure face_ stays null, which ok() reports. Every other method dereferences face_, so
  // ok() has to be checked first.
  explicit RealFont(const std::string& file) {
    FT_Init_FreeType(&lib_);
    path_ = InstalledFont(file);
    if (path_.empty() || FT_New_Face(lib_, path_.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~RealFont() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  bool ok() const { return face_ != nullptr; }
  // Rescales to the 2048 em and rounds to the nearest unit. For example, a 722-unit advance in a
  // 1000-unit em gives 722 × 2048 / 1000 = 1478.66, so 1479.
  int Scale(long units) const { return static_cast<int>(std::lround(double(units) * kEm / face_->units_per_EM)); }
  int Ascender() const { return Scale(face_->ascender); }
  // FreeType gives the descender as a negative distance below the baseline. Negating it makes it
  // comparable with the driver's positive descender.
  int Descender() const { return Scale(-face_->descender); }
  int Advance(char16_t c) const {
    FT_Fixed advance = 0;
    // Unscaled loading yields the advance in the font's own units, which Scale then brings to the
    // 2048 em.
    FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &advance);
    return Scale(advance);
  }
  // The kerning between two characters, with a Type 1 font's .afm attached.
  int Kerning(char16_t a, char16_t b) {
    std::filesystem::path afm = path_;
    afm.replace_extension(".afm");
    // Only .t1 faces get the matching .afm attached, since FreeType reads a Type 1 font's kerning
    // pairs from that file.
    if (path_.extension() == ".t1") FT_Attach_File(face_, afm.c_str());
    FT_Vector kern{};
    FT_Get_Kerning(face_, FT_Get_Char_Index(face_, a), FT_Get_Char_Index(face_, b), FT_KERNING_UNSCALED, &kern);
    return Scale(kern.x);
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  std::filesystem::path path_;
};

// dpwszFaceName is a byte offset from the start of the metrics. The pointer is therefore formed on
// a byte pointer before it is read as a null-terminated UTF-16 name.
std::u16string FaceOf(const IFIMETRICS* ifi) {
  const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  return name;
}

class XlFontsTest : public XlDriverTest {
 protected:
  // The default mode 0 is the one in which device fonts are queried below; the offer test shows
  // that modes 1 and 3 offer none.
  PDEV* Device(BYTE trueTypeMode = 0) {
    JobSettings js = JobDefaults();
    js.pv.pvTrueTypeMode = trueTypeMode;
    return Enable(js);
  }
  static DHPDEV Dh(PDEV* pdev) { return reinterpret_cast<DHPDEV>(pdev); }
  static IFIMETRICS* Query(PDEV* pdev, ULONG face) {
    ULONG_PTR id = 0;
    return DrvQueryFont(Dh(pdev), 0, face, &id);
  }
  // A realised font as the engine hands it in when it has no transform: a
  // size and resolution at which a metric unit is a device pixel.
  static FONTOBJ UnitFont(ULONG face) {
    FONTOBJ fo{};
    fo.iFace = face;
    fo.flFontType = FO_TYPE_DEVICE;
    // 72 points is one inch, and at 2048 pixels per inch that inch is 2048 pixels, one per unit of
    // the 2048 em.
    fo.ulStyleSize = 72;
    fo.sizLogResPpi = {kEm, kEm};
    return fo;
  }
};

// Rows run from 1 to XL_FONT_ROWS, and 0 and 83 fall outside them. Each printer name is padded or
// abbreviated to exactly 16 characters, and no face name repeats.
TEST_F(XlFontsTest, TableHoldsEightyTwoRowsWithSixteenCharacterNames) {
  std::set<std::u16string> faces;
  for (ULONG row = 1; row <= XL_FONT_ROWS; ++row) {
    const XlDeviceFontName* name = XL_DeviceFontName(row);
    ASSERT_NE(name, nullptr) << row;
    EXPECT_EQ(std::string(name->pclName).size(), 16u) << row;
    faces.insert(name->face);
  }
  EXPECT_EQ(faces.size(), 82u) << "every face once";
  EXPECT_EQ(XL_DeviceFontName(0), nullptr);
  EXPECT_EQ(XL_DeviceFontName(83), nullptr);
  struct Row {
    ULONG row;
    std::u16string face;
    std::string pcl;
  };
  for (const Row& r : {Row{1, u"Coronet", "Coronet         "}, Row{3, u"Albertus Extra Bold", "Albertus      Xb"},
                       Row{39, u"Helvetica", "Helvetica       "}, Row{44, u"Helvetica-Narrow-BoldOblique", "Helvetica NrBdOb"},
                       Row{67, u"Times-Roman", "Times        Rmn"}, Row{78, u"ZapfDingbats", "ZapfDingbats    "},
                       Row{79, u"MS Mincho", "MS Mincho       "}, Row{82, u"MS PGothic", "MS PGothic      "}}) {
    EXPECT_EQ(XL_DeviceFontName(r.row)->face, r.face) << r.row;
    EXPECT_EQ(XL_DeviceFontName(r.row)->pclName, r.pcl) << r.row;
  }
}

TEST_F(XlFontsTest, EveryMetricsResourceDescribesItsRow) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  // Only rows 1 to 78 have metrics resources. Rows 79 to 82 are in the name table and still have
  // facts, but Query refuses them.
  EXPECT_EQ(pdev->fonts.cLoadedFonts, 78u);
  for (ULONG row = 1; row <= 78; ++row) {
    IFIMETRICS* ifi = Query(pdev, row);
    ASSERT_NE(ifi, nullptr) << row;
    EXPECT_EQ(FaceOf(ifi), XL_DeviceFontName(row)->face) << row;
    EXPECT_EQ(ifi->fwdUnitsPerEm, kEm) << row;
    EXPECT_GT(ifi->fwdAveCharWidth, 0) << row;
    XlDeviceFontFacts facts{};
    ASSERT_TRUE(XL_DeviceFontFacts(pdev, row, &facts)) << row;
    EXPECT_EQ(facts.emHeight, kEm);
    EXPECT_NE(facts.symbolSet, 0) << row << ": the selection string begins with a symbol set";
  }
}

// The symbol set comes from the selection string: number x 32 + letter - 64.
TEST_F(XlFontsTest, FactsOfRowsTakeTheSymbolSetOfTheirSelectionString) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  struct Case {
    ULONG row;
    WORD symbolSet;
    BYTE charSet;
    BOOL fixed;
  };
  // Rows 79 and 82 have no metrics resource, yet their facts are still available.
  for (const Case& c : {Case{kArial, 629, 0, FALSE}, Case{kCourier, 629, 0, TRUE}, Case{kSymbol, 621, 2, FALSE},
                        Case{kWingdings, 18540, 2, FALSE}, Case{kZapfDingbats, 460, 2, FALSE},
                        Case{79, 619, 128, TRUE}, Case{82, 619, 128, FALSE}}) {
    XlDeviceFontFacts facts{};
    ASSERT_TRUE(XL_DeviceFontFacts(pdev, c.row, &facts)) << c.row;
    EXPECT_EQ(facts.symbolSet, c.symbolSet) << c.row;
    EXPECT_EQ(facts.charSet, c.charSet) << c.row;
    EXPECT_EQ(facts.bFixedPitch, c.fixed) << c.row;
  }
  // Worked through the rule: 19 × 32 + 'K' (75) - 64 = 608 + 11 = 619.
  EXPECT_EQ(XL_SymbolSetOf("\x1B(19K\x1B(s1p0s0b28752T"), 619);
  EXPECT_STREQ(XL_DeviceFontSelection(pdev, kHelvetica), "\x1B(19U\x1B(s1p0s0b24580T");
  EXPECT_STREQ(XL_DeviceFontSelection(pdev, 81), "\x1B(19K\x1B(s1p0s0b28752T");
  XlDeviceFontFacts facts{};
  EXPECT_FALSE(XL_DeviceFontFacts(pdev, 0, &facts));
  EXPECT_FALSE(XL_DeviceFontFacts(pdev, 83, &facts));
}

// The watermark prints in a resident font whatever the TrueType mode, so
// the metrics are at hand even when no device font is offered.
TEST_F(XlFontsTest, MetricsAreLoadedWhenNoDeviceFontIsOffered) {
  // Mode 1 is outline mode. Device fonts are not offered there, but the metrics stay loaded for
  // the watermark.
  PDEV* pdev = Device(1);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(Query(pdev, kHelvetica), nullptr) << "no device fonts in outline mode";
  XlDeviceFontFacts facts{};
  EXPECT_TRUE(XL_DeviceFontFacts(pdev, kHelvetica, &facts));
  EXPECT_EQ(XL_DeviceFontAdvance(pdev, kHelvetica, u'W'), RealFont("NimbusSans-Regular.t1").Advance(u'W'));
}

// Rows measured from the fonts with the same metrics, compared with those
// fonts read here.
TEST_F(XlFontsTest, IfiMetricsAreThoseOfTheRealFont) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  struct Case {
    ULONG row;
    std::string file;
    int avgWidth;  // the published average width of the face
  };
  for (const Case& c : {Case{kHelvetica, "NimbusSans-Regular.t1", 904}, Case{kArial, "LiberationSans-Regular.ttf", 904},
                        Case{kCourier, "NimbusMonoPS-Regular.t1", 1229},
                        Case{kTimesRoman, "NimbusRoman-Regular.t1", 822}}) {
    SCOPED_TRACE(c.row);
    RealFont real(c.file);
    ASSERT_TRUE(real.ok()) << c.file;
    IFIMETRICS* ifi = Query(pdev, c.row);
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(ifi->fwdWinAscender, real.Ascender());
    EXPECT_EQ(ifi->fwdWinDescender, real.Descender());
    // A tolerance of 1 allows for rounding of the averaged width.
    EXPECT_NEAR(ifi->fwdAveCharWidth, c.avgWidth, 1);
    EXPECT_EQ(ifi->chFirstChar, 32);
    EXPECT_EQ(ifi->chLastChar, 255);
    EXPECT_EQ(ifi->wcFirstChar, 0x20);
    EXPECT_EQ(ifi->wcLastChar, 0x2122) << "the trade mark sign is the highest character of Windows Latin 1";
  }
  IFIMETRICS* courier = Query(pdev, kCourier);
  EXPECT_EQ(courier->jWinPitchAndFamily & 3, 1) << "fixed pitch";
  EXPECT_TRUE(courier->flInfo & FM_INFO_CONSTANT_WIDTH);
  EXPECT_EQ(Query(pdev, kHelvetica)->jWinPitchAndFamily & 3, 2) << "variable pitch";
}

TEST_F(XlFontsTest, AdvancesAreTheRealFontsAdvances) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  struct Glyph {
    char16_t c;
    HGLYPH code;  // the glyph handle: the character's Windows Latin 1 code
  };
  // The last two glyph handles differ from their characters: they are single-byte code positions,
  // 0xE9 for é and 0x80 for the euro sign.
  const Glyph glyphs[] = {{u'A', 'A'}, {u'W', 'W'}, {u'i', 'i'}, {u'1', '1'}, {u'\u00E9', 0xE9}, {u'\u20AC', 0x80}};
  struct Case {
    ULONG row;
    std::string file;
  };
  for (const Case& c : {Case{kHelvetica, "NimbusSans-Regular.t1"}, Case{kTimesRoman, "NimbusRoman-Regular.t1"},
                        Case{kArial, "LiberationSans-Regular.ttf"}, Case{kCourier, "NimbusMonoPS-Regular.t1"}}) {
    RealFont real(c.file);
    ASSERT_TRUE(real.ok()) << c.file;
    FONTOBJ fo = UnitFont(c.row);
    for (const Glyph& g : glyphs) {
      SCOPED_TRACE(testing::Message() << c.row << " U+" << std::hex << int(g.c));
      GLYPHDATA gd{};
      EXPECT_EQ(DrvQueryFontData(Dh(pdev), &fo, QFD_GLYPHANDBITMAP, g.code, &gd, nullptr, 0), 0);
      // At the unit font one pixel is one metric unit, and fxD is in 28.4 fixed point, hence the
      // factor 16.
      EXPECT_EQ(gd.fxD, real.Advance(g.c) * 16) << "28.4 pixels, one pixel a metric unit";
      EXPECT_EQ(XL_DeviceFontAdvance(pdev, c.row, g.c), real.Advance(g.c));
    }
  }
}

TEST_F(XlFontsTest, KerningPairsAreTheRealFontsClosedByAZeroPair) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  for (ULONG row : {kHelvetica, kArial}) {
    SCOPED_TRACE(row);
    ULONG_PTR id = 1;
    auto* pairs = static_cast<FD_KERNINGPAIR*>(DrvQueryFontTree(Dh(pdev), 0, row, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    ULONG n = 0;
    FWORD av = 0;
    // Counts pairs up to the terminating pair whose two characters are both zero, and notes the
    // A-V kern on the way.
    for (; pairs[n].wcFirst || pairs[n].wcSecond; ++n) {
      if (pairs[n].wcFirst == u'A' && pairs[n].wcSecond == u'V') av = pairs[n].fwdKern;
    }
    EXPECT_EQ(pairs[n].fwdKern, 0);
    // The count before the terminator must equal what the face's metrics announce.
    EXPECT_EQ(n, Query(pdev, row)->cKerningPairs);
    EXPECT_GT(n, 100u);
    RealFont real(row == kHelvetica ? "NimbusSans-Regular.t1" : "LiberationSans-Regular.ttf");
    EXPECT_LT(av, 0);
    EXPECT_EQ(av, real.Kerning(u'A', u'V'));
  }
  ULONG_PTR id = 0;
  // Equal pointers for two different rows show that the faces share one default glyph set; no
  // ligature data is provided.
  EXPECT_EQ(DrvQueryFontTree(Dh(pdev), 0, kCourier, QFT_GLYPHSET, &id), DrvQueryFontTree(Dh(pdev), 0, 1, QFT_GLYPHSET, &id))
      << "one default glyph set";
  EXPECT_NE(DrvQueryFontTree(Dh(pdev), 0, kCourier, QFT_GLYPHSET, &id), nullptr);
  EXPECT_EQ(DrvQueryFontTree(Dh(pdev), 0, kCourier, QFT_LIGATURES, &id), nullptr);
}

TEST_F(XlFontsTest, MaximumExtentsFillTheDeviceMetrics) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  FONTOBJ fo = UnitFont(kCourier);
  FD_DEVICEMETRICS dm{};
  // The query returns 124 when the buffer is large enough. With one byte less, as in the second
  // call, it returns -1.
  EXPECT_EQ(DrvQueryFontData(Dh(pdev), &fo, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  RealFont real("NimbusMonoPS-Regular.t1");
  EXPECT_EQ(dm.lD, real.Advance(u'M')) << "the pitch of a fixed-pitch face";
  // Ascender and descender are in 28.4 fixed point, 16 per pixel, while cyMax is their sum in
  // whole pixels.
  EXPECT_EQ(dm.fxMaxAscender, real.Ascender() * 16);
  EXPECT_EQ(dm.fxMaxDescender, real.Descender() * 16);
  EXPECT_EQ(dm.cyMax, ULONG(real.Ascender() + real.Descender()));
  EXPECT_EQ(DrvQueryFontData(Dh(pdev), &fo, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm - 1), -1);
  EXPECT_EQ(DrvGetGlyphMode(Dh(pdev), &fo), 1u);
}

TEST_F(XlFontsTest, InvalidFontNumbersAndModesAreRefused) {
  PDEV* pdev = Device();
  ASSERT_NE(pdev, nullptr);
  // 0 and 83 lie outside the table, and 79 is in the table but has no metrics resource, so all
  // three are refused by every query.
  for (ULONG face : {0u, 79u, 83u}) {
    SCOPED_TRACE(face);
    EXPECT_EQ(Query(pdev, face), nullptr);
    ULONG_PTR id = 0;
    EXPECT_EQ(DrvQueryFontTree(Dh(pdev), 0, face, QFT_KERNPAIRS, &id), nullptr);
    FONTOBJ fo = UnitFont(face);
    GLYPHDATA gd{};
    EXPECT_EQ(DrvQueryFontData(Dh(pdev), &fo, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr, 0), -1);
  }
  FONTOBJ fo = UnitFont(kArial);
  GLYPHDATA gd{};
  // 4 is not a query mode the driver accepts, and a null font object is refused as well.
  EXPECT_EQ(DrvQueryFontData(Dh(pdev), &fo, 4, 'A', &gd, nullptr, 0), -1);
  EXPECT_EQ(DrvQueryFontData(Dh(pdev), nullptr, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr, 0), -1);
}

// An application printing to xlgraph finds the resident fonts among the
// printer's fonts in automatic TrueType mode, and none in the others.
class XlDeviceFontOfferTest : public XlEngineTest {
 protected:
  // Each call opens and closes its own capture printer and device context, so the modes do not
  // affect one another. The list stays empty if the context fails to open.
  std::vector<std::u16string> Offered(BYTE trueTypeMode) {
    JobSettings js = EngineDefaults();
    js.pv.pvTrueTypeMode = trueTypeMode;
    HANDLE printer = k460::OpenCapturePrinter();
    k460::engine::DeviceOptions options;
    options.deviceName = u"K-460 PCL XL";
    auto dc = k460::engine::DeviceContext::Open(u"xlgraph", printer, &js.dm, options);
    EXPECT_TRUE(dc) << GetLastError();
    std::vector<std::u16string> faces;
    if (dc) faces = dc->DeviceFontFaces();
    if (dc) dc->Close();
    CloseHandle(printer);
    return faces;
  }
};

TEST_F(XlDeviceFontOfferTest, DeviceContextOffersTheResidentFonts) {
  auto faces = Offered(0);
  // In mode 0 the faces come back in row order, one per metrics resource.
  ASSERT_EQ(faces.size(), 78u);
  for (ULONG row = 1; row <= 78; ++row) EXPECT_EQ(faces[row - 1], XL_DeviceFontName(row)->face) << row;
  EXPECT_EQ(faces[kHelvetica - 1], u"Helvetica");
  EXPECT_TRUE(Offered(1).empty()) << "outline mode downloads TrueType fonts instead";
  EXPECT_TRUE(Offered(3).empty());
}

}  // namespace
}  // namespace xltest
