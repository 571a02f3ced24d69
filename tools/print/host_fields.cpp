#include "tools/print/host_fields.h"

#include <array>
#include <bit>
#include <cstddef>

#include "driver/winnt/printer/src/common/host_devmode.h"
#include "tools/print/devmode_fields.h"

namespace k460::print {
namespace {

using hostsettings::HostBlocks;
using hostsettings::HostDevMode;
using hostsettings::kDevModeBlocksOffset;

#define K460_DP(member) MakeField<decltype(HostDevMode::member)>(#member, offsetof(HostDevMode, member))
// The blocks are named flat: hsDuplex, not blocks.hsDuplex.
#define K460_HS(member) \
  MakeField<decltype(HostBlocks::member)>(#member, kDevModeBlocksOffset + offsetof(HostBlocks, member))

static_assert(offsetof(HostDevMode, dm) == 0 && offsetof(HostDevMode, blocks) == kDevModeBlocksOffset);
// The table names the bytes of the record in memory, which the driver's
// StoreHostDevMode writes out unchanged on a little-endian host.
static_assert(std::endian::native == std::endian::little);

constexpr std::array kPrivateFields = {
    K460_DP(reserved220),
    K460_DP(dpPriority),
    K460_DP(dpReserved228),
    K460_DP(dpCollate),
    K460_DP(dpReverseOrder),
    K460_DP(dpCountryCode),
    K460_DP(reserved244),
    // A, page and output.
    K460_HS(hsCopiesUi),
    K460_HS(hsSort),
    K460_HS(hsPaper),
    K460_HS(hsCustomPaperCount),
    K460_HS(hsRuntime56),
    K460_HS(reserved60),
    K460_HS(hsSource),
    K460_HS(hsOutbin),
    K460_HS(hsPaperType),
    K460_HS(hsOrientation),
    K460_HS(hsShift),
    K460_HS(hsOutputOrder),
    K460_HS(hsZoomToPaper),
    K460_HS(hsZoomPaper),
    K460_HS(hsFitToPaper),
    K460_HS(hsZoom),
    K460_HS(hsFromPaint),
    K460_HS(hsSkipBlankPages),
    // B, layout.
    K460_HS(hsNup),
    K460_HS(reserved116),
    K460_HS(hsNupOrder),
    K460_HS(reserved124),
    K460_HS(hsNupBorder),
    K460_HS(reserved132),
    K460_HS(hsReserved144),
    K460_HS(hsBooklet),
    K460_HS(hsBookletBinding),
    K460_HS(hsDuplex),
    K460_HS(hsDuplexBinding),
    K460_HS(hsMarginUnit),
    K460_HS(hsMarginFront),
    K460_HS(hsMarginBack),
    K460_HS(reserved176),
    // C, quality.
    K460_HS(hsTonerSave),
    K460_HS(hsDensity),
    K460_HS(reserved200),
    K460_HS(hsResolutionChoice),
    K460_HS(reserved208),
    // D, installed options.
    K460_HS(hsAutoConfig),
    K460_HS(hsManualTray),
    K460_HS(hsCassette2),
    K460_HS(hsCassette3),
    K460_HS(hsCassette4),
    K460_HS(hsCassette5),
    K460_HS(hsFeedCabinet),
    K460_HS(hsDuplexUnit),
    K460_HS(hsOption256),
    K460_HS(hsTwoBinTray),
    K460_HS(hsFinisher),
    K460_HS(hsPunchKit),
    K460_HS(hsMemoryMb),
    K460_HS(reserved276),
    // E, finishing.
    K460_HS(hsStaple),
    K460_HS(hsStaplePosition),
    K460_HS(hsStapleMarginUnit),
    K460_HS(reserved300),
    K460_HS(hsStapleMarginFront),
    K460_HS(hsStapleMarginBack),
    K460_HS(reserved316),
    K460_HS(hsPunch),
    K460_HS(hsPunchPosition),
    K460_HS(hsPunchMarginUnit),
    K460_HS(reserved332),
    K460_HS(hsPunchMarginFront),
    K460_HS(hsPunchMarginBack),
    K460_HS(reserved348),
    // F, automatic fax submission.
    K460_HS(hsFaxUserKey),
    K460_HS(reserved356),
    K460_HS(hsFaxPassword),
    K460_HS(reserved392),
    K460_HS(hsFaxAuto),
    K460_HS(hsFaxItem),
    K460_HS(hsFaxTxDocList),
    // G, graphics.
    K460_HS(hsGraphicsSize),
    K460_HS(hsGraphicEnhance),
    K460_HS(hsStackRotate),
    K460_HS(hsTransparent),
    K460_HS(hsEnhanceRop),
    K460_HS(hsReduction),
    K460_HS(hsReductionThreshold),
    K460_HS(reserved440),
};
// Every byte of the private part is named, and with the device mode's
// fields every byte of the record: a field added to HostDevMode or its
// blocks and missing here fails the build.
static_assert(CoversBytes(kPrivateFields, hostsettings::kDevModePublicSize, hostsettings::kHostDevModeSize));

constexpr auto kHostDevModeFields = JoinFields(kDevModeFields, kPrivateFields);
static_assert(CoversRecord(kHostDevModeFields, sizeof(HostDevMode)));

#undef K460_DP
#undef K460_HS

}  // namespace

std::span<const FieldInfo> HostDevModeFields() { return kHostDevModeFields; }

}  // namespace k460::print
