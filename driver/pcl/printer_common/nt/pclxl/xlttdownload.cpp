/*
 * Keeps the downloaded fonts of the document and picks or makes the entry for a call's font.
 * DownLoadFont searches the entries in use with Matches; for a new font it takes the next ring
 * slot (removing the printer's oldest font when every slot is used), fills the entry's glyph
 * tables and name, sends the outline or bitmap header, and then AddCharsToFont selects the font
 * and sends the call's missing glyphs through GlyphSender. An entry's PCL XL name links the
 * header, the glyphs and later SetFont calls.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlttdownload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpool.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"
#include "driver/pcl/printer_common/nt/pclxl/xlttchars.h"
#include "driver/pcl/printer_common/nt/pclxl/xlttheader.h"

namespace {

constexpr FLONG kSimulations = FO_SIM_BOLD | FO_SIM_ITALIC;
constexpr FLONG kBitmapDownload = 0x1;
constexpr WORD kOutlineSymbolSet = 1;
constexpr WORD kBitmapSymbolSet = 2;
constexpr ULONG kMaxGlyphs = 0xFFFF;

bool IsBitmapEntry(const TTDownloadEntry& e) { return (e.flFlags & kBitmapDownload) != 0; }

bool Matches(const TTDownloadEntry& e, const FONTOBJ* pfo, bool outline) {
  if (e.szPclName[0] == '\0') return false;  // an entry whose download failed
  const bool sameSims = (e.flFlags & kSimulations) == (pfo->flFontType & kSimulations);
  // An outline font scales, so one entry serves every size of a face: same realisation, or same
  // TrueType font with the same simulations; a bitmap entry needs all three to match, since its
  // glyphs are drawn at one size.
  if (outline) return !IsBitmapEntry(e) && (e.iUniq == pfo->iUniq || (e.iTTUniq == pfo->iTTUniq && sameSims));
  return IsBitmapEntry(e) && e.iUniq == pfo->iUniq && e.iTTUniq == pfo->iTTUniq && sameSims;
}

// The font's face name in the ANSI code page, without a leading "@".
void FaceNameOf(FONTOBJ* pfo, char* out, size_t cbOut) {
  out[0] = '\0';
  IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  // The face-name offset must lie inside the IFIMETRICS block.
  if (!ifi || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis) return;
  auto* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  if (face[0] == u'@') ++face;
  int n = WideCharToMultiByte(1252, 0, face, -1, out, static_cast<int>(cbOut), nullptr, nullptr);
  // The returned count includes the terminator; a failed conversion, such as a face too long for
  // the buffer, leaves the name empty.
  out[n > 0 ? std::min<size_t>(static_cast<size_t>(n), cbOut - 1) : 0] = '\0';
}

// A new entry from the ring: the oldest one is removed from the printer
// when all five are in use.
TTDownloadEntry* TakeEntry(PDEV* pdev) {
  XlFontState& f = pdev->fonts;
  // Example: with five slots, the sixth new font finds iNextDownload back at 0 and removes slot
  // 0's font first.
  TTDownloadEntry* entry = &f.pDownloads[f.iNextDownload % XL_DOWNLOAD_SLOTS];
  if (f.cDownloaded >= XL_DOWNLOAD_SLOTS) {
    HP_RemoveFont(pdev->pStream, reinterpret_cast<const BYTE*>(entry->szPclName),
                  static_cast<DWORD>(strnlen(entry->szPclName, sizeof entry->szPclName)));
  } else {
    ++f.cDownloaded;
  }
  f.iNextDownload = (f.iNextDownload + 1) % XL_DOWNLOAD_SLOTS;
  // The reused slot is cleared, so no old name, flags or tables survive into the new entry.
  std::memset(entry, 0, sizeof *entry);
  return entry;
}

BOOL FillEntry(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* e, bool outline) {
  e->iUniq = pfo->iUniq;
  e->iTTUniq = static_cast<ULONG>(pfo->iTTUniq);
  e->flFlags = (pfo->flFontType & kSimulations) | (outline ? 0 : kBitmapDownload);
  // A null buffer asks only for the number of handles; zero or more than 0xFFFF glyphs refuses the
  // font.
  ULONG glyphs = FONTOBJ_cGetAllGlyphHandles(pfo, nullptr);
  if (glyphs == 0 || glyphs > kMaxGlyphs) return FALSE;
  e->cGlyphs = glyphs;
  e->phgVector = static_cast<HGLYPH*>(HEAPALLOC(pdev->pPool, GlyphVectorBytes(glyphs)));
  e->DefinedGlyphs = static_cast<BYTE*>(HEAPALLOC(pdev->pPool, DefinedGlyphBytes(glyphs)));
  e->adwMappedIndex = static_cast<DWORD*>(HEAPALLOC(pdev->pPool, MappedIndexBytes(glyphs)));
  if (!e->phgVector || !e->DefinedGlyphs || !e->adwMappedIndex) return FALSE;
  FONTOBJ_cGetAllGlyphHandles(pfo, e->phgVector);
  e->lPointSize = pdev->fonts.lPointSize;
  FaceNameOf(pfo, e->szFaceName, sizeof e->szFaceName);
  // The engine's glyph handles of a TrueType font are its glyph indices.
  for (ULONG i = 0; i < glyphs; ++i) e->adwMappedIndex[i] = i;
  // The name is built last, since it uses iUniq, the simulation flags and the face name set above.
  ConstructTTFName(e, outline);
  return TRUE;
}

}  // namespace

void ConstructTTFName(TTDownloadEntry* e, bool outline) {
  const char* kind = outline ? "OT" : "BM";
  const bool bold = e->flFlags & FO_SIM_BOLD, italic = e->flFlags & FO_SIM_ITALIC;
  // Both simulations give "bi", none gives "n".
  const char* style = bold && italic ? "bi" : italic ? "i" : bold ? "b" : "n";
  // snprintf cuts a long face name to the buffer, always ending it.
  std::snprintf(e->szPclName, sizeof e->szPclName, "%s:%x:%s:%s", kind, e->iUniq, e->szFaceName, style);
}

TTDownloadEntry* DownLoadFont(PDEV* pdev, FONTOBJ* pfo, const GLYPHPOS* glyphs, ULONG count, bool outline) {
  XlFontState& f = pdev->fonts;
  if (!f.pDownloads) return nullptr;
  // Only the slots in use are searched, at most XL_DOWNLOAD_SLOTS of them.
  for (ULONG i = 0; i < f.cDownloaded && i < XL_DOWNLOAD_SLOTS; ++i) {
    TTDownloadEntry* e = &f.pDownloads[i];
    if (Matches(*e, pfo, outline)) return AddCharsToFont(pdev, pfo, e, glyphs, count, outline) ? e : nullptr;
  }
  TTDownloadEntry* e = TakeEntry(pdev);
  if (!FillEntry(pdev, pfo, e, outline)) {
    // The entry stays in the ring, empty: it matches no font and is not removed.
    XlTrace("Error DownloadFont");
    std::memset(e, 0, sizeof *e);
    return nullptr;
  }
  if (outline) {
    // A header that fails still keeps the entry; its cmap kind is cleared.
    if (!SendOutlineHeader(pdev, pfo, e)) e->dwCmapKind = 0;
  } else {
    SendBitmapHeader(pdev, e);
  }
  return AddCharsToFont(pdev, pfo, e, glyphs, count, outline) ? e : nullptr;
}

BOOL AddCharsToFont(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* e, const GLYPHPOS* glyphs, ULONG count, bool outline) {
  // The font is selected before its glyphs are added, at the current point size.
  XL_SetFont(pdev, e->szPclName, static_cast<DWORD>(strnlen(e->szPclName, sizeof e->szPclName)),
             CharSizeOf(pdev, pdev->fonts.lPointSize), outline ? kOutlineSymbolSet : kBitmapSymbolSet);
  // Bitmap glyphs already carry the simulations, so only outline fonts get bold value and shear.
  if (outline) XL_SetSimulations(pdev, e->flFlags);
  GlyphSender sender(pdev, pfo, e, outline);
  for (ULONG i = 0; i < count; ++i) {
    if (glyphs[i].hg == 0xFFFF) break;
    if (!sender.Send(glyphs[i].hg)) return FALSE;
  }
  sender.Close();
  return TRUE;
}
