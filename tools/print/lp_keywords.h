// The keywords of the lp options that mean the same for every driver, and
// the rules that follow from them alone; each driver's table maps their
// values onto its own record (pcl_options.cpp, host_options.cpp).
#pragma once

#include <span>
#include <vector>

#include "platform/base/devmode.h"
#include "tools/print/media.h"
#include "tools/print/option_table.h"

namespace k460::print {

inline constexpr Choice kOrientations[] = {{"3", DMORIENT_PORTRAIT},
                                           {"4", DMORIENT_LANDSCAPE},
                                           {"portrait", DMORIENT_PORTRAIT, false},
                                           {"landscape", DMORIENT_LANDSCAPE, false}};
// Pages on each side of a sheet.
inline constexpr Choice kNumberUp[] = {{"1", 1}, {"2", 2}, {"4", 4}, {"8", 8}};
inline constexpr Choice kPageBorders[] = {{"none", 0}, {"single", 1}};
inline constexpr int kOneSided = 1, kLongEdge = 2, kShortEdge = 3;
inline constexpr Choice kSides[] = {
    {"one-sided", kOneSided}, {"two-sided-long-edge", kLongEdge}, {"two-sided-short-edge", kShortEdge}};
inline constexpr Choice kOutputOrders[] = {{"normal", 0}, {"reverse", 1}};

// Other names of options, the same for every driver.
inline constexpr OptionAlias kCommonAliases[] = {
    {"landscape", "orientation-requested", "4"},
    {"portrait", "orientation-requested", "3"},
    {"PageSize", "media", ""},
    {"media-source", "InputSlot", ""},
};

// Binding edges as both drivers number them.
inline constexpr int kTopEdge = 0, kLeftEdge = 1, kRightEdge = 2;

// The edge two-sided printing binds (kTopEdge or kLeftEdge) for `sides`
// (kLongEdge or kShortEdge). The top edge is the sheet's long edge exactly
// when the page is landscape on its sheet: a landscape page at 1 or 4
// pages a sheet, a portrait one at 2 or 8 (those turn the page).
int DuplexBindingEdge(int sides, bool landscape, int pagesPerSheet);

// The papers of the media table a driver has, in the table's order, with
// their aliases as unlisted keywords. `valueOf` gives a paper's value in
// the driver's record, or a negative number for a paper it lacks.
std::vector<Choice> MediaChoices(int (*valueOf)(const Media&));

}  // namespace k460::print
