#include "driver/pcl/printer_common/nt/pclxl/xlnupcells.h"

#include <iterator>

#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr int kOrders = 4;

// Entry k of a table's row holds the cell of the k-th page of a sheet.
// Two pages share one row (or one column): reading down the columns is
// reading across.
constexpr int kTwoUp[kOrders][2] = {{1, 2}, {2, 1}, {1, 2}, {2, 1}};
constexpr int kFourUp[kOrders][4] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {2, 4, 1, 3}};
// Three columns of two rows on the turned sheet of portrait pages, two
// columns of three rows for landscape pages.
constexpr int kSixUpPortrait[kOrders][6] = {
    {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {1, 4, 2, 5, 3, 6}, {3, 6, 2, 5, 1, 4}};
constexpr int kSixUpLandscape[kOrders][6] = {
    {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}, {1, 3, 5, 2, 4, 6}, {2, 4, 6, 1, 3, 5}};
constexpr int kSixteenUp[kOrders][16] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13},
    {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16},
    {4, 8, 12, 16, 3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13}};
// The positions that the slots of an 8-up sheet hold, slot by slot.
constexpr int kEightUpPortrait[kOrders][8] = {
    {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}, {1, 3, 5, 7, 2, 4, 6, 8}, {7, 5, 3, 1, 8, 6, 4, 2}};
constexpr int kEightUpLandscape[kOrders][8] = {
    {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}, {1, 5, 2, 6, 3, 7, 4, 8}, {5, 1, 6, 2, 7, 3, 8, 4}};

// Orders the settings do not know are read as the first one.
int OrderRow(int order) { return order >= 1 && order <= kOrders ? order - 1 : 0; }

}  // namespace

DWORD PositionOnSheet(DWORD pageCount, DWORD pagesPerSheet) {
  if (pagesPerSheet == 0) return 1;
  return pageCount % pagesPerSheet + 1;
}

BOOL GetPageNumberForNUp(DWORD pagesPerSheet, DWORD pageCount, BOOL landscape, int order, int* pCell) {
  const int k = static_cast<int>(PositionOnSheet(pageCount, pagesPerSheet)) - 1;
  const int row = OrderRow(order);
  switch (pagesPerSheet) {
    case 1: *pCell = 1; return TRUE;
    case 2: *pCell = kTwoUp[row][k]; return TRUE;
    case 4: *pCell = kFourUp[row][k]; return TRUE;
    case 6: *pCell = landscape ? kSixUpLandscape[row][k] : kSixUpPortrait[row][k]; return TRUE;
    case 8: *pCell = k + 1; return TRUE;
    case 16: *pCell = kSixteenUp[row][k]; return TRUE;
    default:
      XlTrace("Warning: None of the specified n-up page location options \n");
      return FALSE;
  }
}

int EightUpSlot(int position, int order, BOOL landscape) {
  const int(&slots)[8] = landscape ? kEightUpLandscape[OrderRow(order)] : kEightUpPortrait[OrderRow(order)];
  for (int k = 0; k < static_cast<int>(std::size(slots)); ++k)
    if (slots[k] == position) return k;
  return 0;
}
