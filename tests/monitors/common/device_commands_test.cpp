// The device commands as the monitors build them: the real network command
// library, bound as the monitors bind it, posts each command to the
// in-process device emulator, which records the XML document and parameters
// it received and answers (faults on request) for the answer parsing.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "formats/page_stream/page_codes.h"
#include "monitors/common/command_keys.h"
#include "monitors/common/device_commands.h"
#include "platform/base/host.h"
#include "platform/module/module.h"
#include "tests/monitors/common/library_binding_checks.h"
#include "tests/support/machine_fixture.h"
#include "tools/device/emulator.h"

namespace k460::command {
namespace {

using pagestream::PageHeader;
using Params = std::vector<std::pair<std::string, std::string>>;

// Sent as uppercase hex without a prefix: the trees and upload parameters below expect
// SERVICEID=1A2B3C4D.
constexpr std::uint32_t kServiceId = 0x1A2B3C4D;

// A printer page whose settings are all different from the codes' zero
// values, so that a field sent for another shows.
CommandJob PrinterJob() {
  CommandJob job;
  job.devId = 205;
  PageHeader& h = job.header;
  h.Resolution = 600;
  h.Width = 4960;
  h.Height = 3520;
  h.Coding = pagestream::kCodingMMR;
  h.CopyNum = 2;
  h.Paper = 3;  // LETTER
  h.Orient = 1;
  h.Casset = 2;
  h.Collated = 1;
  h.Outbin = 1;
  h.PaperType = 3;
  h.TonerSaving = 1;
  h.OutputOder = 1;
  h.Stack = 2;
  h.Angle = 180;
  std::strcpy(h.FaxUserName, "0002");
  std::strcpy(h.FaxPassword, "secret");
  job.documentName = "Quarterly report";
  job.computerName = "K460-HOST";
  job.senderIp = "10.1.2.3";
  job.serviceId = kServiceId;
  // FILESIZE in the fax trees is the kilobyte figure of this size, 6 for 5000 bytes.
  job.faxFileBytes = 5000;
  return job;
}

// The CREATE job information on the network; the printer port variant in the cases leaves out
// SENDERIP.
const std::string kJobInfoCreate = "JOBINFO(JOBNAME=Quarterly report OUTPUTPC=K460-HOST SENDERIP=10.1.2.3)";
// Follows PrinterJob's header: MMR coding, Orient 1 as LANDSCAPE, Paper 3 as LETTER, Width and
// Height as XSIZE and YSIZE, the one resolution on both axes and Angle 180.
const std::string kImageInfo =
    "IMAGEINFO(IMAGEFORMAT=MMR ORIENTATION=LANDSCAPE SETPAGESIZE=LETTER XSIZE=4960 YSIZE=3520 XRESOLUTION=600 "
    "YRESOLUTION=600 ANGLE=180)";
// From Casset 2, Outbin 1, PaperType 3, TonerSaving, OutputOder and Stack 2; Collated with CopyNum
// 2 gives QTY=2, and duplex, punch and staple are off because their header fields are zero.
const std::string kOutputInfo =
    "OUTPUTINFO(PAPERSOURCE=TRAY2 OUTBIN=UPPER PAPERTYPE=LETTERHEAD ECNOMODE=ON OUTPUTORDER=REVERSE STACK=ROTATE "
    "DUPLEX=OFF QTY=2 PUNCH=OFF STAPLE=OFF)";

// The outline of a print command, with the given sections between the PRINT parentheses.
std::string Print(const std::string& command, const std::string& sections) {
  return "JOB[mode=2](COMMAND=" + command + " TYPE=PRINT PARAM(PRINT(" + sections + ")))";
}

// Writes the node's name and each attribute as [name=value], then its element children in
// parentheses, separated by spaces, or =text when it has none; text nodes among children are
// skipped. A JOB element with mode 2 holding COMMAND END becomes JOB[mode=2](COMMAND=END).
void OutlineOf(pugi::xml_node node, std::string* out) {
  *out += node.name();
  for (pugi::xml_attribute a : node.attributes()) *out += "[" + std::string(a.name()) + "=" + a.value() + "]";
  std::string children;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (!children.empty()) children += " ";
    OutlineOf(child, &children);
  }
  *out += children.empty() ? "=" + std::string(node.text().get()) : "(" + children + ")";
}

// Request parameters as the device reads them: by name, not in order.
Params Sorted(Params params) {
  // Sorting both sides makes a comparison ignore the order in which parameters were sent.
  std::sort(params.begin(), params.end());
  return params;
}

// The element outline of a command document: "JOB[mode=2](COMMAND=X ...)".
std::string Outline(const std::string& xml) {
  pugi::xml_document document;
  // A document that does not parse gives a fixed string, so a comparison fails with a readable
  // value.
  if (!document.load_string(xml.c_str())) return "(not XML)";
  std::string out;
  OutlineOf(document.document_element(), &out);
  return out;
}

// The part of an outline from "NAME(" to its closing parenthesis (sections
// hold value elements only).
std::string Section(const std::string& outline, const std::string& name) {
  const std::size_t start = outline.find(name + "(");
  if (start == std::string::npos) return "";
  // Cut at the first ')' after the name, which ends the section only because its children are
  // leaves, giving e.g. OUTPUTINFO(PAPERSOURCE=TRAY2 ... STAPLE=OFF); a missing section gives an
  // empty string.
  return outline.substr(start, outline.find(')', start) - start + 1);
}

class CommandLibraryTest : public testing::MachineTest {};

TEST_F(CommandLibraryTest, BindsEveryFunctionOrLeavesTheLibraryUnloaded) {
  std::optional<CommandLibrary> library = LoadNetworkCommandLibrary();
  ASSERT_TRUE(library);
  // Each of these four must be bound once loading succeeds.
  for (auto proc : {reinterpret_cast<const void*>(library->McmdCreateCommandObject),
                    reinterpret_cast<const void*>(library->McmdHexToNumber),
                    reinterpret_cast<const void*>(library->McmdGetAnswer),
                    reinterpret_cast<const void*>(library->MnetPostFile)}) {
    EXPECT_NE(proc, nullptr);
  }
  // The library goes with its last owner, not with one it was moved from.
  CommandLibrary owner = std::move(*library);
  library.reset();
  EXPECT_NE(GetModuleHandleW(u"qtxnpxml.dll"), nullptr);
  owner = CommandLibrary{};
  EXPECT_EQ(GetModuleHandleW(u"qtxnpxml.dll"), nullptr);

  // The library missing, its first or its last function missing.
  testing::ExpectAMissingPieceLeavesNothingLoaded(LoadNetworkCommandLibrary, u"qtxnpxml.dll", 19);
}

TEST(CommandFormulasTest, FaxKilobytesAndTurns) {
  // The pairs fit whole thousands plus one, never below 2: 5000 gives 6, 999 gives 2, and the
  // largest size does not wrap.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {0, 2}, {999, 2}, {1000, 2}, {1999, 2}, {2000, 3}, {5000, 6}, {0xFFFFFFFF, 4294968}};
  for (auto [bytes, kb] : sizes) EXPECT_EQ(FaxFileKilobytes(bytes), kb) << bytes << " bytes";
  // A complete build returns these numbers; BuildStopsAtWhatCannotBeSent shows a build cut short
  // returning a smaller one.
  EXPECT_EQ(ExpectedBuildResult(kCmdCreate), 15);
  EXPECT_EQ(ExpectedBuildResult(kCmdAdd), 15);
  EXPECT_EQ(ExpectedBuildResult(kCmdEnd), 9);
  EXPECT_EQ(ExpectedBuildResult(kCmdGetStatus), 1);
  EXPECT_EQ(ExpectedBuildResult(kCmdCreateFax), 7);
  // SetCommandData returns 0 for kCmdData, so its -1 can never be matched by a build.
  EXPECT_EQ(ExpectedBuildResult(kCmdData), -1);
}

class DeviceCommandsTest : public testing::MachineTest {
 protected:
  // The library is loaded first because both objects are made by its functions; an ASSERT failing
  // here ends the test before its body runs.
  void SetUp() override {
    MachineTest::SetUp();
    std::optional<CommandLibrary> loaded = LoadNetworkCommandLibrary();
    ASSERT_TRUE(loaded) << "error " << GetLastError();
    lib_ = std::move(*loaded);
    device_ = std::make_unique<device::Emulator>(device::EmulatorOptions{0, root() / "jobs"});
    // Start returns an empty string on success, anything else being its error.
    ASSERT_EQ(device_->Start(), "");
    commandObject_ = lib_.McmdCreateCommandObject(kCommandKeyTable);
    networkObject_ = lib_.MnetCreateNetworkObject("127.0.0.1");
    ASSERT_NE(commandObject_, nullptr);
    ASSERT_NE(networkObject_, nullptr);
  }
  // Objects are deleted through the library while it is still loaded, and the library goes last.
  void TearDown() override {
    if (networkObject_) lib_.MnetDeleteNetworkObject(networkObject_);
    if (commandObject_) lib_.McmdDeleteCommandObject(commandObject_);
    if (device_) device_->Stop();
    device_.reset();
    lib_ = CommandLibrary{};
    MachineTest::TearDown();
  }

