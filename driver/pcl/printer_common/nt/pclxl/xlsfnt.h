// Reading a TrueType font file as the downloads need it: the table
// directory of the face (a collection's face by its number), tables found
// by tag, and a glyph's outline record through "loca" and "glyf". All
// numbers of the file are big-endian; nothing outside the file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct SfntTable {
  std::uint32_t tag;
  std::uint32_t checksum;
  std::uint32_t offset;
  std::uint32_t length;
};

class SfntView {
 public:
  // The face `face` of a font file or collection; none for data that is
  // not a TrueType font.
  static std::optional<SfntView> Open(const std::uint8_t* data, std::size_t size, std::uint32_t face);

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The offset table's version, searchRange, entrySelector and rangeShift, as in the file.
  std::uint32_t version() const { return version_; }
  std::uint16_t searchRange() const { return searchRange_; }
  std::uint16_t entrySelector() const { return entrySelector_; }
  std::uint16_t rangeShift() const { return rangeShift_; }
  const std::vector<SfntTable>& tables() const { return tables_; }

  // A table by its tag ("head"), compared without regard to case; none when missing.
  const SfntTable* Find(const char* tag) const;
  // The outline record of glyph `index`: empty (size 0) for a glyph
  // without outline; none for an index or record outside the tables.
  bool GlyphRecord(std::uint32_t index, const std::uint8_t** record, std::uint32_t* length) const;
  // Whether "cmap" holds a format-4 subtable.
  bool HasFormat4Cmap() const;

  static std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
  static std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }

 private:
  bool Inside(std::uint32_t offset, std::uint32_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint32_t version_ = 0;
  std::uint16_t searchRange_ = 0, entrySelector_ = 0, rangeShift_ = 0;
  std::vector<SfntTable> tables_;
};

// The glyph indices a composite glyph record refers to (none for a simple
// glyph or a record too short to read).
std::vector<std::uint16_t> CompositeComponents(const std::uint8_t* record, std::uint32_t length);
