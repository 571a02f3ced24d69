// The order in which the page store sends a stored job: booklet sheets and
// reverse order. A step sends either a page file or, where the padded job
// has no page, one of the kept blocks that keep every sheet side framed by
// a BeginPage and an EndPage.
#pragma once

#include <vector>

#include "platform/base/base.h"

enum class ReplayStepKind {
  PageFile,        // the stored page `page`
  PageStartBlock,  // the BeginPage and page set-up kept from the first page
  PageEndBlock,    // the EndPage kept from the first completed sheet
};

struct ReplayStep {
  ReplayStepKind kind;
  DWORD page;  // 1-based position in the padded job
  bool operator==(const ReplayStep&) const = default;
};

// Booklet: the page count rounded up to a multiple of 4, four pages a sheet
// (front two, back two); a missing page is blank and sends the block that
// its place on the side needs.
std::vector<ReplayStep> BookletReplayOrder(DWORD pageFiles, bool reverse);

// Reverse order: sides of `pagesPerSheet` pages from the last to the first,
// the pages of a side in ascending order; the job is padded to whole sides
// (two sides a group in duplex).
std::vector<ReplayStep> ReversePrintReplayOrder(DWORD pageFiles, DWORD pagesPerSheet, bool duplex);
