// The pages of each document that are printed: `-o page-ranges=1-3,7`, as
// lp takes it. Numbers count from 1 within each document; a range may be
// open at its end ("5-": from page 5 on); pages past the document's end
// are not there to print.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace k460::tool {

class PageRanges {
 public:
  // Throws print::OptionError naming the option for text that is no list of ranges.
  static PageRanges Parse(const std::string& text);
  bool Contains(int page) const;
  // The pages of a document of `count` pages that are printed.
  int CountWithin(int count) const;

 private:
  std::vector<std::pair<int, int>> ranges_;
};

// Takes page-ranges=... out of the -o arguments (the last one given counts).
std::optional<std::string> TakePageRangesOption(std::vector<std::string>& options);

}  // namespace k460::tool
