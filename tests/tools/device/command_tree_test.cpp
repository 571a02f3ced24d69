// Command trees built through the network library's ordinals, the document
// the device receives, and the answer elements read back: accepted commands
// and the device's refusals of trees that break its rules.
#include <functional>
#include <regex>

#include "tests/tools/device/device_fixture.h"

namespace k460::testing {
namespace {

using namespace k460::command;

struct TreeCase {
  std::string name;
  // A command object holding the command; `job` is the service id of an
  // open job with no pages yet.
  std::function<HANDLE(const NetworkLibrary&, DWORD job)> build;
  std::string outline;  // what the device received ("" when not compared)
  std::string code;     // CODE of the answer
  bool serviceId;       // the answer carries a SERVICEID
};

// Turns on every finishing option, so the CreateWithFinishing outline shows BINDING=LONGEDGE
// (duplex on and wrongBinding off), COPIES instead of QTY (collated off), and PUNCHHOLES and
// STAPLEPOINT (punch and staple are not "OFF").
PageSetup Finishing() {
  PageSetup page;
  page.duplex = true;
  page.collated = false;
  page.copies = 3;
  page.punch = "LEFT";
  page.staple = "UPPER";
  page.paper = "A3";
  page.orientation = "LANDSCAPE";
  page.angle = 270;
  return page;
}

// The OUTPUTINFO that BuildPrintCommand writes for a default PageSetup: duplex and wrongBinding
// are both false, so there is no BINDING; collated gives QTY=1; "OFF" punch and staple leave out
// PUNCHHOLES and STAPLEPOINT.
const std::string kOutputOff =
    "OUTPUTINFO(PAPERSOURCE=AUTOSELECT OUTBIN=LOWER PAPERTYPE=PLAIN ECNOMODE=OFF OUTPUTORDER=NORMAL STACK=OFF "
    "DUPLEX=OFF QTY=1 PUNCH=OFF STAPLE=OFF)";

// Every build function runs after the test has opened a job with a default CREATE, and it receives
// that job's service id.
std::vector<TreeCase> Cases() {
  // Captures command, page and page number by value, and uses the job given at run time as the
  // service id, so GETSTATUS, ADD and END address the open job; the default network flag adds
  // SERVICEID and SENDERIP.
  auto print = [](std::string command, PageSetup page = {}, LONG pageNumber = 0) {
    return [=](const NetworkLibrary& lib, DWORD job) {
      HANDLE hCmd = lib.Create(kCommandKeyTable);
      BuildPrintCommand(lib, hCmd, command, job, pageNumber, page);
      return hCmd;
    };
  };
  // Starts from the default setup and applies one change, so each refusal case below breaks a
  // single rule of an otherwise valid CREATE.
  auto page = [](std::function<void(PageSetup&)> change) {
    PageSetup setup;
    change(setup);
    return setup;
  };
  return {
      {"GetStatus", print("GETSTATUS"),
       "JOB(COMMAND=GETSTATUS TYPE=PRINT PARAM(PRINT(JOBINFO(SERVICEID=########))))", "600", false},
      {"Create", print("CREATE"),
       "JOB(COMMAND=CREATE TYPE=PRINT PARAM(PRINT(JOBINFO(JOBNAME=Quarterly report OUTPUTPC=K460-HOST "
       "SENDERIP=127.0.0.1) IMAGEINFO(IMAGEFORMAT=MMR ORIENTATION=PORTRAIT SETPAGESIZE=A4 XSIZE=1728 YSIZE=120 "
       "XRESOLUTION=600 YRESOLUTION=600 ANGLE=0) " + kOutputOff + ")))",
       "600", true},
      {"CreateWithFinishing", print("CREATE", Finishing()),
       "JOB(COMMAND=CREATE TYPE=PRINT PARAM(PRINT(JOBINFO(JOBNAME=Quarterly report OUTPUTPC=K460-HOST "
       "SENDERIP=127.0.0.1) IMAGEINFO(IMAGEFORMAT=MMR ORIENTATION=LANDSCAPE SETPAGESIZE=A3 XSIZE=1728 YSIZE=120 "
       "XRESOLUTION=600 YRESOLUTION=600 ANGLE=270) OUTPUTINFO(PAPERSOURCE=AUTOSELECT OUTBIN=LOWER PAPERTYPE=PLAIN "
       "ECNOMODE=OFF OUTPUTORDER=NORMAL STACK=OFF DUPLEX=ON BINDING=LONGEDGE COPIES=3 PUNCH=LEFT PUNCHHOLES=HOLES2 "
       "STAPLE=UPPER STAPLEPOINT=UPPERLEFT))))",
       "600", true},
      {"AddBeforeAnyPage", print("ADD", PageSetup{}, 0),
       "JOB(COMMAND=ADD TYPE=PRINT PARAM(PRINT(JOBINFO(SERVICEID=######## PAGENUMBER=0 SENDERIP=127.0.0.1) "
       "IMAGEINFO(IMAGEFORMAT=MMR ORIENTATION=PORTRAIT SETPAGESIZE=A4 XSIZE=1728 YSIZE=120 XRESOLUTION=600 "
       "YRESOLUTION=600 ANGLE=0) " + kOutputOff + ")))",
       "600", false},
      {"EndOfEmptyJob", print("END", PageSetup{}, 0),
       "JOB(COMMAND=END TYPE=PRINT PARAM(PRINT(JOBINFO(SERVICEID=######## PAGENUMBER=0 SENDERIP=127.0.0.1))))", "600",
       false},
      {"CreateFax",
       [](const NetworkLibrary& lib, DWORD) {
         // The job argument is ignored: a fax CREATE opens its own job, so the answer's service id
         // is new.
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // faxAuto with item "tx" adds the txdoc parameter next to faxauto, userno, password and
         // item.
         BuildCreateFax(lib, hCmd, 2, true, "tx");
         return hCmd;
       },
       "JOB(COMMAND=CREATE TYPE=FAX/STRAGE PARAM(FAX(JOBINFO(JOBNAME=Fax to head office OUTPUTPC=K460-HOST "
       "SENDERIP=127.0.0.1) CONDITION(FILESIZE=2))))",
       "600", true},
      {"CreateFaxTmpWithoutTxdoc",
       [](const NetworkLibrary& lib, DWORD) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // With item "tmp" there is no txdoc parameter; the device still accepts the job and gives
         // a service id.
         BuildCreateFax(lib, hCmd, 2, true, "tmp");
         return hCmd;
       }, "", "600",
       true},
      {"CreateFaxWithoutFaxParameters",
       [](const NetworkLibrary& lib, DWORD) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // With params false the post carries no fax parameter at all, and the device still
         // accepts the job.
         BuildCreateFax(lib, hCmd, 2, false, "", false);
         return hCmd;
       },
       "", "600", true},
      // Refusals: what the device holds against the tree.
      {"MisspeltElement",
       [](const NetworkLibrary& lib, DWORD) {
         // A key table with "ECONOMODE" where the device wants "ECNOMODE".
         static std::vector<LPCSTR> table(std::begin(kCommandKeyTable), std::end(kCommandKeyTable));
         // The table is static, so its storage outlives this lambda; each run writes the same
         // entry, so repeated builds see the same table.
         table[KEY_ECNOMODE] = "ECONOMODE";
         HANDLE hCmd = lib.Create(table.data());
         // CREATE writes no SERVICEID, so the id 0 is never sent; the device refuses only because
         // of the misspelt OUTPUTINFO key.
         BuildPrintCommand(lib, hCmd, "CREATE", 0, 0, PageSetup{});
         return hCmd;
       },
       "", "612", false},
      {"MissingOutputInfo",
       [](const NetworkLibrary& lib, DWORD) {
         // Built by hand so that the tree stops after JOBINFO, leaving out IMAGEINFO and
         // OUTPUTINFO.
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         lib.Begin(hCmd, KEY_JOB);
         lib.AddString(hCmd, KEY_COMMAND, "CREATE");
         lib.AddString(hCmd, KEY_TYPE, "PRINT");
         lib.Begin(hCmd, KEY_PARAM);
         lib.Begin(hCmd, KEY_PRINT);
         lib.Begin(hCmd, KEY_JOBINFO);
         lib.AddString(hCmd, KEY_JOBNAME, "x");
         lib.AddString(hCmd, KEY_OUTPUTPC, "pc");
         lib.AddString(hCmd, KEY_SENDERIP, "127.0.0.1");
         return hCmd;  // the open elements are closed by the document
       },
       "JOB(COMMAND=CREATE TYPE=PRINT PARAM(PRINT(JOBINFO(JOBNAME=x OUTPUTPC=pc SENDERIP=127.0.0.1))))", "612",
       false},
      {"DuplexWithoutBinding", print("CREATE", page([](PageSetup& p) { p.duplex = true; p.wrongBinding = true; })),
       "", "612", false},
      {"BindingWithoutDuplex", print("CREATE", page([](PageSetup& p) { p.wrongBinding = true; })), "", "612",
       false},
      {"UnknownPaper", print("CREATE", page([](PageSetup& p) { p.paper = "A7"; })), "", "613", false},
      {"ResolutionOutOfRange", print("CREATE", page([](PageSetup& p) { p.resolution = 0; })), "", "613", false},
      {"AngleNotAQuarterTurn", print("CREATE", page([](PageSetup& p) { p.angle = 45; })), "", "613", false},
      {"AddOutOfSequence", print("ADD", PageSetup{}, 3), "", "615", false},
      {"AddToUnknownJob",
       [](const NetworkLibrary& lib, DWORD job) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // XOR with a nonzero constant always changes the id, so it never matches the open job;
         // the device answers 614.
         BuildPrintCommand(lib, hCmd, "ADD", job ^ 0x5A5A5A5A, 0, PageSetup{});
         return hCmd;
       },
       "", "614", false},
      {"EndWithPagesThatNeverCame", print("END", PageSetup{}, 7), "", "615", false},
      {"JobCommandInServerMode",
       [](const NetworkLibrary& lib, DWORD job) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         BuildPrintCommand(lib, hCmd, "GETSTATUS", job, 0, PageSetup{});
         // Switches the command object to server mode after the job tree is complete, so the
         // device receives a JOB tree in server mode and answers 612.
         lib.SetMode(hCmd, MCMD_MODE_SERVER);
         return hCmd;
       },
       "", "612", false},
      {"UnknownCommand",
       [](const NetworkLibrary& lib, DWORD job) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // PAUSE takes BuildPrintCommand's ADD/END branch (SERVICEID, PAGENUMBER, SENDERIP, no
         // IMAGEINFO); the command itself is what the device refuses with 611.
         BuildPrintCommand(lib, hCmd, "PAUSE", job, 0, PageSetup{});
         return hCmd;
       },
       "", "611", false},
      {"FaxParameterWithPrintCommand",
       [](const NetworkLibrary& lib, DWORD job) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         BuildPrintCommand(lib, hCmd, "GETSTATUS", job, 0, PageSetup{});
         // Adds a fax parameter to a finished print tree; the device refuses the mix with 612.
         lib.AddParamString(hCmd, "faxauto", "0");
         return hCmd;
       },
       "", "612", false},
      {"FaxParameterBesideFaxautoOff",
       [](const NetworkLibrary& lib, DWORD) {
         HANDLE hCmd = lib.Create(kCommandKeyTable);
         // faxAuto false adds only faxauto=0; the userno added next to it is what the device
         // refuses.
         BuildCreateFax(lib, hCmd, 2, false, "tx");
         lib.AddParamString(hCmd, "userno", "0002");
         return hCmd;
       },
       "", "612", false},
  };
}

