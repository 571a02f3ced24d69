// Fonts from memory and glyph-index text: not there yet.
#include "platform/base/base.h"
#include "platform/engine/device_context.h"

namespace k460::engine {

HANDLE AddFontMemResourceEx(const void*, DWORD, void*, DWORD* fonts) {
  if (fonts) *fonts = 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

BOOL RemoveFontMemResourceEx(HANDLE) {
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

bool DeviceContext::ExtTextOut(POINTL, UINT, std::u16string_view, std::span<const INT>, const Font&,
                               const TextOptions&) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace k460::engine
