/*
 * Implements a MuPDF device that turns each drawing call of a page into the document model's
 * operations. The callbacks made in NewPlayerDevice forward through Guarded to a Player. The
 * Player numbers every object with a PdfCallOrder, keeps a stack of clip bounds (scissors_) and a
 * stack of what each clip or scope push opened (opened_), and appends operations to a PdfPagePlay.
 * What it cannot express becomes a placeholder ImageOp plus a region request holding the area, cut
 * to the current clip bounds, and an object number. Going past the object or region limits sets
 * overflow and aborts MuPDF's run through the cookie. PlayPdfPage runs the page, throws again any
 * C++ exception kept during the run, and turns MuPDF's errors into warnings.
 */
#include "tools/print/pdf_player.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "tools/print/pdf_call_order.h"
#include "tools/print/pdf_pixels.h"

namespace k460::print {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  // The result can be inverted when the rectangles do not meet, which Empty reports.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// Written as a negated test so that NaN edges also count as empty.
bool Empty(const Rect& r) { return !(r.right > r.left && r.bottom > r.top); }

FillMode ModeOf(int evenOdd) { return evenOdd ? FillMode::Alternate : FillMode::Winding; }

// A matrix that maps the unit square onto an upright rectangle (possibly mirrored).
bool Upright(fz_matrix m) { return std::fabs(m.b) < 1e-4 * std::fabs(m.a) && std::fabs(m.c) < 1e-4 * std::fabs(m.d); }

Stroke StrokeOf(const fz_stroke_state* state, fz_matrix ctm) {
  // The width and dashes are scaled by the matrix's average expansion, so under a non-uniform
  // scale they are approximate. Only start_cap decides the cap.
  const double scale = fz_matrix_expansion(ctm);
  Stroke stroke;
  stroke.width = state->linewidth * scale;
  stroke.cap = state->start_cap == FZ_LINECAP_ROUND    ? LineCap::Round
               : state->start_cap == FZ_LINECAP_SQUARE ? LineCap::Square
                                                       : LineCap::Butt;
  stroke.join = state->linejoin == FZ_LINEJOIN_ROUND   ? LineJoin::Round
                : state->linejoin == FZ_LINEJOIN_BEVEL ? LineJoin::Bevel
                                                       : LineJoin::Miter;
  stroke.miterLimit = state->miterlimit;
  double total = 0;
  // MuPDF allocates the list past its declared 32 entries for longer patterns.
  const float* dashes = state->dash_list;
  for (int i = 0; i < state->dash_len; ++i) {
    // Negative dash lengths count as 0.
    stroke.dashes.push_back(std::max(0.0f, dashes[i]) * scale);
    total += stroke.dashes.back();
  }
  // An odd list repeats once more to make on-off pairs; an all-zero one is solid.
  if (stroke.dashes.size() % 2) stroke.dashes.insert(stroke.dashes.end(), stroke.dashes.begin(), stroke.dashes.end());
  if (!(total > 0)) stroke.dashes.clear();
  stroke.dashPhase = stroke.dashes.empty() ? 0 : state->dash_phase * scale;
  return stroke;
}

// Glyph space of one span to page units, without the glyph's position.
GlyphTransform TransformOf(const fz_text_span* span, fz_matrix ctm) {
  fz_matrix m = span->trm;
  // The translation is zeroed because each glyph's position is mapped separately, item by item, in
  // FillText and TextOutline.
  m.e = m.f = 0;
  m = fz_concat(m, ctm);
  return {m.a, m.b, m.c, m.d};
}

// An em point (x, y) goes to origin + x·(m11, m12) + y·(m21, m22). For example, transform {10, 0,
// 0, -10}, origin (100, 200) and em point (0.5, 0.7) give (105, 193).
Path PlacedOutline(const Path& em, const GlyphTransform& t, Point origin) {
  Path out = em;
  for (PathSegment& segment : out)
    for (Point& p : segment.points) p = {origin.x + p.x * t.m11 + p.y * t.m21, origin.y + p.x * t.m12 + p.y * t.m22};
  return out;
}

class Player {
 public:
  Player(fz_context* ctx, const Rect& page, PdfFonts& fonts, bool color, const PdfPlayLimits& limits,
         fz_cookie* cookie, const std::function<void(int)>& progress)
      : ctx_(ctx), fonts_(fonts), color_(color), limits_(limits), cookie_(cookie), progress_(progress) {
    // The page rectangle is the bottom of the clip stack, and Close never pops it.
    scissors_.push_back(page);
  }
  PdfPagePlay& Result() { return out_; }