  int Build(const CommandJob& job, int command, int portId, DWORD pages = 1) {
    return SetCommandData(lib_, commandObject_, job, command, portId, pages);
  }
  // Posts the command object; what the device received.
  device::ReceivedRequest Post(const char* cgi = "upcmd.cgi") {
    device_->core().ClearReceived();
    EXPECT_TRUE(lib_.MnetPostFile(networkObject_, device_->port(), cgi, commandObject_))
        << "error " << lib_.MnetGetLastError(networkObject_);
    auto received = device_->core().Received();
    return received.empty() ? device::ReceivedRequest{} : received.back();
  }
  std::string PostedOutline() { return Outline(Post().document); }
  int Parse(CommandJob& job, int command, int portId, int* error) {
    return ParseResponse(lib_, commandObject_, &job, command, portId, error);
  }

  CommandLibrary lib_;
  std::unique_ptr<device::Emulator> device_;
  HANDLE commandObject_ = nullptr;
  HANDLE networkObject_ = nullptr;
};

TEST_F(DeviceCommandsTest, BuildsEachCommandTree) {
  const std::string fax = "JOB[mode=2](COMMAND=CREATE TYPE=FAX/STRAGE PARAM(FAX(";
  const struct {
    const char* name;
    int command;
    int portId;
    DWORD pages;
    std::string tree;
  } cases[] = {
      {"CREATE network", kCmdCreate, kPortIdNetwork, 1,
       Print("CREATE", kJobInfoCreate + " " + kImageInfo + " " + kOutputInfo)},
      {"CREATE port", kCmdCreate, kPortIdPrinterPort, 1,
       Print("CREATE", "JOBINFO(JOBNAME=Quarterly report OUTPUTPC=K460-HOST) " + kImageInfo + " " + kOutputInfo)},
      {"ADD page 5 network", kCmdAdd, kPortIdNetwork, 5,
       Print("ADD", "JOBINFO(SERVICEID=1A2B3C4D PAGENUMBER=4 SENDERIP=10.1.2.3) " + kImageInfo + " " + kOutputInfo)},
      {"ADD page 5 port", kCmdAdd, kPortIdPrinterPort, 5,
       Print("ADD", "JOBINFO(PAGENUMBER=4) " + kImageInfo + " " + kOutputInfo)},
      {"END after 7 network", kCmdEnd, kPortIdNetwork, 7,
       Print("END", "JOBINFO(SERVICEID=1A2B3C4D PAGENUMBER=7 SENDERIP=10.1.2.3)")},
      {"END after 7 port", kCmdEnd, kPortIdPrinterPort, 7, Print("END", "JOBINFO(PAGENUMBER=7)")},
      {"GETSTATUS network", kCmdGetStatus, kPortIdNetwork, 3, Print("GETSTATUS", "JOBINFO(SERVICEID=1A2B3C4D)")},
      {"GETSTATUS port", kCmdGetStatus, kPortIdPrinterPort, 3, Print("GETSTATUS", "JOBINFO(SERVICEID=1A2B3C4D)")},
      {"CREATE FAX network", kCmdCreateFax, kPortIdNetwork, 1,
       fax + kJobInfoCreate + " CONDITION(FILESIZE=6))))"},
      {"CREATE FAX port", kCmdCreateFax, kPortIdPrinterPort, 1,
       fax + "JOBINFO(JOBNAME=Quarterly report OUTPUTPC=K460-HOST) CONDITION(FILESIZE=6))))"},
  };
  // ADD for page 5 announces PAGENUMBER=4, the pages before it, while END sends the count;
  // GETSTATUS carries SERVICEID on both ports, the other commands only on the network.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandJob job = PrinterJob();
    // CREATE FAX is built for a fax device id, the other commands for the printer's.
    job.devId = c.command == kCmdCreateFax ? pagestream::PI_DEVID_FAX : 205;
    // Asserted so that a partial tree is never compared.
    ASSERT_EQ(Build(job, c.command, c.portId, c.pages), ExpectedBuildResult(c.command));
    device::ReceivedRequest received = Post();
    EXPECT_EQ(Outline(received.document), c.tree);
    // A command travels as its document alone: no request parameters and no file.
    EXPECT_TRUE(received.params.empty());
    EXPECT_FALSE(received.hasFile);
  }
}

