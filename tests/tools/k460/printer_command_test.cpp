// k460 printer list as a person runs it: names from the registry shown
// safely, and a registry that cannot be read is a failure, not an empty list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

class PrinterCommandTest : public k460::testing::MachineTest {
 protected:
  k460::testing::ProgramRun K460(const std::string& arguments) {
    return k460::testing::RunProgram(std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " + arguments);
  }
};

TEST_F(PrinterCommandTest, ControlBytesInNamesAreShownEscaped) {
  k460::PrinterSetup printer;
  printer.name = u"Bad\x01Name\x1b[2J";
  printer.driverName = u"Velkaro Ar+Vento2 K-410/460";
  printer.portName = u"FILE:";
  ASSERT_TRUE(k460::AddPrinter(printer));
  k460::testing::ProgramRun run = K460("printer list");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Bad\\x01Name\\x1b[2J\n  driver: Velkaro Ar+Vento2 K-410/460"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

// Printers print a job while it is spooled unless added with --queued (print
// after the last page is spooled); the suite's own printers too.
TEST_F(PrinterCommandTest, PrintersPrintWhileSpoolingUnlessAddedAsQueued) {
  ASSERT_EQ(K460("printer add 'While Spooling' --driver 'Velkaro Ar+Vento2 K-410/460'").exitCode, 0);
  k460::testing::ProgramRun queued =
      K460("printer add 'After Last Page' --driver 'Velkaro Ar+Vento2 K-410/460' --queued");
  ASSERT_EQ(queued.exitCode, 0) << queued.output;
  const auto printers = k460::ListPrinters();
  ASSERT_FALSE(printers.empty());
  for (const auto& printer : printers) {
    SCOPED_TRACE(k460::Utf16ToUtf8(printer.name));
    EXPECT_EQ((printer.attributes & PRINTER_ATTRIBUTE_QUEUED) != 0, printer.name == u"After Last Page");
  }
}

TEST_F(PrinterCommandTest, ADamagedRegistryIsAFailureNamingWhy) {
  ASSERT_EQ(K460("printer list").exitCode, 0);
  const auto hive = root() / "registry" / "HKEY_LOCAL_MACHINE.hive";
  ASSERT_TRUE(std::filesystem::exists(hive));
  {
    std::fstream file(hive, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(100);
    file.write("damage damage damage", 20);
  }
  k460::testing::ProgramRun run = K460("printer list");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("k460 printer list: the printers cannot be read: The configuration registry database is "
                            "corrupt (error 1009)"),
            std::string::npos)
      << run.output;
}

}  // namespace
