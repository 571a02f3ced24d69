/*
 * Describes every byte of the PCL driver's JobSettings record as a named, typed field at a fixed
 * offset. ScalarFieldType specialisations map the little-endian number wrappers to field types.
 * RecordMembers publishes the member lists of the watermark and custom paper records.
 * kJobSettingsFields joins the DEVMODE fields with the private settings fields. Compile-time
 * checks make each list cover its whole record, so the span that JobSettingsFields hands out names
 * the full record with no gaps.
 */
#include "tools/print/pcl_fields.h"

#include <array>
#include <cstddef>

#include "driver/pcl/printer_common/settings/job_settings.h"
#include "tools/print/devmode_fields.h"

namespace k460::print {

// The PCL records keep their numbers as little-endian byte arrays.
template <>
struct ScalarFieldType<LeInt16> {
  // With these mappings, MakeField on a member of a little-endian wrapper type gets the matching
  // scalar FieldType; the same holds for the four specialisations below.
  static constexpr FieldType value = FieldType::Int16;
};
template <>
struct ScalarFieldType<LeUInt16> {
  static constexpr FieldType value = FieldType::UInt16;
};
template <>
struct ScalarFieldType<LeInt32> {
  static constexpr FieldType value = FieldType::Int32;
};
template <>
struct ScalarFieldType<LeUInt32> {
  static constexpr FieldType value = FieldType::UInt32;
};
template <>
struct ScalarFieldType<LeFloat> {
  static constexpr FieldType value = FieldType::Float;
};

// K460_MEMBER takes the name from the member token, the type from decltype and the offset from the
// start of Record. K460_PV measures the offset through pv from the start of JobSettings, so the
// private fields carry whole-record offsets and can be joined directly with the DEVMODE fields.
#define K460_MEMBER(Record, member) MakeField<decltype(Record::member)>(#member, offsetof(Record, member))
#define K460_PV(member) MakeField<decltype(PrivateSettings::member)>(#member, offsetof(JobSettings, pv.member))

namespace {

// Every member of WatermarkRecord is listed, whatever its use, because the coverage check below
// counts bytes, not meaningful fields.
constexpr FieldInfo kWatermarkFields[] = {
    K460_MEMBER(WatermarkRecord, szName),     K460_MEMBER(WatermarkRecord, szText),
    K460_MEMBER(WatermarkRecord, lGrayLevel), K460_MEMBER(WatermarkRecord, szFaceName),
    K460_MEMBER(WatermarkRecord, lFontSize),  K460_MEMBER(WatermarkRecord, lBold),
    K460_MEMBER(WatermarkRecord, bItalic),    K460_MEMBER(WatermarkRecord, abPad317),
    K460_MEMBER(WatermarkRecord, lAngle),     K460_MEMBER(WatermarkRecord, lPosition),
    K460_MEMBER(WatermarkRecord, lOffsetX),   K460_MEMBER(WatermarkRecord, lOffsetY),
    K460_MEMBER(WatermarkRecord, lDiagonal),  K460_MEMBER(WatermarkRecord, alAdvance),
};
// If a member is added to WatermarkRecord and not listed, its bytes go unnamed and this check
// fails the build.
static_assert(CoversRecord(kWatermarkFields, sizeof(WatermarkRecord)));

constexpr FieldInfo kCustomPaperFields[] = {
    K460_MEMBER(CustomPaperEntry, szName),
    K460_MEMBER(CustomPaperEntry, fWidth),
    K460_MEMBER(CustomPaperEntry, fLength),
    K460_MEMBER(CustomPaperEntry, lUnit),
};
// Does the same for CustomPaperEntry: its four listed members must span its whole size.
static_assert(CoversRecord(kCustomPaperFields, sizeof(CustomPaperEntry)));

}  // namespace

template <>
struct RecordMembers<WatermarkRecord> {
  // The span refers to the constexpr array above, so it stays valid for the whole run of the
  // program.
  static constexpr std::span<const FieldInfo> value{kWatermarkFields};
};
template <>
struct RecordMembers<CustomPaperEntry> {
  static constexpr std::span<const FieldInfo> value{kCustomPaperFields};
};

namespace {

// The DEVMODE field list is joined as it is. Its offsets fit JobSettings only while dm starts the
// record, so this check guards that layout.
static_assert(offsetof(JobSettings, dm) == 0);

// The reserved members are listed alongside the named settings so that the coverage check over the
// joined list finds no unnamed byte of PrivateSettings.
constexpr std::array kPrivateSettingsFields = {
    K460_PV(pvSignature),
    K460_PV(pvFirstPageSourceOn),
    K460_PV(pvPaperIndex),
    K460_PV(pvInputTray),
    K460_PV(pvMediaType),
    K460_PV(pvFirstPageSource),
    K460_PV(pvOutputBin),
    K460_PV(lReserved248),
    K460_PV(pvPresetName),
    K460_PV(pvTonerSave),
    K460_PV(lReserved288),
    K460_PV(pvTrueTypeMode),
    K460_PV(pvDeviceFontSubstitution),
    K460_PV(alReserved300),
    K460_PV(pvDuplexUnit),
    K460_PV(pvTwoBinTray),
    K460_PV(abReserved320),
    K460_PV(pvPrintToPaper),
    K460_PV(pvPrintToPaperSize),
    K460_PV(pvPrintToPaperIndex),
    K460_PV(pvPrintToPaperWidth),
    K460_PV(pvPrintToPaperLength),
    K460_PV(pvZoom),
    K460_PV(pvFitToPaper),
    K460_PV(pvGraphicsMode),
    K460_PV(pvPagesPerSheet),
    K460_PV(pvNupOrder),
    K460_PV(lReserved416),
    K460_PV(lReserved420),
    K460_PV(pvNupBorder),
    K460_PV(pvWatermarkIndex),
    K460_PV(pvWatermarkFirstPageOnly),
    K460_PV(pvWatermarkLayer),
    K460_PV(lReserved440),
    K460_PV(pvWatermark),
    K460_PV(pvWatermarkSin),
    K460_PV(pvWatermarkCos),
    K460_PV(lReserved916),
    K460_PV(pvWatermarkSkipJapaneseFaces),
    K460_PV(pvBookletBinding),
    K460_PV(pvBookletIndex),
    K460_PV(pvBookletPaperSize),
    K460_PV(pvFinisher),
    K460_PV(pvPunchKit),
    K460_PV(pvStapleMarginUnit),
    K460_PV(pvStapleMarginFront),
    K460_PV(pvStapleMarginBack),
    K460_PV(pvPunchMarginUnit),
    K460_PV(pvPunchMarginFront),
    K460_PV(pvPunchMarginBack),
    K460_PV(alReserved968),
    K460_PV(pvShift),
    K460_PV(lReserved984),
    K460_PV(pvStaple),
    K460_PV(pvPunch),
    K460_PV(pvCassette3),
    K460_PV(pvCassette2),
    K460_PV(pvCassette4),
    K460_PV(pvFeedCabinet),
    K460_PV(lReserved1012),
    K460_PV(pvGutterUnit),
    K460_PV(pvGutterFront),
    K460_PV(pvGutterBack),
    K460_PV(lReserved1028),
    K460_PV(pvSort),
    K460_PV(abReserved1036),
    K460_PV(abReserved1144),
    K460_PV(abReserved1147),
    K460_PV(sReserved1160),
    K460_PV(sReserved1162),
    K460_PV(abReserved1164),
    K460_PV(pvCustomPapers),
    K460_PV(pvDensity),
    K460_PV(pvCustomMinimum),
    K460_PV(pvBindingEdge),
    K460_PV(pvDuplexBinding),
    K460_PV(pvLastPunch),
    K460_PV(pvLastStaple),
    K460_PV(pvReverseOrder),
    K460_PV(pvPjlSent),
    K460_PV(pvNewEngine),
    K460_PV(lReserved4036),
    K460_PV(pvForceDuplexField),
    K460_PV(pvDuplex),
    K460_PV(abReserved4044),
};

// DEVMODE fields come first, then the private ones. The result is built at compile time and is the
// single table this file exposes.
constexpr auto kJobSettingsFields = JoinFields(kDevModeFields, kPrivateSettingsFields);
// Every byte of the record is named: a field added to JobSettings and
// missing here fails the build.
static_assert(CoversRecord(kJobSettingsFields, sizeof(JobSettings)));

}  // namespace

#undef K460_MEMBER
#undef K460_PV

// Returns a view of static constexpr storage, so callers may keep it without copying.
std::span<const FieldInfo> JobSettingsFields() { return kJobSettingsFields; }

}  // namespace k460::print