  void FillPath(const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                fz_color_params cp) {
    // Every drawing call counts its object through TopObject before any early return, so object
    // numbers follow the call order even for objects that are dropped or flattened.
    if (!TopObject()) return;
    if (alpha < 1) return Flatten(RectOf(fz_bound_path(ctx_, path, nullptr, ctm)));
    Add(FillPathOp{PdfPath(ctx_, path, ctm), ModeOf(evenOdd), PdfColor(ctx_, cs, color, cp)});
  }

  void StrokePath(const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                  const float* color, float alpha, fz_color_params cp) {
    if (!TopObject()) return;
    // The bounds take in the stroke state, so the line width is part of the flattened area.
    if (alpha < 1) return Flatten(RectOf(fz_bound_path(ctx_, path, stroke, ctm)));
    Add(StrokePathOp{PdfPath(ctx_, path, ctm), StrokeOf(stroke, ctm), PdfColor(ctx_, cs, color, cp)});
  }

  void ClipPath(const fz_path* path, int evenOdd, fz_matrix ctm) {
    // The lambdas put off computing bounds and the clip path until PushClip knows the clip is at
    // top level and expressible.
    PushClip(false, [&] { return RectOf(fz_bound_path(ctx_, path, nullptr, ctm)); },
             [&] { return PushClipOp{PdfPath(ctx_, path, ctm), ModeOf(evenOdd)}; });
  }
  // A stroked clip is always passed as inexpressible, so it opens a scope over its bounds and the
  // empty PushClipOp lambda is never called.
  void ClipStroke(fz_rect bounds) { PushClip(true, [&] { return RectOf(bounds); }, [] { return PushClipOp{}; }); }
  void ClipText(const fz_text* text, fz_matrix ctm) {
    // Type 3 text cannot be a vector clip, so it becomes a scope. Other text clips by the union of
    // its glyph outlines with the winding rule.
    PushClip(PdfTextNeedsRaster(text), [&] { return RectOf(fz_bound_text(ctx_, text, nullptr, ctm)); },
             [&] { return PushClipOp{TextOutline(text, ctm), FillMode::Winding}; });
  }

  void FillText(const fz_text* text, fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                fz_color_params cp) {
    if (!TopObject()) return;
    if (alpha < 1 || PdfTextNeedsRaster(text)) return Flatten(RectOf(fz_bound_text(ctx_, text, nullptr, ctm)));
    const Color c = PdfColor(ctx_, cs, color, cp);
    // Each span gives one GlyphRunOp that shares the span's transform and the colour. Glyph ids
    // outside 0..0xFFFF are skipped because a run stores them as 16 bits. Positions are mapped
    // through ctm into page units.
    for (const fz_text_span* span = text->head; span; span = span->next) {
      GlyphRunOp run;
      run.transform = TransformOf(span, ctm);
      run.color = c;
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& item = span->items[i];
        if (item.gid < 0 || item.gid > 0xFFFF) continue;
        // Every item of a span uses the same span->font, so assigning the font for each item
        // leaves one font for the run. Each call also asks for that glyph's outline to be ready.
        run.font = fonts_.With(span->font, item.gid);
        const fz_point at = fz_transform_point_xy(item.x, item.y, ctm);
        run.glyphs.push_back({static_cast<std::uint16_t>(item.gid), {at.x, at.y}});
      }
      // A span with no usable glyphs adds nothing.
      if (!run.glyphs.empty()) Add(std::move(run));
    }
  }

  void StrokeText(const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                  const float* color, float alpha, fz_color_params cp) {
    if (!TopObject()) return;
    if (alpha < 1 || PdfTextNeedsRaster(text)) return Flatten(RectOf(fz_bound_text(ctx_, text, stroke, ctm)));
    // Stroked text is drawn as one stroke of all its placed glyph outlines.
    Add(StrokePathOp{TextOutline(text, ctm), StrokeOf(stroke, ctm), PdfColor(ctx_, cs, color, cp)});
  }

