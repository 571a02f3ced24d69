// A fresh machine with the emulated device running in the test's process
// on a free port of 127.0.0.1, its jobs kept under the machine root; for
// the tests that run k460 processes against it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/machine_fixture.h"
#include "tools/device/emulator.h"

namespace k460::testing {

class EmulatedDeviceTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    device::EmulatorOptions options;
    options.jobsFolder = root() / "device";
    device_ = std::make_unique<device::Emulator>(options);
    ASSERT_EQ(device_->Start(), "");
  }
  void TearDown() override {
    device_->Stop();
    MachineTest::TearDown();
  }

  std::unique_ptr<device::Emulator> device_;
};

// The same device, started at the first call of Device(): for fixtures
// whose tests do not all print to it.
class DeviceOnDemandTest : public MachineTest {
 protected:
  device::Emulator& Device() {
    if (!device_) {
      device::EmulatorOptions options;
      options.jobsFolder = root() / "device";
      device_ = std::make_unique<device::Emulator>(options);
      EXPECT_EQ(device_->Start(), "");
    }
    return *device_;
  }
  void TearDown() override {
    if (device_) device_->Stop();
    MachineTest::TearDown();
  }

 private:
  std::unique_ptr<device::Emulator> device_;
};

}  // namespace k460::testing
