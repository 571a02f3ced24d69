// The stand-ins come from the packages fonts-urw-base35 (the PostScript
// faces, metric-compatible: Nimbus for Times, Helvetica and Courier, C059
// for New Century Schoolbook, P052 for Palatino, URW Bookman, URW Gothic for
// Avant Garde, Z003 for Zapf Chancery, D050000L for Zapf Dingbats, Standard
// Symbols for Symbol) and fonts-liberation (metric-compatible with Arial,
// Times New Roman and Courier New, which also stands in for the PCL
// Courier). The faces no package matches take the nearest in kind:
//   Coronet, Marigold                      -> Z003 (a script)
//   Antique Olive, Albertus, CG Omega      -> Nimbus Sans (a sans)
//   CG Times                               -> Nimbus Roman (Times)
//   Clarendon Condensed Bold               -> C059 Bold (a slab-like serif)
//   Garamond                               -> P052 (an old-style serif)
//   Letter Gothic                          -> Liberation Mono (fixed pitch)
//   Univers                                -> Nimbus Sans, condensed: Nimbus Sans Narrow
//   Wingdings                              -> none: its pictures exist in no installed face
// The four Japanese faces come from fonts-ipafont: IPA Mincho and IPA
// Gothic (with their proportional forms) stand in for MS Mincho and MS Gothic.
#include "tools/pclxl_render/resident_fonts.h"

#include <filesystem>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

#define URW(f) "/usr/share/fonts/opentype/urw-base35/" f ".otf"
#define URW_T1(f) "/usr/share/fonts/type1/urw-base35/" f ".t1"
#define LIB(f) "/usr/share/fonts/truetype/liberation/Liberation" f ".ttf"
#define IPA(f) "/usr/share/fonts/opentype/ipafont-" f ".ttf"

