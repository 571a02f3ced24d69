// The system's texts for error codes: what FormatMessageW answers into a
// buffer of the caller's or one it allocates, and the messages built on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/base.h"
#include "platform/base/text.h"

namespace {

// Both flags together: the texts come from the system's own table, and any insert such as %1 stays
// as it is, so every call below can pass nullptr for the argument list.
constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(ErrorTexts, FormatMessageAnswersTheSystemsTextWithALineEnd) {
  char16_t buffer[256];
  // The size is counted in char16_t units, not bytes, so 256 is the whole buffer.
  const DWORD length = FormatMessageW(kSystem, nullptr, ERROR_PATH_NOT_FOUND, 0, buffer, 256, nullptr);
  EXPECT_EQ(std::u16string(buffer), u"The system cannot find the path specified.\r\n");
  // The returned length leaves out the terminating null but counts the trailing \r\n.
  EXPECT_EQ(length, std::u16string(buffer).size());

  LPWSTR allocated = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // which FormatMessageW sets to memory it allocates; the size 0 is then the least it must
  // allocate.
  ASSERT_GT(FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_ACCESS_DENIED, 0,
                           reinterpret_cast<LPWSTR>(&allocated), 0, nullptr),
            0u);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::u16string(allocated), u"Access is denied.\r\n");
  // LocalFree answers null when it has released the block.
  EXPECT_EQ(LocalFree(allocated), nullptr);
}

TEST(ErrorTexts, FormatMessageRefusalsSayWhy) {
  // Eight units hold "kept" and its null; the check after each case shows that a refused call
  // writes nothing into the buffer, not even part of a text.
  char16_t buffer[8] = u"kept";
  struct Case {
    const char* what;
    DWORD flags;
    DWORD code;
    LPWSTR out;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"a code without a text", kSystem, 4242, buffer, 8, ERROR_MR_MID_NOT_FOUND},
      {"a buffer too small for the text and its end", kSystem, ERROR_ACCESS_DENIED, buffer, 8,
       ERROR_INSUFFICIENT_BUFFER},
      {"no buffer", kSystem, ERROR_ACCESS_DENIED, nullptr, 100, ERROR_INVALID_PARAMETER},
      {"texts from a string are not taken", FORMAT_MESSAGE_FROM_STRING, ERROR_ACCESS_DENIED, buffer, 8,
       ERROR_INVALID_PARAMETER},
      {"from a module", kSystem | FORMAT_MESSAGE_FROM_HMODULE, ERROR_ACCESS_DENIED, buffer, 8,
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared first, so that an error left over from an earlier case cannot pass for this case's
    // own.
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.code, 0, c.out, c.size, nullptr), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(std::u16string(buffer), u"kept") << c.what;
  }
}

TEST(ErrorTexts, MessagesCarryTheTextAndTheCodeAndKeepTheLastError) {
  SetLastError(ERROR_DISK_FULL);
  EXPECT_EQ(k460::ErrorMessage(ERROR_INVALID_PRINTER_COMMAND), "The printer command is invalid (error 1803)");
  // A code without a system text gives only the bare "error N" form, which the loop below tells
  // apart by its prefix.
  EXPECT_EQ(k460::ErrorMessage(4242), "error 4242");
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  // Every code the platform sets has a text.
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_BADDB, ERROR_UNKNOWN_PORT, ERROR_PRINT_CANCELLED, ERROR_TIMEOUT,
                     ERROR_PRINTER_HAS_JOBS_QUEUED})
    EXPECT_NE(k460::ErrorMessage(code).rfind("error ", 0), 0u) << code;
}

}  // namespace
