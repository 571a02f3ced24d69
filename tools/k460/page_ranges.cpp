/*
 * Parses the page-ranges option into inclusive page ranges, answers whether a page lies in any of
 * them and how many of a document's pages do, and takes the option out of the raw option arguments
 * while keeping their other items.
 */
#include "tools/k460/page_ranges.h"

#include <charconv>
#include <climits>

#include "tools/print/option_table.h"
#include "tools/print/print_error.h"

namespace k460::tool {
namespace {

constexpr std::string_view kName = "page-ranges";

std::optional<int> PageNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number of at least 1: "0", "3a" or an empty text give nullopt.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

PageRanges PageRanges::Parse(const std::string& text) {
  auto bad = [&](const std::string& why) {
    return print::OptionError(std::string(kName) + "=" + text + ": " + why +
                              " (give pages and ranges such as 1-3,7 or 5-)");
  };
  PageRanges result;
  std::string_view rest = text;
  if (rest.empty()) throw bad("no pages given");
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const std::size_t dash = item.find('-');
    const auto first = PageNumber(item.substr(0, dash));
    std::optional<int> last = first;
    // A trailing dash leaves the range open, so "5-" becomes 5 to INT_MAX; "-3" fails because its
    // first part is empty.
    if (dash != std::string_view::npos)
      last = dash + 1 == item.size() ? std::optional<int>(INT_MAX) : PageNumber(item.substr(dash + 1));
    if (!first || !last) throw bad("\"" + std::string(item) + "\" is no page number or range");
    if (*last < *first) throw bad("the range " + std::string(item) + " runs backwards");
    result.ranges_.emplace_back(*first, *last);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return result;
}

bool PageRanges::Contains(int page) const {
  for (const auto& [first, last] : ranges_)
    if (page >= first && page <= last) return true;
  return false;
}

int PageRanges::CountWithin(int count) const {
  int pages = 0;
  // Counting page by page keeps an open range within `count`: with "5-" and a count of 10, pages 5
  // to 10 give 6.
  for (int page = 1; page <= count; ++page) pages += Contains(page);
  return pages;
}

std::optional<std::string> TakePageRangesOption(std::vector<std::string>& options) {
  std::optional<std::string> found;
  std::vector<std::string> kept;
  for (const std::string& argument : options) {
    std::string rest;
    bool taken = false;
    for (const std::string_view item : print::SplitOptionItems(argument)) {
      const std::size_t equals = item.find('=');
      // Every page-ranges item is removed and the last one wins; an argument with other items
      // keeps them joined by single spaces, and one with nothing else is dropped.
      if (item.substr(0, equals) == kName) {
        found = equals == std::string_view::npos ? std::string() : std::string(item.substr(equals + 1));
        taken = true;
        continue;
      }
      rest += (rest.empty() ? "" : " ") + std::string(item);
    }
    if (!taken) kept.push_back(argument);
    else if (!rest.empty()) kept.push_back(rest);
  }
  options = std::move(kept);
  return found;
}

}  // namespace k460::tool
