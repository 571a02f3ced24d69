// Stored bytes of HostSettings and HostDevMode.
#include "driver/winnt/printer/src/common/host_devmode.h"
#include "driver/winnt/printer/src/common/host_settings.h"

namespace k460::hostsettings {

void StoreHostBlocks(const HostBlocks& blocks, std::span<std::uint8_t, kHostBlocksSize> out) {
  // Stores work on a copy, so the caller's run-time reference survives while the stored bytes
  // carry zero.
  HostBlocks stored = blocks;
  stored.hsRuntime56 = 0;
  records::StoreFields(stored, out);
}

HostBlocks LoadHostBlocks(std::span<const std::uint8_t, kHostBlocksSize> in) {
  // The codec reads the stored field and it is then overwritten, so whatever bytes sit there never
  // reach the caller.
  HostBlocks blocks = records::LoadFields<HostBlocks>(in);
  blocks.hsRuntime56 = 0;
  return blocks;
}

void StoreHostSettings(const HostSettings& settings, std::span<std::uint8_t, kHostSettingsSize> out) {
  HostSettings stored = settings;
  stored.blocks.hsRuntime56 = 0;
  records::StoreFields(stored, out);
}

HostSettings LoadHostSettings(std::span<const std::uint8_t, kHostSettingsSize> in) {
  HostSettings settings = records::LoadFields<HostSettings>(in);
  settings.blocks.hsRuntime56 = 0;
  return settings;
}

void StoreHostDevMode(const HostDevMode& devMode, std::span<std::uint8_t, kHostDevModeSize> out) {
  HostDevMode stored = devMode;
  stored.blocks.hsRuntime56 = 0;
  records::StoreFields(stored, out);
}

// Same pattern for the whole job record: the blocks part holds the only field cleared.
HostDevMode LoadHostDevMode(std::span<const std::uint8_t, kHostDevModeSize> in) {
  HostDevMode devMode = records::LoadFields<HostDevMode>(in);
  devMode.blocks.hsRuntime56 = 0;
  return devMode;
}

// The span has no fixed extent and nothing is cleared afterwards, as DEVMODEW has no hsRuntime56.
DEVMODEW LoadDevModePublic(std::span<const std::uint8_t> in) { return records::LoadFields<DEVMODEW>(in); }

}  // namespace k460::hostsettings
