// The fields of the system's DEVMODEW, which heads the job settings record
// of every driver: named once here and joined in front of each record's own
// fields (JoinFields). Offsets are those of a record that begins with it.
#pragma once

#include <array>
#include <cstddef>

#include "platform/base/devmode.h"
#include "tools/print/record_fields.h"

namespace k460::print {

#define K460_DM(member, bit) MakeField<decltype(DEVMODEW::member)>(#member, offsetof(DEVMODEW, member), bit)

inline constexpr std::array kDevModeFields = {
    K460_DM(dmDeviceName, 0),
    K460_DM(dmSpecVersion, 0),
    K460_DM(dmDriverVersion, 0),
    K460_DM(dmSize, 0),
    K460_DM(dmDriverExtra, 0),
    K460_DM(dmFields, 0),
    K460_DM(dmOrientation, DM_ORIENTATION),
    K460_DM(dmPaperSize, DM_PAPERSIZE),
    K460_DM(dmPaperLength, DM_PAPERLENGTH),
    K460_DM(dmPaperWidth, DM_PAPERWIDTH),
    K460_DM(dmScale, DM_SCALE),
    K460_DM(dmCopies, DM_COPIES),
    K460_DM(dmDefaultSource, DM_DEFAULTSOURCE),
    K460_DM(dmPrintQuality, DM_PRINTQUALITY),
    K460_DM(dmColor, DM_COLOR),
    K460_DM(dmDuplex, DM_DUPLEX),
    K460_DM(dmYResolution, DM_YRESOLUTION),
    K460_DM(dmTTOption, DM_TTOPTION),
    K460_DM(dmCollate, DM_COLLATE),
    K460_DM(dmFormName, DM_FORMNAME),
    K460_DM(dmLogPixels, DM_LOGPIXELS),
    K460_DM(dmBitsPerPel, DM_BITSPERPEL),
    K460_DM(dmPelsWidth, DM_PELSWIDTH),
    K460_DM(dmPelsHeight, DM_PELSHEIGHT),
    K460_DM(dmNup, DM_NUP),
    K460_DM(dmDisplayFrequency, DM_DISPLAYFREQUENCY),
    K460_DM(dmICMMethod, DM_ICMMETHOD),
    K460_DM(dmICMIntent, DM_ICMINTENT),
    K460_DM(dmMediaType, DM_MEDIATYPE),
    K460_DM(dmDitherType, DM_DITHERTYPE),
    K460_DM(dmReserved1, 0),
    K460_DM(dmReserved2, 0),
    K460_DM(dmPanningWidth, 0),
    K460_DM(dmPanningHeight, 0),
};
static_assert(CoversRecord(kDevModeFields, sizeof(DEVMODEW)));

#undef K460_DM

}  // namespace k460::print
