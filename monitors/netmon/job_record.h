// The job of a port while one runs: from StartDocPort to EndDocPort.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "formats/page_stream/page_stream_reader.h"
#include "monitors/common/booklet_pages.h"
#include "monitors/common/device_commands.h"
#include "monitors/common/encoder_library.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/page_pipeline.h"
#include "monitors/netmon/port_record.h"
#include "platform/base/base.h"

namespace netmon {

// Job status bits; they only accumulate during a job.
inline constexpr DWORD JOB_PRINTER_OFFLINE = 0x00010000;   // the printer was found offline
inline constexpr DWORD JOB_DEVICE_CREATED = 0x20000000;    // the device took CREATE: an END is owed
inline constexpr DWORD JOB_MESSAGE_SHOWN = 0x40000000;     // the write-error message was shown
inline constexpr DWORD JOB_NETWORK_FAILED = 0x80000000;    // a post to the device failed
// A job in one of these states swallows the rest of its data.
inline constexpr DWORD JOB_BROKEN = JOB_PRINTER_OFFLINE | JOB_NETWORK_FAILED;

inline constexpr std::size_t kDocumentNameLimit = 95;
inline constexpr std::size_t kDatatypeLimit = 17;
inline constexpr std::size_t kComputerNameLimit = 39;

class PageCutter;
class TiffDocument;

// Made by StartDocPort and released by DropJob; in between the port record
// holds it (pIniJob). The record owns its printer handle, its libraries and
// its stages.
struct IniJob {
  IniPort* pIniPort = nullptr;
  std::u16string pszPrinterName;
  HANDLE hPrinter = nullptr;  // closed with the record
  DWORD JobId = 0;
  DWORD status = 0;
  // What the device commands say and learn (document and computer name,
  // ServiceId, the header of the page being sent).
  k460::command::CommandJob command;
  // The header of the last page sent, for the settings comparison.
  std::optional<k460::pagestream::PageHeader> BeforePageHeader;
  std::u16string szDatatype;
  // A page failed, or the stream did (malformed, cut short, or a page this
  // port cannot take), or the job was deleted: the job ends as failed even
  // if the device got what came before.
  bool failed = false;
  // Pages the device took, data and all.
  std::uint32_t pagesDelivered = 0;
  // StartDocPort calls beyond the first, each ended by an EndDocPort.
  int extraStarts = 0;

  // Declared before the stages, which call into them, so that they go after.
  std::optional<k460::encoder::EncoderLibrary> encoder;
  std::optional<k460::command::CommandLibrary> commands;
  // Command and network objects while an exchange runs.
  HANDLE hCmd = nullptr;
  HANDLE hNet = nullptr;

  // The stages: the stream is cut into pages, each printer page encoded
  // into its own file, and each finished page sent to the device. A
  // booklet's pages wait in `booklet` until EndDocPort sends the sides.
  k460::pagestream::PageStreamReader reader;
  MonitorScratchFolder scratch;
  std::unique_ptr<k460::monitor::BookletPages> booklet;
  std::unique_ptr<PageEncoder> pageEncoder;
  std::unique_ptr<PageSender> pageSender;
  // The pages of a fax or TIFF job, in one TIFF file until EndDocPort.
  std::unique_ptr<TiffDocument> document;
  std::unique_ptr<PageCutter> pageCutter;

  IniJob();
  ~IniJob();
  IniJob(const IniJob&) = delete;
  IniJob& operator=(const IniJob&) = delete;

  std::uint32_t TotalPages() const { return reader.pagesStarted(); }
  bool Tracing() const { return pIniPort && pIniPort->bDbgTraceOut; }
};

// Frees the port's job, if one runs, with its files: at EndDocPort, and when
// the port goes away while a job was never ended.
void DropJob(IniPort* port);

}  // namespace netmon