// The device reads every tree letter for letter: a conversation of the
// commands as built here is accepted, and the service id of its answer
// names the job in the commands that follow.
TEST_F(DeviceCommandsTest, DeviceAcceptsTheCommandsOfAJob) {
  CommandJob job = PrinterJob();
  job.senderIp = "127.0.0.1";
  // Zeroed, so after CREATE a nonzero id equal to the device's can only have come from its answer.
  job.serviceId = 0;
  int error = -1;
  ASSERT_EQ(Build(job, kCmdGetStatus, kPortIdNetwork), 1);
  Post();
  EXPECT_EQ(Parse(job, kCmdGetStatus, kPortIdNetwork, &error), kAnswerAccepted);
  EXPECT_EQ(error, 0);

  ASSERT_EQ(Build(job, kCmdCreate, kPortIdNetwork), 15);
  Post();
  EXPECT_EQ(Parse(job, kCmdCreate, kPortIdNetwork, &error), kAnswerAccepted);
  ASSERT_EQ(device_->core().Jobs().size(), 1u);
  EXPECT_EQ(job.serviceId, device_->core().Jobs().front().serviceId);
  EXPECT_NE(job.serviceId, 0u);

  // No page has arrived yet: ADD before page 1 announces none, END none.
  ASSERT_EQ(Build(job, kCmdAdd, kPortIdNetwork, 1), 15);
  Post();
  EXPECT_EQ(Parse(job, kCmdAdd, kPortIdNetwork, &error), kAnswerAccepted);
  ASSERT_EQ(Build(job, kCmdEnd, kPortIdNetwork, 0), 9);
  Post();
  EXPECT_EQ(Parse(job, kCmdEnd, kPortIdNetwork, &error), kAnswerAccepted);

  // A fax job on the second fax device id, set for automatic handling with item 4, which
  // FaxParametersAndFileSize shows sent as item=tmp.
  CommandJob fax = PrinterJob();
  fax.devId = pagestream::PI_DEVID_FAX2;
  fax.header.FaxAuto = 1;
  fax.header.FaxItem = 4;
  fax.senderIp = "127.0.0.1";
  ASSERT_EQ(Build(fax, kCmdCreateFax, kPortIdNetwork), 7);
  Post();
  EXPECT_EQ(Parse(fax, kCmdCreateFax, kPortIdNetwork, &error), kAnswerAccepted);
  EXPECT_EQ(fax.serviceId, device_->core().Jobs().front().serviceId);
}

