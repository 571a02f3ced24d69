/*
 * Opens a document by the kind its first bytes show. It reads up to 1024 bytes, passes them to
 * SniffFileKind, and hands the path to the PDF, image or page-script reader, which open the file
 * again themselves. Images and page scripts are read whole into a Document and wrapped in a memory
 * source; a PDF gets the source OpenPdfDocument returns.
 */
#include "tools/print/document_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/print/file_kind.h"
#include "tools/print/image_reader.h"
#include "tools/print/page_script.h"
#include "tools/print/pdf_reader.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

// The first bytes of the file, enough to tell its kind.
std::vector<std::uint8_t> ReadHead(const std::string& path) {
  CheckRegularFile(path);
  std::vector<std::uint8_t> head(1024);
  // errno is cleared first, so a stale value is not mistaken for this open's reason.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw DocumentError(path + ": cannot read: " + std::strerror(errno));
  const std::size_t got = std::fread(head.data(), 1, head.size(), file);
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose can change it; when errno is zero, EIO gives the message a
  // reason.
  const int error = errno;
  std::fclose(file);
  if (failed) throw DocumentError(path + ": cannot read: " + std::strerror(error ? error : EIO));
  head.resize(got);
  return head;
}

}  // namespace

std::unique_ptr<PageSource> OpenDocument(const std::string& path, const ReadOptions& options) {
  switch (SniffFileKind(ReadHead(path))) {
    case FileKind::Pdf:
      return OpenPdfDocument(path, options);
    case FileKind::Png:
    case FileKind::Pnm:
      return MakeMemorySource(ReadImageDocument(path, options));
    case FileKind::PageScript:
      break;
  }
  return MakeMemorySource(ReadPageScript(path));
}

}  // namespace k460::print
