// Checks shared by the tests of the libraries the monitors bind by ordinal:
// a library that cannot be loaded, or lacks its first or last function,
// leaves nothing loaded and says why in the last error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/base/host.h"
#include "platform/module/module.h"

namespace k460::testing {

// `load` answers an engaged optional when the library is bound; `module`
// is the library's file name; `lastFunction` the index of the last
// GetProcAddress the binding makes.
template <class Load>
void ExpectAMissingPieceLeavesNothingLoaded(Load load, const char16_t* module, int lastFunction) {
  const struct {
    const char* function;
    int skip;
    DWORD error;
  } failures[] = {{"LoadLibraryW", 0, ERROR_MOD_NOT_FOUND},
                  {"GetProcAddress", 0, ERROR_PROC_NOT_FOUND},
                  {"GetProcAddress", lastFunction, ERROR_PROC_NOT_FOUND}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(std::string(failure.function) + " after " + std::to_string(failure.skip));
    InjectFault(failure.function, failure.skip, 1, failure.error);
    SetLastError(0);
    EXPECT_FALSE(load());
    EXPECT_EQ(GetLastError(), failure.error);
    EXPECT_EQ(GetModuleHandleW(module), nullptr);
    ClearFaults();
  }
}

}  // namespace k460::testing