  // Invisible text only advances the call order: it is neither checked against the limits nor
  // drawn.
  void IgnoreText() { order_.Object(); }

  void FillShade(fz_shade* shade, fz_matrix ctm) {
    // Shadings are always flattened over their bounds.
    if (TopObject()) Flatten(RectOf(fz_bound_shade(ctx_, shade, ctm)));
  }

  void FillImage(fz_image* image, fz_matrix ctm, float alpha) {
    if (!TopObject()) return;
    const Rect area = RectOf(fz_transform_rect(fz_unit_rect, ctm));
    // With alpha below 1 or a turned matrix, the whole transformed square is flattened.
    if (alpha < 1 || !Upright(ctm)) return Flatten(area);
    // An image wholly outside the current clip bounds is counted but draws nothing, and is never
    // decoded.
    if (Empty(Intersect(area, scissors_.back()))) return;
    std::string why;
    // An image too large to print stops the whole page through Refuse, not just this image.
    if (PdfImageTooLarge(image, &why)) return Refuse(why);
    bool transparent = false;
    auto pixels = PdfImagePixels(ctx_, image, ctm, color_, &transparent, &why);
    if (pixels) return Add(ImageOp{std::move(pixels), Dest(ctm)});
    // A soft-masked image comes back null with an empty why, so it is flattened. A null with a
    // reason is a decode failure and only leaves a warning.
    if (transparent && why.empty()) return Flatten(area);
    out_.warnings.push_back("an image that cannot be decoded is left out: " + why);
  }

  void FillImageMask(fz_image* image, fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                     fz_color_params cp) {
    if (!TopObject()) return;
    const Rect area = RectOf(fz_transform_rect(fz_unit_rect, ctm));
    if (alpha < 1 || !Upright(ctm)) return Flatten(area);
    if (Empty(Intersect(area, scissors_.back()))) return;
    std::string why;
    if (PdfImageTooLarge(image, &why)) return Refuse(why);
    auto mask = PdfMaskPixels(ctx_, image, ctm, &why);
    if (!mask) return out_.warnings.push_back("an image mask that cannot be decoded is left out: " + why);
    Add(ImageMaskOp{std::move(mask), Dest(ctm), PdfColor(ctx_, cs, color, cp)});
  }

  void ClipImageMask(fz_image*, fz_matrix ctm) {
    // An image-mask clip is taken as an inexpressible clip over the image's transformed bounds, so
    // it is rasterised when it is popped.
    ClipStroke(fz_transform_rect(fz_unit_rect, ctm));
  }

  void PopClip() {
    // Each pop closes what the matching push opened. Close ignores a pop with nothing opened.
    order_.PopClip();
    Close();
  }
  void BeginScope(fz_rect area) {
    // Depth is read before the call order hears of the scope, so the scope is judged by the level
    // it opens at.
    const bool top = order_.Depth() == 0;
    const int object = order_.BeginScope();
    OpenScope(top, object, RectOf(area));
  }
  void BeginMask(fz_rect area) {
    // A soft mask opens like an inexpressible clip. end_mask does nothing, so the later pop_clip
    // closes it.
    const bool top = order_.Depth() == 0;
    const int object = order_.PushClip(true);
    OpenScope(top, object, RectOf(area));
  }
  void EndScope() {
    order_.EndScope();
    Close();
  }

 private:
  enum class Opened { Clip, Scope, Inside };

  // Counts the object; false when it lies inside a region being rasterised
  // or past the page's limit.
  bool TopObject() {
    const bool top = order_.Depth() == 0;
    const int object = order_.Object();
    // object_ keeps the number for Flatten, which records it in the region request.
    object_ = object;
    Counted(object);
    return top && !out_.overflow;
  }

  void Counted(int object) {
    // Going past maxObjects sets overflow. Progress is reported at each multiple of progressEvery
    // (50000, 100000, … by default), and reported_ stops one number being reported twice.
    // progressEvery must be nonzero for the modulo.
    if (object > limits_.maxObjects) Overflow();
    if (progress_ && object != reported_ && object % limits_.progressEvery == 0) progress_(reported_ = object);
  }

  void Overflow() {
    out_.overflow = true;
    // The abort flag asks MuPDF to stop running the page. After overflow, Add and Flatten add
    // nothing more.
    if (cookie_) cookie_->abort = 1;
  }