TEST_F(DeviceCommandsTest, OutputInfoFollowsThePageSettings) {
  const std::string head =
      "OUTPUTINFO(PAPERSOURCE=TRAY2 OUTBIN=UPPER PAPERTYPE=LETTERHEAD ECNOMODE=ON OUTPUTORDER=REVERSE STACK=ROTATE ";
  const struct {
    const char* name;
    std::function<void(PageHeader&)> set;
    std::string rest;
  } cases[] = {
      {"not collated", [](PageHeader& h) { h.Collated = 0, h.CopyNum = 3; },
       "DUPLEX=OFF COPIES=3 PUNCH=OFF STAPLE=OFF)"},
      {"duplex short edge", [](PageHeader& h) { h.Duplex = 1, h.DuplexBinding = 1; },
       "DUPLEX=ON BINDING=SHORTEDGE QTY=2 PUNCH=OFF STAPLE=OFF)"},
      {"binding without duplex", [](PageHeader& h) { h.DuplexBinding = 7; },
       "DUPLEX=OFF QTY=2 PUNCH=OFF STAPLE=OFF)"},
      {"punch left, three holes", [](PageHeader& h) { h.Punch = 3, h.PunchHoles = 1; },
       "DUPLEX=OFF QTY=2 PUNCH=LEFT PUNCHHOLES=HOLES3 STAPLE=OFF)"},
      {"holes without punch", [](PageHeader& h) { h.PunchHoles = 9; }, "DUPLEX=OFF QTY=2 PUNCH=OFF STAPLE=OFF)"},
      {"staple upper right", [](PageHeader& h) { h.Staple = 1, h.StaplePoint = 2; },
       "DUPLEX=OFF QTY=2 PUNCH=OFF STAPLE=UPPER STAPLEPOINT=UPPERRIGHT)"},
      {"point without staple", [](PageHeader& h) { h.StaplePoint = -1; }, "DUPLEX=OFF QTY=2 PUNCH=OFF STAPLE=OFF)"},
  };
  // Each case changes only the named header fields of PrinterJob; BINDING, PUNCHHOLES and
  // STAPLEPOINT appear only when duplex, punch or staple is on, and a job that is not collated
  // sends COPIES instead of QTY.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandJob job = PrinterJob();
    c.set(job.header);
    ASSERT_EQ(Build(job, kCmdCreate, kPortIdNetwork), 15);
    EXPECT_EQ(Section(PostedOutline(), "OUTPUTINFO"), head + c.rest);
  }
}

