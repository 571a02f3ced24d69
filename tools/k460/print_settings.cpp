#include "tools/k460/print_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "driver/pcl/printer_common/settings/driver_ini.h"
#include "driver/pcl/printer_common/settings/settings.h"
#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/incoming_devmode.h"
#include "driver/winnt/printer/src/common/settings_loading.h"
#include "platform/base/text.h"
#include "tools/k460/fax_options.h"

namespace k460::tool {
namespace {

using hostsettings::HostDevMode;

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};

// The printer's stored default device mode, as far as its own sizes
// reach; empty when it has none.
std::vector<std::uint8_t> PrinterDevMode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  if (!p2->pDevMode) return {};
  // The record lies in the spooler's answer; never read beyond it.
  const auto* devMode = reinterpret_cast<const std::uint8_t*>(p2->pDevMode);
  const std::uint8_t* end = info.data() + info.size();
  if (devMode < info.data() || end - devMode < static_cast<std::ptrdiff_t>(offsetof(DEVMODEW, dmFields))) return {};
  const std::size_t size = std::min<std::size_t>(DeclaredRecordSize(p2->pDevMode), end - devMode);
  return {devMode, devMode + size};
}

// Whether the driver itself scales pages onto another paper (output-media).
bool DriverScalesToPaper(const JobSettings& settings) { return settings.pv.pvPrintToPaper != 0; }
bool DriverScalesToPaper(const HostDevMode& devMode) { return devMode.blocks.hsZoomToPaper == 1; }

// What the options left for the print host to do.
struct HostChoices {
  bool fitToPage = false;
  bool pagePaperRefused = false;
  bool pagesShareSheets = false;
};

// The page's paper and orientation where the person gave none; a paper
// the driver does not have is left out.
template <typename Record>
bool AddPagePaper(print::OptionMapper<Record>& mapper, const PagePaper& page) {
  if (page.orientation != print::Orientation::Unspecified && !mapper.Given().Has("orientation-requested"))
    mapper.AddOption("orientation-requested", page.orientation == print::Orientation::Landscape ? "4" : "3");
  if (page.media.empty() || mapper.Given().Has("media")) return true;
  try {
    mapper.AddOption("media", page.media);
    return true;
  } catch (const print::OptionError&) {
    return false;
  }
}

// -n, -o and --set, mapped onto the record by the driver's option table.
template <typename Record>
HostChoices ApplyOptions(Record& record, const print::OptionTable<Record>& table, const std::string& driver,
                         const PrintOptions& o, const PagePaper& page) {
  print::OptionMapper<Record> mapper(table, driver);
  if (!o.copies.empty()) mapper.AddOption("copies", o.copies);
  for (const auto& option : o.options) mapper.AddOptions(option);
  for (const auto& field : o.fields) mapper.AddFieldAssignment(field);
  HostChoices choices;
  choices.pagePaperRefused = !AddPagePaper(mapper, page);
  mapper.Apply(record);
  const print::GivenOptions& given = mapper.Given();
  choices.fitToPage = given.Has("fit-to-page") && given.Value("fit-to-page") && !DriverScalesToPaper(record);
  choices.pagesShareSheets =
      (given.Has("number-up") && given.Value("number-up") > 1) || (given.Has("booklet") && given.Value("booklet") != 0);
  return choices;
}

JobDevMode WithChoices(JobDevMode job, const HostChoices& choices) {
  job.fitToPage = choices.fitToPage;
  job.pagePaperRefused = choices.pagePaperRefused;
  job.pagesShareSheets = choices.pagesShareSheets;
  return job;
}

template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
  std::vector<std::uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

// ---- The PCL drivers ------------------------------------------------------------
// The driver's defaults, then the printer's stored defaults.
JobSettings PclStoredSettings(HANDLE printer, const PrinterSetup& setup) {
  JobSettings settings;
  PrinterDriverIni ini(printer);
  const bool letter = UsesLetterPaper();
  SettingsDefaults(settings, setup.driverName.c_str(), letter, &ini);
  const std::vector<std::uint8_t> stored = PrinterDevMode(printer);
  if (!stored.empty()) SettingsMerge(settings, stored.data(), stored.size(), letter);
  return settings;
}

JobDevMode PclJobDevMode(const print::OptionTable<JobSettings>& table, const std::string& driver, HANDLE printer,
                         const PrinterSetup& setup, const PrintOptions& o, const PagePaper& page) {
  JobSettings settings = PclStoredSettings(printer, setup);
  const HostChoices choices = ApplyOptions(settings, table, driver, o, page);
  return WithChoices({BytesOf(settings), print::PclPageGeometry(settings)}, choices);
}

// ---- The host-based driver ------------------------------------------------------
// What the driver itself prints with: its settings for the printer (the
// printer data or the defaults) with the printer's stored device mode over
// them, built into a device mode as its user interface builds one.
HostDevMode HostDefaultDevMode(HANDLE printer, hostsettings::HostVariant variant) {
  const std::vector<std::uint8_t> stored = PrinterDevMode(printer);
  const hostsettings::RendererSettings loaded = hostsettings::LoadRendererSettings(printer, stored, variant);
  return hostsettings::BuildHostDevMode(loaded.settings, loaded.papers, loaded.forms, loaded.countryCode);
}

JobDevMode HostJobDevMode(const print::OptionTable<HostDevMode>& table, const std::string& driver, HANDLE printer,
                          hostsettings::HostVariant variant, const PrintOptions& o, const PagePaper& page) {
  HostDevMode devMode = HostDefaultDevMode(printer, variant);
  const HostChoices choices = ApplyOptions(devMode, table, driver, o, page);
  if (variant == hostsettings::HostVariant::kFax) RefuseWhatTheFaxDriverLacks(devMode, driver);
  JobDevMode job{std::vector<std::uint8_t>(hostsettings::kHostDevModeSize), print::HostPageGeometry(devMode)};
  hostsettings::StoreHostDevMode(devMode, std::span<std::uint8_t, hostsettings::kHostDevModeSize>(job.bytes));
  return WithChoices(std::move(job), choices);
}

// A driver that takes no settings prints on the locale's paper.
JobDevMode DriverDefaultDevMode() {
  return {{}, print::GeometryFor(*print::FindMediaByName(UsesLetterPaper() ? "Letter" : "A4"), false)};
}

}  // namespace

JobDevMode MakeJobDevMode(const PrintDriverNeeds& driver, HANDLE printer, const PrinterSetup& setup,
                          const PrintOptions& o, const PagePaper& page) {
  const std::string name = Utf16ToUtf8(driver.library);
  return std::visit(
      Overloaded{
          [&](std::monostate) { return DriverDefaultDevMode(); },
          [&](OptionTableOf<JobSettings> table) { return PclJobDevMode(table(), name, printer, setup, o, page); },
          [&](OptionTableOf<HostDevMode> table) {
            return HostJobDevMode(table(), name, printer, driver.hostVariant, o, page);
          },
      },
      driver.settings);
}

}  // namespace k460::tool