  template <class Bounds, class MakeClip>
  void PushClip(bool inexpressible, Bounds bounds, MakeClip makeClip) {
    const bool top = order_.Depth() == 0;
    const int object = order_.PushClip(inexpressible);
    object_ = object;
    Counted(object);
    // A push below a scope or after overflow is still recorded as Inside, so that each later Close
    // pops its own entry and the stack stays balanced.
    if (!top || out_.overflow) return opened_.push_back(Opened::Inside);
    if (inexpressible) return OpenScope(true, object, bounds());
    // An expressible top-level clip narrows the clip bounds and emits a PushClipOp; the matching
    // Close pops both.
    scissors_.push_back(Intersect(scissors_.back(), bounds()));
    opened_.push_back(Opened::Clip);
    Add(makeClip());
  }

  void OpenScope(bool top, int object, const Rect& area) {
    // One scopeObject_/scopeArea_ pair is kept: a push seen while Depth() is nonzero is marked
    // Inside and leaves the pair alone.
    if (!top || out_.overflow) return opened_.push_back(Opened::Inside);
    scopeObject_ = object;
    scopeArea_ = area;
    opened_.push_back(Opened::Scope);
  }

  void Close() {
    if (opened_.empty()) return;
    const Opened what = opened_.back();
    opened_.pop_back();
    if (what == Opened::Clip) {
      if (scissors_.size() > 1) scissors_.pop_back();
      Add(PopClipOp{});
    } else if (what == Opened::Scope) {
      // The region is recorded under the number the scope was opened with.
      object_ = scopeObject_;
      Flatten(scopeArea_);
    }
  }

  // The region of the page the current object covers, rasterised in its place.
  void Flatten(const Rect& area) {
    // The region is cut to the current clip bounds, and one that is empty there adds nothing.
    const Rect visible = Intersect(area, scissors_.back());
    if (Empty(visible) || out_.overflow) return;
    // Past maxRegions the page overflows and is rasterised whole by the reader.
    if (static_cast<int>(out_.regions.size()) >= limits_.maxRegions) return Overflow();
    // The placeholder's index is taken before it is appended, so it points at the ImageOp with a
    // null raster that the reader later replaces.
    out_.regions.push_back({out_.operations.size(), object_, visible});
    out_.operations.push_back(ImageOp{nullptr, visible});
  }

  void Refuse(const std::string& why) {
    // Only the first refusal's reason is kept. The reader throws on it, so the page is not
    // printed.
    if (out_.error.empty()) out_.error = why;
    if (cookie_) cookie_->abort = 1;
  }

  Path TextOutline(const fz_text* text, fz_matrix ctm) {
    Path outline;
    for (const fz_text_span* span = text->head; span; span = span->next) {
      const GlyphTransform t = TransformOf(span, ctm);
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& item = span->items[i];
        if (item.gid < 0 || item.gid > 0xFFFF) continue;
        auto font = fonts_.With(span->font, item.gid);
        const fz_point at = fz_transform_point_xy(item.x, item.y, ctm);
        // A glyph without an outline adds nothing to the clip or stroke.
        if (const Path* em = font->Outline(static_cast<std::uint16_t>(item.gid))) {
          Path placed = PlacedOutline(*em, t, {at.x, at.y});
          outline.insert(outline.end(), placed.begin(), placed.end());
        }
      }
    }
    return outline;
  }

  // For an upright matrix the unit square goes to (e, f)–(e + a, f + d). For example, a = 200, d =
  // -100, e = 50, f = 300 gives {50, 300, 250, 200}.
  static Rect Dest(fz_matrix ctm) { return {ctm.e, ctm.f, ctm.e + ctm.a, ctm.f + ctm.d}; }

  template <class Op>
  void Add(Op op) {
    // Once the page has overflowed, operations are no longer kept.
    if (!out_.overflow) out_.operations.emplace_back(std::move(op));
  }

  fz_context* ctx_;
  PdfFonts& fonts_;
  bool color_;
  PdfPlayLimits limits_;
  fz_cookie* cookie_;
  // A reference: the callback must outlive the Player, which PlayPdfPage ensures for the run.
  const std::function<void(int)>& progress_;
  int reported_ = 0;
  PdfCallOrder order_;
  PdfPagePlay out_;
  std::vector<Rect> scissors_;  // the bounds of the clips in force, the page first
  // One entry per clip or scope push, popped by Close.
  std::vector<Opened> opened_;
  int object_ = 0;
  int scopeObject_ = 0;
  Rect scopeArea_;
};

