// Glyph runs of a document's own fonts: each font is handed to the engine
// once as a memory font, and each run becomes one glyph-index ExtTextOut
// with the run's transform and the glyphs' own positions. A font the
// engine cannot load is drawn as its glyphs' outlines, filled.
#include <cmath>
#include <iostream>

#include "platform/base/base.h"
#include "platform/base/text.h"
#include "tools/k460/engine_sink.h"

namespace k460::tool {

HANDLE EngineSink::MemoryFont(const std::shared_ptr<const print::EmbeddedFont>& font) {
  auto found = fonts_.find(font.get());
  if (found != fonts_.end()) return found->second.handle;
  HANDLE handle = nullptr;
  DWORD faces = 0;
  if (!font->data.empty())
    handle = engine::AddFontMemResourceEx(font->data.data(), static_cast<DWORD>(font->data.size()), nullptr, &faces);
  if (!handle) {
    const std::string why = font->data.empty() ? "the document gives no font file for it"
                                               : "the engine cannot load it: " + ErrorMessage(GetLastError());
    std::cerr << "k460 print: " << source_ << ": font \"" << font->name << "\": " << why
              << "; its glyphs are drawn as outlines\n";
  }
  fonts_.emplace(font.get(), LoadedFont{font, handle});
  return handle;
}

void EngineSink::ReleaseFonts() {
  for (auto& [key, loaded] : fonts_)
    if (loaded.handle) engine::RemoveFontMemResourceEx(loaded.handle);
  fonts_.clear();
}

void EngineSink::GlyphRun(const print::GlyphRunOp& run) {
  if (run.glyphs.empty()) return;
  HANDLE handle = MemoryFont(run.font);
  if (!handle) return GlyphOutlines(run);

  const double sx = placement_.scale * scaleX_, sy = placement_.scale * scaleY_;
  engine::Font font;
  font.memory = handle;
  font.transform = XFORML{static_cast<FLOATL>(run.transform.m11 * sx), static_cast<FLOATL>(run.transform.m12 * sy),
                          static_cast<FLOATL>(run.transform.m21 * sx), static_cast<FLOATL>(run.transform.m22 * sy),
                          0, 0};
  std::u16string glyphs;
  std::vector<POINTL> at;
  bool vertical = false;
  for (const print::PlacedGlyph& glyph : run.glyphs) {
    glyphs.push_back(static_cast<char16_t>(glyph.id));
    at.push_back(ToDevice(glyph.origin));
    vertical = vertical || at.back().y != at.front().y;
  }
  // Advances as differences of rounded positions: no rounding error adds up along a line.
  std::vector<INT> dx;
  for (std::size_t i = 0; i < at.size(); ++i) {
    const POINTL next = i + 1 < at.size() ? at[i + 1] : at[i];
    dx.push_back(static_cast<INT>(next.x - at[i].x));
    if (vertical) dx.push_back(static_cast<INT>(next.y - at[i].y));
  }
  engine::TextOptions options;
  options.color = engine::RGB(run.color.red, run.color.green, run.color.blue);
  const UINT flags = engine::ETO_GLYPH_INDEX | (vertical ? engine::ETO_PDY : 0);
  if (dc_.ExtTextOut(at.front(), flags, glyphs, dx, font, options)) return;
  // The engine took the font but cannot draw it: its outlines, from now on.
  const DWORD error = GetLastError();
  std::cerr << "k460 print: " << source_ << ": font \"" << run.font->name
            << "\": the engine cannot draw it: " << ErrorMessage(error) << "; its glyphs are drawn as outlines\n";
  engine::RemoveFontMemResourceEx(handle);
  fonts_[run.font.get()].handle = nullptr;
  GlyphOutlines(run);
}

void EngineSink::GlyphOutlines(const print::GlyphRunOp& run) {
  print::Path outline;
  const print::GlyphTransform& t = run.transform;
  for (const print::PlacedGlyph& glyph : run.glyphs) {
    const print::Path* em = run.font->Outline(glyph.id);
    if (!em) continue;
    for (print::PathSegment segment : *em) {
      for (print::Point& p : segment.points)
        p = {glyph.origin.x + p.x * t.m11 + p.y * t.m21, glyph.origin.y + p.x * t.m12 + p.y * t.m22};
      outline.push_back(segment);
    }
  }
  if (outline.empty()) return;
  FillPath(print::FillPathOp{std::move(outline), print::FillMode::Winding, run.color});
}

}  // namespace k460::tool