TEST_F(DeviceCommandsTest, TurnedPagesCorrectTheAngle) {
  // Turning left takes 90 from Angle and turning right adds 90, then the result comes back into
  // 0..359: A4 turned left from 0 sends 270, HALFLETTER turned right from 270 sends 0, and -90
  // turned left sends 180. BmpRotate 0 sends Angle as it is.
  const struct {
    std::int16_t bmpRotate, paper, angle, sent;
    bool right;
  } cases[] = {
      {0, 0, 180, 180, false},    // not turned
      {1, 0, 0, 270, false},      // A4: left
      {1, 9, 0, 90, true},        // B5: right
      {1, 1, 180, 270, true},     // A5: right
      {1, 12, 270, 0, true},      // HALFLETTER: right, 360 is 0
      {2, 9, 180, 90, false},     // always left
      {3, 0, 270, 0, true},       // always right
      {4, 1, 90, 0, false},       // 4 and more: left
      {-1, 9, 0, 270, false},     // no valid turn: left
      {1, 0, -90, 180, false},    // an angle outside 0..359 comes back into it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("BmpRotate " + std::to_string(c.bmpRotate) + " Paper " + std::to_string(c.paper) + " Angle " +
                 std::to_string(c.angle));
    if (c.bmpRotate != 0) {
      // TurnsRight is only asked about a page that turns.
      EXPECT_EQ(TurnsRight(c.bmpRotate, c.paper), c.right);
    }
    CommandJob job = PrinterJob();
    job.bmpRotate = c.bmpRotate;
    job.header.Paper = c.paper;
    job.header.Angle = c.angle;
    // Captures the value that ends IMAGEINFO; the sign is allowed so that a negative angle would
    // show.
    const std::regex angle("ANGLE=(-?[0-9]+)\\)");
    // Built twice, as after a busy answer: the same angle both times.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A correction kept in the job would show as a second turn on the ADD build.
      ASSERT_EQ(Build(job, attempt ? kCmdAdd : kCmdCreate, kPortIdNetwork, 2), 15);
      std::smatch match;
      const std::string outline = PostedOutline();
      ASSERT_TRUE(std::regex_search(outline, match, angle)) << outline;
      EXPECT_EQ(match[1], std::to_string(c.sent));
    }
  }
}

