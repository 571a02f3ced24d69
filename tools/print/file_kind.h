// Reading whole files and recognising documents by their first bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace k460::print {

enum class FileKind { PageScript, Png, Pnm, Pdf };

// PDF ("%PDF-" within the first 1024 bytes, as readers allow leading junk),
// PNG (its 8-byte signature), PNM ("P1" to "P6" and a blank); anything else
// is taken for a page script.
FileKind SniffFileKind(std::span<const std::uint8_t> head);

// Refuses what is not a regular file before it is opened: a FIFO would
// block the open until someone writes to it, and a device (/dev/zero) never
// ends. DocumentError "NAME: cannot read: not a regular file (a FIFO)"; a
// missing file passes, so that opening it gives the usual reason.
void CheckRegularFile(const std::string& path);
// What `path` is when it is there but no regular file ("a FIFO", "a
// directory", ...); empty for a regular file or nothing there.
std::string NotARegularFile(const std::string& path);

// The largest page script or image file read into memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{512} << 20;

// The whole file; DocumentError "NAME: cannot read: REASON" when it cannot
// be read, is no regular file, or is larger than kMaxFileBytes.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace k460::print
