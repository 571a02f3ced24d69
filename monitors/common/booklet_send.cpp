/*
 * Sends a held booklet side after side, pairing page numbers with PairBookletSides and looking
 * each page up by number.
 */
#include "monitors/common/booklet_send.h"

namespace k460::monitor {

bool BookletSend(BookletRoad& road, BookletPages& pages, std::uint32_t totalPages, BookletStop* stop) {
  const std::vector<BookletSide> sides = PairBookletSides(totalPages);
  bool result = true;
  for (const BookletSide& s : sides) {
    const BookletPage* first = pages.Find(s.first);
    const BookletPage* second = s.second ? pages.Find(s.second) : nullptr;
    // A page that should be there and is not fails its side.
    if (s.second && !second) first = nullptr;
    std::string reason;
    result = SendBookletData(road, first, second, s.side, static_cast<std::uint32_t>(sides.size()), &reason);
    if (result) continue;
    if (stop) *stop = {s, reason};
    break;
  }
  // The last error is saved across Clear, which lets the page files go, so the caller sees the
  // failing side's error.
  const DWORD error = GetLastError();
  pages.Clear();
  SetLastError(error);
  return result;
}

}  // namespace k460::monitor
