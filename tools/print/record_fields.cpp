/*
 * Turns names such as "a.b[2]" into byte offsets in a binary record described by FieldInfo tables.
 * It turns FIELD=VALUE text into little-endian bytes, writes them into the record and sets the
 * matching dmFields bit, and reads values back as text. ResolveField walks nested member tables
 * and adds up offsets. PrepareFieldWrite parses and range-checks the value by field type, and
 * ApplyFieldWrite copies the bytes. Unknown names give OptionErrors that suggest the nearest name
 * and list the valid ones. ANSI text goes through the machine's Windows code page.
 */
#include "tools/print/record_fields.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/base.h"
#include "platform/base/byte_order.h"
#include "platform/base/devmode.h"
#include "platform/base/text.h"
#include "platform/base/utf16.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

// Records too short to hold all four bytes of dmFields get no bit set.
constexpr std::size_t kDmFieldsOffset = offsetof(DEVMODEW, dmFields);

// Case-insensitive substring search.
bool ContainsNoCase(std::string_view name, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= name.size(); ++at)
    if (EqualsNoCase(name.substr(at, part.size()), part)) return true;
  return false;
}

// Reserved bytes ("abReserved1036", "reserved220") and padding can be set
// like any field but are not offered in lists of valid names.
bool IsReservedName(std::string_view name) {
  // "reserved" is matched in any case, "Pad" only as written.
  return ContainsNoCase(name, "reserved") || name.find("Pad") != std::string_view::npos;
}

// Levenshtein distance ignoring ASCII case, kept in one row: "dmColr" against "dmColor" is 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same =
          std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      // Deletion, insertion or substitution, whichever is cheapest.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string NameList(std::span<const FieldInfo> table, std::string_view prefix) {
  std::string list;
  for (const FieldInfo& field : table) {
    if (IsReservedName(field.name)) continue;
    if (!list.empty()) list += ", ";
    list += std::string(prefix) + std::string(field.name);
  }
  return list;
}

[[noreturn]] void UnknownField(std::span<const FieldInfo> table, std::string_view name, std::string_view prefix) {
  const FieldInfo* closest = nullptr;
  // Only distances of 2 or less are suggested, and on a tie the earlier table entry wins, because
  // the comparison is strict.
  std::size_t best = 3;  // suggest only names within two edits
  for (const FieldInfo& field : table) {
    const std::size_t distance = EditDistance(name, field.name);
    if (distance < best) {
      best = distance;
      closest = &field;
    }
  }
  std::string message = "unknown field '" + std::string(prefix) + std::string(name) + "'";
  if (closest) message += " (did you mean '" + std::string(prefix) + std::string(closest->name) + "'?)";
  throw OptionError(message + "; valid fields: " + NameList(table, prefix));
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Range {
  long long minimum;
  long long maximum;
};

Range IntegerRange(FieldType type) {
  switch (type) {
    case FieldType::UInt8:
      return {0, 255};
    case FieldType::Int16:
      return {-32768, 32767};
    case FieldType::UInt16:
      return {0, 65535};
    case FieldType::Int32:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldType::UInt32:
      return {0, std::numeric_limits<std::uint32_t>::max()};
    default:
      return {0, 0};
  }
}

std::string RangeText(Range range) { return std::to_string(range.minimum) + ".." + std::to_string(range.maximum); }

// Accepts an optional sign and a 0x prefix, e.g. "-0x10" is -16. Magnitudes too large, even for 64
// bits, are clamped to 2^40, which lies outside every Range, so callers report them as out of
// range rather than as not a number.
bool ParseInteger(std::string_view text, long long& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" keeps base 10; from_chars then stops at 'x' and the end check rejects it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // Checked before `error`: on invalid input from_chars leaves `end` at the start, so an empty or
  // non-numeric text returns false here.
  if (text.empty() || end != text.data() + text.size()) return false;
  if (error == std::errc::result_out_of_range)
    magnitude = 1ULL << 40;  // outside every range
  else if (error != std::errc())
    return false;
  magnitude = std::min(magnitude, 1ULL << 40);
  value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

template <typename T>
void AppendLe(std::vector<std::uint8_t>& bytes, T value) {
  std::uint8_t buffer[sizeof(T)];
  // A float is stored as its IEEE bit pattern through a 32-bit little-endian store.
  if constexpr (std::is_same_v<T, float>)
    StoreLe<std::uint32_t>(buffer, std::bit_cast<std::uint32_t>(value));
  else
    StoreLe<T>(buffer, value);
  bytes.insert(bytes.end(), buffer, buffer + sizeof(T));
}

float LoadLeFloat(const std::uint8_t* at) { return std::bit_cast<float>(LoadLe<std::uint32_t>(at)); }

// Text in the machine's ANSI code page; false when a character has no
// place in it.
bool ToAnsi(std::u16string_view text, std::string& ansi) {
  if (text.empty()) return true;
  const auto* wide = reinterpret_cast<LPCWSTR>(text.data());
  const int length = static_cast<int>(text.size());
  // The first call only measures; the second converts. `usedDefault` reports a character replaced
  // by the code page's default, and a zero length also fails.
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  ansi.assign(static_cast<std::size_t>(std::max(needed, 0)), '\0');
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, 0, wide, length, ansi.data(), needed, nullptr, &usedDefault);
  return needed > 0 && !usedDefault;
}

std::string FromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int length = static_cast<int>(ansi.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(std::max(needed, 0)), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, reinterpret_cast<LPWSTR>(wide.data()), needed);
  return Utf16ToUtf8(wide);
}

}  // namespace

