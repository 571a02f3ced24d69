// A program whose very first call into the platform is the one named on its
// command line; it takes its machine root from K460_ROOT, as helper programs
// of the suite do. It prints what the call read and exits 0, or exits 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/text.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"

namespace {

constexpr char16_t kKey[] = u"Software\\Velkaro\\Ar+Vento\\Common";

int ReadValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  char16_t text[64] = {};
  DWORD type = 0, size = sizeof text - sizeof(char16_t);
  const LONG rc = RegQueryValueExW(key, u"HttpPort", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 1;
  std::printf("%s\n", k460::Utf16ToUtf8(text).c_str());
  return 0;
}

int EnumerateKeys() {
  char16_t name[256];
  DWORD length = 256;
  if (RegEnumKeyExW(HKEY_LOCAL_MACHINE, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 1;
  std::printf("%s\n", k460::Utf16ToUtf8(name).c_str());
  return 0;
}

int WriteValue() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  const char16_t text[] = u"8080";
  const LONG rc = RegSetValueExW(key, u"Written", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? ReadValue() : 1;
}

int ReadProfile() {
  std::printf("%u\n", GetPrivateProfileIntW(u"Monitors", u"PortMonitorTraceOut", 7,
                                            u"C:\\Windows\\System32\\spool\\drivers\\w32x86\\3\\K460.ini"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string call = argc > 1 ? argv[1] : "";
  if (call == "RegQueryValueExW") return ReadValue();
  if (call == "RegEnumKeyExW") return EnumerateKeys();
  if (call == "RegSetValueExW") return WriteValue();
  if (call == "GetPrivateProfileIntW") return ReadProfile();
  std::fprintf(stderr, "first_call_program: unknown call \"%s\"\n", call.c_str());
  return 2;
}