constexpr ResidentFont kFonts[] = {
    {"Coronet         ", URW("Z003-MediumItalic"), false},
    {"AntiqOlive      ", URW("NimbusSans-Regular"), false},
    {"Albertus      Xb", URW("NimbusSans-Bold"), false},
    {"Albertus      Md", URW("NimbusSans-Regular"), false},
    {"AntiqOlive    Bd", URW("NimbusSans-Bold"), false},
    {"AntiqOlive    It", URW("NimbusSans-Italic"), false},
    {"Arial           ", LIB("Sans-Regular"), false},
    {"Arial         Bd", LIB("Sans-Bold"), false},
    {"Arial       BdIt", LIB("Sans-BoldItalic"), false},
    {"Arial         It", LIB("Sans-Italic"), false},
    {"ITCAvantGard  Bk", URW("URWGothic-Book"), false},
    {"ITCAvantGardBkOb", URW("URWGothic-BookOblique"), false},
    {"ITCAvantGard  Db", URW("URWGothic-Demi"), false},
    {"ITCAvantGardDbOb", URW("URWGothic-DemiOblique"), false},
    {"ITCBookman    Db", URW("URWBookman-Demi"), false},
    {"ITCBookman  DbIt", URW("URWBookman-DemiItalic"), false},
    {"ITCBookman    Lt", URW("URWBookman-Light"), false},
    {"ITCBookman  LtIt", URW("URWBookman-LightItalic"), false},
    {"CG Omega        ", URW("NimbusSans-Regular"), false},
    {"CG Omega      Bd", URW("NimbusSans-Bold"), false},
    {"CG Omega    BdIt", URW("NimbusSans-BoldItalic"), false},
    {"CG Omega      It", URW("NimbusSans-Italic"), false},
    {"CG Times        ", URW("NimbusRoman-Regular"), false},
    {"CG Times      Bd", URW("NimbusRoman-Bold"), false},
    {"CG Times    BdIt", URW("NimbusRoman-BoldItalic"), false},
    {"CG Times      It", URW("NimbusRoman-Italic"), false},
    {"Clarendon   CdBd", URW("C059-Bold"), false},
    {"Courier         ", LIB("Mono-Regular"), false},
    {"Courier       Bd", LIB("Mono-Bold"), false},
    {"Courier     BdIt", LIB("Mono-BoldItalic"), false},
    {"Courier       It", LIB("Mono-Italic"), false},
    {"CourierPS     Bd", URW("NimbusMonoPS-Bold"), false},
    {"CourierPS   BdOb", URW("NimbusMonoPS-BoldItalic"), false},
    {"CourierPS     Ob", URW("NimbusMonoPS-Italic"), false},
    {"Garamond Antiqua", URW("P052-Roman"), false},
    {"Garamond     Hlb", URW("P052-Bold"), false},
    {"Garamond    Krsv", URW("P052-Italic"), false},
    {"Garamond KrsvHlb", URW("P052-BoldItalic"), false},
    {"Helvetica       ", URW("NimbusSans-Regular"), false},
    {"Helvetica     Bd", URW("NimbusSans-Bold"), false},
    {"Helvetica   BdOb", URW("NimbusSans-BoldItalic"), false},
    {"Helvetica     Nr", URW("NimbusSansNarrow-Regular"), false},
    {"Helvetica   NrBd", URW("NimbusSansNarrow-Bold"), false},
    {"Helvetica NrBdOb", URW("NimbusSansNarrow-BoldOblique"), false},
    {"Helvetica   NrOb", URW("NimbusSansNarrow-Oblique"), false},
    {"Helvetica     Ob", URW("NimbusSans-Italic"), false},
    {"LetterGothic    ", LIB("Mono-Regular"), false},
    {"LetterGothic  Bd", LIB("Mono-Bold"), false},
    {"LetterGothic  It", LIB("Mono-Italic"), false},
    {"Marigold        ", URW("Z003-MediumItalic"), false},
    {"NwCentSchlbk  Bd", URW("C059-Bold"), false},
    {"NwCentSchlbkBdIt", URW("C059-BdIta"), false},
    {"NwCentSchlbk  It", URW("C059-Italic"), false},
    {"NwCentSchlbk Rmn", URW("C059-Roman"), false},
    {"Palatino      Bd", URW("P052-Bold"), false},
    {"Palatino    BdIt", URW("P052-BoldItalic"), false},
    {"Palatino      It", URW("P052-Italic"), false},
    {"Palatino     Rmn", URW("P052-Roman"), false},
    {"Symbol          ", URW_T1("StandardSymbolsPS"), true},
    {"TimesNewRmn     ", LIB("Serif-Regular"), false},
    {"TimesNewRmn   Bd", LIB("Serif-Bold"), false},
    {"TimesNewRmn BdIt", LIB("Serif-BoldItalic"), false},
    {"TimesNewRmn   It", LIB("Serif-Italic"), false},
    {"Times         Bd", URW("NimbusRoman-Bold"), false},
    {"Times       BdIt", URW("NimbusRoman-BoldItalic"), false},
    {"Times         It", URW("NimbusRoman-Italic"), false},
    {"Times        Rmn", URW("NimbusRoman-Regular"), false},
    {"Univers       Bd", URW("NimbusSans-Bold"), false},
    {"Univers     BdIt", URW("NimbusSans-BoldItalic"), false},
    {"Univers     CdBd", URW("NimbusSansNarrow-Bold"), false},
    {"Univers   CdBdIt", URW("NimbusSansNarrow-BoldOblique"), false},
    {"Univers     CdMd", URW("NimbusSansNarrow-Regular"), false},
    {"Univers   CdMdIt", URW("NimbusSansNarrow-Oblique"), false},
    {"Univers       Md", URW("NimbusSans-Regular"), false},
    {"Univers     MdIt", URW("NimbusSans-Italic"), false},
    {"Wingdings       ", "", true},
    {"ZapfChanceryMdIt", URW("Z003-MediumItalic"), false},
    {"ZapfDingbats    ", URW_T1("D050000L"), true},
    {"MS Mincho       ", IPA("mincho/ipam"), false},
    {"MS Gothic       ", IPA("gothic/ipag"), false},
    {"MS PMincho      ", IPA("mincho/ipamp"), false},
    {"MS PGothic      ", IPA("gothic/ipagp"), false},
};
static_assert(std::size(kFonts) == 82);

}  // namespace

const ResidentFont* FindResidentFont(std::string_view name) {
  for (const ResidentFont& f : kFonts)
    if (name == f.name) return &f;
  return nullptr;
}

std::string ResidentFontFile(const ResidentFont& font) {
  const std::string name(font.name);
  if (*font.file == '\0') Fail(XlError::FontUndefined, "no installed face stands in for \"" + name + "\"");
  std::error_code error;
  if (!std::filesystem::is_regular_file(font.file, error)) {
    Fail(XlError::FontUndefined, "the face that stands in for \"" + name + "\", " + font.file +
                                     ", is not installed (packages fonts-urw-base35, fonts-liberation and fonts-ipafont)");
  }
  return font.file;
}

}  // namespace k460::pclxl_render
