/*
 * Parses just enough of a TrueType file or collection to find tables and glyph outlines. Open
 * reads the offset table and every table directory entry, and rejects the face if any entry lies
 * outside the data. Find, GlyphRecord and HasFormat4Cmap then work only from the kept entries.
 * CompositeComponents reads a record that GlyphRecord returned.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlsfnt.h"

#include <cctype>

namespace {

constexpr std::uint32_t kCollectionTag = 0x74746366;  // "ttcf"

// Compares the tag's four bytes, high byte first, with name's first four characters, ignoring
// case; name must have at least four characters.
bool SameTag(std::uint32_t tag, const char* name) {
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(tag >> (24 - 8 * i));
    if (std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Composite glyph flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

}  // namespace

std::optional<SfntView> SfntView::Open(const std::uint8_t* data, std::size_t size, std::uint32_t face) {
  SfntView v;
  v.data_ = data;
  v.size_ = size;
  if (!data || size < 12) return std::nullopt;
  std::uint32_t at = 0;
  if (U32(data) == kCollectionTag) {
    std::uint32_t faces = U32(data + 8);
    // The requested face must exist, and the list of face offsets must lie inside the data.
    if (face >= faces || !v.Inside(12, 4 * (faces > 0xFFFF ? 0xFFFF : faces))) return std::nullopt;
    at = U32(data + 12 + 4 * face);
  }
  if (!v.Inside(at, 12)) return std::nullopt;
  v.version_ = U32(data + at);
  const std::uint16_t count = U16(data + at + 4);
  v.searchRange_ = U16(data + at + 6);
  v.entrySelector_ = U16(data + at + 8);
  v.rangeShift_ = U16(data + at + 10);
  if (!v.Inside(at + 12, 16u * count)) return std::nullopt;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + at + 12 + 16 * i;
    SfntTable t{U32(e), U32(e + 4), U32(e + 8), U32(e + 12)};
    if (!v.Inside(t.offset, t.length)) return std::nullopt;
    v.tables_.push_back(t);
  }
  return v;
}

const SfntTable* SfntView::Find(const char* tag) const {
  for (const SfntTable& t : tables_)
    if (SameTag(t.tag, tag)) return &t;
  return nullptr;
}

bool SfntView::GlyphRecord(std::uint32_t index, const std::uint8_t** record, std::uint32_t* length) const {
  const SfntTable* head = Find("head");
  const SfntTable* loca = Find("loca");
  const SfntTable* glyf = Find("glyf");
  if (!head || !loca || !glyf || head->length < 54) return false;
  // The head table's index-to-location format at byte 50: nonzero means 32-bit loca entries, zero
  // means 16-bit entries that hold half the offset.
  const bool longOffsets = U16(data_ + head->offset + 50) != 0;
  const std::uint32_t entry = longOffsets ? 4 : 2;
  // Entries index and index + 1 are both read; with 16-bit entries, glyph 5 needs 14 bytes of
  // loca. The product is computed in 64 bits so that a large index cannot wrap.
  if ((std::uint64_t(index) + 2) * entry > loca->length) return false;
  const std::uint8_t* p = data_ + loca->offset + index * entry;
  std::uint32_t from = longOffsets ? U32(p) : 2u * U16(p);
  std::uint32_t to = longOffsets ? U32(p + entry) : 2u * U16(p + entry);
  // Equal offsets give an empty record, which is a glyph without an outline.
  if (to < from || to > glyf->length) return false;
  *record = data_ + glyf->offset + from;
  *length = to - from;
  return true;
}

bool SfntView::HasFormat4Cmap() const {
  const SfntTable* cmap = Find("cmap");
  if (!cmap || cmap->length < 4) return false;
  const std::uint8_t* c = data_ + cmap->offset;
  const std::uint16_t count = U16(c + 2);
  // Encoding records are 8 bytes each after the 4-byte header, with the subtable offset in their
  // last 4 bytes; records that extend past the table's end are not read.
  for (std::uint16_t i = 0; i < count && 4u + 8u * (i + 1) <= cmap->length; ++i) {
    std::uint32_t sub = U32(c + 4 + 8 * i + 4);
    if (sub + 2 <= cmap->length && U16(c + sub) == 4) return true;
  }
  return false;
}

std::vector<std::uint16_t> CompositeComponents(const std::uint8_t* record, std::uint32_t length) {
  std::vector<std::uint16_t> components;
  // A non-negative contour count means a simple glyph; components start after the 10-byte glyph
  // header.
  if (length < 10 || static_cast<std::int16_t>(SfntView::U16(record)) >= 0) return components;
  std::uint32_t at = 10;
  std::uint16_t flags = kMoreComponents;
  while ((flags & kMoreComponents) && at + 4 <= length) {
    flags = SfntView::U16(record + at);
    components.push_back(SfntView::U16(record + at + 2));
    // Each component has flags and a glyph index, then two arguments of 2 bytes or 1 byte each,
    // then its transform. Word arguments with one scale take 4 + 4 + 2 = 10 bytes.
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kHaveScale) at += 2;
    else if (flags & kHaveXYScale) at += 4;
    else if (flags & kHaveTwoByTwo) at += 8;
  }
  return components;
}
