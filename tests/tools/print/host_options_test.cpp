/*
 * Tests the option table of the host-based driver ("hbgraph.dll") as the print tool maps job
 * options onto its HostDevMode. The RecordOptions fixture ties together the option table, the
 * field table and the driver name used in messages. Each case starts from the record the driver
 * itself builds by default, applies options, then either reads fields back by name or matches the
 * start of the error text. The cases cover single mappings, derived fields such as the binding
 * edge, refused combinations, page geometry derived from the record, and help text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/settings_defaults.h"
#include "tests/tools/print/option_fixture.h"
#include "tools/print/host_fields.h"
#include "tools/print/host_options.h"

namespace k460::print {
namespace {

using hostsettings::HostDevMode;
using hostsettings::HostVariant;
using ::testing::StartsWith;

// The host-based driver's defaults for an A4 country, as it builds its
// device mode for a printer without printer data.
HostDevMode DriverDefaults() {
  // The record is built through the driver's own default settings, paper table and builder, so
  // each test starts from what the driver would really hold rather than from a zeroed record.
  const hostsettings::PaperTable papers(HostVariant::kHostBased);
  return hostsettings::BuildHostDevMode(hostsettings::DefaultHostSettings(HostVariant::kHostBased, 81), papers, {},
                                        81);
}

class HostOptions : public RecordOptions<HostDevMode> {
 protected:
  // The driver name passed here is the one that appears in unknown-option messages such as
  // "unknown option 'colour' for hbgraph.dll".
  HostOptions() : RecordOptions(&HostOptionTable, &HostDevModeFields, "hbgraph.dll") {}
  // The base SetUp runs first, then the record is replaced. Fields a test sets afterwards, before
  // applying options, act as the printer's own settings.
  void SetUp() override {
    MachineTest::SetUp();
    record_ = DriverDefaults();
  }
};

// The public fields are what the driver reads first; the edited values of
// block A follow them, as the driver's own sheets keep them.
TEST_F(HostOptions, EachOptionSetsItsFields) {
  // Each case pairs an options string with expected field values as text. Only the listed fields
  // are checked, so one case can show a side effect without pinning everything: "staple=top-left"
  // also sets hsDuplexBinding and dpCollate. Later options win, as in "sides=two-sided-long-edge
  // sides=one-sided", which leaves hsDuplex at 0.
  const MappingCase cases[] = {
      {{"copies=3"}, {{"dmCopies", "3"}, {"hsCopiesUi", "3"}}},
      {{"media=A4"}, {{"dmPaperSize", "9"}, {"hsPaper", "0"}, {"dmFormName", "A4"}, {"dmPaperWidth", "0"}}},
      {{"media=Letter"}, {{"dmPaperSize", "1"}, {"hsPaper", "3"}}},
      {{"media=HalfLetter"}, {{"dmPaperSize", "6"}, {"hsPaper", "12"}, {"dmFormName", "Statement"}}},
      {{"media=Ledger"}, {{"dmPaperSize", "4"}, {"hsPaper", "11"}}},
      {{"PageSize=iso_a5_148x210mm"}, {{"dmPaperSize", "11"}, {"hsPaper", "1"}}},
      {{"media=Com10"}, {{"dmPaperSize", "20"}, {"hsPaper", "5"}}},
      {{"media-type=transparency"}, {{"hsPaperType", "1"}}},
      {{"media-type=thick"}, {{"hsPaperType", "2"}}},
      {{"InputSlot=Cassette2"}, {{"dmDefaultSource", "3"}, {"hsSource", "2"}}},
      {{"media-source=Cassette5"}, {{"dmDefaultSource", "258"}, {"hsSource", "5"}}},
      {{"InputSlot=Manual"}, {{"dmDefaultSource", "4"}, {"hsSource", "6"}}},
      {{"InputSlot=FeedCabinet"}, {{"dmDefaultSource", "11"}, {"hsSource", "7"}}},
      {{"landscape"}, {{"dmOrientation", "2"}, {"hsOrientation", "2"}}},
      {{"orientation-requested=3"}, {{"dmOrientation", "1"}, {"hsOrientation", "1"}}},
      {{"number-up=4 number-up-layout=tblr page-border=single"},
       {{"hsNup", "3"}, {"hsNupOrder", "1"}, {"hsNupBorder", "1"}}},
      {{"number-up=8 number-up-layout=rltb"}, {{"hsNup", "5"}, {"hsNupOrder", "2"}}},
      {{"number-up=2"}, {{"hsNup", "1"}}},
      // Long edge binding: the left edge of a portrait page, the top edge of
      // a landscape one; 2-up and 8-up turn the page on the sheet.
      {{"sides=two-sided-long-edge"}, {{"hsDuplex", "1"}, {"hsDuplexBinding", "1"}, {"dmDuplex", "1"}}},
      {{"sides=two-sided-short-edge"}, {{"hsDuplex", "1"}, {"hsDuplexBinding", "0"}}},
      {{"sides=two-sided-long-edge landscape"}, {{"hsDuplexBinding", "0"}}},
      {{"sides=two-sided-long-edge number-up=2"}, {{"hsDuplexBinding", "0"}}},
      {{"sides=two-sided-short-edge landscape number-up=8"}, {{"hsDuplexBinding", "0"}}},
      {{"sides=two-sided-long-edge sides=one-sided"}, {{"hsDuplex", "0"}}},
      {{"booklet=A4"}, {{"hsBooklet", "6"}, {"hsBookletBinding", "0"}, {"hsNup", "1"}, {"hsDuplex", "1"}}},
      {{"booklet=Executive booklet-binding=bottom"}, {{"hsBooklet", "12"}, {"hsBookletBinding", "3"}}},
      {{"booklet=B4 InputSlot=Cassette1"}, {{"hsBooklet", "9"}}},
      {{"collate"}, {{"dmCollate", "1"}, {"dpCollate", "1"}, {"hsSort", "1"}}},
      // Staples and punch holes choose the binding edge and collate the copies.
      {{"staple=top-left"},
       {{"hsStaple", "1"}, {"hsStaplePosition", "1"}, {"hsDuplexBinding", "1"}, {"dpCollate", "1"}}},
      {{"staple=dual-top"}, {{"hsStaplePosition", "3"}, {"hsDuplexBinding", "0"}}},
      {{"staple=dual-right sides=two-sided-long-edge"}, {{"hsStaplePosition", "5"}, {"hsDuplexBinding", "2"}}},
      {{"staple=top-right sides=two-sided-short-edge"}, {{"hsStaplePosition", "2"}, {"hsDuplexBinding", "0"}}},
      {{"punch=top"}, {{"hsPunch", "1"}, {"hsPunchPosition", "2"}, {"hsDuplexBinding", "0"}}},
      {{"punch=triple-left staple=dual-left"}, {{"hsPunchPosition", "4"}, {"hsStaplePosition", "4"}}},
      {{"punch=right"}, {{"hsPunchPosition", "3"}, {"hsDuplexBinding", "2"}}},
      {{"shift"}, {{"hsShift", "1"}}},
      {{"output-bin=two-bin-upper"}, {{"hsOutbin", "1"}}},
      {{"print-quality=draft"},
       {{"dmPrintQuality", "300"}, {"dmYResolution", "300"}, {"dmLogPixels", "300"}, {"hsResolutionChoice", "1"}}},
      {{"resolution=200dpi"}, {{"dmPrintQuality", "200"}, {"hsResolutionChoice", "0"}}},
      {{"resolution=600"}, {{"dmPrintQuality", "600"}, {"hsResolutionChoice", "3"}}},
      {{"toner-save=yes"}, {{"hsTonerSave", "1"}}},
      {{"density=-7"}, {{"hsDensity", "-7"}}},
      {{"zoom=150"}, {{"hsZoom", "1500"}}},
      // Alone, fit-to-page is the print host's: the driver's record is untouched.
      {{"fit-to-page"}, {{"hsZoomToPaper", "0"}, {"hsFitToPaper", "0"}}},
      {{"output-media=A3 fit-to-page"}, {{"hsZoomToPaper", "1"}, {"hsZoomPaper", "6"}, {"hsFitToPaper", "1"}}},
      {{"output-media=A4"}, {{"hsZoomPaper", "0"}, {"hsFitToPaper", "0"}}},
      {{"outputorder=reverse"}, {{"dpReverseOrder", "1"}, {"hsOutputOrder", "1"}}},
  };
  for (const MappingCase& c : cases) {
    // The options are printed into the trace so a failed expectation names its case.
    SCOPED_TRACE(::testing::PrintToString(c.options));
    // The record is rebuilt for each case. Without this, fields derived by an earlier case, such
    // as the binding edge, would leak into the next.
    record_ = DriverDefaults();
    Apply(c.options);
    for (const auto& [field, value] : c.fields) EXPECT_EQ(Field(field), value) << field;
  }
}

// The finisher trays are accepted only when hsFinisher is 1 in the record. Once it is set,
// finisher-lower maps to hsOutbin 1 and finisher-upper to 0, and the standard tray is refused
// instead.
TEST_F(HostOptions, TraysOfTheFinisherNeedItInstalled) {
  EXPECT_THAT(ErrorOf({"output-bin=finisher-upper"}),
              StartsWith("output-bin=finisher-upper needs the finisher installed (hsFinisher=1)"));
  record_.blocks.hsFinisher = 1;  // in the printer's settings
  Apply({"output-bin=finisher-lower"});
  EXPECT_EQ(Field("hsOutbin"), "1");
  Apply({"output-bin=finisher-upper"});
  EXPECT_EQ(Field("hsOutbin"), "0");
  EXPECT_THAT(ErrorOf({"output-bin=standard"}), StartsWith("output-bin=standard is no tray of the installed finisher"));
}

TEST_F(HostOptions, PlainPaperOnlyFromCassettes) {
  // A thick-paper setting is reset to paper type 0 when a cassette is chosen, even though no
  // media-type option was given.
  record_.blocks.hsPaperType = 2;  // thick paper in the printer's settings
  Apply({"InputSlot=Cassette1"});
  EXPECT_EQ(Field("hsPaperType"), "0");
}

TEST_F(HostOptions, BadOptionsAndCombinationsNameWhatIsWrong) {
  // Each message is checked with StartsWith, so its fixed prefix is held while any text after it
  // may vary. Lists of valid values follow the table's order, and the booklet list differs from
  // the media list: no A6, Postcard or envelopes.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"colour=red"}, "unknown option 'colour' for hbgraph.dll; valid options: copies, media, media-type, InputSlot,"},
      {{"media=Kaku2"},
       "media=Kaku2: unknown value 'Kaku2'; valid values: Letter, HalfLetter, Legal, Ledger, A3, A4, A5, A6, B4, "
       "B5, F4, Executive, Postcard, DL, Com10"},
      {{"booklet=A6"},
       "booklet=A6: unknown value 'A6'; valid values: none, Letter, HalfLetter, Legal, Ledger, A3, A4, A5, B4, B5, "
       "F4, Executive"},
      {{"resolution=1200dpi"}, "resolution=1200dpi: unknown value '1200dpi'; valid values: 600dpi, 300dpi, 200dpi"},
      {{"punch=bottom"},
       "punch=bottom: unknown value 'bottom'; valid values: none, top, left, right, triple-top, triple-left, "
       "triple-right"},
      {{"copies=1000"}, "copies=1000: out of range; valid range is 1..999"},
      {{"zoom=150 number-up=2"}, "zoom=150 needs one page a sheet (number-up=1, no booklet)"},
      {{"output-media=A3 booklet=A4"}, "output-media=A3 needs one page a sheet (number-up=1, no booklet)"},
      {{"booklet=A4 number-up=4"}, "booklet=A4 needs number-up=2, not number-up=4"},
      {{"booklet=A4 sides=one-sided"}, "booklet=A4 prints on both sides; it cannot be combined with sides=one-sided"},
      {{"booklet=HalfLetter InputSlot=Cassette3"}, "booklet=HalfLetter is not available from InputSlot=Cassette3"},
      {{"booklet=A3 InputSlot=FeedCabinet"}, "booklet=A3 is not available from InputSlot=FeedCabinet"},
      {{"booklet-binding=top"}, "booklet-binding=top needs booklet=PAPER"},
      {{"staple=top-left booklet=A4"}, "staple=top-left cannot be combined with booklet=A4"},
      {{"punch=left booklet=A4"}, "punch=left cannot be combined with booklet=A4"},
      {{"staple=top-left collate=false"},
       "staple=top-left needs collated copies; it cannot be combined with collate=false"},
      {{"staple=dual-top sides=two-sided-long-edge"},
       "staple=dual-top cannot be combined with sides=two-sided-long-edge in portrait: they need different binding "
       "edges"},
      {{"punch=left sides=two-sided-long-edge landscape"},
       "punch=left cannot be combined with sides=two-sided-long-edge in landscape: they need different binding edges"},
      {{"punch=right staple=top-left"}, "punch=right cannot be combined with staple=top-left"},
      {{"punch=triple-top staple=dual-left"}, "punch=triple-top cannot be combined with staple=dual-left"},
      {{"punch=left staple=dual-right"}, "punch=left cannot be combined with staple=dual-right"},
      {{"page-border=single"}, "page-border=single needs number-up=2, 4 or 8"},
      {{"fit-to-page output-media=A3 zoom=50"}, "fit-to-page cannot be combined with zoom=50"},
      {{"media-type=envelope media-source=Cassette1"},
       "media-type=envelope needs InputSlot=Auto or InputSlot=Manual, not InputSlot=Cassette1"},
  };
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(options));
    // The rebuild per case keeps an earlier refusal from leaving the record in a partial state for
    // the next.
    record_ = DriverDefaults();
    EXPECT_THAT(ErrorOf(options), StartsWith(message));
  }
}

TEST_F(HostOptions, PageGeometryIsTheDriversPaperWithItsMargins) {
  // Both margins come off each side: A4 printable width is 210 mm in units minus 216, that is 2 x
  // 108.
  constexpr double kMargin = 108;  // 18 pixels at 100 dpi
  const double a4Width = 210 * kUnitsPerMillimetre, a4Length = 297 * kUnitsPerMillimetre;
  Apply({"media=A4"});
  EXPECT_EQ(HostPageGeometry(record_),
            (PageGeometry{{a4Width, a4Length}, Rect::FromSize(kMargin, kMargin, a4Width - 216, a4Length - 216)}));
  // The record is not rebuilt here, so this call works on the A4 record just edited. Landscape
  // swaps the Legal dimensions to 356 x 216 mm.
  Apply({"media=Legal landscape"});
  const PageGeometry legal = HostPageGeometry(record_);
  EXPECT_NEAR(legal.paper.width, 356 * kUnitsPerMillimetre, 1e-9);
  EXPECT_NEAR(legal.paper.height, 216 * kUnitsPerMillimetre, 1e-9);
  // A size of its own: 100 x 148 mm in tenths of a millimetre.
  record_.dm.dmPaperSize = 256;
  record_.dm.dmPaperWidth = 1000;
  record_.dm.dmPaperLength = 1480;
  record_.dm.dmOrientation = DMORIENT_PORTRAIT;
  const PageGeometry own = HostPageGeometry(record_);
  EXPECT_NEAR(own.paper.width, 100 * kUnitsPerMillimetre, 1e-9);
  EXPECT_NEAR(own.printable.Height(), 148 * kUnitsPerMillimetre - 2 * kMargin, 1e-9);
}

// Every rule in the table must carry non-empty help text. A failure names the rule.
TEST(HostOptionHelp, EveryOptionHasHelp) {
  for (const auto& rule : HostOptionTable().rules) EXPECT_FALSE(rule.help.empty()) << rule.name;
}

}  // namespace
}  // namespace k460::print
