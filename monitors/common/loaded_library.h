// An outside library the monitors load by name at run time and bind by
// ordinal (the command library, the page encoder): it is freed when its
// owner goes, on every path.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/base/base.h"
#include "platform/module/module.h"

namespace k460 {

// Freeing leaves the last error alone: a library given up on a failure path
// must not replace the reason of the failure.
struct LibraryRelease {
  using pointer = HMODULE;
  void operator()(HMODULE module) const {
    const DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
  }
};

using LoadedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

// Binds one function; false (and *proc null) when the library lacks it.
template <class F>
bool BindOrdinal(HMODULE module, WORD ordinal, F* proc) {
  *proc = reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
  return *proc != nullptr;
}

}  // namespace k460
