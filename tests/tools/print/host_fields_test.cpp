/*
 * Tests the named-field table of the host-based driver's device-mode record. An assignment
 * "name=value" is parsed by PrepareFieldWrite against HostDevModeFields and written by
 * ApplyFieldWrite straight into the raw bytes of a HostDevMode; FieldValueText reads a field back
 * by name, and StoreHostDevMode yields the bytes the driver is given. The fixture holds one
 * value-initialised record per test, so each check sees only that test's writes. Refused
 * assignments surface as OptionError, whose text the tests match by substring or prefix.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "driver/winnt/printer/src/common/host_devmode.h"
#include "tests/support/machine_fixture.h"
#include "tools/print/host_fields.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

using hostsettings::HostDevMode;
using hostsettings::kDevModePublicSize;
using hostsettings::kHostDevModeSize;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class HostFields : public k460::testing::MachineTest {
 protected:
  // The span covers the whole record, public and private parts alike, so table offsets address it
  // directly with no translation.
  std::span<std::uint8_t> Bytes() { return {reinterpret_cast<std::uint8_t*>(&record_), sizeof record_}; }
  void Set(const std::string& assignment) {
    // If PrepareFieldWrite throws, ApplyFieldWrite is never reached, so a refused assignment
    // leaves the record unchanged.
    ApplyFieldWrite(Bytes(), PrepareFieldWrite(HostDevModeFields(), assignment));
  }
  std::string Read(std::string_view name) { return FieldValueText(Bytes(), HostDevModeFields(), name); }
  // The bytes come from the driver's own store routine rather than from the in-memory struct, so
  // the checks see what the driver would receive.
  std::array<std::uint8_t, kHostDevModeSize> Stored() {
    std::array<std::uint8_t, kHostDevModeSize> bytes{};
    hostsettings::StoreHostDevMode(record_, bytes);
    return bytes;
  }

  HostDevMode record_{};
};

// The table and the driver's own description of its record (the field
// visitor its loads and stores go by) name the same fields at the same
// bytes, one for one: nothing of the record is left out or guessed.
TEST_F(HostFields, TheTableFollowsTheDriversOwnLayout) {
  // Both sides are collected as (offset, size) pairs in visiting order. Comparing the two whole
  // vectors checks count, order, offsets and sizes in one expectation.
  std::vector<std::pair<std::size_t, std::size_t>> driver;
  hostsettings::ForEachField(record_, [&](std::size_t offset, const auto& field) {
    driver.emplace_back(offset, sizeof field);
  });
  std::vector<std::pair<std::size_t, std::size_t>> table;
  for (const FieldInfo& field : HostDevModeFields()) table.emplace_back(field.offset, field.size);
  EXPECT_EQ(table, driver);

  // Absolute offsets pin fields spread across the record, including one element of an array field.
  // A layout that shifted identically on both sides above would still fail here.
  const std::pair<const char*, std::size_t> cases[] = {
      {"dmCopies", 86},          {"dpPriority", 224},          {"dpCollate", 232},
      {"dpCountryCode", 240},    {"hsCopiesUi", 248},          {"hsDuplex", 364},
      {"hsDuplexBinding", 368},  {"hsStaplePosition", 500},    {"hsPunchPosition", 532},
      {"hsFaxPassword", 568},    {"hsReductionThreshold", 646}, {"reserved440[23]", 671},
  };
  for (const auto& [name, offset] : cases) EXPECT_EQ(ResolveField(HostDevModeFields(), name).offset, offset) << name;
}

// Every byte of the private part can be set by name and reaches the record
// the driver is given, but for the run-time word, which is never stored.
TEST_F(HostFields, EveryPrivateByteCanBeSetByName) {
  for (const FieldInfo& field : HostDevModeFields()) {
    // Only fields that begin at or past the public part are written. Array fields are written
    // element by element through an "[i]" suffix.
    if (field.offset < kDevModePublicSize) continue;
    for (std::size_t i = 0; i < field.elements; ++i) {
      const std::string name =
          std::string(field.name) + (field.elements > 1 ? "[" + std::to_string(i) + "]" : std::string());
      switch (field.type) {
        case FieldType::UInt8: Set(name + "=255"); break;
        case FieldType::UInt32: Set(name + "=4294967295"); break;
        // Text is filled to capacity minus one byte, leaving room for the terminator that the
        // store check below expects as the last password byte.
        case FieldType::AnsiText: Set(name + "=" + std::string(field.capacity - 1, 'x')); break;
        // Every remaining type gets -1, which the store check expects to come out as 0xFF in every
        // byte of the field.
        default: Set(name + "=-1"); break;
      }
    }
  }
  const auto stored = Stored();
  const std::size_t runtime = ResolveField(HostDevModeFields(), "hsRuntime56").offset;
  const std::size_t password = ResolveField(HostDevModeFields(), "hsFaxPassword").offset;
  // Each private byte falls into one of three cases: the four bytes at hsRuntime56 stay 0 whatever
  // was written; the password bytes are 'x' except the last, which is 0; every other byte is 0xFF.
  for (std::size_t at = kDevModePublicSize; at < kHostDevModeSize; ++at) {
    if (at >= runtime && at < runtime + 4) {
      EXPECT_EQ(stored[at], 0) << at;
    } else if (at >= password && at < password + hostsettings::kFaxPasswordBytes) {
      EXPECT_EQ(stored[at], at + 1 == password + hostsettings::kFaxPasswordBytes ? 0 : 'x') << at;
    } else {
      EXPECT_EQ(stored[at], 0xFF) << at;
    }
  }
}

// Public fields set by name also set their dmFields bits. Three writes give exactly the three
// bits, and the private hsDuplex adds none.
TEST_F(HostFields, DeviceModeFieldsAreNamedAsForEveryDriver) {
  Set("dmPaperSize=256");
  Set("dmPaperWidth=1000");
  Set("dmFormName=自由サイズ");
  EXPECT_EQ(record_.dm.dmPaperSize, 256);
  EXPECT_EQ(Read("dmFormName"), "自由サイズ");
  EXPECT_EQ(record_.dm.dmFields, DM_PAPERSIZE | DM_PAPERWIDTH | DM_FORMNAME);
  Set("hsDuplex=1");  // private fields have no bit
  EXPECT_EQ(record_.dm.dmFields, DM_PAPERSIZE | DM_PAPERWIDTH | DM_FORMNAME);
}

// The fax password is ANSI text: bytes of the machine's code page (932).
TEST_F(HostFields, ThePasswordIsTextOfTheMachinesCodePage) {
  Set("hsFaxPassword=暗証1234");
  EXPECT_EQ(Read("hsFaxPassword"), "暗証1234");
  EXPECT_EQ(std::string(record_.blocks.hsFaxPassword), "\x88\xc3\x8f\xd8" "1234");
  // The shorter text writes its terminator at index 2, so the longer text left behind it no longer
  // counts.
  Set("hsFaxPassword=ab");
  EXPECT_EQ(Read("hsFaxPassword"), "ab");
  EXPECT_EQ(record_.blocks.hsFaxPassword[2], '\0');

  // The limit is counted in code-page bytes, not characters. Sixteen 'x' plus eight kanji is only
  // 24 characters, but each kanji takes two bytes in code page 932, giving 32 bytes. 'é' has no
  // code in that page and is refused for that reason.
  const std::pair<std::string, std::string> cases[] = {
      {"hsFaxPassword=" + std::string(32, 'x'), "the text is longer than 31 bytes"},
      {"hsFaxPassword=" + std::string(16, 'x') + "漢字漢字漢字漢字", "the text is longer than 31 bytes"},
      {"hsFaxPassword=café", "the text has characters outside the machine's code page"},
  };
  for (const auto& [assignment, message] : cases) {
    try {
      Set(assignment);
      ADD_FAILURE() << assignment;
    } catch (const OptionError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message)) << assignment;
    }
  }
}

// A misspelt name draws a suggestion and the list of valid fields. Reserved fields are left out of
// that list, yet the two checks at the end show they are still accepted by name.
TEST_F(HostFields, UnknownFieldsListTheNamedOnes) {
  try {
    Set("hsDuplx=1");
    ADD_FAILURE();
  } catch (const OptionError& error) {
    EXPECT_THAT(error.what(), StartsWith("unknown field 'hsDuplx' (did you mean 'hsDuplex'?); valid fields: dmDeviceName,"));
    EXPECT_THAT(error.what(), HasSubstr("hsStaplePosition"));
    EXPECT_THAT(error.what(), Not(HasSubstr("eserved")));
  }
  EXPECT_NO_THROW(Set("hsReserved144=1"));  // carried bytes are fields like any other
  EXPECT_NO_THROW(Set("reserved132[11]=1"));
}

}  // namespace
}  // namespace k460::print
