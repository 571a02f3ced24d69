/*
 * Measures one font file with FreeType in units of a 2048 em. MeasureFace opens the face and
 * selects its character map. A Measurer then maps codes 32–255 to glyphs and scales font units,
 * while MeasureLines, MeasureWidths and MeasureKerning fill one FaceMetrics. A .afm beside a .t1
 * font is attached after the widths, so only the kerning reads it.
 */
#include "tools/fontmetrics/face_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace fontmetrics {
namespace {

// Characters of codes 0x80–0x9F in order; 0 where a code has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Weights of a-z and space in the classic average character width.
constexpr int kLetterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6,  35, 20,
                                    56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2};
// The letters weigh 834, so with the space the whole weighs 1000, the divisor in MeasureWidths.
constexpr int kSpaceWeight = 166;

// A function-local static in MeasureFace holds the one instance: it is made on the first call and
// freed at exit, and a failed start throws.
struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType cannot be started");
  }
  ~Library() { FT_Done_FreeType(lib); }
};

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

class Measurer {
 public:
  Measurer(FT_Face face, bool symbol) : face_(face), symbol_(symbol), upem_(face->units_per_EM) {}

  // Computes units × 2048 / units per em, rounded; upem_ is a double so the division keeps
  // fractions, and 500 units of a 1000-unit em give 1024.
  int Scale(double units) const { return static_cast<int>(std::lround(units * kEm / upem_)); }

  FT_UInt Glyph(int code) const {
    // A symbol face looks the code up in its own map; others go through Windows Latin 1, where a
    // code standing for nothing gives glyph 0, read as no glyph.
    if (symbol_) return FT_Get_Char_Index(face_, code);
    char16_t c = Cp1252ToUnicode(static_cast<uint8_t>(code));
    return c ? FT_Get_Char_Index(face_, c) : 0;
  }
  FT_UInt GlyphOfChar(char c) const { return Glyph(static_cast<unsigned char>(c)); }

  // Advance of a glyph in font units; 0 without one.
  long Advance(FT_UInt glyph) const {
    FT_Fixed advance = 0;
    if (glyph == 0 || FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return advance;
  }
  // Top and bottom of a glyph's outline in font units.
  std::pair<long, long> Extent(FT_UInt glyph) const {
    if (glyph == 0 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return {0, 0};
    const FT_Glyph_Metrics& m = face_->glyph->metrics;
    // The bearing is the top; top minus height is the bottom, negative below the baseline.
    return {m.horiBearingY, m.horiBearingY - m.height};
  }

 private:
  FT_Face face_;
  bool symbol_;
  double upem_;
};

void SelectEncoding(FT_Face face, bool symbol, const std::string& name) {
  if (!symbol) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) throw std::runtime_error(name + " has no Unicode map");
    return;
  }
  // A symbol font is read in its own encoding, as the printer's symbol sets are.
  for (FT_Encoding encoding : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD, FT_ENCODING_MS_SYMBOL}) {
    if (FT_Select_Charmap(face, encoding) == 0) return;
  }
  throw std::runtime_error(name + " has no encoding of its own");
}

void MeasureWidths(const Measurer& m, FaceMetrics& out) {
  int widest = 0;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    FT_UInt glyph = m.Glyph(code);
    int width = glyph ? m.Scale(m.Advance(glyph)) : 0;
    // The stored width is clamped to 16 bits; the widest takes the unclamped value.
    out.widths[code - kFirstCode] = static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
    widest = std::max(widest, width);
  }
  out.maxWidth = widest;
  if (out.fixedPitch) {
    out.avgWidth = m.Scale(m.Advance(m.GlyphOfChar(' ')));
    return;
  }
  // The weighted sum stays in font units and is scaled once, after dividing by 1000.
  double sum = kSpaceWeight * double(m.Advance(m.GlyphOfChar(' ')));
  for (int i = 0; i < 26; ++i) sum += kLetterWeights[i] * double(m.Advance(m.GlyphOfChar(char('a' + i))));
  out.avgWidth = m.Scale(sum / 1000);
}

void MeasureKerning(FT_Face face, const Measurer& m, FaceMetrics& out) {
  if (!FT_HAS_KERNING(face)) return;
  std::array<FT_UInt, kCodes> glyphs{};
  for (int code = kFirstCode; code <= kLastCode; ++code) glyphs[code - kFirstCode] = m.Glyph(code);
  // First code outer, second inner gives pairs ordered by first then second code; pairs that round
  // to 0 are dropped, and others clamp to 16 bits.
  for (int a = 0; a < kCodes; ++a) {
    if (!glyphs[a]) continue;
    for (int b = 0; b < kCodes; ++b) {
      FT_Vector kern{};
      if (!glyphs[b] || FT_Get_Kerning(face, glyphs[a], glyphs[b], FT_KERNING_UNSCALED, &kern) != 0) continue;
      int amount = m.Scale(kern.x);
      if (amount != 0) {
        out.kerning.push_back({static_cast<uint8_t>(a + kFirstCode), static_cast<uint8_t>(b + kFirstCode),
                               static_cast<int16_t>(std::clamp(amount, -32768, 32767))});
      }
    }
  }
}

