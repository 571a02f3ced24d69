// What k460 refuses rather than waits on or runs out of memory for: a FIFO
// or a device named as a document, as a page script's image or as the file
// to dump ends at once with exit 2 and names the file and what it is; an
// image whose pixels would not fit the bound names its size and the bound.
// The real program on a fresh machine, each run guarded by `timeout` so
// that a program that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using k460::testing::ProgramRun;

class HostileInputTest : public k460::testing::MachineTest {
 protected:
  ProgramRun K460(const std::string& arguments) {
    return k460::testing::RunProgram("timeout 60 " + std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() +
                                     "' " + arguments);
  }
  std::string At(const std::string& name) { return (root() / name).string(); }
  std::string Fifo() {
    const std::string path = At("pipe");
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(At(name), std::ios::binary) << bytes;
    return At(name);
  }
};

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  auto be32 = [&png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A well-formed RGB PNG of white rows, deflated row by row so that the
// test never holds its pixels: a small file of a huge image.
std::string WhitePng(std::uint32_t width, std::uint32_t height) {
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  AppendChunk(png, "IHDR", header);

  z_stream z{};
  deflateInit(&z, 9);
  std::vector<unsigned char> row(1 + std::size_t{width} * 3, 0xFF), out(1 << 16);
  row[0] = 0;  // no filter
  std::string data;
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      data.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  AppendChunk(png, "IDAT", data);
  AppendChunk(png, "IEND", "");
  return png;
}

TEST_F(HostileInputTest, RefusesAFifoOrADeviceInsteadOfWaiting) {
  const std::string fifo = Fifo();
  const std::string script = Write("fifo-image.k460", "page A4\nimage pipe 0 0 100 100\n");
  const std::string out = " --driver xlgraph --output " + At("job.prn") + " ";
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"print" + out + fifo, "k460 print: " + fifo + ": cannot read: not a regular file (a FIFO)"},
      {"print" + out + script,
       "k460 print: " + script + ":2: image: " + fifo + ": cannot read: not a regular file (a FIFO)"},
      {"print" + out + "/dev/zero", "k460 print: /dev/zero: cannot read: not a regular file (a character device)"},
      {"dump " + fifo, "k460 dump: " + fifo + ": not a regular file (a FIFO)"},
      {"dump /dev/zero", "k460 dump: /dev/zero: not a regular file (a character device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = K460(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

TEST_F(HostileInputTest, RefusesAnImageLargerThanTheBoundNamingItsSize) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  } cases[] = {
      // Half a megabyte of PNG that decodes to 484 MiB.
      {"huge.png", WhitePng(13000, 13000),
       "huge.png: PNG image of 13000 x 13000 pixels is too large to print: it takes 484 MiB as RGB, at most 128 MiB"},
      {"huge.pgm", "P5 12000 12000 255\n",
       "huge.pgm: image of 12000 x 12000 pixels is too large to print: it takes 138 MiB as 8-bit gray, at most 128 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write(c.name, c.bytes);
    const ProgramRun run = K460("print --driver xlgraph --output " + At("job.prn") + " " + file);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
