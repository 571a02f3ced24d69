// A font file as the engine holds it: its bytes (which drivers may read,
// FONTOBJ_pvTrueTypeFontFile) and a FreeType face over them. One per file
// of the system's fonts in the process, one per face of a font an
// application added from memory; FreeType is used under the file's lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/types.h"

typedef struct FT_FaceRec_* FT_Face;

namespace k460::engine {

class FontFile {
 public:
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // The file at `path`, loaded once; null when it cannot be read or parsed.
  static std::shared_ptr<FontFile> Open(const std::string& path);
  // Face `index` of font data in memory (the bytes are shared by the faces
  // of one collection); null when FreeType cannot open it as a scalable
  // font with glyphs. `faces` gets the data's face count when it opens.
  static std::shared_ptr<FontFile> OpenMemory(std::shared_ptr<const std::vector<BYTE>> bytes, long index,
                                              long* faces = nullptr);

  const std::vector<BYTE>& Bytes() const { return *bytes_; }
  bool TrueType() const { return trueType_; }  // glyf outlines (not CFF or Type 1)
  bool Bold() const { return bold_; }          // the face's own style
  bool Italic() const { return italic_; }
  ULONG Id() const { return id_; }               // the same for every realisation of the file
  FT_Face Face() const { return face_; }
  std::mutex& Lock() { return mutex_; }

 private:
  FontFile() = default;
  // Opens face `index` over bytes_; false when FreeType refuses it.
  bool OpenFace(long index);

  std::shared_ptr<const std::vector<BYTE>> bytes_;
  FT_Face face_ = nullptr;
  bool trueType_ = false;
  bool bold_ = false;
  bool italic_ = false;
  ULONG id_ = 0;
  std::mutex mutex_;
};

}  // namespace k460::engine