// Accepts part, then [index] when the field is an array, then .member when it is a record,
// repeating for each level. Offsets add up: with array field "a" at offset 8, 4 elements and 16
// bytes, a[2] is at 8 + 2 × 4 = 16; a member "b" at offset 1 would give 17.
FieldLocation ResolveField(std::span<const FieldInfo> table, std::string_view name) {
  const std::string_view whole = name;
  std::size_t offset = 0;
  std::string prefix;  // the part already resolved, for messages
  while (true) {
    std::size_t length = 0;
    while (length < name.size() && IsNameChar(name[length])) ++length;
    const std::string_view part = name.substr(0, length);
    if (part.empty()) throw OptionError("'" + std::string(whole) + "' is not a field name");
    // Names match exactly, case included, although suggestions ignore case.
    const auto found = std::find_if(table.begin(), table.end(), [&](const FieldInfo& f) { return f.name == part; });
    if (found == table.end()) UnknownField(table, part, prefix);
    const FieldInfo& field = *found;
    offset += field.offset;
    prefix += std::string(part);
    name.remove_prefix(length);

    if (field.elements > 1) {
      const std::string range = prefix + "[0] to " + prefix + "[" + std::to_string(field.elements - 1) + "]";
      // An array must be indexed; a whole array cannot be named.
      if (name.empty() || name.front() != '[') throw OptionError(prefix + " is an array; name an element: " + range);
      const std::size_t close = name.find(']');
      long long index = -1;
      // The index goes through ParseInteger, so "[0x1]" is accepted.
      if (close == std::string_view::npos || !ParseInteger(name.substr(1, close - 1), index) || index < 0 ||
          index >= static_cast<long long>(field.elements))
        throw OptionError(prefix + ": no such element '" +
                          std::string(close == std::string_view::npos ? name : name.substr(0, close + 1)) +
                          "'; elements are " + range);
      offset += static_cast<std::size_t>(index) * (field.size / field.elements);
      prefix += "[" + std::to_string(index) + "]";
      name.remove_prefix(close + 1);
    }

    if (field.type == FieldType::Record) {
      if (name.empty() || name.front() != '.')
        throw OptionError(prefix + " is a record; name a member: " + NameList(field.members, prefix + "."));
      name.remove_prefix(1);
      prefix += ".";
      table = field.members;
      continue;
    }
    // Text left after a plain field, e.g. "x.y" when x is not a record, is rejected.
    if (!name.empty()) throw OptionError("'" + std::string(whole) + "': " + prefix + " has no parts");
    return {&field, offset};
  }
}

