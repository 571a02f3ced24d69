// Which cell of an n-up sheet a logical page takes: the page's position on
// its sheet, read through the order the user chose (left to right or right
// to left, rows or columns first). Cells are numbered left to right, top to
// bottom, as the sheet is printed.
#pragma once

#include "platform/base/types.h"

// Orders of pvNupOrder.
inline constexpr int kNupOrderAcrossFromLeft = 1;  // left to right, then down
inline constexpr int kNupOrderAcrossFromRight = 2;  // right to left, then down
inline constexpr int kNupOrderDownFromLeft = 3;    // top to bottom, columns from the left
inline constexpr int kNupOrderDownFromRight = 4;   // top to bottom, columns from the right

// Position 1 to n of the page after `pageCount` pages on a sheet of n pages:
// position 1 begins a sheet.
DWORD PositionOnSheet(DWORD pageCount, DWORD pagesPerSheet);

// The cell of the page after `pageCount` pages, for 1, 2, 4, 6, 8 and 16
// pages per sheet; with 8 the cell is the position (the placement reads the
// order itself). FALSE for any other count.
BOOL GetPageNumberForNUp(DWORD pagesPerSheet, DWORD pageCount, BOOL landscape, int order, int* pCell);

// The slot 0 to 7 of position 1 to 8 of an 8-up sheet, in the order of the
// slots of the placement (rows of two on a portrait sheet, rows of four on
// a landscape one).
int EightUpSlot(int position, int order, BOOL landscape);
