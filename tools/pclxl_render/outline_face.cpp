// FreeType faces and their outlines.
#include "tools/pclxl_render/outline_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {

// Each Face starts its own FreeType library and holds its face; the destructor frees the face
// before the library that made it.
struct OutlineFace::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // a face read from memory reads from here
  // The first Unicode map and the first symbol-style map the constructor finds; each is null when
  // the face has none.
  FT_CharMap unicode = nullptr, builtIn = nullptr;

  // The destructor body runs before the members are destroyed, so the face is gone before bytes,
  // the memory it reads from, is freed.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

std::unique_ptr<OutlineFace::Face> NewLibrary() {
  auto f = std::make_unique<OutlineFace::Face>();
  if (FT_Init_FreeType(&f->library) != 0) Fail(XlError::InsufficientMemory, "FreeType cannot start");
  return f;
}

// Carries the state of the decompose callbacks: the matrix to device pixels, the path to extend,
// and the last point in font units, which ConicTo needs as its curve's start.
struct Decomposer {
  const cairo_matrix_t* m;
  DevicePath* path;
  double lastX = 0, lastY = 0;  // font units
  bool started = false;         // a contour is open

  void Point(const FT_Vector* v, double& x, double& y) const {
    x = static_cast<double>(v->x), y = static_cast<double>(v->y);
    cairo_matrix_transform_point(m, &x, &y);
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  double x, y;
  d->Point(to, x, y);
  // A new contour closes the one before it; AppendOutline closes the last one.
  if (d->started) d->path->Close();
  d->started = true;
  d->path->MoveTo(x, y);
  d->lastX = static_cast<double>(to->x), d->lastY = static_cast<double>(to->y);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  double x, y;
  d->Point(to, x, y);
  d->path->LineTo(x, y);
  d->lastX = static_cast<double>(to->x), d->lastY = static_cast<double>(to->y);
  return 0;
}

// A quadratic curve as the cubic that draws it.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
  const double tx = static_cast<double>(to->x), ty = static_cast<double>(to->y);
  // The cubic's controls lie two thirds of the way from each end toward the quadratic control:
  // start (0,0), control (3,0) and end (3,3) give (2,0) and (3,1). They are found in font units
  // and mapped afterwards.
  double p[3][2] = {{d->lastX + 2.0 / 3 * (cx - d->lastX), d->lastY + 2.0 / 3 * (cy - d->lastY)},
                    {tx + 2.0 / 3 * (cx - tx), ty + 2.0 / 3 * (cy - ty)},
                    {tx, ty}};
  for (auto& q : p) cairo_matrix_transform_point(d->m, &q[0], &q[1]);
  d->path->CurveTo(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]);
  d->lastX = tx, d->lastY = ty;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  double p[3][2];
  d->Point(c1, p[0][0], p[0][1]);
  d->Point(c2, p[1][0], p[1][1]);
  d->Point(to, p[2][0], p[2][1]);
  d->path->CurveTo(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]);
  d->lastX = static_cast<double>(to->x), d->lastY = static_cast<double>(to->y);
  return 0;
}

}  // namespace

// Only the first map of each kind is kept, so a later Unicode or symbol map in the face never
// replaces it.
OutlineFace::OutlineFace(std::unique_ptr<Face> face) : face_(std::move(face)) {
  for (int i = 0; i < face_->face->num_charmaps; ++i) {
    FT_CharMap map = face_->face->charmaps[i];
    if (map->encoding == FT_ENCODING_UNICODE && !face_->unicode) face_->unicode = map;
    if ((map->encoding == FT_ENCODING_ADOBE_CUSTOM || map->encoding == FT_ENCODING_ADOBE_STANDARD ||
         map->encoding == FT_ENCODING_MS_SYMBOL) && !face_->builtIn) {
      face_->builtIn = map;
    }
  }
}

OutlineFace::~OutlineFace() = default;

