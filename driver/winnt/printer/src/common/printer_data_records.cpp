/*
 * Converts the stored printer-data values into fixed-layout records and back. LoadRecords cuts a
 * value into whole records, reading each one through records::LoadFields. StoreRecords writes
 * records back through records::StoreFields. The Parse functions then tidy what was read: they end
 * text fields, drop unusable papers and pad user slots to a full table. The Serialize functions
 * cap how many records they write. Text fields are filled by CopyText and read by TextOf, and both
 * stop at the first NUL or at the end of the array.
 */
#include "driver/winnt/printer/src/common/printer_data_records.h"

#include <algorithm>
#include <array>

namespace k460::hostsettings {
namespace {

// Loads the whole records that `value` holds, at most `maxRecords`.
template <class Rec>
std::vector<Rec> LoadRecords(std::span<const std::uint8_t> value, std::size_t maxRecords) {
  // Only whole records count: a 170-byte value of 80-byte records gives 2, and the trailing 10
  // bytes are ignored. The cap keeps an oversized value from giving more records than the table
  // holds.
  const std::size_t count = std::min(value.size() / sizeof(Rec), maxRecords);
  std::vector<Rec> loaded;
  loaded.reserve(count);
  // Record i is read from its own offset, i * sizeof(Rec), into the value.
  for (std::size_t i = 0; i < count; ++i) loaded.push_back(records::LoadFields<Rec>(value.subspan(i * sizeof(Rec))));
  return loaded;
}

template <class Rec>
std::vector<std::uint8_t> StoreRecords(std::span<const Rec> stored) {
  // The buffer is exactly the records' size, so an empty span gives an empty value.
  std::vector<std::uint8_t> bytes(stored.size() * sizeof(Rec));
  for (std::size_t i = 0; i < stored.size(); ++i)
    records::StoreFields(stored[i], std::span(bytes).subspan(i * sizeof(Rec)));
  return bytes;
}

// Ends a fixed text field: the last element becomes NUL, and so does
// everything after the first NUL, so the stored bytes carry no stale text.
template <class Char, std::size_t N>
void TerminateText(Char (&text)[N]) {
  // Forcing the last element to NUL guarantees that the search below stops inside the array, even
  // when the stored text filled every element.
  text[N - 1] = 0;
  Char* end = std::find(text, text + N, Char{0});
  std::fill(end, text + N, Char{0});
}

template <class Char, std::size_t N>
void CopyText(Char (&text)[N], std::basic_string_view<Char> from) {
  // Clearing first leaves zeros after the copied text. The copy keeps one element for the NUL, so
  // a 40-character name in a 32-element field keeps 31 characters.
  std::fill(text, text + N, Char{0});
  std::copy_n(from.begin(), std::min(from.size(), N - 1), text);
}

template <class Char, std::size_t N>
std::basic_string<Char> TextOf(const Char (&text)[N]) {
  // If the array holds no NUL, find returns the end and the whole array becomes the string.
  return std::basic_string<Char>(text, std::find(text, text + N, Char{0}));
}

bool IsUsableCustomPaperId(std::int32_t id) { return id >= kFirstCustomPaperId && id <= kLastCustomPaperId; }

}  // namespace

std::vector<CustomPaperRecord> ParseCustomPapers(std::span<const std::uint8_t> value) {
  std::vector<CustomPaperRecord> papers;
  for (CustomPaperRecord& paper : LoadRecords<CustomPaperRecord>(value, kMaxCustomPapers)) {
    // A zero identifier ends the list, so records after it are never read, even when they are
    // nonzero.
    if (paper.id == 0) break;
    // An identifier outside 257..513 only skips that record, and later records are still read.
    if (!IsUsableCustomPaperId(paper.id)) continue;
    TerminateText(paper.name);
    papers.push_back(paper);
  }
  return papers;
}

std::vector<std::uint8_t> SerializeCustomPapers(std::span<const CustomPaperRecord> papers) {
  // Records beyond the 50 are dropped silently rather than refused.
  return StoreRecords(papers.first(std::min(papers.size(), kMaxCustomPapers)));
}

CustomPaperRecord MakeCustomPaper(std::int32_t id, std::int32_t unit, std::int32_t width, std::int32_t length,
                                  std::u16string_view name) {
  CustomPaperRecord paper{};
  paper.id = id;
  paper.unit = unit;
  paper.width = width;
  paper.length = length;
  CopyText(paper.name, name);
  return paper;
}

std::u16string CustomPaperName(const CustomPaperRecord& paper) { return TextOf(paper.name); }

UserInfoSlots ParseUserInfo(std::span<const std::uint8_t> value) {
  UserInfoSlots slots = LoadRecords<UserInfoRecord>(value, kUserInfoSlots);
  for (UserInfoRecord& slot : slots) {
    TerminateText(slot.userNumber);
    TerminateText(slot.userName);
  }
  // Padding with zeroed records means a short or empty value still gives all 100 slots, and the
  // missing ones have key 0.
  slots.resize(kUserInfoSlots, UserInfoRecord{});
  return slots;
}

std::vector<std::uint8_t> SerializeUserInfo(std::span<const UserInfoRecord> slots) {
  // Extra slots are cut and missing ones padded with empty records, so the value is always 100
  // records long.
  std::vector<UserInfoRecord> all(slots.begin(), slots.begin() + std::min(slots.size(), kUserInfoSlots));
  all.resize(kUserInfoSlots, UserInfoRecord{});
  return StoreRecords<UserInfoRecord>(all);
}

UserInfoRecord MakeUserInfo(std::int32_t key, std::string_view userNumber, std::string_view userName) {
  UserInfoRecord record{};
  record.key = key;
  CopyText(record.userNumber, userNumber);
  CopyText(record.userName, userName);
  return record;
}

std::optional<DitherBaseRecord> ParseDitherBase(std::span<const std::uint8_t> value) {
  // A shorter value cannot hold a whole record. Of a longer one, only the first 294 bytes are
  // read.
  if (value.size() < kDitherBaseRecordSize) return std::nullopt;
  const auto record = records::LoadFields<DitherBaseRecord>(value);
  if (record.cellCount != static_cast<std::int16_t>(kDitherCells) || record.matrixWidth != kDitherMatrixWidth)
    return std::nullopt;
  // Each threshold is taken once: an order outside 0..143, or one that takes
  // a threshold twice, would make the matrix read beyond the thresholds.
  std::array<bool, kDitherCells> taken{};
  for (std::uint8_t index : record.order) {
    // For example, an order that holds 5 twice fails at the second 5, because taken[5] is already
    // set.
    if (index >= kDitherCells || taken[index]) return std::nullopt;
    taken[index] = true;
  }
  return record;
}

std::vector<std::uint8_t> SerializeDitherBase(const DitherBaseRecord& record) {
  std::vector<std::uint8_t> bytes(kDitherBaseRecordSize);
  records::StoreFields(record, bytes);
  return bytes;
}

std::int32_t DecodeDitherContrast(std::uint8_t byte) {
  // 0x85 gives magnitude 5 with bit 7 set, so the result is -5. 0x80 gives 0.
  const std::int32_t magnitude = byte & 0x7F;
  return (byte & 0x80) ? -magnitude : magnitude;
}

std::optional<std::int32_t> ParseDitherContrast(std::span<const std::uint8_t> value) {
  if (value.empty()) return std::nullopt;
  return DecodeDitherContrast(value[0]);
}

std::optional<std::int32_t> ParseCountryCode(std::span<const std::uint8_t> value) {
  // Bytes past the first four are ignored.
  if (value.size() < 4) return std::nullopt;
  return LoadLe<std::int32_t>(value.data());
}

std::vector<std::uint8_t> SerializeCountryCode(std::int32_t countryCode) {
  std::vector<std::uint8_t> bytes(4);
  StoreLe(bytes.data(), countryCode);
  return bytes;
}

std::vector<FormRecord> ParseForms(std::span<const std::uint8_t> value, std::size_t maxRecords) {
  // The caller's limit can lower the cap but never raise it above kMaxForms.
  std::vector<FormRecord> forms = LoadRecords<FormRecord>(value, std::min(maxRecords, kMaxForms));
  for (FormRecord& form : forms) TerminateText(form.name);
  return forms;
}

std::vector<std::uint8_t> SerializeForms(std::span<const FormRecord> forms) {
  return StoreRecords(forms.first(std::min(forms.size(), kMaxForms)));
}

FormRecord MakeForm(std::u16string_view name) {
  FormRecord form{};
  CopyText(form.name, name);
  return form;
}

std::u16string FormName(const FormRecord& form) { return TextOf(form.name); }

}  // namespace k460::hostsettings
