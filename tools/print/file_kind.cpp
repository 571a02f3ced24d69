/*
 * Tells documents apart by their leading bytes and reads whole files into memory. The PNG
 * signature is tried first, then a PNM magic, then "%PDF-"; anything else is a page script. Before
 * any open, CheckRegularFile rejects paths that exist but are not regular files. ReadFileBytes
 * then reads in 64 KiB chunks up to kMaxFileBytes.
 */
#include "tools/print/file_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/print/print_error.h"

namespace k460::print {

FileKind SniffFileKind(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() >= 8 && std::memcmp(head.data(), kPngSignature, 8) == 0) return FileKind::Png;
  // Example: "P5\n" or "P3#" count as PNM; "P7 " or "P5x" do not.
  if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
      (head[2] == ' ' || head[2] == '\n' || head[2] == '\r' || head[2] == '\t' || head[2] == '#'))
    return FileKind::Pnm;
  // Only the first 1024 bytes are searched, and "%PDF-" counts anywhere in them. A page script
  // that mentions it early is therefore taken for a PDF.
  const std::string_view text(reinterpret_cast<const char*>(head.data()), std::min<std::size_t>(head.size(), 1024));
  if (text.find("%PDF-") != std::string_view::npos) return FileKind::Pdf;
  return FileKind::PageScript;
}

namespace {

std::string KindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory: return "a directory";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "of an unknown kind";
  }
}

}  // namespace

std::string NotARegularFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::status(path, error).type();
  // A missing path or a failed status both give an empty result. The later fopen then reports the
  // reason.
  if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found || error) return "";
  return KindOf(type);
}

void CheckRegularFile(const std::string& path) {
  if (const std::string kind = NotARegularFile(path); !kind.empty())
    throw DocumentError(path + ": cannot read: not a regular file (" + kind + ")");
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  CheckRegularFile(path);
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  errno = 0;
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw DocumentError(path + ": cannot read: " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // The limit is checked before appending, so memory never holds more than kMaxFileBytes. The
    // message shows it in MiB (>> 20, here 512).
    if (bytes.size() + got > kMaxFileBytes)
      throw DocumentError(path + ": cannot read: larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // When the read failed without setting errno, EIO supplies the reason.
  if (std::ferror(file.get())) throw DocumentError(path + ": cannot read: " + std::strerror(errno ? errno : EIO));
  return bytes;
}

}  // namespace k460::print