// Joins the device fixture with the TreeCase parameter, so each case gets a running emulator and a
// loaded library.
class CommandTreeTest : public DeviceTest, public ::testing::WithParamInterface<TreeCase> {};

// Service ids vary from run to run: the outline shows them as ########.
std::string Masked(std::string outline) {
  // Matches exactly eight uppercase hex digits, e.g. "SERVICEID=0001A2F3" becomes
  // "SERVICEID=########"; lowercase digits would stay unmasked and the comparison would fail.
  return std::regex_replace(outline, std::regex("SERVICEID=[0-9A-F]{8}"), "SERVICEID=########");
}

TEST_P(CommandTreeTest, DeviceReceivesTheTreeAndAnswers) {
  const TreeCase& c = GetParam();
  // Every case gets an open job with no pages, whose id the build functions may use.
  DWORD job = Create(PageSetup{});
  // Drops the CREATE document from the line above, so the size check below counts only this case's
  // post.
  device().core().ClearReceived();
  HANDLE hCmd = c.build(lib, job);
  ASSERT_NE(hCmd, nullptr);
  // Post reads CODE and SERVICEID from the answer; a missing CODE leaves the optional empty, and
  // then it never equals the expected code.
  Exchange answer = Post(hCmd, "upcmd.cgi");
  EXPECT_TRUE(answer.posted);
  EXPECT_EQ(answer.netError, 0u);
  EXPECT_EQ(answer.code, c.code);
  EXPECT_EQ(answer.serviceId.has_value(), c.serviceId);
  if (c.serviceId) {
    DWORD id = 0;
    EXPECT_TRUE(lib.HexToNumber(answer.serviceId->c_str(), &id));
    // An answer that carries a service id comes from a new job, so its id must differ from the job
    // opened above.
    EXPECT_NE(id, job);
    EXPECT_EQ(answer.serviceId->size(), 8u);
  }
  auto received = device().core().Received();
  ASSERT_EQ(received.size(), 1u);
  // Cases with an empty outline check only the answer, not the received document.
  if (!c.outline.empty()) {
    EXPECT_EQ(Masked(Outline(received[0].document)), c.outline);
  }
  // Frees the command object, including any answer it still holds, after its elements have been
  // read.
  lib.Delete(hCmd);
}

