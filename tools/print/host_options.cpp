/*
 * Defines the `k460 print` options of the host-based driver's settings record. Each rule pairs an
 * option name with its accepted values (a range, a boolean or keyword choices) and an Apply
 * function. That function writes the value into the DEVMODEW fields and the settings blocks, and
 * throws OptionError when it conflicts with options already applied. The rules run in table order,
 * so a later rule reads what earlier ones wrote. HostOptionTable bundles the rules with the common
 * aliases and the field table, and HostPageGeometry turns a finished record back into page size
 * and margin.
 */
#include "tools/print/host_options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/paper_table.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "platform/base/text.h"
#include "tools/print/host_fields.h"
#include "tools/print/lp_keywords.h"

namespace k460::print {
namespace {

using hostsettings::HostBlocks;
using hostsettings::HostDevMode;
using hostsettings::HostVariant;
using Record = HostDevMode;

// ---- Papers ---------------------------------------------------------------------
// The driver's built-in papers by their names in the media table, with
// their device codes (the choice values of media and output-media).
struct HostPaperName {
  // Matched against Media::name.
  std::string_view media;
  // The value stored in hsPaper and hsZoomPaper, and the choice value of media and output-media.
  int deviceCode;
};
constexpr HostPaperName kHostPapers[] = {
    {"Letter", 3}, {"HalfLetter", 12}, {"Legal", 4}, {"Ledger", 11},   {"A3", 6},        {"A4", 0},  {"A5", 1},
    {"A6", 2},     {"B4", 8},          {"B5", 9},    {"F4", 14},       {"Executive", 13}, {"Postcard", 10},
    {"DL", 7},     {"Com10", 5},
};

// Returns -1 for a media name with no built-in paper of this driver.
int HostDeviceCode(const Media& media) {
  for (const HostPaperName& paper : kHostPapers)
    if (paper.media == media.name) return paper.deviceCode;
  return -1;
}

// Falls back to the first built-in paper when no entry has this device code.
const hostsettings::PaperEntry& BuiltInPaper(int deviceCode) {
  const auto papers = hostsettings::BuiltInPapers(HostVariant::kHostBased);
  const auto found = std::find_if(papers.begin(), papers.end(),
                                  [&](const hostsettings::PaperEntry& e) { return e.deviceCode == deviceCode; });
  return found != papers.end() ? *found : papers.front();
}

// Built once, on first use, from the media table.
const std::vector<Choice>& HostMediaChoices() {
  static const std::vector<Choice> choices = MediaChoices(HostDeviceCode);
  return choices;
}

// Must differ from every device code, since 0 is a real paper (A4).
constexpr int kNoOutputMedia = -1;  // device code 0 is A4

const std::vector<Choice>& OutputMediaChoices() {
  static const std::vector<Choice> choices = [] {
    std::vector<Choice> list{{"none", kNoOutputMedia}};
    // "none" comes first, followed by every media choice.
    list.insert(list.end(), HostMediaChoices().begin(), HostMediaChoices().end());
    return list;
  }();
  return choices;
}

// The booklet sheets of the layout page: hsBooklet 1 to 12 without A6 (8).
const std::vector<Choice>& BookletChoices() {
  // For each listed media keyword, this adds every booklet number whose sheet is that paper.
  // Unlisted aliases are skipped, so no booklet appears under two keywords.
  static const std::vector<Choice> choices = [] {
    std::vector<Choice> list{{"none", 0}};
    for (const Choice& media : HostMediaChoices()) {
      if (!media.listed) continue;
      for (int booklet = 1; booklet <= 12; ++booklet)
        if (booklet != 8 && hostsettings::BookletPaperCode(booklet) == media.value)
          list.push_back({media.keyword, booklet});
    }
    return list;
  }();
  return choices;
}

// ---- Value lists --------------------------------------------------------------
// Sources by hsSourceIndex.
constexpr int kAutoSelect = 0, kManualTray = 6, kFeedCabinet = 7;
// Values are source indices: Auto 0, Cassette1 to 5 as 1 to 5, Manual 6, FeedCabinet 7. The Tray
// and Bypass entries are unlisted aliases of the same indices.
constexpr Choice kTrays[] = {{"Auto", 0},         {"Manual", 6},       {"Cassette1", 1},    {"Cassette2", 2},
                             {"Cassette3", 3},    {"Cassette4", 4},    {"Cassette5", 5},    {"FeedCabinet", 7},
                             {"Tray1", 1, false}, {"Tray2", 2, false}, {"Tray3", 3, false}, {"Tray4", 4, false},
                             {"Tray5", 5, false}, {"Bypass", 6, false}};
// "postcard" is an unlisted alias sharing value 3 with "envelope".
constexpr Choice kMediaTypes[] = {
    {"plain", 0}, {"thick", 2}, {"transparency", 1}, {"envelope", 3}, {"postcard", 3, false}};
constexpr Choice kNumberUpLayouts[] = {{"lrtb", 0}, {"rltb", 2}, {"tblr", 1}, {"tbrl", 3}};
constexpr Choice kBookletBindings[] = {{"left", 0}, {"right", 1}, {"top", 2}, {"bottom", 3}};
// hsStaplePosition and hsPunchPosition.
constexpr Choice kStaples[] = {{"none", 0},     {"top-left", 1},  {"top-right", 2},
                               {"dual-top", 3}, {"dual-left", 4}, {"dual-right", 5}};
// The "dual-" entries are unlisted aliases of the plain two-hole positions: top 2, left 1, right
// 3.
constexpr Choice kPunches[] = {{"none", 0},          {"top", 2},          {"left", 1},
                               {"right", 3},         {"triple-top", 5},   {"triple-left", 4},
                               {"triple-right", 6},  {"dual-top", 2, false}, {"dual-left", 1, false},
                               {"dual-right", 3, false}};
// The output trays: the page header's tray depends on whether the finisher
// is installed, so each keyword is a tray of one of the two set-ups.
constexpr int kStandardBin = 0, kTwoBinUpper = 1, kFinisherUpper = 2, kFinisherLower = 3;
constexpr Choice kOutputBins[] = {{"standard", kStandardBin},
                                  {"two-bin-upper", kTwoBinUpper},
                                  {"finisher-upper", kFinisherUpper},
                                  {"finisher-lower", kFinisherLower}};
// Values are dots per inch; the bare numbers are unlisted aliases.
constexpr Choice kResolutions[] = {{"600dpi", 600}, {"300dpi", 300},     {"200dpi", 200},
                                   {"600", 600, false}, {"300", 300, false}, {"200", 200, false}};
// Values are dpi as well: "normal" and "high" both mean 600.
constexpr Choice kPrintQualities[] = {{"draft", 300},    {"normal", 600},   {"high", 600},
                                      {"3", 300, false}, {"4", 600, false}, {"5", 600, false}};

// ---- Record helpers -------------------------------------------------------------
void AddFields(Record& r, DWORD bits) { r.dm.dmFields |= bits; }

// hsNup codes 1, 3 and 5 mean 2, 4 and 8 pages a sheet. Any other code means one.
int PagesPerSheet(const Record& r) {
  switch (r.blocks.hsNup) {
    case 1: return 2;
    case 3: return 4;
    case 5: return 8;
    default: return 1;
  }
}

bool Landscape(const Record& r) { return r.dm.dmOrientation == DMORIENT_LANDSCAPE; }
bool DuplexOn(const Record& r) { return r.blocks.hsDuplex == 1; }
bool BookletOn(const Record& r) { return r.blocks.hsBooklet != 0; }
bool IsCassetteOrCabinet(int source) { return source != kAutoSelect && source != kManualTray; }

// Keeps the three collate fields of the record in step, and marks dmCollate as set.
void SetCollate(Record& r, int v) {
  r.dm.dmCollate = static_cast<SHORT>(v);
  r.dpCollate = v;
  r.blocks.hsSort = v;
  AddFields(r, DM_COLLATE);
}

// Staples and punch holes decide the binding edge. Duplex binds an edge
// too: when sides was given and binds the other kind of edge (top versus
// side), the two cannot be printed together.
void BindForFinishing(Record& r, int edge, std::string_view option, const GivenOptions& given) {
  // True when exactly one of the new edge and the current binding is the top edge. Example:
  // binding left, staple at top gives true; left against right gives false.
  const bool otherKind = (edge == kTopEdge) != (r.blocks.hsDuplexBinding == kTopEdge);
  // The error is raised only when sides was given. Otherwise the finishing edge replaces the
  // binding without complaint.
  if (DuplexOn(r) && otherKind && given.Has("sides"))
    throw OptionError(given.Text(option) + " cannot be combined with " + given.Text("sides") + " in " +
                      (Landscape(r) ? "landscape" : "portrait") + ": they need different binding edges");
  r.blocks.hsDuplexBinding = edge;
}

void RejectWithBooklet(const Record& r, std::string_view option, const GivenOptions& given) {
  if (BookletOn(r)) throw OptionError(given.Text(option) + " cannot be combined with " + given.Text("booklet"));
}

void RequireOnePageASheet(const Record& r, std::string_view option, const GivenOptions& given) {
  if (PagesPerSheet(r) != 1)
    throw OptionError(given.Text(option) + " needs one page a sheet (number-up=1, no booklet)");
}

// ---- Rules: page and source -----------------------------------------------------
void ApplyCopies(Record& r, int v, const GivenOptions&) {
  r.dm.dmCopies = static_cast<SHORT>(v);
  r.blocks.hsCopiesUi = v;
  AddFields(r, DM_COPIES);
}

void ApplyMedia(Record& r, int deviceCode, const GivenOptions&) {
  r.dm.dmPaperSize = BuiltInPaper(deviceCode).windowsCode;
  r.dm.dmPaperWidth = 0;
  r.dm.dmPaperLength = 0;
  const std::string_view keyword = KeywordOf(HostMediaChoices(), deviceCode);
  const Media* media = FindMediaByName(keyword);
  const std::u16string form = Utf8ToUtf16(media ? media->formName : keyword);
  std::fill(std::begin(r.dm.dmFormName), std::end(r.dm.dmFormName), u'\0');
  std::copy_n(form.begin(), std::min<std::size_t>(form.size(), CCHFORMNAME - 1), r.dm.dmFormName);
  r.blocks.hsPaper = deviceCode;
  AddFields(r, DM_PAPERSIZE | DM_FORMNAME);
}

void ApplyMediaType(Record& r, int v, const GivenOptions&) { r.blocks.hsPaperType = v; }

void ApplyInputSlot(Record& r, int source, const GivenOptions& given) {
  // A non-plain type set without media-type, such as one already in the record, is reset to plain
  // instead of failing.
  if (IsCassetteOrCabinet(source) && r.blocks.hsPaperType != 0) {
    // Cassettes and the feed cabinet hold plain paper only.
    if (given.Has("media-type"))
      throw OptionError(given.Text("media-type") + " needs InputSlot=Auto or InputSlot=Manual, not " +
                        given.Text("InputSlot"));
    r.blocks.hsPaperType = 0;
  }
  r.dm.dmDefaultSource = static_cast<SHORT>(hostsettings::SourceBinOfIndex(source));
  r.blocks.hsSource = source;
  AddFields(r, DM_DEFAULTSOURCE);
}

void ApplyOrientation(Record& r, int v, const GivenOptions&) {
  r.dm.dmOrientation = static_cast<SHORT>(v);
  r.blocks.hsOrientation = v;
  AddFields(r, DM_ORIENTATION);
}

// ---- Rules: layout ----------------------------------------------------------------
void ApplyNumberUp(Record& r, int pages, const GivenOptions&) {
  // Example: 2 pages a sheet stores 1, 4 stores 3, 8 stores 5, and 1 stores 0. One page a sheet
  // also clears the border, so no border is left from the record.
  r.blocks.hsNup = pages == 2 ? 1 : pages == 4 ? 3 : pages == 8 ? 5 : 0;
  if (pages == 1) r.blocks.hsNupBorder = 0;
}

void ApplyNumberUpLayout(Record& r, int v, const GivenOptions&) { r.blocks.hsNupOrder = v; }

void ApplyPageBorder(Record& r, int v, const GivenOptions& given) {
  // number-up runs before page-border, so PagesPerSheet already reflects it.
  if (v && PagesPerSheet(r) == 1) throw OptionError(given.Text("page-border") + " needs number-up=2, 4 or 8");
  r.blocks.hsNupBorder = v;
}

void ApplySides(Record& r, int v, const GivenOptions&) {
  if (v == kOneSided) {
    r.blocks.hsDuplex = 0;
    return;
  }
  r.blocks.hsDuplex = 1;
  // The edge depends on orientation and on pages a sheet, which the rules above have already set.
  r.blocks.hsDuplexBinding = DuplexBindingEdge(v, Landscape(r), PagesPerSheet(r));
}

// The sources a booklet's sheet can come from: the cassettes hold no Half
// Letter, the feed cabinet A4 only.
bool SourceHoldsBookletSheet(int source, int deviceCode) {
  // The feed cabinet accepts only A4 (code 0). The cassettes refuse Half Letter (code 12). Auto
  // and Manual take any sheet.
  if (source == kFeedCabinet) return deviceCode == 0;
  return !IsCassetteOrCabinet(source) || deviceCode != 12;
}

void ApplyBooklet(Record& r, int booklet, const GivenOptions& given) {
  if (booklet == 0) {
    r.blocks.hsBooklet = 0;
    return;
  }
  // A booklet is two pages a side, printed on both sides.
  if (given.Has("number-up") && given.Value("number-up") != 2)
    throw OptionError(given.Text("booklet") + " needs number-up=2, not " + given.Text("number-up"));
  if (given.Has("sides") && given.Value("sides") == kOneSided)
    throw OptionError(given.Text("booklet") + " prints on both sides; it cannot be combined with " +
                      given.Text("sides"));
  const int source = r.blocks.hsSource;
  // An unknown booklet paper maps to -1. That fails only for the feed cabinet; any other source
  // passes it.
  if (!SourceHoldsBookletSheet(source, hostsettings::BookletPaperCode(booklet).value_or(-1)))
    throw OptionError(given.Text("booklet") +
                      " is not available from InputSlot=" + std::string(KeywordOf(kTrays, source)));
  r.blocks.hsBooklet = booklet;
  r.blocks.hsBookletBinding = 0;
  // hsNup 1 is two pages a side, whatever number-up set.
  r.blocks.hsNup = 1;
  // Duplex is turned on only when it is off, so a binding chosen through sides is kept.
  if (!DuplexOn(r)) {
    r.blocks.hsDuplex = 1;
    r.blocks.hsDuplexBinding = kLeftEdge;
  }
}

void ApplyBookletBinding(Record& r, int v, const GivenOptions& given) {
  if (!BookletOn(r)) throw OptionError(given.Text("booklet-binding") + " needs booklet=PAPER");
  r.blocks.hsBookletBinding = v;
}

// ---- Rules: output and finishing --------------------------------------------------
void ApplyCollate(Record& r, int v, const GivenOptions&) { SetCollate(r, v); }

// The edge a staple position binds; the corners keep a top binding.
int StapleEdge(int position, int currentEdge) {
  // Corner staples keep a top binding and otherwise bind their own side. Example: position 1 with
  // a right binding gives left; with a top binding it stays top.
  switch (position) {
    case 1: return currentEdge == kTopEdge ? kTopEdge : kLeftEdge;
    case 2: return currentEdge == kTopEdge ? kTopEdge : kRightEdge;
    case 3: return kTopEdge;
    case 4: return kLeftEdge;
    default: return kRightEdge;
  }
}

void ApplyStaple(Record& r, int position, const GivenOptions& given) {
  if (position == 0) {
    r.blocks.hsStaple = 0;
    return;
  }
  RejectWithBooklet(r, "staple", given);
  // collate runs before staple, so an explicit collate=0 is refused here, while a default off is
  // overridden below.
  if (given.Has("collate") && given.Value("collate") == 0)
    throw OptionError(given.Text("staple") + " needs collated copies; it cannot be combined with " +
                      given.Text("collate"));
  BindForFinishing(r, StapleEdge(position, r.blocks.hsDuplexBinding), "staple", given);
  r.blocks.hsStaple = 1;
  r.blocks.hsStaplePosition = position;
  SetCollate(r, 1);  // stapled sets are always collated
}

// Positions 2 and 5 punch the top, 1 and 4 the left, and 3 and 6 the right.
int PunchEdge(int position) {
  if (position == 2 || position == 5) return kTopEdge;
  return position == 1 || position == 4 ? kLeftEdge : kRightEdge;
}

// Top holes go with the corner and top staples, side holes with the
// staples on their side.
bool PunchFitsStaple(int punchEdge, int staple) {
  switch (punchEdge) {
    case kTopEdge: return staple == 1 || staple == 2 || staple == 3;
    case kLeftEdge: return staple == 1 || staple == 4;
    default: return staple == 2 || staple == 5;
  }
}

void ApplyPunch(Record& r, int position, const GivenOptions& given) {
  if (position == 0) {
    r.blocks.hsPunch = 0;
    return;
  }
  RejectWithBooklet(r, "punch", given);
  // staple runs before punch, so the staple position in force is already known.
  const int staple = r.blocks.hsStaple == 1 ? r.blocks.hsStaplePosition : 0;
  if (staple != 0 && !PunchFitsStaple(PunchEdge(position), staple))
    throw OptionError(given.Text("punch") +
                      " cannot be combined with staple=" + std::string(KeywordOf(kStaples, staple)));
  BindForFinishing(r, PunchEdge(position), "punch", given);
  r.blocks.hsPunch = 1;
  r.blocks.hsPunchPosition = position;
}

void ApplyShift(Record& r, int v, const GivenOptions&) { r.blocks.hsShift = v; }

void ApplyOutputBin(Record& r, int bin, const GivenOptions& given) {
  // hsFinisher comes from the record's installed options; no rule in this table sets it.
  const bool finisher = r.blocks.hsFinisher == 1;
  const bool finisherBin = bin == kFinisherUpper || bin == kFinisherLower;
  if (finisherBin && !finisher)
    throw OptionError(given.Text("output-bin") +
                      " needs the finisher installed (hsFinisher=1); without it: standard, two-bin-upper");
  if (!finisherBin && finisher)
    throw OptionError(given.Text("output-bin") +
                      " is no tray of the installed finisher (hsFinisher=1); its trays: finisher-upper, finisher-lower");
  // 1 selects the second tray of either set-up (two-bin-upper or finisher-lower). 0 selects
  // standard or finisher-upper.
  r.blocks.hsOutbin = bin == kTwoBinUpper || bin == kFinisherLower ? 1 : 0;
}

// ---- Rules: quality and scaling ---------------------------------------------------
void ApplyResolution(Record& r, int dpi, const GivenOptions&) {
  // print-quality and resolution share this function. resolution comes later in the table, so its
  // value wins when both are given.
  r.dm.dmPrintQuality = static_cast<SHORT>(dpi);
  r.dm.dmYResolution = static_cast<SHORT>(dpi);
  r.dm.dmLogPixels = static_cast<WORD>(dpi);
  const std::int32_t index = hostsettings::ResolutionIndexOfDpi(dpi, HostVariant::kHostBased);
  r.blocks.hsResolutionChoice = hostsettings::ResolutionChoiceOfIndex(index, HostVariant::kHostBased);
  AddFields(r, DM_PRINTQUALITY | DM_YRESOLUTION);
}

void ApplyTonerSave(Record& r, int v, const GivenOptions&) { r.blocks.hsTonerSave = v; }

void ApplyDensity(Record& r, int v, const GivenOptions&) { r.blocks.hsDensity = v; }

void ApplyZoom(Record& r, int percent, const GivenOptions& given) {
  if (percent != 100) RequireOnePageASheet(r, "zoom", given);
  // Example: 150 percent stores 1500.
  r.blocks.hsZoom = percent * 10;  // tenths of a percent
}

void ApplyOutputMedia(Record& r, int deviceCode, const GivenOptions& given) {
  if (deviceCode == kNoOutputMedia) {
    // With both flags cleared, fit-to-page below returns without change.
    r.blocks.hsZoomToPaper = 0;
    r.blocks.hsFitToPaper = 0;
    return;
  }
  RequireOnePageASheet(r, "output-media", given);
  r.blocks.hsZoomToPaper = 1;
  r.blocks.hsZoomPaper = deviceCode;
  r.blocks.hsFitToPaper = 0;
}

void ApplyFitToPage(Record& r, int v, const GivenOptions& given) {
  // Without output-media the print host scales each page onto the printable area itself.
  if (r.blocks.hsZoomToPaper != 1) return;
  // zoom runs earlier, and 1000 is 100 percent, so any other zoom conflicts with fitting.
  if (v && r.blocks.hsZoom != 1000)
    throw OptionError(given.Text("fit-to-page") + " cannot be combined with " + given.Text("zoom"));
  r.blocks.hsFitToPaper = v;
}

void ApplyOutputOrder(Record& r, int v, const GivenOptions&) {
  r.dpReverseOrder = v;
  r.blocks.hsOutputOrder = v;
}

// In the order they are applied: every rule may rely on those above it.
const std::vector<OptionRule<Record>>& Rules() {
  // The order matters: for example, InputSlot needs media-type, booklet needs InputSlot and sides,
  // punch needs staple, and fit-to-page needs zoom and output-media.
  static const std::vector<OptionRule<Record>> rules = {
      {"copies", Range(1, 999), ApplyCopies, "copies of the document (also -n)"},
      {"media", Choices(HostMediaChoices()), ApplyMedia, "paper size"},
      {"media-type", Choices(kMediaTypes), ApplyMediaType, "kind of paper"},
      {"InputSlot", Choices(kTrays), ApplyInputSlot, "paper source"},
      {"orientation-requested", Choices(kOrientations), ApplyOrientation, "3 portrait, 4 landscape"},
      {"number-up", Choices(kNumberUp), ApplyNumberUp, "pages on each side of a sheet"},
      {"number-up-layout", Choices(kNumberUpLayouts), ApplyNumberUpLayout, "order of the pages on a sheet"},
      {"page-border", Choices(kPageBorders), ApplyPageBorder, "frame around each page of a sheet"},
      {"sides", Choices(kSides), ApplySides, "printing on one or both sides"},
      {"booklet", Choices(BookletChoices()), ApplyBooklet, "booklet on sheets of this paper"},
      {"booklet-binding", Choices(kBookletBindings), ApplyBookletBinding, "binding side of the booklet"},
      {"collate", kBoolean, ApplyCollate, "collated copies"},
      {"staple", Choices(kStaples), ApplyStaple, "staple position"},
      {"punch", Choices(kPunches), ApplyPunch, "punch holes: two, or three with triple-"},
      {"shift", kBoolean, ApplyShift, "offset each copy in the output tray"},
      {"output-bin", Choices(kOutputBins), ApplyOutputBin, "output tray"},
      {"print-quality", Choices(kPrintQualities), ApplyResolution, "draft 300 dpi, normal and high 600 dpi"},
      {"resolution", Choices(kResolutions), ApplyResolution, "resolution in dots per inch"},
      {"toner-save", kBoolean, ApplyTonerSave, "economy mode"},
      {"density", Range(-50, 50), ApplyDensity, "print density"},
      {"zoom", Range(25, 400), ApplyZoom, "scale in percent"},
      {"output-media", Choices(OutputMediaChoices()), ApplyOutputMedia, "print on another paper size"},
      {"fit-to-page", kBoolean, ApplyFitToPage, "scale each page to the printable area (with output-media: by the driver)"},
      {"outputorder", Choices(kOutputOrders), ApplyOutputOrder, "reverse: last page first"},
  };
  return rules;
}

}  // namespace

const OptionTable<HostDevMode>& HostOptionTable() {
  // Built once, on first call; the rules, aliases and field table live for the whole program.
  static const OptionTable<HostDevMode> table{Rules(), kCommonAliases, HostDevModeFields()};
  return table;
}

PageGeometry HostPageGeometry(const HostDevMode& record) {
  const bool landscape = record.dm.dmOrientation == DMORIENT_LANDSCAPE;
  const int code = record.dm.dmPaperSize;
  const int width = record.dm.dmPaperWidth, length = record.dm.dmPaperLength;
  // The driver's margins are in pixels at 100 dpi.
  const hostsettings::PaperTable papers(HostVariant::kHostBased);
  // Every paper gets the first paper's portrait left offset as its margin. At 100 dpi one pixel is
  // 6 page units, so an offset of 25 gives 150 units.
  const double margin = papers[0].portrait.offsetX * kUnitsPerInch / 100;
  // A size of its own is used only when the code is a free size and both sides are positive.
  // Example: width 2100 tenths of a millimetre is 210 mm, about 4960.6 units. Any other code falls
  // back to the table.
  if (code >= hostsettings::kFreeSizePaperCode && width > 0 && length > 0) {
    // Sizes of its own are tenths of a millimetre.
    return GeometryForSize(width / 10.0 * kUnitsPerMillimetre, length / 10.0 * kUnitsPerMillimetre, landscape, margin);
  }
  // The country code helps choose among table entries that share a Windows paper code.
  const std::int32_t country = hostsettings::EffectiveCountryCode(record.dpCountryCode);
  const hostsettings::PaperSide& side = papers[papers.PositionOfWindowsCode(code, country)].portrait;
  return GeometryForSize(side.width / 10.0 * kUnitsPerMillimetre, side.length / 10.0 * kUnitsPerMillimetre,
                         landscape, margin);
}

}  // namespace k460::print
