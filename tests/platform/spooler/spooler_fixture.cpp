/*
 * SpoolerTest gives each test a fresh machine with two drivers, two monitors and three printers
 * (file, port monitor, and language monitor stacked on a port), all in the mode the test chose.
 * The test monitors share their state with the test through records and functions that their
 * libraries export; the fixture loads those libraries itself, keeps each handle in modules_, and
 * frees them in TearDown only after ShutdownSpooler, so the records stay in place while the
 * spooler uses them. PrintJob is the common path of a job: open, StartDocPrinterW, write in
 * pieces, EndDocPrinter, close.
 */
#include "tests/platform/spooler/spooler_fixture.h"

#include <random>

namespace k460::testing {

void SpoolerTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(InstallDriver({kDriver, u"testgraph.dll", u"testui.dll", u"", u"test.hlp", {u"test.ini"}, u"", u"RAW"}));
  ASSERT_TRUE(InstallDriver(
      {kLanguageDriver, u"testgraph.dll", u"testui.dll", u"", u"", {}, u"Test Language Monitor", u"RAW"}));
  ASSERT_TRUE(InstallMonitor(u"Test Port Monitor", u"spooler_test_portmon.dll"));
  ASSERT_TRUE(InstallMonitor(u"Test Language Monitor", u"spooler_test_langmon"));
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
  if (mode_ == SpoolingMode::AfterLastPage) attributes |= PRINTER_ATTRIBUTE_QUEUED;
  ASSERT_TRUE(AddPrinter({kFilePrinter, kDriver, u"FILE:", attributes}));
  ASSERT_TRUE(AddPrinter({kMonitorPrinter, kDriver, u"TEST1:", attributes}));
  ASSERT_TRUE(AddPrinter({kStackedPrinter, kLanguageDriver, u"TEST2:", attributes}));
  // The records are reset so that no data, events or fault settings carry over from an earlier
  // test.
  PortMonitor() = TestMonitorRecord{};
  PortMonitor().ports = {u"TEST1:", u"TEST2:"};
  LanguageMonitor() = TestMonitorRecord{};
  // 4096 bytes is each test's starting port piece size; tests that need another set it after
  // SetUp.
  SetDespoolPieceSize(4096);
  ClearFinishedJobs();
}

void SpoolerTest::TearDown() {
  ShutdownSpooler();
  for (HMODULE m : modules_) FreeLibrary(m);
  MachineTest::TearDown();
}

// Every call loads the library again and records the handle, so each load is paired with one
// FreeLibrary in TearDown.
TestMonitorRecord& SpoolerTest::Record(const char16_t* library) {
  // Held until the test ends, so the record outlives the spooler's use.
  HMODULE module = LoadLibraryW(library);
  EXPECT_NE(module, nullptr);
  modules_.push_back(module);
  auto get = reinterpret_cast<PFN_TestMonitorRecord>(GetProcAddress(module, "TestMonitorRecordOf"));
  EXPECT_NE(get, nullptr);
  return *get();
}

TestMonitorRecord& SpoolerTest::PortMonitor() { return Record(u"spooler_test_portmon"); }

// The export is returned untyped for the caller to cast; it is null when the library has no such
// name.
void* SpoolerTest::PortMonitorFunction(const char* name) {
  HMODULE module = LoadLibraryW(u"spooler_test_portmon");
  EXPECT_NE(module, nullptr);
  modules_.push_back(module);
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// The monitor does the waiting, and its answer is passed back unchanged.
bool SpoolerTest::WaitForPortData(std::size_t bytes) {
  return reinterpret_cast<PFN_TestMonitorWaitForData>(PortMonitorFunction("TestMonitorWaitForData"))(bytes);
}

bool SpoolerTest::WaitForPortEvent(const char* text) {
  return reinterpret_cast<PFN_TestMonitorWaitForEvent>(PortMonitorFunction("TestMonitorWaitForEvent"))(text);
}
TestMonitorRecord& SpoolerTest::LanguageMonitor() { return Record(u"spooler_test_langmon"); }

HANDLE SpoolerTest::Open(const std::u16string& printer, DWORD access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE h = nullptr;
  std::u16string name = printer;
  // OpenPrinterW takes a mutable name, hence the copy; on failure the test goes on with a null
  // handle.
  EXPECT_TRUE(OpenPrinterW(name.data(), &h, &defaults)) << GetLastError();
  return h;
}

// A writePiece of 0 draws each size from 1 to 9000 with seed 7, so every call repeats the same
// sizes; the last piece is cut to what remains, e.g. 50000 bytes in 4096s gives 12 full pieces and
// then 848. An empty outputFile passes null, which sends the job to the printer's port. Failures
// before EndDocPrinter only mark the test failed; the result returned is EndDocPrinter's.
bool SpoolerTest::PrintJob(const std::u16string& printer, const std::string& data, DWORD writePiece,
                           const std::u16string& outputFile) {
  HANDLE h = Open(printer);
  std::u16string doc = u"test document", output = outputFile;
  DOC_INFO_1W info{doc.data(), output.empty() ? nullptr : output.data(), nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(job, 0u);
  std::mt19937 random(7);
  for (std::size_t at = 0; at < data.size();) {
    DWORD piece = writePiece ? writePiece : std::uniform_int_distribution<DWORD>(1, 9000)(random);
    piece = static_cast<DWORD>(std::min<std::size_t>(piece, data.size() - at));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<char*>(data.data() + at), piece, &written));
    EXPECT_EQ(written, piece);
    at += piece;
  }
  bool ok = EndDocPrinter(h);
  ClosePrinter(h);
  return ok;
}

std::string ModeName(const ::testing::TestParamInfo<SpoolingMode>& mode) {
  return mode.param == SpoolingMode::WhileSpooling ? "WhileSpooling" : "AfterLastPage";
}

std::string PieceName(DWORD piece) { return piece ? std::to_string(piece) : "random"; }

}  // namespace k460::testing
