#include "platform/engine/font_file.h"

#include <fstream>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace k460::engine {
namespace {

struct Library {
  std::mutex mutex;
  FT_Library ft = nullptr;
  std::map<std::string, std::weak_ptr<FontFile>> files;
  ULONG nextId = 1;
};

// Kept for the life of the process: faces may outlive static destruction order.
Library& TheLibrary() {
  static Library* library = [] {
    auto* l = new Library;
    if (FT_Init_FreeType(&l->ft) != 0) l->ft = nullptr;
    return l;
  }();
  return *library;
}

}  // namespace

FontFile::~FontFile() {
  if (face_) {
    std::lock_guard lock(TheLibrary().mutex);  // FT_Done_Face touches the library
    FT_Done_Face(face_);
  }
}

// Called with the library's lock held.
bool FontFile::OpenFace(long index) {
  Library& library = TheLibrary();
  if (!library.ft || !bytes_ || bytes_->empty()) return false;
  if (FT_New_Memory_Face(library.ft, bytes_->data(), static_cast<FT_Long>(bytes_->size()), index, &face_) != 0) {
    face_ = nullptr;
    return false;
  }
  // Only outline fonts with glyphs can be drawn at any size and transform.
  if (!FT_IS_SCALABLE(face_) || face_->num_glyphs <= 0 || face_->units_per_EM == 0) {
    FT_Done_Face(face_);  // here, under the lock already held: the destructor would take it again
    face_ = nullptr;
    return false;
  }
  FT_ULong length = 0;
  trueType_ = FT_Load_Sfnt_Table(face_, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &length) == 0;
  bold_ = face_->style_flags & FT_STYLE_FLAG_BOLD;
  italic_ = face_->style_flags & FT_STYLE_FLAG_ITALIC;
  id_ = library.nextId++;
  return true;
}

std::shared_ptr<FontFile> FontFile::Open(const std::string& path) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  if (auto existing = library.files[path].lock()) return existing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::shared_ptr<FontFile> file(new FontFile);
  file->bytes_ = std::make_shared<const std::vector<BYTE>>(std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>());
  if (!file->OpenFace(0)) return nullptr;
  library.files[path] = file;
  return file;
}

std::shared_ptr<FontFile> FontFile::OpenMemory(std::shared_ptr<const std::vector<BYTE>> bytes, long index,
                                               long* faces) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  std::shared_ptr<FontFile> file(new FontFile);
  file->bytes_ = std::move(bytes);
  if (!file->OpenFace(index)) return nullptr;
  if (faces) *faces = file->face_->num_faces;
  return file;
}

}  // namespace k460::engine