std::unique_ptr<OutlineFace> OutlineFace::FromMemory(std::string fontFile) {
  auto f = NewLibrary();
  f->bytes = std::move(fontFile);
  // The bytes move into Face before FreeType opens them, because a memory face reads that buffer
  // for as long as it lives; faces that are not scalable, such as bitmap-only ones, fail as well.
  if (FT_New_Memory_Face(f->library, reinterpret_cast<const FT_Byte*>(f->bytes.data()),
                         static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0 ||
      !FT_IS_SCALABLE(f->face)) {
    Fail(XlError::IllegalFontData, "the downloaded TrueType data is no font FreeType can read");
  }
  return std::unique_ptr<OutlineFace>(new OutlineFace(std::move(f)));
}

std::unique_ptr<OutlineFace> OutlineFace::FromFile(const std::string& path) {
  auto f = NewLibrary();
  if (FT_New_Face(f->library, path.c_str(), 0, &f->face) != 0 || !FT_IS_SCALABLE(f->face)) {
    Fail(XlError::FontUndefined, "cannot read the font file " + path);
  }
  return std::unique_ptr<OutlineFace>(new OutlineFace(std::move(f)));
}

// A face that reports zero units per em is taken as 2048.
double OutlineFace::UnitsPerEm() const { return face_->face->units_per_EM > 0 ? face_->face->units_per_EM : 2048; }

std::optional<unsigned> OutlineFace::GlyphOfUnicode(char32_t c) const {
  // Both lookups share one FreeType face, so each selects its charmap afresh before asking; glyph
  // 0 means the code has no glyph.
  if (!face_->unicode || FT_Set_Charmap(face_->face, face_->unicode) != 0) return std::nullopt;
  const FT_UInt g = FT_Get_Char_Index(face_->face, c);
  if (g == 0) return std::nullopt;
  return g;
}

std::optional<unsigned> OutlineFace::GlyphOfBuiltInCode(unsigned code) const {
  if (!face_->builtIn || FT_Set_Charmap(face_->face, face_->builtIn) != 0) return std::nullopt;
  FT_UInt g = FT_Get_Char_Index(face_->face, code);
  // Symbol fonts of the Windows kind place their codes at 0xF000.
  if (g == 0 && face_->builtIn->encoding == FT_ENCODING_MS_SYMBOL) g = FT_Get_Char_Index(face_->face, 0xF000 + code);
  if (g == 0) return std::nullopt;
  return g;
}

void OutlineFace::Load(unsigned glyph) const {
  // Glyph numbers out of range fail before FreeType is asked; NO_SCALE leaves coordinates and
  // advances in font units, and bitmap glyphs are refused.
  if (glyph >= static_cast<unsigned>(face_->face->num_glyphs) ||
      FT_Load_Glyph(face_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face_->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    Fail(XlError::IllegalCharacterData, "glyph " + std::to_string(glyph) + " has no outline FreeType can read");
  }
}

double OutlineFace::Advance(unsigned glyph) const {
  Load(glyph);
  return static_cast<double>(face_->face->glyph->advance.x);
}

void OutlineFace::AppendOutline(unsigned glyph, const cairo_matrix_t& toDevice, double embolden,
                                DevicePath& path) const {
  Load(glyph);
  FT_Outline& outline = face_->face->glyph->outline;
  // Emboldening changes the loaded glyph in place and the next Load replaces it, so the effect
  // never adds up across calls; the strength is truncated to whole font units, so values below 1
  // widen nothing.
  if (embolden > 0) FT_Outline_Embolden(&outline, static_cast<FT_Pos>(embolden));
  // Zero shift and delta pass FreeType's coordinates through unchanged, so the callbacks see font
  // units.
  static const FT_Outline_Funcs kFuncs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Decomposer d{&toDevice, &path};
  if (FT_Outline_Decompose(&outline, &kFuncs, &d) != 0) {
    Fail(XlError::IllegalCharacterData, "the outline of glyph " + std::to_string(glyph) + " is broken");
  }
  if (d.started) path.Close();
}

}  // namespace k460::pclxl_render
