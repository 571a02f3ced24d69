/*
 * Keeps the fixed table of the printer's resident faces as constant data built at compile time,
 * and hands it out read-only. Each row ties the face name applications are offered to the
 * installed font file whose metrics are read in its place. Each row also carries the weight, the
 * italic and condensed flags, the family, the PCL typeface number and the symbol set that make up
 * the face's font selection. ResidentFaces gives the rows in table order, and IsSymbolFace
 * separates the rows whose symbol set is not the Latin one. Nothing is set up at run time, so the
 * two functions need no call order.
 */
#include "tools/fontmetrics/resident_faces.h"

#include <cstring>

namespace fontmetrics {
namespace {

// One-letter aliases of the five Family values, used only to keep the rows of kFaces short. Each
// stands for exactly the enumerator it is set to, so changing a Family value changes every row
// that uses its alias.
constexpr Family R = Family::Roman, S = Family::Swiss, M = Family::Modern, C = Family::Script,
                 D = Family::Decorative;

// Typeface numbers of the PCL families.
enum : uint16_t {
  // An unnamed enum with uint16_t underneath, so the enumerators go straight into a row's typeface
  // field without a cast. A number is not unique to one row: several weights, slants and widths of
  // one family share it, and only the weight, italic and condensed fields of the rows tell them
  // apart. Rows that read the same source file may still carry different typeface numbers.
  kCourier = 4099, kCgTimes = 4101, kLetterGothic = 4102, kCgOmega = 4113, kCoronet = 4116, kClarendon = 4140,
  kUnivers = 4148, kAntiqueOlive = 4168, kGaramond = 4197, kMarigold = 4297, kAlbertus = 4362, kArial = 16602,
  kSymbol = 16686, kTimesNewRoman = 16901, kCourierPs = 24579, kHelvetica = 24580, kPalatino = 24591,
  kAvantGarde = 24607, kBookman = 24623, kNewCentury = 24703, kTimes = 25093, kWingdings = 31402,
  kZapfChancery = 45099, kZapfDingbats = 45101,
};

// Every row but three points at this one string. The other three name their own symbol set, and
// those are the rows IsSymbolFace reports. Because that function compares text and not pointers, a
// row that spelled this set out literally would still count as Latin.
constexpr const char* kLatin = "19U";  // Windows Latin 1, the code page the text is sent in

// Which installed font stands in for which face: the URW base 35 fonts have
// the metrics of the PostScript faces and Liberation those of Arial and
// Times New Roman; the other faces take the closest face installed (see
// README.md).
constexpr ResidentFace kFaces[] = {
    {"Coronet", "Z003-MediumItalic.t1", 400, true, false, C, kCoronet, kLatin},
    {"Antique Olive", "DejaVuSans.ttf", 400, false, false, S, kAntiqueOlive, kLatin},
    {"Albertus Extra Bold", "URWBookman-Demi.t1", 800, false, false, D, kAlbertus, kLatin},
    {"Albertus Medium", "URWBookman-Light.t1", 500, false, false, D, kAlbertus, kLatin},
    {"Antique Olive Bold", "DejaVuSans-Bold.ttf", 700, false, false, S, kAntiqueOlive, kLatin},
    {"Antique Olive Italic", "DejaVuSans.ttf", 400, true, false, S, kAntiqueOlive, kLatin},
    {"Arial", "LiberationSans-Regular.ttf", 400, false, false, S, kArial, kLatin},
    {"Arial Bold", "LiberationSans-Bold.ttf", 700, false, false, S, kArial, kLatin},
    {"Arial Bold Italic", "LiberationSans-BoldItalic.ttf", 700, true, false, S, kArial, kLatin},
    {"Arial Italic", "LiberationSans-Italic.ttf", 400, true, false, S, kArial, kLatin},
    {"AvantGarde-Book", "URWGothic-Book.t1", 400, false, false, S, kAvantGarde, kLatin},
    {"AvantGarde-BookOblique", "URWGothic-BookOblique.t1", 400, true, false, S, kAvantGarde, kLatin},
    {"AvantGarde-Demi", "URWGothic-Demi.t1", 600, false, false, S, kAvantGarde, kLatin},
    {"AvantGarde-DemiOblique", "URWGothic-DemiOblique.t1", 600, true, false, S, kAvantGarde, kLatin},
    {"Bookman-Demi", "URWBookman-Demi.t1", 600, false, false, R, kBookman, kLatin},
    {"Bookman-DemiItalic", "URWBookman-DemiItalic.t1", 600, true, false, R, kBookman, kLatin},
    {"Bookman-Light", "URWBookman-Light.t1", 300, false, false, R, kBookman, kLatin},
    {"Bookman-LightItalic", "URWBookman-LightItalic.t1", 300, true, false, R, kBookman, kLatin},
    {"CG Omega", "NimbusSans-Regular.t1", 400, false, false, S, kCgOmega, kLatin},
    {"CG Omega Bold", "NimbusSans-Bold.t1", 700, false, false, S, kCgOmega, kLatin},
    {"CG Omega Bold Italic", "NimbusSans-BoldItalic.t1", 700, true, false, S, kCgOmega, kLatin},
    {"CG Omega Italic", "NimbusSans-Italic.t1", 400, true, false, S, kCgOmega, kLatin},
    {"CG Times", "NimbusRoman-Regular.t1", 400, false, false, R, kCgTimes, kLatin},
    {"CG Times Bold", "NimbusRoman-Bold.t1", 700, false, false, R, kCgTimes, kLatin},
    {"CG Times Bold Italic", "NimbusRoman-BoldItalic.t1", 700, true, false, R, kCgTimes, kLatin},
    {"CG Times Italic", "NimbusRoman-Italic.t1", 400, true, false, R, kCgTimes, kLatin},
    {"Clarendon Condensed Bold", "NimbusRoman-Bold.t1", 700, false, true, R, kClarendon, kLatin},
    {"Courier", "NimbusMonoPS-Regular.t1", 400, false, false, M, kCourier, kLatin},
    {"Courier Bold", "NimbusMonoPS-Bold.t1", 700, false, false, M, kCourier, kLatin},
    {"Courier Bold Italic", "NimbusMonoPS-BoldItalic.t1", 700, true, false, M, kCourier, kLatin},
    {"Courier Italic", "NimbusMonoPS-Italic.t1", 400, true, false, M, kCourier, kLatin},
    {"Courier-Bold", "NimbusMonoPS-Bold.t1", 700, false, false, M, kCourierPs, kLatin},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic.t1", 700, true, false, M, kCourierPs, kLatin},
    {"Courier-Oblique", "NimbusMonoPS-Italic.t1", 400, true, false, M, kCourierPs, kLatin},
    {"Garamond Antiqua", "P052-Roman.t1", 400, false, false, R, kGaramond, kLatin},
    {"Garamond Halbfett", "P052-Bold.t1", 700, false, false, R, kGaramond, kLatin},
    {"Garamond Kursiv", "P052-Italic.t1", 400, true, false, R, kGaramond, kLatin},
    {"Garamond Kursiv Halbfett", "P052-BoldItalic.t1", 700, true, false, R, kGaramond, kLatin},
    {"Helvetica", "NimbusSans-Regular.t1", 400, false, false, S, kHelvetica, kLatin},
    {"Helvetica-Bold", "NimbusSans-Bold.t1", 700, false, false, S, kHelvetica, kLatin},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.t1", 700, true, false, S, kHelvetica, kLatin},
    {"Helvetica-Narrow", "NimbusSansNarrow-Regular.t1", 400, false, true, S, kHelvetica, kLatin},
    {"Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold.t1", 700, false, true, S, kHelvetica, kLatin},
    {"Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique.t1", 700, true, true, S, kHelvetica, kLatin},
    {"Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique.t1", 400, true, true, S, kHelvetica, kLatin},
    {"Helvetica-Oblique", "NimbusSans-Italic.t1", 400, true, false, S, kHelvetica, kLatin},
    {"Letter Gothic", "LiberationMono-Regular.ttf", 400, false, false, M, kLetterGothic, kLatin},
    {"Letter Gothic Bold", "LiberationMono-Bold.ttf", 700, false, false, M, kLetterGothic, kLatin},
    {"Letter Gothic Italic", "LiberationMono-Italic.ttf", 400, true, false, M, kLetterGothic, kLatin},
    {"Marigold", "Z003-MediumItalic.t1", 400, false, false, C, kMarigold, kLatin},
    {"NewCenturySchlbk-Bold", "C059-Bold.t1", 700, false, false, R, kNewCentury, kLatin},
    {"NewCenturySchlbk-BoldItalic", "C059-BdIta.t1", 700, true, false, R, kNewCentury, kLatin},
    {"NewCenturySchlbk-Italic", "C059-Italic.t1", 400, true, false, R, kNewCentury, kLatin},
    {"NewCenturySchlbk-Roman", "C059-Roman.t1", 400, false, false, R, kNewCentury, kLatin},
    {"Palatino-Bold", "P052-Bold.t1", 700, false, false, R, kPalatino, kLatin},
    {"Palatino-BoldItalic", "P052-BoldItalic.t1", 700, true, false, R, kPalatino, kLatin},
    {"Palatino-Italic", "P052-Italic.t1", 400, true, false, R, kPalatino, kLatin},
    {"Palatino-Roman", "P052-Roman.t1", 400, false, false, R, kPalatino, kLatin},
    {"Symbol", "StandardSymbolsPS.t1", 400, false, false, D, kSymbol, "19M"},
    {"Times New Roman", "LiberationSerif-Regular.ttf", 400, false, false, R, kTimesNewRoman, kLatin},
    {"Times New Roman Bold", "LiberationSerif-Bold.ttf", 700, false, false, R, kTimesNewRoman, kLatin},
    {"Times New Roman Bold Italic", "LiberationSerif-BoldItalic.ttf", 700, true, false, R, kTimesNewRoman, kLatin},
    {"Times New Roman Italic", "LiberationSerif-Italic.ttf", 400, true, false, R, kTimesNewRoman, kLatin},
    {"Times-Bold", "NimbusRoman-Bold.t1", 700, false, false, R, kTimes, kLatin},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic.t1", 700, true, false, R, kTimes, kLatin},
    {"Times-Italic", "NimbusRoman-Italic.t1", 400, true, false, R, kTimes, kLatin},
    {"Times-Roman", "NimbusRoman-Regular.t1", 400, false, false, R, kTimes, kLatin},
    {"Univers Bold", "NimbusSans-Bold.t1", 700, false, false, S, kUnivers, kLatin},
    {"Univers Bold Italic", "NimbusSans-BoldItalic.t1", 700, true, false, S, kUnivers, kLatin},
    {"Univers Condensed Bold", "NimbusSansNarrow-Bold.t1", 700, false, true, S, kUnivers, kLatin},
    {"Univers Condensed Bold Italic", "NimbusSansNarrow-BoldOblique.t1", 700, true, true, S, kUnivers, kLatin},
    {"Univers Condensed Medium", "NimbusSansNarrow-Regular.t1", 500, false, true, S, kUnivers, kLatin},
    {"Univers Condensed Medium Italic", "NimbusSansNarrow-Oblique.t1", 500, true, true, S, kUnivers, kLatin},
    {"Univers Medium", "NimbusSans-Regular.t1", 500, false, false, S, kUnivers, kLatin},
    {"Univers Medium Italic", "NimbusSans-Italic.t1", 500, true, false, S, kUnivers, kLatin},
    {"Wingdings", "D050000L.t1", 400, false, false, D, kWingdings, "579L"},
    {"ZapfChancery-MediumItalic", "Z003-MediumItalic.t1", 500, true, false, C, kZapfChancery, kLatin},
    {"ZapfDingbats", "D050000L.t1", 400, false, false, D, kZapfDingbats, "14L"},
};
// Pins the row count to the 78 the header promises, so adding or removing a row stops the build
// until this number changes with it. The order of rows is part of the contract too: ResidentFaces
// hands them out in table order with index 0 as row 1, so moving a row renumbers every row after
// it. Several rows name the same source file and differ only in name, flags or typeface number, so
// the source file is no key to a row.
static_assert(std::size(kFaces) == 78);

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and always holds all
// 78 rows. Callers can keep it, or pointers into it, without copying, and cannot change the rows
// through it.
std::span<const ResidentFace> ResidentFaces() { return kFaces; }

// Compares the row's symbol set text with kLatin's, so this is false for every row that names the
// Latin set and true for the three rows whose symbolSet names another set. Any text other than
// exactly those three characters counts as a symbol face, including one that differs only in
// letter case.
bool IsSymbolFace(const ResidentFace& face) { return std::strcmp(face.symbolSet, kLatin) != 0; }

}  // namespace fontmetrics
