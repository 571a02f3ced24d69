// The words of the K-410/460 command protocol as the device knows them: the
// element names of command and answer documents, the commands, the parts of
// a posted form, the fax parameters, the job states and the keywords each
// setting takes. Written from the protocol, letter for letter as the device
// spells them ("RESPONCE", "ECNOMODE", "FAX/STRAGE", "GOVERMENTLEGAL"
// included), so that a sender spelling a word otherwise is refused. The
// device reads a subset; the rest are here so that the whole protocol has
// one spelling on this side.
#pragma once

#include <array>
#include <string_view>

namespace k460::device::protocol {

// Element names of the command and answer documents.
namespace element {
inline constexpr char kJob[] = "JOB";
inline constexpr char kServer[] = "SERVER";  // root of a server query and its answer
inline constexpr char kCommand[] = "COMMAND";
inline constexpr char kType[] = "TYPE";
inline constexpr char kParam[] = "PARAM";
inline constexpr char kPrint[] = "PRINT";
inline constexpr char kFax[] = "FAX";
inline constexpr char kJobInfo[] = "JOBINFO";
inline constexpr char kJobName[] = "JOBNAME";
inline constexpr char kOutputPc[] = "OUTPUTPC";
inline constexpr char kServiceId[] = "SERVICEID";
inline constexpr char kPageNumber[] = "PAGENUMBER";
inline constexpr char kSenderIp[] = "SENDERIP";
inline constexpr char kImageInfo[] = "IMAGEINFO";
inline constexpr char kImageFormat[] = "IMAGEFORMAT";
inline constexpr char kOrientation[] = "ORIENTATION";
inline constexpr char kSetPageSize[] = "SETPAGESIZE";
inline constexpr char kXResolution[] = "XRESOLUTION";
inline constexpr char kYResolution[] = "YRESOLUTION";
inline constexpr char kXSize[] = "XSIZE";
inline constexpr char kYSize[] = "YSIZE";
inline constexpr char kAngle[] = "ANGLE";
inline constexpr char kOutputInfo[] = "OUTPUTINFO";
inline constexpr char kPaperSource[] = "PAPERSOURCE";
inline constexpr char kOutBin[] = "OUTBIN";
inline constexpr char kPaperType[] = "PAPERTYPE";
inline constexpr char kEconomyMode[] = "ECNOMODE";
inline constexpr char kOutputOrder[] = "OUTPUTORDER";
inline constexpr char kStack[] = "STACK";
inline constexpr char kDuplex[] = "DUPLEX";
inline constexpr char kBinding[] = "BINDING";
inline constexpr char kCopies[] = "COPIES";
inline constexpr char kQuantity[] = "QTY";  // collated copies
inline constexpr char kPunch[] = "PUNCH";
inline constexpr char kPunchHoles[] = "PUNCHHOLES";
inline constexpr char kStaple[] = "STAPLE";
inline constexpr char kStaplePoint[] = "STAPLEPOINT";
inline constexpr char kSecurity[] = "SECURITY";
inline constexpr char kMultiPagePrint[] = "LMULTIPAGEPRINT";
inline constexpr char kMultiPageBorder[] = "LMULTIPAGGEBORDER";
inline constexpr char kMultiPageOrder[] = "LMULTIPAGGEORDER";
inline constexpr char kMultiPageView[] = "LMULTIPAGEVIEW";
inline constexpr char kCondition[] = "CONDITION";
inline constexpr char kFileSize[] = "FILESIZE";
inline constexpr char kDocumentId[] = "DOCUMENTID";
inline constexpr char kCord[] = "CORD";
inline constexpr char kCodeSize[] = "CODESIZE";
inline constexpr char kNumberOfLine[] = "NUMBEROFLINE";
inline constexpr char kHorizontalSize[] = "HORIZONTALSIZE";
inline constexpr char kTime[] = "TIME";
// Answers.
inline constexpr char kResponse[] = "RESPONCE";
inline constexpr char kCode[] = "CODE";
inline constexpr char kReason[] = "REASON";
inline constexpr char kPrintJobId[] = "PRINTJOBID";
inline constexpr char kPages[] = "PAGES";
inline constexpr char kStatus[] = "STATUS";
inline constexpr char kUser[] = "USER";
inline constexpr char kUserHandle[] = "USERHANDLE";
inline constexpr char kUserId[] = "USERID";
inline constexpr char kUserName[] = "USERNAME";
inline constexpr char kPassword[] = "PASSWORD";
}  // namespace element

// The `mode` attribute of the root: a server query or a job command.
inline constexpr char kModeAttribute[] = "mode";
inline constexpr char kServerMode[] = "1";
inline constexpr char kJobMode[] = "2";

// What COMMAND and TYPE say.
namespace command {
inline constexpr char kGetStatus[] = "GETSTATUS";
inline constexpr char kCreate[] = "CREATE";
inline constexpr char kAdd[] = "ADD";
inline constexpr char kEnd[] = "END";
inline constexpr char kGetUserId[] = "GETUSERID";
inline constexpr char kTypePrint[] = "PRINT";
inline constexpr char kTypeFaxStorage[] = "FAX/STRAGE";
}  // namespace command

// The parts of a posted form besides the fax parameters.
namespace part {
inline constexpr char kCommand[] = "command";  // the command document
inline constexpr char kServiceId[] = "serviceid";
inline constexpr char kPageNumber[] = "pagenumber";
inline constexpr char kFile[] = "file";  // the page data
}  // namespace part

// The fax parameters of CREATE FAX, each a form part of its own.
namespace fax_param {
inline constexpr char kAutomatic[] = "faxauto";
inline constexpr char kUserNumber[] = "userno";
inline constexpr char kPassword[] = "password";
inline constexpr char kItem[] = "item";
inline constexpr char kTransmitDocument[] = "txdoc";
}  // namespace fax_param

// What STATUS says of a job.
namespace job_state {
inline constexpr char kRead[] = "READ";
inline constexpr char kUnread[] = "UNREAD";
inline constexpr char kWaiting[] = "WAITING";
inline constexpr char kProceeding[] = "PROCEEDING";
inline constexpr char kFailed[] = "FAILED";
inline constexpr char kCompleted[] = "COMPLETED";
}  // namespace job_state

// The keywords each setting takes.
namespace keyword {
using namespace std::string_view_literals;

inline constexpr std::array kImageFormats = {"MH"sv, "MR"sv, "MMR"sv, "JBG"sv};
inline constexpr std::string_view kImageFormatMmr = "MMR";  // the one the device decodes
inline constexpr std::array kOrientations = {"PORTRAIT"sv, "LANDSCAPE"sv};
inline constexpr std::array kPageSizes = {
    "A3"sv,     "A4"sv,    "A5"sv,     "A6"sv,         "B4"sv,        "B5"sv,              // ISO and JIS
    "C5"sv,     "DL"sv,    "COM10"sv,  "MONARCH"sv,    "CHOU4"sv,     "KAKU2"sv,           // envelopes
    "LETTER"sv, "LEGAL"sv, "LEDGER"sv, "HALFLETTER"sv, "EXECUTIVE"sv, "GOVERMENTLEGAL"sv,  // American
    "F4"sv,     "8K"sv,    "16K"sv,    "POSTCARD"sv,   "POSTCARD2"sv, "CUSTOM"sv};
inline constexpr std::array kPaperSources = {"AUTOSELECT"sv, "TRAY1"sv, "TRAY2"sv,       "TRAY3"sv,
                                             "TRAY4"sv,      "TRAY5"sv, "MANUALPAPER"sv, "LCC"sv};
inline constexpr std::array kOutputBins = {"UPPER"sv, "LOWER"sv};
inline constexpr std::array kPaperTypes = {"PLAIN"sv, "TRANSPARENCY"sv, "LABELS"sv, "LETTERHEAD"sv};
inline constexpr std::string_view kOff = "OFF";
inline constexpr std::array kOffOn = {kOff, "ON"sv};  // ECNOMODE, DUPLEX
inline constexpr std::array kOutputOrders = {"NORMAL"sv, "REVERSE"sv};
inline constexpr std::array kStackings = {kOff, "SHIFT"sv, "ROTATE"sv};
inline constexpr std::array kBindings = {"LONGEDGE"sv, "SHORTEDGE"sv};
inline constexpr std::array kEdges = {kOff, "UPPER"sv, "LOWER"sv, "LEFT"sv, "RIGHT"sv};  // PUNCH, STAPLE
inline constexpr std::array kPunchHoles = {"HOLES2"sv, "HOLES3"sv};
inline constexpr std::array kStaplePoints = {"UPPERLEFT"sv, "UPPERRIGHT"sv, "MIDDLE"sv};
// The fax parameter `item`; "tmp" keeps the fax as a temporary document.
inline constexpr std::array kFaxItems = {"tx"sv, "bbs"sv, "cir"sv, "wfl"sv, "tmp"sv};
inline constexpr std::string_view kFaxItemTemporary = "tmp";
// The fax parameters `faxauto` and `txdoc`.
inline constexpr std::string_view kNo = "0";
inline constexpr std::string_view kYes = "1";
}  // namespace keyword

}  // namespace k460::device::protocol