TEST_F(DeviceCommandsTest, FaxParametersAndFileSize) {
  const struct {
    const char* name;
    std::int32_t devId;
    std::int16_t faxAuto, item, txDoc;
    std::uint32_t bytes;
    Params params;
    const char* fileSize;
  } cases[] = {
      {"keep on the device", 4, 1, 4, 1, 0,
       {{"faxauto", "1"}, {"userno", "0002"}, {"password", "secret"}, {"item", "tmp"}}, "2"},
      {"send with document list", 4, 1, 0, 1, 999,
       {{"faxauto", "1"}, {"userno", "0002"}, {"password", "secret"}, {"item", "tx"}, {"txdoc", "1"}}, "2"},
      {"workflow, no list", 4, 1, 3, 0, 5000,
       {{"faxauto", "1"}, {"userno", "0002"}, {"password", "secret"}, {"item", "wfl"}, {"txdoc", "0"}}, "6"},
      {"not automatic", 4, 0, 3, 1, 1000, {{"faxauto", "0"}}, "2"},
      {"plain fax device", 1, 1, 4, 1, 2000, {}, "3"},
  };
  // Only device id 4 sends request parameters here, just faxauto=0 when FaxAuto is off; item 4
  // goes as tmp without txdoc, 0 as tx and 3 as wfl with txdoc. FILESIZE follows FaxFileKilobytes:
  // 999 bytes give 2, 2000 give 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandJob job = PrinterJob();
    job.devId = c.devId;
    job.header.FaxAuto = c.faxAuto;
    job.header.FaxItem = c.item;
    job.header.FaxTxDocList = c.txDoc;
    job.faxFileBytes = c.bytes;
    ASSERT_EQ(Build(job, kCmdCreateFax, kPortIdNetwork), 7);
    device::ReceivedRequest received = Post();
    // The device reads parameters by name, so order does not count.
    EXPECT_EQ(Sorted(received.params), Sorted(c.params));
    EXPECT_EQ(Section(Outline(received.document), "CONDITION"), std::string("CONDITION(FILESIZE=") + c.fileSize + ")");
  }

  // User and password that fill their fields without a NUL end there.
  CommandJob job = PrinterJob();
  job.devId = pagestream::PI_DEVID_FAX2;
  job.header.FaxAuto = 1;
  // With the field after the password filled with 'x', userno must be exactly 40 'u' and password
  // 32 'p'; FaxItem and FaxTxDocList left at zero give item tx and txdoc 0.
  std::memset(job.header.FaxUserName, 'u', sizeof job.header.FaxUserName);
  std::memset(job.header.FaxPassword, 'p', sizeof job.header.FaxPassword);
  std::memset(job.header.Reserved158, 'x', sizeof job.header.Reserved158);
  ASSERT_EQ(Build(job, kCmdCreateFax, kPortIdNetwork), 7);
  const Params params = Sorted(Post().params);
  EXPECT_EQ(params, Sorted({{"faxauto", "1"},
                            {"userno", std::string(40, 'u')},
                            {"password", std::string(32, 'p')},
                            {"item", "tx"},
                            {"txdoc", "0"}}));
}

