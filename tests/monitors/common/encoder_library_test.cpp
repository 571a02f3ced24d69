// The page encoder as the monitors load it: every operation bound, or
// nothing loaded; and the library stays exactly as long as its owner.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "monitors/common/encoder_library.h"
#include "platform/base/host.h"
#include "platform/module/module.h"
#include "tests/monitors/common/library_binding_checks.h"
#include "tests/support/machine_fixture.h"

namespace k460::encoder {
namespace {

class EncoderLibraryTest : public testing::MachineTest {
 protected:
  static bool Loaded() { return GetModuleHandleW(u"qtxtoenc.dll") != nullptr; }
};

TEST_F(EncoderLibraryTest, GoesWithItsLastOwner) {
  std::optional<EncoderLibrary> library = LoadEncoderLibrary();
  ASSERT_TRUE(library) << "error " << GetLastError();
  EXPECT_NE(library->FaxEncodeInit, nullptr);
  EXPECT_NE(library->LeftRotateOut, nullptr);
  EncoderLibrary owner = std::move(*library);
  library.reset();
  EXPECT_TRUE(Loaded());
  owner = EncoderLibrary{};
  EXPECT_FALSE(Loaded());
}

TEST_F(EncoderLibraryTest, AMissingPieceLeavesNothingLoadedAndItsReason) {
  testing::ExpectAMissingPieceLeavesNothingLoaded(LoadEncoderLibrary, u"qtxtoenc.dll", 8);
}

}  // namespace
}  // namespace k460::encoder