FieldWrite PrepareFieldWrite(std::span<const FieldInfo> table, std::string_view assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos)
    throw OptionError("--set needs FIELD=VALUE, not '" + std::string(assignment) + "'");
  const std::string_view name = assignment.substr(0, equals), value = assignment.substr(equals + 1);
  const FieldLocation location = ResolveField(table, name);
  const FieldInfo& field = *location.field;
  FieldWrite write{std::string(name), location.offset, {}, field.dmFieldsBit};
  const std::string quoted = std::string(name) + "=" + std::string(value);

  switch (field.type) {
    case FieldType::Text: {
      if (!utf16::IsValidUtf8(value)) throw OptionError(quoted + ": the text is not valid UTF-8");
      const std::u16string text = Utf8ToUtf16(value);
      // Capacity includes the terminating 0: a capacity of 32 allows 31 UTF-16 units, and a
      // surrogate pair counts as two.
      if (text.size() >= field.capacity)
        throw OptionError(quoted + ": the text is longer than " + std::to_string(field.capacity - 1) + " characters");
      // Pads with zeros up to the full capacity, so no tail of earlier text stays in the record.
      for (std::size_t i = 0; i < field.capacity; ++i)
        AppendLe<std::uint16_t>(write.bytes, i < text.size() ? text[i] : 0);
      break;
    }
    case FieldType::AnsiText: {
      std::string ansi;
      if (!utf16::IsValidUtf8(value)) throw OptionError(quoted + ": the text is not valid UTF-8");
      if (!ToAnsi(Utf8ToUtf16(value), ansi))
        throw OptionError(quoted + ": the text has characters outside the machine's code page");
      if (ansi.size() >= field.capacity)
        throw OptionError(quoted + ": the text is longer than " + std::to_string(field.capacity - 1) + " bytes");
      // NUL padding to the full capacity, as for Text.
      ansi.resize(field.capacity, '\0');
      write.bytes.assign(ansi.begin(), ansi.end());
      break;
    }
    case FieldType::Float: {
      double number = 0;
      std::string_view digits = value;
      // from_chars does not accept '+', so it is removed here. Infinities, NaN and values beyond
      // float's range are refused as not a number.
      if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number) ||
          std::fabs(number) > std::numeric_limits<float>::max())
        throw OptionError(quoted + ": not a number");
      AppendLe<float>(write.bytes, static_cast<float>(number));
      break;
    }
    case FieldType::Record:
      throw OptionError(quoted + ": " + std::string(name) + " is a record");  // ResolveField never returns one
    default: {
      const Range range = IntegerRange(field.type);
      long long number = 0;
      if (!ParseInteger(value, number))
        throw OptionError(quoted + ": not a whole number; valid range is " + RangeText(range));
      if (number < range.minimum || number > range.maximum)
        throw OptionError(quoted + ": out of range; valid range is " + RangeText(range));
      switch (field.type) {
        case FieldType::UInt8:
          write.bytes.push_back(static_cast<std::uint8_t>(number));
          break;
        case FieldType::Int16:
          AppendLe<std::int16_t>(write.bytes, static_cast<std::int16_t>(number));
          break;
        case FieldType::UInt16:
          AppendLe<std::uint16_t>(write.bytes, static_cast<std::uint16_t>(number));
          break;
        case FieldType::Int32:
          AppendLe<std::int32_t>(write.bytes, static_cast<std::int32_t>(number));
          break;
        default:
          AppendLe<std::uint32_t>(write.bytes, static_cast<std::uint32_t>(number));
          break;
      }
    }
  }
  return write;
}

// A write that would reach past the end of a shorter record is skipped without error, bit
// included.
void ApplyFieldWrite(std::span<std::uint8_t> record, const FieldWrite& write) {
  if (write.offset + write.bytes.size() > record.size()) return;
  std::memcpy(record.data() + write.offset, write.bytes.data(), write.bytes.size());
  // A dmFieldsBit of 0 leaves dmFields alone.
  if (write.dmFieldsBit && record.size() >= kDmFieldsOffset + 4) {
    std::uint8_t* fields = record.data() + kDmFieldsOffset;
    StoreLe<std::uint32_t>(fields, LoadLe<std::uint32_t>(fields) | write.dmFieldsBit);
  }
}

std::string FieldValueText(std::span<const std::uint8_t> record, std::span<const FieldInfo> table,
                           std::string_view name) {
  const FieldLocation location = ResolveField(table, name);
  const FieldInfo& field = *location.field;
  // One element's size is checked, since the resolved offset names a single element; a record too
  // short gives "".
  if (location.offset + field.size / field.elements > record.size()) return {};
  const std::uint8_t* at = record.data() + location.offset;
  switch (field.type) {
    case FieldType::UInt8:
      return std::to_string(*at);
    case FieldType::Int16:
      return std::to_string(LoadLe<std::int16_t>(at));
    case FieldType::UInt16:
      return std::to_string(LoadLe<std::uint16_t>(at));
    case FieldType::Int32:
      return std::to_string(LoadLe<std::int32_t>(at));
    case FieldType::UInt32:
      return std::to_string(LoadLe<std::uint32_t>(at));
    case FieldType::Float: {
      char buffer[32];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, LoadLeFloat(at));
      return std::string(buffer, result.ptr);
    }
    case FieldType::Text: {
      std::u16string text;
      // Reads up to the first 0 or to the full capacity, whichever comes first.
      for (std::size_t i = 0; i < field.capacity; ++i) {
        const char16_t unit = LoadLe<std::uint16_t>(at + 2 * i);
        if (unit == 0) break;
        text.push_back(unit);
      }
      return Utf16ToUtf8(text);
    }
    case FieldType::AnsiText: {
      const auto* text = reinterpret_cast<const char*>(at);
      // strnlen stops at the capacity when the field has no NUL.
      return FromAnsi({text, strnlen(text, field.capacity)});
    }
    case FieldType::Record:
      break;
  }
  return {};
}

// Lists only the top-level names, reserved ones included, unlike the lists in error messages.
std::vector<std::string> FieldNames(std::span<const FieldInfo> table) {
  std::vector<std::string> names;
  for (const FieldInfo& field : table) names.emplace_back(field.name);
  return names;
}

}  // namespace k460::print
