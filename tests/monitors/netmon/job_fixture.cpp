/*
 * Builds the network monitor's job tests and reads their results back. SetUp starts the emulated
 * device under the test root, adds a port for loopback, stores the device's port in the registry,
 * installs a RAW driver and adds a bidi-enabled printer on that port. TearDown shuts the spooler
 * down before it stops the device. PrintStream sends one job through the spooler API and keeps its
 * id, which DeleteJobAtFirstUpload later uses. The remaining helpers turn what happened into plain
 * values: the device's requests as command names, message-log records polled until enough arrive,
 * files left in the qtxport folder, and PNG pages repacked into 1-bit rows.
 */
#include "tests/monitors/netmon/job_fixture.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/outside/qtxtoenc/qtxtoenc.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/host.h"

namespace k460::testing {

void NetmonJobTest::SetUp() {
  NetmonTest::SetUp();
  // Finished jobs are cleared at the start, so that FinishedJobs in a test reports only that
  // test's jobs.
  ClearFinishedJobs();
  // The emulator keeps its files under root()/device, which DevicePageRows and LeftoverFiles read.
  // 64u << 20 is 67,108,864. The port actually in use is read back from device_->port() after
  // Start.
  device_ = std::make_unique<device::Emulator>(device::EmulatorOptions{0, root() / "device", 64u << 20});
  // Start returns an empty string on success; any text it returns is the failure that the
  // assertion prints.
  ASSERT_EQ(device_->Start(), "");
  ASSERT_TRUE(AddPort(u"127.0.0.1"));

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velkaro\\Ar+Vento\\Common", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string port = Utf8ToUtf16(std::to_string(device_->port()));
  // The value is REG_SZ, and its byte count includes the terminating null. For port 8080 that is
  // (4 + 1) × 2 = 10 bytes.
  RegSetValueExW(key, u"HttpPort", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                 static_cast<DWORD>((port.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);

  ASSERT_TRUE(InstallDriver({u"K460 Network Test", u"hbgraph.dll", u"", u"", u"", {}, u"", u"RAW"}));
  PrinterSetup printer;
  printer.name = kJobPrinter;
  printer.driverName = u"K460 Network Test";
  printer.portName = u"KP2_127.0.0.1";
  printer.attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  ASSERT_TRUE(AddPrinter(printer));
}

void NetmonJobTest::TearDown() {
  // The spooler is shut down first, while the device still answers. The device is stopped only if
  // SetUp got far enough to create it.
  ShutdownSpooler();
  if (device_) device_->Stop();
  NetmonTest::TearDown();
}

bool NetmonJobTest::PrintStream(const std::vector<std::uint8_t>& stream, const std::u16string& document) {
  HANDLE printer = nullptr;
  std::u16string name = kJobPrinter, doc = document, type = u"RAW";
  // If OpenPrinterW fails, no job starts and lastJobId_ keeps its earlier value.
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  // The id is stored before any write, so a thread from DeleteJobAtFirstUpload can target this job
  // while WritePrinter blocks. An id of 0 means StartDocPrinterW failed, and the && skips the
  // write.
  lastJobId_ = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  DWORD written = 0;
  bool ok = lastJobId_ != 0 && WritePrinter(printer, const_cast<std::uint8_t*>(stream.data()),
                                            static_cast<DWORD>(stream.size()), &written);
  // EndDocPrinter is called before ok is read, so the job is closed even after a failed write. The
  // result is true only if both calls succeed.
  ok = EndDocPrinter(printer) && ok;
  ClosePrinter(printer);
  return ok;
}

std::vector<std::string> NetmonJobTest::Conversation(bool withStatus) {
  // A request body holding <COMMAND>CREATE</COMMAND> <TYPE>FAX/STRAGE</TYPE> becomes "CREATE FAX".
  // A body with no COMMAND element becomes "?".
  static const std::regex command("<COMMAND>([^<]*)</COMMAND>\\s*<TYPE>([^<]*)</TYPE>");
  std::vector<std::string> out;
  for (const auto& request : device_->core().Received()) {
    // Uploads to kDataPath are reported as "DATA" without looking at their body.
    if (request.path == device::kDataPath) {
      out.push_back("DATA");
      continue;
    }
    std::smatch match;
    std::string name = std::regex_search(request.document, match, command) ? match[1].str() : "?";
    // When regex_search fails, match is empty (size 0), so the size check keeps match[2] from
    // being read.
    if (match.size() > 2 && match[2] == "FAX/STRAGE") name += " FAX";
    if (withStatus || name != "GETSTATUS") out.push_back(name);
  }
  return out;
}

std::thread NetmonJobTest::DeleteJobAtFirstUpload() {
  return std::thread([this] {
    // The thread polls for at most 2000 × 5 ms = 10 s. It sends the delete even if no upload has
    // been seen by then.
    for (int i = 0; i < 2000; ++i) {
      const auto got = device().core().Received();
      if (std::any_of(got.begin(), got.end(), [](const auto& r) { return r.path == device::kDataPath; })) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    HANDLE printer = nullptr;
    std::u16string name = kJobPrinter;
    if (OpenPrinterW(name.data(), &printer, nullptr)) {
      SetJobW(printer, lastJobId(), 0, nullptr, JOB_CONTROL_DELETE);
      ClosePrinter(printer);
    }
  });
}

std::vector<ShownMessage> NetmonJobTest::ProgramMessages(std::size_t expected) {
  return AwaitMessages("ProgramMessage", expected);
}

// The programs that write these records run in processes of their own, on
// the real clock (slow under the sanitizers): the wait is real time.
std::vector<ShownMessage> NetmonJobTest::AwaitMessages(const std::string& kind, std::size_t expected) {
  auto shown = Messages(kind);
  // The wait lasts at most 2000 × 10 ms = 20 s. It can return fewer records than expected, and
  // when expected is 0 it returns after a single read.
  for (int i = 0; i < 2000 && shown.size() < expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shown = Messages(kind);
  }
  return shown;
}

std::vector<std::string> NetmonJobTest::LeftoverFiles() {
  std::vector<std::string> names;
  // Any regular file anywhere under root() whose parent folder is named qtxport counts; only its
  // file name is returned.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root()))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "qtxport")
      names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::uint8_t> NetmonJobTest::PrinterJob(const std::vector<std::int16_t>& papers,
                                                    std::vector<pagestream::testing::TestPage>* pages) {
  std::vector<std::uint8_t> stream;
  // Seeds 1, 2, 3 and so on give each page a different raster. Pages are appended to `pages` in
  // stream order.
  std::uint32_t seed = 1;
  for (std::int16_t paper : papers) {
    auto page = pagestream::testing::MakePage(kPrinterDevId, 96, 64, seed++);
    page.header.Paper = paper;
    const auto bytes = pagestream::testing::EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    if (pages) pages->push_back(page);
  }
  return stream;
}

std::vector<std::uint8_t> NetmonJobTest::DevicePageRows(const std::string& folder, const std::string& image,
                                                        int* width, int* height) {
  std::ifstream in(root() / "device" / folder / image, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string png = bytes.str();
  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  // When decoding fails, an empty vector is returned and *width and *height are left untouched.
  if (!png_image_begin_read_from_memory(&decoded, png.data(), png.size())) return {};
  // libpng converts the image to 8-bit gray, one byte per pixel, so the index below is y × width +
  // x.
  decoded.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> gray(PNG_IMAGE_SIZE(decoded));
  if (!png_image_finish_read(&decoded, nullptr, gray.data(), 0, nullptr)) return {};
  *width = static_cast<int>(decoded.width);
  *height = static_cast<int>(decoded.height);
  // The row width comes from ENCODE_ROW_BYTES, so the result compares byte for byte with rasters
  // built by the encoder's rule.
  const std::uint32_t rowBytes = ENCODE_ROW_BYTES(*width);
  // Rows start white (0xFF, set bits). A pixel darker than 128 clears its bit: x = 10 clears mask
  // 0x80 >> 2 = 0x20 in byte 1.
  std::vector<std::uint8_t> rows(std::size_t{rowBytes} * *height, 0xFF);
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x)
      if (gray[std::size_t(y) * *width + x] < 128) rows[std::size_t(y) * rowBytes + x / 8] &= ~(0x80 >> (x % 8));
  return rows;
}

}  // namespace k460::testing
