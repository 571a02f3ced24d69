/*
 * Turns option text into integer values, and builds the error messages for when it fails.
 * SplitOptionItems breaks an argument into blank-separated items. ParseOptionValue checks one
 * value against the option's AcceptedValues and either returns an int or throws OptionError, whose
 * message ends with the valid values. GivenOptions keeps, under each name, the number that was
 * accepted and the text it came from. Boolean words and choice keywords match case-insensitively,
 * and choices not marked listed are left out of messages and out of KeywordOf.
 */
#include <charconv>

#include "platform/base/text.h"
#include "tools/print/option_table.h"

namespace k460::print {

// Splits only on spaces and tabs and skips runs of them, so " a\t b " gives {"a", "b"} and an
// all-blank argument gives an empty vector. The items are views into argument, so the caller's
// text must outlive the vector.
std::vector<std::string_view> SplitOptionItems(std::string_view argument) {
  std::vector<std::string_view> items;
  while (!argument.empty()) {
    const std::size_t start = argument.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    argument.remove_prefix(start);
    const std::size_t end = argument.find_first_of(" \t");
    items.push_back(argument.substr(0, end));
    // When no blank follows, the last item took the rest of the text and the loop ends.
    argument = end == std::string_view::npos ? std::string_view() : argument.substr(end);
  }
  return items;
}

namespace {

struct BooleanWord {
  std::string_view word;
  bool value;
};
// Matched case-insensitively by ParseOptionValue, so "YES" and "On" count too.
constexpr BooleanWord kBooleanWords[] = {{"true", true}, {"false", false}, {"yes", true}, {"no", false},
                                         {"on", true},   {"off", false},   {"1", true},   {"0", false}};

// For a Range from 1 to 99 this gives "valid range is 1..99". For a Choice, only listed keywords
// appear, separated by commas.
std::string ValidValues(const AcceptedValues& accepted) {
  switch (accepted.kind) {
    case ValueKind::Boolean:
      return "valid values: true, false";
    case ValueKind::Range:
      return "valid range is " + std::to_string(accepted.minimum) + ".." + std::to_string(accepted.maximum);
    case ValueKind::Choice: {
      std::string list;
      for (const Choice& choice : accepted.choices) {
        if (!choice.listed) continue;
        list += (list.empty() ? "" : ", ") + std::string(choice.keyword);
      }
      return "valid values: " + list;
    }
  }
  return {};
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// An option that was never set reads as 0.
int GivenOptions::Value(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? 0 : found->second.first;
}

// Gives just the name when the option is unset or was set without text, otherwise name=text; after
// Set("copies", 2, "2"), Text("copies") gives "copies=2".
std::string GivenOptions::Text(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end() || found->second.second.empty()) return std::string(name);
  return std::string(name) + "=" + found->second.second;
}

// Setting the same name again replaces both the number and the text.
void GivenOptions::Set(std::string_view name, int value, std::string_view text) {
  values_.insert_or_assign(std::string(name), std::make_pair(value, std::string(text)));
}

// With no value written, a Boolean option means on (1) and any other kind fails; given rebuilds
// option=text for the messages below.
int ParseOptionValue(std::string_view option, const AcceptedValues& accepted, std::string_view text, bool hasValue) {
  const std::string given = std::string(option) + "=" + std::string(text);
  if (!hasValue) {
    if (accepted.kind == ValueKind::Boolean) return 1;
    throw OptionError(std::string(option) + ": needs a value; " + ValidValues(accepted));
  }
  switch (accepted.kind) {
    case ValueKind::Boolean:
      for (const BooleanWord& word : kBooleanWords)
        if (EqualsNoCase(word.word, text)) return word.value ? 1 : 0;
      throw OptionError(given + ": not a boolean; " + ValidValues(accepted));
    case ValueKind::Range: {
      std::string_view digits = text;
      // from_chars rejects a leading '+', so it is dropped first and "+5" reads as 5.
      if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
      long long number = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // Trailing characters or no digits at all make the text not a number, while an overflow of
      // long long is let through so that it reports as out of range; "12x" is not a number,
      // "99999999999999999999" is out of range.
      if (digits.empty() || end != digits.data() + digits.size() ||
          (error != std::errc() && error != std::errc::result_out_of_range))
        throw OptionError(given + ": not a whole number; " + ValidValues(accepted));
      if (error == std::errc::result_out_of_range || number < accepted.minimum || number > accepted.maximum)
        throw OptionError(given + ": out of range; " + ValidValues(accepted));
      return static_cast<int>(number);
    }
    case ValueKind::Choice:
      // Matching here also accepts keywords that are not listed, though ValidValues never names
      // them.
      for (const Choice& choice : accepted.choices)
        if (EqualsNoCase(choice.keyword, text)) return choice.value;
      throw OptionError(given + ": unknown value '" + std::string(text) + "'; " + ValidValues(accepted));
  }
  return 0;
}

// Always throws. The message lists every valid name in the order given and names the driver only
// when driver is non-empty, e.g. "unknown option 'x' for D; valid options: a, b".
void ThrowUnknownOption(std::string_view name, const std::vector<std::string_view>& validNames,
                        std::string_view driver) {
  std::string list;
  for (std::string_view valid : validNames) list += (list.empty() ? "" : ", ") + std::string(valid);
  const std::string forDriver = driver.empty() ? "" : " for " + std::string(driver);
  throw OptionError("unknown option '" + std::string(name) + "'" + forDriver + "; valid options: " + list);
}

// Returns the first listed keyword whose value matches, or an empty view when none does, so
// unlisted aliases never come back.
std::string_view KeywordOf(std::span<const Choice> choices, int value) {
  for (const Choice& choice : choices)
    if (choice.listed && choice.value == value) return choice.keyword;
  return {};
}

}  // namespace k460::print