// ---- The device: MuPDF's calls into the player ------------------------------------
struct PlayerDevice {
  // The MuPDF device must be the first member so a fz_device* can be reinterpreted as the whole
  // struct, which is allocated with its full size.
  fz_device base;
  Player* player;
  std::exception_ptr* failure;
};

// No C++ exception crosses MuPDF's frames: the first one is kept, the
// rest of the page is skipped, and it is thrown again after the run.
template <class Call>
void Guarded(fz_device* dev, Call call) {
  auto* d = reinterpret_cast<PlayerDevice*>(dev);
  // After the first exception every later call returns at once, so the rest of the page is
  // skipped.
  if (*d->failure) return;
  try {
    call(*d->player);
  } catch (...) {
    *d->failure = std::current_exception();
  }
}

fz_device* NewPlayerDevice(fz_context* ctx, Player& player, std::exception_ptr& failure) {
  auto* d = reinterpret_cast<PlayerDevice*>(fz_new_device_of_size(ctx, sizeof(PlayerDevice)));
  d->player = &player;
  d->failure = &failure;
  fz_device& dev = d->base;
  // The lambdas capture nothing, so they convert to the plain function pointers that fz_device's
  // fields hold.
  dev.fill_path = [](fz_context*, fz_device* dev, const fz_path* p, int eo, fz_matrix m, fz_colorspace* cs,
                     const float* c, float a, fz_color_params cp) {
    Guarded(dev, [&](Player& pl) { pl.FillPath(p, eo, m, cs, c, a, cp); });
  };
  dev.stroke_path = [](fz_context*, fz_device* dev, const fz_path* p, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
    Guarded(dev, [&](Player& pl) { pl.StrokePath(p, s, m, cs, c, a, cp); });
  };
  dev.clip_path = [](fz_context*, fz_device* dev, const fz_path* p, int eo, fz_matrix m, fz_rect) {
    Guarded(dev, [&](Player& pl) { pl.ClipPath(p, eo, m); });
  };
  dev.clip_stroke_path = [](fz_context* ctx, fz_device* dev, const fz_path* p, const fz_stroke_state* s,
                            fz_matrix m, fz_rect) {
    // ClipStroke takes bounds that already include the stroke width.
    const fz_rect bounds = fz_bound_path(ctx, p, s, m);
    Guarded(dev, [&](Player& pl) { pl.ClipStroke(bounds); });
  };
  dev.fill_text = [](fz_context*, fz_device* dev, const fz_text* t, fz_matrix m, fz_colorspace* cs, const float* c,
                     float a, fz_color_params cp) {
    Guarded(dev, [&](Player& pl) { pl.FillText(t, m, cs, c, a, cp); });
  };
  dev.stroke_text = [](fz_context*, fz_device* dev, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
    Guarded(dev, [&](Player& pl) { pl.StrokeText(t, s, m, cs, c, a, cp); });
  };
  dev.clip_text = [](fz_context*, fz_device* dev, const fz_text* t, fz_matrix m, fz_rect) {
    Guarded(dev, [&](Player& pl) { pl.ClipText(t, m); });
  };
  dev.clip_stroke_text = [](fz_context* ctx, fz_device* dev, const fz_text* t, const fz_stroke_state* s, fz_matrix m,
                            fz_rect) {
    const fz_rect bounds = fz_bound_text(ctx, t, s, m);
    Guarded(dev, [&](Player& pl) { pl.ClipStroke(bounds); });
  };
  dev.ignore_text = [](fz_context*, fz_device* dev, const fz_text*, fz_matrix) {
    Guarded(dev, [&](Player& pl) { pl.IgnoreText(); });
  };
  dev.fill_shade = [](fz_context*, fz_device* dev, fz_shade* s, fz_matrix m, float, fz_color_params) {
    Guarded(dev, [&](Player& pl) { pl.FillShade(s, m); });
  };
  dev.fill_image = [](fz_context*, fz_device* dev, fz_image* i, fz_matrix m, float a, fz_color_params) {
    Guarded(dev, [&](Player& pl) { pl.FillImage(i, m, a); });
  };
  dev.fill_image_mask = [](fz_context*, fz_device* dev, fz_image* i, fz_matrix m, fz_colorspace* cs, const float* c,
                           float a, fz_color_params cp) {
    Guarded(dev, [&](Player& pl) { pl.FillImageMask(i, m, cs, c, a, cp); });
  };
  dev.clip_image_mask = [](fz_context*, fz_device* dev, fz_image* i, fz_matrix m, fz_rect) {
    Guarded(dev, [&](Player& pl) { pl.ClipImageMask(i, m); });
  };
  dev.pop_clip = [](fz_context*, fz_device* dev) { Guarded(dev, [&](Player& pl) { pl.PopClip(); }); };
  dev.begin_mask = [](fz_context*, fz_device* dev, fz_rect area, int, fz_colorspace*, const float*, fz_color_params) {
    Guarded(dev, [&](Player& pl) { pl.BeginMask(area); });
  };
  dev.end_mask = [](fz_context*, fz_device*) {};
  dev.begin_group = [](fz_context*, fz_device* dev, fz_rect area, fz_colorspace*, int, int, int, float) {
    Guarded(dev, [&](Player& pl) { pl.BeginScope(area); });
  };
  dev.end_group = [](fz_context*, fz_device* dev) { Guarded(dev, [&](Player& pl) { pl.EndScope(); }); };
  // A tiling pattern is rasterised with what it fills: its cell need not be run here.
  dev.begin_tile = [](fz_context*, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int) {
    // The infinite area is narrowed to the current clip bounds by Flatten when the scope closes.
    Guarded(dev, [&](Player& pl) { pl.BeginScope(fz_infinite_rect); });
    return 1;
  };
  dev.end_tile = [](fz_context*, fz_device* dev) { Guarded(dev, [&](Player& pl) { pl.EndScope(); }); };
  return &dev;
}

