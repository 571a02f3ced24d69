// The encoding stage of a fax or TIFF job: every page of the job goes, as
// a further page, into one multi-page TIFF file made at page 1 ("Fax" for
// a fax, "Tif" for a TIFF job, extension "tif"). The file stays open until
// the job's end, which sends it (fax) or offers it for saving (TIFF job).
#pragma once

#include <cstdint>
#include <string>

#include "formats/page_stream/page_records.h"
#include "formats/page_stream/page_stream_reader.h"
#include "monitors/common/encoder_library.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/page_pipeline.h"

namespace netmon {

class TiffDocument final : public PageEncoder {
 public:
  explicit TiffDocument(const k460::encoder::EncoderLibrary& library) : library_(library) {}
  ~TiffDocument() override;

  // Whether a page of `kind` can join the document: a fax page a fax, a
  // TIFF page a TIFF job.
  bool Accepts(k460::pagestream::PageKind kind) const;
  // A page joins before it begins; the first one gives the document its
  // kind and the records the commands are built from.
  void Join(const k460::pagestream::PageRecord& page);
  k460::pagestream::PageKind kind() const { return kind_; }
  bool IsFax() const;
  const k460::pagestream::PageInfo& firstInfo() const { return firstInfo_; }
  const k460::pagestream::PageHeader& firstHeader() const { return firstHeader_; }

  bool BeginPage(const PageGeometry& page) override;
  bool EncodeRows(const std::uint8_t* rows, std::uint32_t count) override;
  // Completes the page in the file; *file is the document's name.
  bool EndPage(std::u16string* file) override;
  // A page that will not be completed: the document is broken, and goes.
  void DropPage() override;

  std::uint32_t pages() const { return pages_; }
  bool Empty() const { return pages_ == 0; }
  // The file's size in bytes; closes it (as the fax command needs it).
  std::uint32_t CloseAndMeasure();
  const std::u16string& name() const { return file_.name(); }
  // Hands the closed file on by name: the caller sends or saves it, then
  // deletes it.
  std::u16string Release() { return file_.Release(); }
  // Deletes the file, whatever is in it.
  void Discard();

 private:
  const k460::encoder::EncoderLibrary& library_;
  k460::pagestream::PageKind kind_ = k460::pagestream::PageKind::kUnknown;
  k460::pagestream::PageInfo firstInfo_{};
  k460::pagestream::PageHeader firstHeader_{};
  TempFile file_;
  TIFFENCODESTATE state_{};
  bool pageOpen_ = false;
  std::uint32_t pages_ = 0;
};

}  // namespace netmon
