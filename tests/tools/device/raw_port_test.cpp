// The emulated device's raw port: print jobs of PJL and PCL XL sent over a
// TCP connection, as to a network printer's port 9100, become jobs of the
// device whose pages are drawn into pictures on its status page. The jobs
// are written by the tests' own PCL XL byte writer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/machine_fixture.h"
#include "tests/tools/pclxl_render/xl_test_writer.h"
#include "tools/device/emulator.h"

namespace k460::testing {
namespace {

using namespace xl;

// One page of 2 x 1 inches with a black square of a quarter inch at (0.5, 0.25) inch.
std::string PclXlJob(const std::string& pjl, int pages = 1) {
  // A session in units of 100 per unit of measure type 0, then a data source, then the given
  // number of identical pages. Each page fills the box from (50, 25) to (75, 50) with gray level 0
  // and no pen.
  Writer w;
  // The caller's PJL lines sit between the prefix and the language switch, so each JOB or SET line
  // a test passes comes before the PCL XL data.
  w.Raw("\x1B%-12345X" + pjl + "@PJL ENTER LANGUAGE=PCLXL\r\n").Raw(kStreamHeader);
  w.UInt16XY(100, 100).Attr(at::UnitsPerMeasure).UByte(0).Attr(at::Measure).Op(op::BeginSession);
  w.UByte(0).Attr(at::SourceType).UByte(1).Attr(at::DataOrg).Op(op::OpenDataSource);
  for (int i = 0; i < pages; ++i) {
    BeginPageOf(w, 2, 1);
    w.UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource);
    w.UByte(0).Attr(at::NullPen).Op(op::SetPenSource);
    w.SInt16Box(50, 25, 75, 50).Attr(at::BoundingBox).Op(op::Rectangle);
    // Each page asks for one copy. The device records the page's copies as this count times the
    // PJL COPIES.
    w.UInt16(1).Attr(at::PageCopies).Op(op::EndPage);
  }
  return SessionEnd(w);
}

// One gray byte per pixel, stored row after row, so pixel (x, y) is at y times width plus x. In a
// picture 600 wide, (187, 112) is byte 67387.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<png_byte> gray;
  png_byte At(unsigned x, unsigned y) const { return gray[std::size_t{y} * width + x]; }
};

