// The first stage of a printer job: the page stream reader's consumer. For
// each printer page it works out what the device is told (the turned size,
// MMR coding), hands the rows to the encoding stage in blocks of about 1 MiB
// as they arrive (a page to be turned first collects its raster in a "Rot"
// file and is read back turned when complete), and hands the finished page
// to the sending stage. A booklet's pages are held in "Bok" files instead,
// for the sides sent at the job's end (booklet_send.h). The pages of a fax
// or TIFF job are encoded, turned where they must be, into the job's one
// TIFF document, which the job's end sends or saves (document_end.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/page_stream/page_stream_reader.h"
#include "monitors/common/booklet_pages.h"
#include "monitors/common/encoder_library.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/page_pipeline.h"
#include "monitors/netmon/tiff_document.h"

namespace netmon {

class PageCutter final : public k460::pagestream::PageConsumer {
 public:
  // `library` turns pages; `tracing` keeps a viewable "Bmt" bitmap of every
  // page; `booklet` holds the pages of a booklet job.
  PageCutter(PageEncoder& encoder, PageSender& sender, const k460::encoder::EncoderLibrary& library, bool tracing,
             k460::monitor::BookletPages& booklet, TiffDocument& document);
  ~PageCutter() override;

  k460::pagestream::RasterDelivery OnPageStart(const k460::pagestream::PageRecord& page) override;
  bool OnRaster(const k460::pagestream::PageRecord& page, std::span<const std::uint8_t> raster) override;
  bool OnPageEnd(const k460::pagestream::PageRecord& page) override;
  void OnPageDropped(const k460::pagestream::PageRecord& page) override;

  // Why the last page was refused or failed (a Windows error code), and
  // whether it was the page sender that failed.
  DWORD error() const { return error_; }
  bool sendFailed() const { return sendFailed_; }

 private:
  bool Fail(DWORD error);
  k460::pagestream::RasterDelivery HoldBookletPage(const k460::pagestream::PageRecord& page);
  bool ChooseRoad(const k460::pagestream::PageRecord& page);
  bool EncodeArrivedRows(std::span<const std::uint8_t> rows);
  bool EncodeTurnedPage();
  void StartTrace(const k460::pagestream::PageRecord& page);
  void EndPageFiles();

  PageEncoder& printerEncoder_;
  PageSender& sender_;
  TiffDocument& document_;
  PageEncoder* encoder_ = nullptr;  // the page's: the printer page's own file, or the document
  bool documentPage_ = false;
  const k460::encoder::EncoderLibrary& library_;
  const bool tracing_;
  k460::monitor::BookletPages& booklet_;

  // The page in hand.
  bool holding_ = false;  // a booklet page, going to its "Bok" file
  k460::pagestream::PageHeader header_{};  // as the device is told
  std::int16_t bmpRotate_ = 0;
  std::uint32_t arrivedRowBytes_ = 0;  // row pitch of the raster as it arrives
  std::uint32_t rowBytes_ = 0;         // `WidthBytes`: 16-bit rows of the (turned) page
  std::uint32_t blockBytes_ = 0;       // of the (turned) page
  std::vector<std::uint8_t> rows_;     // rows repacked or turned for the encoder
  TempFile turn_;                      // "Rot": the raster of a page to be turned
  TempFile bitmap_;                    // "Bmt": the trace's copy of the page
  DWORD error_ = ERROR_SUCCESS;
  bool sendFailed_ = false;
};

}  // namespace netmon