// A value that cannot be sent ends the build where it stands, so the result
// differs from the expected one and the command is not sent.
TEST_F(DeviceCommandsTest, BuildStopsAtWhatCannotBeSent) {
  const struct {
    const char* name;
    std::function<void(CommandJob&)> spoil;
    int command, portId;
    DWORD pages;
    int result;
  } cases[] = {
      {"paper without keyword", [](CommandJob& j) { j.header.Paper = 24; }, kCmdCreate, 1, 1, 1},
      {"coding without keyword", [](CommandJob& j) { j.header.Coding = 7; }, kCmdAdd, 0, 2, 1},
      {"tray without keyword", [](CommandJob& j) { j.header.Casset = -1; }, kCmdCreate, 1, 1, 3},
      {"binding of duplex", [](CommandJob& j) { j.header.Duplex = 1, j.header.DuplexBinding = 2; }, kCmdAdd, 1, 2, 3},
      {"holes of punch", [](CommandJob& j) { j.header.Punch = 1, j.header.PunchHoles = 2; }, kCmdCreate, 0, 1, 3},
      {"point of staple", [](CommandJob& j) { j.header.Staple = 4, j.header.StaplePoint = 3; }, kCmdCreate, 1, 1, 3},
      {"END carries no page settings", [](CommandJob& j) { j.header.Paper = 99; }, kCmdEnd, 1, 3, 9},
      {"fax item without keyword",
       [](CommandJob& j) { j.devId = 4, j.header.FaxAuto = 1, j.header.FaxItem = 5; }, kCmdCreateFax, 1, 1, 0},
      {"fax item not sent", [](CommandJob& j) { j.devId = 4, j.header.FaxItem = 5; }, kCmdCreateFax, 1, 1, 7},
      {"unknown command", [](CommandJob&) {}, 5, 1, 1, 0},
      {"upload is no command", [](CommandJob&) {}, kCmdData, 1, 1, 0},
      {"ADD before page 1", [](CommandJob&) {}, kCmdAdd, 1, 0, 0},
      {"page count beyond a number", [](CommandJob&) {}, kCmdEnd, 1, 0x80000000u, 0},
      {"unknown port id", [](CommandJob&) {}, kCmdCreate, 2, 1, 0},
  };
  // Results 1 and 3 are builds stopped at a value without a keyword. END sends no page settings,
  // so a bad Paper does not stop it; with FaxAuto off an unknown item is not sent and the fax
  // build completes. 0 also comes from an unknown command or port, kCmdData, ADD with no page and
  // a page count above the int range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandJob job = PrinterJob();
    c.spoil(job);
    EXPECT_EQ(Build(job, c.command, c.portId, c.pages), c.result);
  }
  // A null command object or an unbound library also gives 0, the latter setting
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SetCommandData(lib_, nullptr, PrinterJob(), kCmdCreate, kPortIdNetwork, 1), 0);
  EXPECT_EQ(SetCommandData(CommandLibrary{}, commandObject_, PrinterJob(), kCmdCreate, kPortIdNetwork, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A failed build leaves nothing behind for the next one.
  ASSERT_EQ(Build(PrinterJob(), kCmdEnd, kPortIdPrinterPort, 7), 9);
  EXPECT_EQ(PostedOutline(), Print("END", "JOBINFO(PAGENUMBER=7)"));
}

TEST_F(DeviceCommandsTest, UploadCarriesPageAndServiceId) {
  // The 300-byte file the upload cases send.
  WriteMachineFile(u"C:\\Windows\\Temp\\Mmr5.tmp", std::string(300, '\x55'));
  const std::string file = "C:\\Windows\\Temp\\Mmr5.tmp";
  const struct {
    const char* name;
    int portId;
    DWORD pages;
    std::string file;
    bool built;
    Params params;
  } cases[] = {
      {"network page 5", kPortIdNetwork, 5, file, true, {{"serviceid", "1A2B3C4D"}, {"pagenumber", "5"}}},
      {"port page 5", kPortIdPrinterPort, 5, file, true, {{"pagenumber", "5"}}},
      {"page 0", kPortIdNetwork, 0, file, false, {}},
      {"no such file", kPortIdNetwork, 1, "C:\\Windows\\Temp\\Mmr6.tmp", false, {}},
      {"no file name", kPortIdNetwork, 1, "", false, {}},
      {"name with a NUL", kPortIdNetwork, 1, file + std::string(1, '\0') + "x", false, {}},
      {"unknown port id", 3, 1, file, false, {}},
  };
  // pagenumber is the page itself here, not the page before as in ADD, and serviceid goes only on
  // the network; page 0, a missing, empty or NUL-carrying name and an unknown port leave nothing
  // built.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandJob job = PrinterJob();
    ASSERT_EQ(SetUploadData(lib_, commandObject_, job, c.portId, c.pages, c.file), c.built);
    if (!c.built) continue;
    // The upload goes to updata.cgi as a file under its base name, with no command document.
    device::ReceivedRequest received = Post("updata.cgi");
    EXPECT_EQ(Sorted(received.params), Sorted(c.params));
    EXPECT_TRUE(received.hasFile);
    EXPECT_EQ(received.fileName, "Mmr5.tmp");
    EXPECT_EQ(received.fileSize, 300u);
    EXPECT_EQ(received.document, "");
  }
}