double ItalicAngle(FT_Face face) {
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    // The post table keeps the angle in 16.16 fixed point: -819200 / 65536 = -12.5 degrees, stored
    // later as slant -125.
    return post->italicAngle / 65536.0;
  }
  PS_FontInfoRec info;
  // Failing that, the Type 1 font info is used; a font with neither counts as upright.
  if (FT_Get_PS_Font_Info(face, &info) == 0) return info.italic_angle;
  return 0;
}

void MeasureLines(FT_Face face, const Measurer& m, FaceMetrics& out) {
  out.ascender = m.Scale(face->ascender);
  out.descender = m.Scale(-face->descender);
  // Never below 0: height 2400, ascender 1800 and descender 400 leave a gap of 200.
  out.lineGap = std::max(0, m.Scale(face->height) - out.ascender - out.descender);
  // Taken from the outlines of H, x, d and p; a missing glyph gives 0.
  out.capHeight = m.Scale(m.Extent(m.GlyphOfChar('H')).first);
  out.xHeight = m.Scale(m.Extent(m.GlyphOfChar('x')).first);
  out.lowerAscent = m.Scale(m.Extent(m.GlyphOfChar('d')).first);
  out.lowerDescent = m.Scale(-m.Extent(m.GlyphOfChar('p')).second);
  out.underlinePosition = m.Scale(face->underline_position);
  out.underlineThickness = std::max(1, m.Scale(face->underline_thickness));
  out.slant = static_cast<int>(std::lround(ItalicAngle(face) * 10));
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    out.strikeoutPosition = m.Scale(os2->yStrikeoutPosition);
    out.strikeoutSize = m.Scale(os2->yStrikeoutSize);
    out.superscriptSize = m.Scale(os2->ySuperscriptYSize);
    out.superscriptOffset = m.Scale(os2->ySuperscriptYOffset);
    out.subscriptSize = m.Scale(os2->ySubscriptYSize);
    out.subscriptOffset = m.Scale(os2->ySubscriptYOffset);
    return;
  }
  // Fonts without the Windows table: the usual proportions of the em and
  // the x-height.
  out.strikeoutSize = out.underlineThickness;
  // Half the x-height plus half the stroke: x-height 1000 and size 100 give 550; without an
  // x-height, 512 plus 50 gives 562.
  out.strikeoutPosition = (out.xHeight ? out.xHeight : kEm / 2) / 2 + out.strikeoutSize / 2;
  // In 2048 units these are sizes 1365, superscript offset 983 and subscript offset 286.
  out.superscriptSize = out.subscriptSize = kEm * 2 / 3;
  out.superscriptOffset = kEm * 48 / 100;
  out.subscriptOffset = kEm * 14 / 100;
}

}  // namespace

char16_t Cp1252ToUnicode(uint8_t code) {
  if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
  return code;
}

FaceMetrics MeasureFace(const std::filesystem::path& path, bool symbolEncoding) {
  static Library library;
  const std::string name = path.string();
  FT_Face raw = nullptr;
  if (FT_New_Face(library.lib, name.c_str(), 0, &raw) != 0) throw std::runtime_error(name + " cannot be read as a font");
  FacePtr face(raw);
  // Scale divides by the em size, so a face without one is refused.
  if (face->units_per_EM == 0) throw std::runtime_error(name + " has no em size");
  FaceMetrics out;
  out.familyName = face->family_name ? face->family_name : "";
  out.fixedPitch = FT_IS_FIXED_WIDTH(face.get());
  SelectEncoding(face.get(), symbolEncoding, name);
  Measurer m(face.get(), symbolEncoding);
  // The lines come from the font itself, before its metrics file can change them.
  MeasureLines(face.get(), m, out);
  MeasureWidths(m, out);
  std::filesystem::path afm = path;
  afm.replace_extension(".afm");
  // Only a .t1 file with a .afm beside it is extended; an .afm that fails to attach throws.
  if (path.extension() == ".t1" && std::filesystem::exists(afm)) {
    if (FT_Attach_File(face.get(), afm.string().c_str()) != 0) throw std::runtime_error(afm.string() + " cannot be read");
  }
  MeasureKerning(face.get(), m, out);
  return out;
}

}  // namespace fontmetrics
