// Fonts applications add from memory (AddFontMemResourceEx): how the
// engine finds them when it realises a font.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/font_file.h"

namespace k460::engine {

struct MemoryFace {
  std::shared_ptr<FontFile> file;
  std::u16string name;  // the face's family name, else its PostScript name; may be empty
};

// The first face of the fonts added under `handle`: while the handle is
// live, and after its removal as long as a realised font still holds the
// face. None (and ERROR_INVALID_HANDLE) otherwise.
std::optional<MemoryFace> MemoryFontOf(HANDLE handle);
// The most recently added live face answering to `face` (its family name,
// its PostScript name with or without a subset's "ABCDEF+" tag, or its
// family and style names; compared without regard to case).
std::optional<MemoryFace> MemoryFontNamed(std::u16string_view face);

}  // namespace k460::engine