// Reads a PNG through libpng's simplified API, converted to 8-bit gray. Any failure returns a 0 by
// 0 picture, which then fails the size checks.
Picture ReadPicture(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return picture;
  image.format = PNG_FORMAT_GRAY;
  // PNG_IMAGE_SIZE is evaluated after the format is set to gray, so the buffer holds one byte per
  // pixel.
  picture.gray.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, which matches At's indexing.
  if (!png_image_finish_read(&image, nullptr, picture.gray.data(), 0, nullptr)) return {};
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// Starts an emulator for each test, writing its jobs under the test's root. The raw port is
// requested as 0, and after Start the port the emulator reports must be above 0.
class RawPortTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    device::EmulatorOptions options;
    options.jobsFolder = root() / "device";
    options.rawPort = 0;
    emulator_ = std::make_unique<device::Emulator>(options);
    ASSERT_EQ(emulator_->Start(), "");
    ASSERT_GT(emulator_->rawPort(), 0);
  }
  void TearDown() override {
    // The emulator is stopped before the base fixture's own teardown runs.
    emulator_->Stop();
    MachineTest::TearDown();
  }

  // Sends the bytes over one connection and waits until the device holds
  // `jobs` jobs, none of them open.
  std::vector<device::DeviceJob> Send(const std::string& bytes, std::size_t jobs) {
    // All bytes go out in one send and the socket is closed at once, which ends the stream.
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(emulator_->rawPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    close(s);
    // The helper polls every 20 ms for up to 60 s until the expected number of jobs exist and none
    // is Open. It then returns whatever the device holds, so on a timeout the caller's checks fail
    // instead of the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      auto held = emulator_->core().Jobs();
      // Having fewer jobs than expected counts as still open, so an empty list keeps the loop
      // waiting.
      bool open = held.size() < jobs;
      for (const auto& job : held) open = open || job.state == device::JobState::Open;
      if (!open || std::chrono::steady_clock::now() > deadline) return held;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::filesystem::path Folder(const device::DeviceJob& job) const { return root() / "device" / job.folder; }

  std::unique_ptr<device::Emulator> emulator_;
};

TEST_F(RawPortTest, APclXlJobBecomesAJobWithItsPagesDrawnAtThePjlResolution) {
  auto jobs = Send(PclXlJob("@PJL JOB NAME = \"Invoice 7\"\r\n@PJL SET COPIES = 2\r\n@PJL SET RESOLUTION = 300\r\n"
                            "@PJL SET PAPER = A4\r\n", 2),
                   1);
  ASSERT_EQ(jobs.size(), 1u);
  const device::DeviceJob& job = jobs[0];
  EXPECT_EQ(job.state, device::JobState::Completed) << job.outcome;
  EXPECT_EQ(job.name, "Invoice 7");
  EXPECT_EQ(job.language, "PCLXL");
  EXPECT_EQ(job.transport, device::Transport::Raw);
  // All four PJL settings land in a single settings entry, in the order they were sent.
  ASSERT_EQ(job.settings.size(), 1u);
  using Values = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(job.settings[0].settings.values,
            (Values{{"NAME", "Invoice 7"}, {"COPIES", "2"}, {"RESOLUTION", "300"}, {"PAPER", "A4"}}));
  ASSERT_EQ(job.pages.size(), 2u);
  for (const auto& page : job.pages) {
    SCOPED_TRACE(page.number);
    EXPECT_EQ(page.resolution, 300);
    EXPECT_EQ(page.copies, 2) << "PJL COPIES times the page's own one copy";
    Picture picture = ReadPicture(Folder(job) / page.image);
    ASSERT_EQ(picture.width, 600u);  // 2 x 1 inches at 300 dpi
    ASSERT_EQ(picture.height, 300u);
    EXPECT_EQ(picture.At(150 + 37, 75 + 37), 0) << "inside the square";
    EXPECT_EQ(picture.At(150 - 3, 75 + 37), 255) << "left of it";
    EXPECT_EQ(picture.At(225 + 3, 150 + 3), 255) << "below and right of it";
    Picture thumbnail = ReadPicture(Folder(job) / page.thumbnail);
    EXPECT_EQ(thumbnail.width, static_cast<unsigned>(page.thumbnailWidth));
    // The thumbnail's width equals the width the page records, and its larger side is at most 200
    // pixels.
    EXPECT_LE(std::max(thumbnail.width, thumbnail.height), 200u);
  }
  // The status page shows the job and its pages.
  std::string status = emulator_->core().StatusPage();
  // The status page is checked by substrings: the language label, the transport, the second page's
  // thumbnail path, and a page's summary of number, size and copies.
  EXPECT_NE(status.find("Print (PCL XL)"), std::string::npos);
  EXPECT_NE(status.find("on the raw port"), std::string::npos);
  EXPECT_NE(status.find("/jobs/" + job.folder + "/thumb-002.png"), std::string::npos);
  EXPECT_NE(status.find("2 · 600×300 · 2 copies"), std::string::npos);
}

// One connection carries four jobs back to back, each begun by the same prefix, and each must
// become a job of its own.
TEST_F(RawPortTest, EachJobOfAStreamIsAJobOfItsOwnAndBadOnesSayWhy) {
  std::string good = PclXlJob("@PJL JOB NAME = \"first\"\r\n");
  std::string cut = PclXlJob("@PJL JOB NAME = \"cut short\"\r\n", 2);
  // Dropping the last 30 bytes of a two-page job cuts it inside its second page. The device keeps
  // the one page it drew and adds an error page.
  cut.resize(cut.size() - 30);  // inside the second page
  struct Expected {
    std::string name;
    device::JobState state;
    std::size_t pages;
    std::string outcome;  // the start of it
  } expected[] = {
      {"first", device::JobState::Completed, 1, ""},
      // Jobs the device cannot draw: refused on an error page.
      {"pcl", device::JobState::Failed, 1, "PCL job received; this device does not draw PCL pages yet"},
      {"raw job", device::JobState::Failed, 1, "the data is in no language this device prints"},
      {"cut short", device::JobState::Failed, 2, "PCL XL error: byte "},  // its first page and the error page
  };
  // The literal is split after the escape byte so that the E after it is not read as more hex
  // digits of the escape.
  std::string stream = good + "\x1B%-12345X@PJL JOB NAME = \"pcl\"\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1B" "E*p0x0Y" +
                       "\x1B%-12345Xplain text, no language\r\n" + cut;
  auto jobs = Send(stream, std::size(expected));
  ASSERT_EQ(jobs.size(), std::size(expected));
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The device lists its jobs newest first, so the expectations, given in sending order, are
    // matched from the end of the list.
    const device::DeviceJob& job = jobs[jobs.size() - 1 - i];  // newest first
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(job.name, expected[i].name);
    EXPECT_EQ(job.state, expected[i].state);
    EXPECT_EQ(job.pages.size(), expected[i].pages);
    EXPECT_EQ(job.outcome.substr(0, expected[i].outcome.size()), expected[i].outcome) << job.outcome;
    if (job.state == device::JobState::Failed) {
      ASSERT_FALSE(job.pages.empty());
      EXPECT_TRUE(job.pages.back().errorPage) << "a failed job ends with its error page";
    }
  }
  // The error page names the error: its lines are text on an otherwise white page.
  const device::DeviceJob& cutJob = jobs.front();
  ASSERT_EQ(cutJob.pages.size(), 2u);
  EXPECT_FALSE(cutJob.pages[0].errorPage);
  EXPECT_TRUE(cutJob.pages[1].errorPage);
  Picture errorPage = ReadPicture(Folder(cutJob) / cutJob.pages[1].image);
  long ink = 0;
  // Pixels darker than 128 count as ink; more than 2000 of them means text was drawn on the error
  // page.
  for (png_byte g : errorPage.gray) ink += g < 128;
  EXPECT_GT(ink, 2000);
}

// After Stop, a connection to the port the emulator had been using is refused.
TEST_F(RawPortTest, TheRawPortIsClosedWhenTheDeviceStops) {
  const int port = emulator_->rawPort();
  emulator_->Stop();
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(s);
}

}  // namespace
}  // namespace k460::testing