TEST_F(DeviceCommandsTest, ParsesTheDevicesAnswer) {
  // Any write of serviceId by the parse shows as a change from this value.
  constexpr std::uint32_t kUnchanged = 0x11111111;
  const struct {
    const char* fault;
    int command, portId;
    int code, error;
    bool newServiceId;
  } cases[] = {
      {"", kCmdCreate, kPortIdNetwork, 600, 0, true},
      {"", kCmdCreateFax, kPortIdNetwork, 600, 0, true},
      {"", kCmdGetStatus, kPortIdNetwork, 600, 0, false},
      {"nocode@CREATE", kCmdCreate, kPortIdNetwork, -1, kErrorNoCode, false},
      {"badcode@GETSTATUS", kCmdGetStatus, kPortIdNetwork, -1, kErrorCodeNotNumber, false},
      {"badcode@FAX", kCmdCreateFax, kPortIdNetwork, -1, kErrorCodeNotNumber, false},
      {"noserviceid@CREATE", kCmdCreate, kPortIdNetwork, -1, kErrorNoServiceId, false},
      {"noserviceid@FAX", kCmdCreateFax, kPortIdNetwork, -1, kErrorNoServiceId, false},
      {"badserviceid@CREATE", kCmdCreate, kPortIdNetwork, -1, kErrorServiceIdNotNumber, false},
      // The printer port has no service ids.
      {"noserviceid@CREATE", kCmdCreate, kPortIdPrinterPort, 600, 0, false},
      // Busy, create-again and refusal answers carry no service id: the
      // code is what counts.
      {"busy=602@CREATE", kCmdCreate, kPortIdNetwork, 602, 0, false},
      {"retry@CREATE", kCmdCreate, kPortIdNetwork, 604, 0, false},
      {"busy=601@FAX", kCmdCreateFax, kPortIdNetwork, 601, 0, false},
      {"refuse@CREATE", kCmdCreate, kPortIdNetwork, 650, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " to command " + std::to_string(c.command) + " port " +
                 std::to_string(c.portId));
    // AddText returns an empty string when it accepted the fault text.
    ASSERT_EQ(device_->core().faults().AddText(c.fault), "");
    CommandJob job = PrinterJob();
    job.senderIp = "127.0.0.1";
    job.devId = c.command == kCmdCreateFax ? pagestream::PI_DEVID_FAX2 : 205;
    // Built for the network (the emulator's transport), read as `portId`.
    ASSERT_EQ(Build(job, c.command, kPortIdNetwork), ExpectedBuildResult(c.command));
    Post();
    // Set after the post so that only the parse can change it.
    job.serviceId = kUnchanged;
    int error = -1;
    EXPECT_EQ(Parse(job, c.command, c.portId, &error), c.code);
    EXPECT_EQ(error, c.error);
    if (c.newServiceId) {
      EXPECT_EQ(job.serviceId, device_->core().Jobs().front().serviceId);
    } else {
      EXPECT_EQ(job.serviceId, kUnchanged);
    }
    // Faults are cleared so each case starts from a device that answers normally.
    device_->core().faults().Clear();
  }

  // No job, no answer yet, and a caller that does not want the reason.
  int error = 0;
  EXPECT_EQ(ParseResponse(lib_, commandObject_, nullptr, kCmdCreate, kPortIdNetwork, &error), -1);
  EXPECT_EQ(error, kErrorNoJob);
  CommandJob job = PrinterJob();
  // Clearing the command object drops the last answer, so there is no code to read.
  ASSERT_TRUE(lib_.McmdClear(commandObject_));
  EXPECT_EQ(Parse(job, kCmdAdd, kPortIdNetwork, &error), -1);
  EXPECT_EQ(error, kErrorNoCode);
  // A null error pointer still gives -1.
  EXPECT_EQ(Parse(job, kCmdAdd, kPortIdNetwork, nullptr), -1);
}

}  // namespace
}  // namespace k460::command