// The case names become the test names, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTreeTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace k460::testing

namespace k460::testing {
namespace {

// The fax user interface's query: its own key table, mode 1, the answer
// walked element by element and read by key.
TEST_F(DeviceTest, FaxUserListQueryWalksTheAnswer) {
  // The index of each key name is its key number, and the nullptr ends the table.
  static const LPCSTR kFaxKeys[] = {
      "JOB", "COMMAND", "TYPE", "PARAM", "CODE", "ATTRIBUTE", "FOLDERID", "PASSWORD", "FOLDERNAME", "FILEID",
      "FILENAME", "TIMESTAMP", "PAGES", "DOCUMENTID", "USERID", "STATUS", "IMAGEPATH", "SUBJECT", "USERHANDLE",
      "DOCUMENT", "OWNER", "DOCTYPE", "SERVER", "STRAGE", "XPIXEL", "YPIXEL", "XRESOLUTION", "YRESOLUTION", "PAGE",
      "RESOLUTION", "DOCSIZE", "SCALING", "DENSITY", "ERRORCODE", "ERRORWORDING", "FILE", "FOLDER", "DATASIZE",
      "PAGENUMBER", "ROOTNAME", "USERNAME", "USER", "PACKET", nullptr};
  // Indices into kFaxKeys: CODE is 4, USERID 14, USERHANDLE 18, SERVER 22, USERNAME 40 and USER
  // 41.
  constexpr LONG kCode = 4, kUserId = 14, kUserHandle = 18, kServer = 22, kUserName = 40, kUser = 41;
  // The answer is expected to hold 120 USER elements, matching the check after the walk.
  device().core().SetFaxUsers(device::DeviceCore::SampleFaxUsers(120));

  HANDLE hCmd = lib.Create(kFaxKeys);
  HANDLE hNet = lib.CreateNet("127.0.0.1");
  ASSERT_TRUE(lib.SetProgressWindow(hNet, 60, "Velkaro Ar+Vento2 K-410/460Fax", "wait", "cancel"));
  // Clears the new object before building, as the monitors do.
  lib.Clear(hCmd);
  lib.SetMode(hCmd, MCMD_MODE_SERVER);
  ASSERT_TRUE(lib.Begin(hCmd, kServer));
  // Key 1 is COMMAND in kFaxKeys.
  lib.AddString(hCmd, 1, "GETUSERID");
  lib.End(hCmd);
  // The post goes through its own network object instead of the Post helper, so on failure the
  // message shows the last network error.
  ASSERT_TRUE(lib.PostFile(hNet, port(), "upcmd.cgi", hCmd)) << lib.GetLastNetError(hNet);
  // back() is the document of this post, because no other post happened since the device started.
  EXPECT_EQ(Outline(device().core().Received().back().document), "SERVER(COMMAND=GETUSERID)");

  int users = 0;
  std::vector<std::string> first;
  LONG code = -1;
  // GetAnswer starts the walk and GetNextAnswer continues it; a null element ends it.
  for (LPCSTR element = lib.GetAnswer(hCmd, MCMD_ANY_ELEMENT); element;
       element = lib.GetNextAnswer(hCmd, MCMD_ANY_ELEMENT)) {
    LONG key = lib.GetAnswerKey(hCmd, element);
    EXPECT_EQ(lib.GetAnswerText(hCmd, element), element);
    if (key == kUser) ++users;
    // code starts at -1, so an answer without CODE fails the check against 600.
    if (key == kCode) lib.StringToNumber(element, &code);
    // Collects while only the first USER has been seen, i.e. the first user's elements in answer
    // order: handle, id, then name.
    if (users == 1 && (key == kUserHandle || key == kUserId || key == kUserName)) first.push_back(element);
  }
  EXPECT_EQ(users, 120);
  EXPECT_EQ(code, 600);
  // The user name arrives in the ANSI code page (932): 山田 太郎.
  EXPECT_EQ(first, (std::vector<std::string>{"1", "0001", "\x8e\x52\x93\x63\x20\x91\xbe\x98\x59"}));
  // A string that is not one of the answer's elements gives key -1 and sets the last error.
  EXPECT_EQ(lib.GetAnswerKey(hCmd, "not an element"), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  lib.DeleteNet(hNet);
  lib.Delete(hCmd);
}

}  // namespace
}  // namespace k460::testing
