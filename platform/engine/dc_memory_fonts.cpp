// Fonts from memory: the engine's own copy of the data, one FreeType face
// per face of it, found by handle or by name ahead of the system's fonts.
#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/base.h"
#include "platform/base/text.h"
#include "platform/engine/device_context.h"
#include "platform/engine/font_memory.h"

namespace k460::engine {
namespace {

struct NamedFace {
  std::shared_ptr<FontFile> file;
  std::u16string name;                 // as realised fonts report it
  std::vector<std::u16string> lookups;  // every name the face answers to
};

struct Resource {
  std::vector<NamedFace> faces;          // live resources
  std::weak_ptr<FontFile> removedFirst;  // removed ones: their first face while something holds it
  std::u16string removedName;
  bool live = true;
};

struct MemoryFonts {
  std::mutex mutex;
  std::map<ULONG_PTR, Resource> resources;  // by handle; handles grow, so newer ones sort last
  ULONG_PTR next = 0x4D460001;             // never reused
};

MemoryFonts& Registry() {
  static MemoryFonts* fonts = new MemoryFonts;  // memory fonts may outlive static destruction
  return *fonts;
}

std::u16string FromUtf8(const char* s) { return s ? Utf8ToUtf16(s) : std::u16string(); }

// The names a face is found by: family, PostScript (also without a subset
// tag: "ABCDEF+Name"), and the family with the style ("Name Bold").
NamedFace Named(std::shared_ptr<FontFile> file) {
  NamedFace named;
  FT_Face face = file->Face();
  std::u16string family = FromUtf8(face->family_name);
  std::u16string postscript = FromUtf8(FT_Get_Postscript_Name(face));
  named.name = !family.empty() ? family : postscript;
  for (const std::u16string& n : {family, postscript}) {
    if (!n.empty()) named.lookups.push_back(n);
  }
  if (postscript.size() > 7 && postscript[6] == u'+' &&
      std::all_of(postscript.begin(), postscript.begin() + 6, [](char16_t c) { return c >= u'A' && c <= u'Z'; })) {
    named.lookups.push_back(postscript.substr(7));
  }
  std::u16string style = FromUtf8(face->style_name);
  if (!family.empty() && !style.empty()) named.lookups.push_back(family + u" " + style);
  named.file = std::move(file);
  return named;
}

MemoryFace Public(const NamedFace& f) { return {f.file, f.name}; }

}  // namespace

std::optional<MemoryFace> MemoryFontOf(HANDLE handle) {
  MemoryFonts& fonts = Registry();
  std::lock_guard lock(fonts.mutex);
  auto it = fonts.resources.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it != fonts.resources.end()) {
    if (it->second.live && !it->second.faces.empty()) return Public(it->second.faces.front());
    if (auto file = it->second.removedFirst.lock()) return MemoryFace{std::move(file), it->second.removedName};
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return std::nullopt;
}

std::optional<MemoryFace> MemoryFontNamed(std::u16string_view face) {
  MemoryFonts& fonts = Registry();
  std::lock_guard lock(fonts.mutex);
  for (auto it = fonts.resources.rbegin(); it != fonts.resources.rend(); ++it) {
    if (!it->second.live) continue;
    for (const NamedFace& f : it->second.faces) {
      for (const std::u16string& name : f.lookups) {
        if (EqualsNoCase(name, face)) return Public(f);
      }
    }
  }
  return std::nullopt;
}

HANDLE AddFontMemResourceEx(const void* data, DWORD size, void* reserved, DWORD* fonts) {
  if (fonts) *fonts = 0;
  if (!data || size == 0 || reserved) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto* bytes = static_cast<const BYTE*>(data);
  std::shared_ptr<const std::vector<BYTE>> copy;
  try {
    copy = std::make_shared<const std::vector<BYTE>>(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Resource resource;
  long count = 1;
  for (long index = 0; index < count && index < 256; ++index) {
    auto file = FontFile::OpenMemory(copy, index, index == 0 ? &count : nullptr);
    if (file) resource.faces.push_back(Named(std::move(file)));
  }
  if (resource.faces.empty()) {
    SetLastError(ERROR_INVALID_DATA);  // not a font FreeType can draw
    return nullptr;
  }
  if (fonts) *fonts = static_cast<DWORD>(resource.faces.size());
  MemoryFonts& registry = Registry();
  std::lock_guard lock(registry.mutex);
  // Removed fonts that nothing holds any more are forgotten.
  std::erase_if(registry.resources, [](const auto& entry) {
    return !entry.second.live && entry.second.removedFirst.expired();
  });
  ULONG_PTR handle = registry.next++;
  registry.resources.emplace(handle, std::move(resource));
  return reinterpret_cast<HANDLE>(handle);
}

BOOL RemoveFontMemResourceEx(HANDLE handle) {
  MemoryFonts& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.resources.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == registry.resources.end() || !it->second.live) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Realised fonts hold their face; the registry keeps only a weak hold on
  // the first, for callers that still name the handle.
  Resource& r = it->second;
  r.removedFirst = r.faces.front().file;
  r.removedName = r.faces.front().name;
  r.faces.clear();
  r.live = false;
  return TRUE;
}

}  // namespace k460::engine
