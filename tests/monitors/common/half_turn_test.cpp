// Half turns of one-bit images in files, portion by portion, against the
// image turned pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "monitors/common/half_turn.h"
#include "platform/files/files.h"
#include "tests/support/machine_fixture.h"

namespace k460::monitor {
namespace {

class HalfTurnTest : public testing::MachineTest {
 protected:
  HANDLE Open(const char16_t* name) {
    HANDLE file =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    return file;
  }
  // `bytes` half-turned through two files, `bufSize` bytes at a time.
  std::vector<std::uint8_t> Turned(const std::vector<std::uint8_t>& bytes, DWORD bufSize) {
    // Fixed names with CREATE_ALWAYS make each call start from empty files, so nothing from an
    // earlier case leaks into this one.
    HANDLE in = Open(u"C:\\in.bin"), out = Open(u"C:\\out.bin");
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(in, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    std::vector<std::uint8_t> dest(bufSize), src(bufSize);
    EXPECT_TRUE(Rotate180(in, out, dest.data(), src.data(), bufSize));
    // One byte more than the input lets an output longer than the input show up as a size
    // mismatch, since `done` then trims the vector to what was actually read.
    std::vector<std::uint8_t> result(bytes.size() + 1);
    // Reading starts from the beginning of `out`, wherever Rotate180 left its file pointer.
    SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(out, result.data(), static_cast<DWORD>(result.size()), &done, nullptr));
    result.resize(done);
    CloseHandle(in);
    CloseHandle(out);
    return result;
  }
};

bool Black(const std::vector<std::uint8_t>& rows, std::uint32_t rowBytes, std::uint32_t x, std::uint32_t y) {
  // Pixels run from the high bit of each byte, and a clear bit is black.
  return !(rows[std::size_t{y} * rowBytes + x / 8] & (0x80 >> (x % 8)));
}

TEST_F(HalfTurnTest, ThreeBytesComeBackReversedBitByBit) {
  // Byte order and the bits in each byte both reverse: {01, 02, 80} becomes {80, 02, 01}, then
  // {01, 40, 80}. A 2-byte buffer splits the input into portions of 2 and 1 bytes.
  EXPECT_EQ(Turned({0x01, 0x02, 0x80}, 2), (std::vector<std::uint8_t>{0x01, 0x40, 0x80}));
  EXPECT_EQ(kReversedBits[1], 0x80);
  EXPECT_EQ(kReversedBits[2], 0x40);
  EXPECT_EQ(kReversedBits[3], 0xC0);
}

TEST_F(HalfTurnTest, EveryPixelLandsOppositeWhateverThePortionsAndTheRowPadding) {
  const struct {
    std::uint32_t width, height;
    DWORD bufSize;
  } cases[] = {{64, 9, 8}, {64, 9, 4096}, {48, 7, 5}, {100, 11, 13}, {17, 5, 1}, {5, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.bufSize));
    // Rows are padded to 16 bits: width 100 gives 14 bytes, or 112 bits with 12 of padding.
    const std::uint32_t rowBytes = (c.width + 15) / 16 * 2;
    std::vector<std::uint8_t> image(std::size_t{rowBytes} * c.height);
    std::uint32_t state = c.width * 31 + c.height;
    for (auto& byte : image) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 20);

    std::vector<std::uint8_t> turned = Turned(image, c.bufSize);
    ASSERT_EQ(turned.size(), image.size());
    // Reversing a whole 112-bit row moves pixel 99 to bit 12, so rows must be realigned before
    // pixels can be compared.
    AlignHalfTurnedRows(turned.data(), c.height, rowBytes, c.width);
    for (std::uint32_t y = 0; y < c.height; ++y)
      for (std::uint32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(Black(turned, rowBytes, x, y), Black(image, rowBytes, c.width - 1 - x, c.height - 1 - y))
            << "pixel " << x << "," << y;
  }
}

}  // namespace
}  // namespace k460::monitor
