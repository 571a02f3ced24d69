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
inline constexpr std::string_view kJob = "JOB";
inline constexpr std::string_view kServer = "SERVER";  // root of a server query and its answer
inline constexpr std::string_view kCommand = "COMMAND";
inline constexpr std::string_view kType = "TYPE";
inline constexpr std::string_view kParam = "PARAM";
inline constexpr std::string_view kPrint = "PRINT";
inline constexpr std::string_view kFax = "FAX";
inline constexpr std::string_view kJobInfo = "JOBINFO";
inline constexpr std::string_view kJobName = "JOBNAME";
inline constexpr std::string_view kOutputPc = "OUTPUTPC";
inline constexpr std::string_view kServiceId = "SERVICEID";
inline constexpr std::string_view kPageNumber = "PAGENUMBER";
inline constexpr std::string_view kSenderIp = "SENDERIP";
inline constexpr std::string_view kImageInfo = "IMAGEINFO";
inline constexpr std::string_view kImageFormat = "IMAGEFORMAT";
inline constexpr std::string_view kOrientation = "ORIENTATION";
inline constexpr std::string_view kSetPageSize = "SETPAGESIZE";
inline constexpr std::string_view kXResolution = "XRESOLUTION";
inline constexpr std::string_view kYResolution = "YRESOLUTION";
inline constexpr std::string_view kXSize = "XSIZE";
inline constexpr std::string_view kYSize = "YSIZE";
inline constexpr std::string_view kAngle = "ANGLE";
inline constexpr std::string_view kOutputInfo = "OUTPUTINFO";
inline constexpr std::string_view kPaperSource = "PAPERSOURCE";
inline constexpr std::string_view kOutBin = "OUTBIN";
inline constexpr std::string_view kPaperType = "PAPERTYPE";
inline constexpr std::string_view kEconomyMode = "ECNOMODE";
inline constexpr std::string_view kOutputOrder = "OUTPUTORDER";
inline constexpr std::string_view kStack = "STACK";
inline constexpr std::string_view kDuplex = "DUPLEX";
inline constexpr std::string_view kBinding = "BINDING";
inline constexpr std::string_view kCopies = "COPIES";
inline constexpr std::string_view kQuantity = "QTY";  // collated copies
inline constexpr std::string_view kPunch = "PUNCH";
inline constexpr std::string_view kPunchHoles = "PUNCHHOLES";
inline constexpr std::string_view kStaple = "STAPLE";
inline constexpr std::string_view kStaplePoint = "STAPLEPOINT";
inline constexpr std::string_view kSecurity = "SECURITY";
inline constexpr std::string_view kMultiPagePrint = "LMULTIPAGEPRINT";
inline constexpr std::string_view kMultiPageBorder = "LMULTIPAGGEBORDER";
inline constexpr std::string_view kMultiPageOrder = "LMULTIPAGGEORDER";
inline constexpr std::string_view kMultiPageView = "LMULTIPAGEVIEW";
inline constexpr std::string_view kCondition = "CONDITION";
inline constexpr std::string_view kFileSize = "FILESIZE";
inline constexpr std::string_view kDocumentId = "DOCUMENTID";
inline constexpr std::string_view kCord = "CORD";
inline constexpr std::string_view kCodeSize = "CODESIZE";
inline constexpr std::string_view kNumberOfLine = "NUMBEROFLINE";
inline constexpr std::string_view kHorizontalSize = "HORIZONTALSIZE";
inline constexpr std::string_view kTime = "TIME";
// Answers.
inline constexpr std::string_view kResponse = "RESPONCE";
inline constexpr std::string_view kCode = "CODE";
inline constexpr std::string_view kReason = "REASON";
inline constexpr std::string_view kPrintJobId = "PRINTJOBID";
inline constexpr std::string_view kPages = "PAGES";
inline constexpr std::string_view kStatus = "STATUS";
inline constexpr std::string_view kUser = "USER";
inline constexpr std::string_view kUserHandle = "USERHANDLE";
inline constexpr std::string_view kUserId = "USERID";
inline constexpr std::string_view kUserName = "USERNAME";
inline constexpr std::string_view kPassword = "PASSWORD";
}  // namespace element

// The `mode` attribute of the root: a server query or a job command.
inline constexpr std::string_view kModeAttribute = "mode";
inline constexpr std::string_view kServerMode = "1";
inline constexpr std::string_view kJobMode = "2";

// What COMMAND and TYPE say.
namespace command {
inline constexpr std::string_view kGetStatus = "GETSTATUS";
inline constexpr std::string_view kCreate = "CREATE";
inline constexpr std::string_view kAdd = "ADD";
inline constexpr std::string_view kEnd = "END";
inline constexpr std::string_view kGetUserId = "GETUSERID";
inline constexpr std::string_view kTypePrint = "PRINT";
inline constexpr std::string_view kTypeFaxStorage = "FAX/STRAGE";
}  // namespace command

// The parts of a posted form besides the fax parameters.
namespace part {
inline constexpr std::string_view kCommand = "command";  // the command document
inline constexpr std::string_view kServiceId = "serviceid";
inline constexpr std::string_view kPageNumber = "pagenumber";
inline constexpr std::string_view kFile = "file";  // the page data
}  // namespace part

// The fax parameters of CREATE FAX, each a form part of its own.
namespace fax_param {
inline constexpr std::string_view kAutomatic = "faxauto";
inline constexpr std::string_view kUserNumber = "userno";
inline constexpr std::string_view kPassword = "password";
inline constexpr std::string_view kItem = "item";
inline constexpr std::string_view kTransmitDocument = "txdoc";
}  // namespace fax_param

// What STATUS says of a job.
namespace job_state {
inline constexpr std::string_view kRead = "READ";
inline constexpr std::string_view kUnread = "UNREAD";
inline constexpr std::string_view kWaiting = "WAITING";
inline constexpr std::string_view kProceeding = "PROCEEDING";
inline constexpr std::string_view kFailed = "FAILED";
inline constexpr std::string_view kCompleted = "COMPLETED";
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