// Runs the page; MuPDF's own error is answered as text ("" when none).
std::string RunPage(fz_context* ctx, fz_page* page, fz_device* dev, fz_matrix ctm, fz_cookie* cookie) {
  char message[256] = "";
  fz_try(ctx) {
    // The device is closed inside the same fz_try, so its errors are caught too. The message is
    // cut to 255 characters.
    fz_run_page(ctx, page, dev, ctm, cookie);
    fz_close_device(ctx, dev);
  }
  fz_catch(ctx) std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
  return message;
}

}  // namespace

bool PdfTextNeedsRaster(const fz_text* text) {
  // Any span whose font has Type 3 procedures is enough.
  for (const fz_text_span* span = text->head; span; span = span->next)
    if (span->font && span->font->t3procs) return true;
  return false;
}

PdfPagePlay PlayPdfPage(fz_context* ctx, fz_page* page, fz_matrix ctm, const Rect& pageArea, PdfFonts& fonts,
                        bool color, const std::function<void(int)>& progress, const PdfPlayLimits& limits) {
  // The cookie starts zeroed; Player sets abort in it on overflow or refusal.
  fz_cookie cookie{};
  Player player(ctx, pageArea, fonts, color, limits, &cookie, progress);
  std::exception_ptr failure;
  fz_device* dev = NewPlayerDevice(ctx, player, failure);
  const std::string error = RunPage(ctx, page, dev, ctm, &cookie);
  // The device is dropped before any rethrow, so it does not outlive the run.
  fz_drop_device(ctx, dev);
  if (failure) std::rethrow_exception(failure);
  PdfPagePlay& out = player.Result();
  // MuPDF's error is reported only when the run was not stopped on purpose: no refusal, no
  // overflow, no abort.
  if (!error.empty() && out.error.empty() && !out.overflow && !cookie.abort)
    out.warnings.push_back("drawn as far as it could be read: " + error);
  // The count of damaged objects is added only when there is no other warning.
  if (cookie.errors > 0 && out.warnings.empty())
    out.warnings.push_back(std::to_string(cookie.errors) + " damaged object(s) left out");
  // out is a reference into the player, so std::move is needed to avoid copying the operations.
  return std::move(out);
}

}  // namespace k460::print
