/*
 * Fills a sheet's page record fields from the device's profile, settings, geometry and finishing
 * result. When the profile supports finishing, the output bin, duplex binding, collation, angle
 * and staple and punch codes are derived from the finishing lookup and the sheet's orientation.
 * Otherwise the settings' own values go through unchanged.
 */
#include "driver/winnt/printer/src/km/page_fields.h"

#include <algorithm>
#include <cstring>

#include "driver/winnt/printer/src/common/fax_users.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "driver/winnt/printer/src/km/driver_state.h"
#include "formats/page_stream/page_codes.h"

namespace k460::hbgraph {

namespace {

// Keeps only the low 16 bits of the value.
std::int16_t S16(std::int32_t value) { return static_cast<std::int16_t>(value); }
std::int16_t Flag(bool value) { return value ? 1 : 0; }

// The field is zeroed first and at most N - 1 bytes are copied, so the text always ends in a NUL
// and longer text is cut.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

PageFields MakePageFields(const HbDevice& d) {
  using namespace pagestream;
  const DriverProfile& profile = Profile();
  const hostsettings::HostBlocks& b = d.settings.blocks;
  const DeviceGeometry& g = d.geometry;
  const Finishing& fin = d.finishing;
  // Finishing codes count only when the row finishes the sheet and the profile supports finishing.
  const bool finishing = fin.active && profile.finishing;
  const bool rowTurnDiffers = finishing && (fin.codes.turn != 0) != g.sheetTurn;

  PageFields fields;
  PageInfo& info = fields.info;
  info.DevId = profile.devId;
  info.iBmpHdr = {0, g.surface.width, g.surface.height, g.bytesPerRow, 1, 1, 0};
  // With finishing the rotation follows the row's turn code (3 or 0); without it, 1 when the
  // device turns the sheet.
  info.BmpRotate = finishing ? S16(fin.codes.turn != 0 ? 3 : 0) : Flag(g.sheetTurn);
  info.dmLogPixels = S16(g.resolution);
  // At most kDriverNameChars - 1 characters are copied into the zeroed record, so the name stays
  // NUL-terminated.
  std::copy_n(profile.driverName.begin(), std::min(profile.driverName.size(), kDriverNameChars - 1), info.DriverName);

  PageHeader& h = fields.header;
  h.Resolution = S16(g.resolution);
  h.Width = S16(g.surface.width);
  h.Height = S16(g.surface.height);
  h.Coding = kCodingMH;
  h.CopyNum = S16(d.devMode.dm.dmCopies);
  // The paper of the sheet as it is rendered: in a document whose device was
  // replaced, the first page's output paper.
  h.Paper = S16(g.sheetPaper >= hostsettings::kFreeSizePaperCode ? kPaperCustom : g.sheetPaper);
  // 1 when exactly one of sheetTurn and sheetLandscape holds: an unturned landscape sheet gives 1.
  h.Orient = Flag(g.sheetTurn != g.sheetLandscape);
  // Flips Orient when the row turns the sheet differently from the geometry.
  if (rowTurnDiffers) h.Orient = Flag(h.Orient == 0);
  h.Casset = S16(d.settings.hsSourceIndex);
  h.Priority = S16(hostsettings::PriorityCodeOfIndex(d.settings.hsPriorityIndex));
  h.PaperType = S16(b.hsPaperType);
  h.TonerSaving = S16(b.hsTonerSave);
  h.OutputOder = S16(b.hsOutputOrder);
  // Stack rotation, when on, takes precedence as 2 over the shift setting.
  h.Stack = S16(b.hsStackRotate == 1 ? 2 : b.hsShift);
  h.Duplex = S16(b.hsDuplex);
  h.MultPagePrint = S16(d.job.booklet ? kMultPageBooklet : b.hsNup);
  h.MultPageBorder = S16(b.hsNupBorder);
  h.MultPageOrder = S16(b.hsNupOrder);
  h.MultPageView = 0;
  h.Zoom = S16(b.hsFitToPaper);
  h.ZoomOutputPaper = S16(b.hsZoomPaper);
  // Integer division: an hsZoom of 1255 gives 125.
  h.ZoomNumber = S16(b.hsZoom / 10);
  h.SecurityPrint = 0;
  if (profile.finishing) {
    h.Collated = S16(d.settings.hsCollate);
    // Two or more duplex copies, or stapling, force collation on.
    if ((d.devMode.dm.dmCopies >= 2 && d.job.duplex) || b.hsStaple == 1) h.Collated = 1;
    // With the finisher on, bin 0 becomes 1 and every other bin 0.
    h.Outbin = S16(b.hsFinisher == 1 ? (b.hsOutbin == 0 ? 1 : 0) : b.hsOutbin);
    switch (b.hsDuplexBinding) {
      // Top binding gives 1 on a portrait sheet; left or right binding gives 1 on a landscape
      // sheet.
      case 0: h.DuplexBinding = Flag(!g.sheetLandscape); break;
      case 1:
      case 2: h.DuplexBinding = Flag(g.sheetLandscape); break;
      default: h.DuplexBinding = 0; break;
    }
    h.Angle = S16(fin.codes.angle != 0 ? 180 : 0);
    // A booklet leaves the staple and punch fields at zero.
    if (!d.job.booklet) {
      h.Punch = fin.codes.punch;
      h.PunchHoles = fin.codes.punchHoles;
      h.Staple = fin.codes.staple;
      h.StaplePoint = fin.codes.staplePoint;
    }
  } else {
    h.Collated = S16(d.settings.hsCollate);
    h.Outbin = S16(b.hsOutbin);
    h.DuplexBinding = S16(b.hsDuplexBinding);
  }
  CopyText(h.FaxUserName, hostsettings::FaxUserNameText(d.users, b.hsFaxUserKey, GetACP()));
  // The length stops at the field size, so a password that fills the field without a NUL is still
  // bounded.
  CopyText(h.FaxPassword, std::string_view(b.hsFaxPassword, strnlen(b.hsFaxPassword, sizeof(b.hsFaxPassword))));
  h.FaxAuto = Flag(b.hsFaxAuto == 1);
  h.FaxItem = S16(b.hsFaxItem);
  h.FaxTxDocList = S16(b.hsFaxTxDocList);
  return fields;
}

}  // namespace k460::hbgraph
