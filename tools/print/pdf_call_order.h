// Numbers the calls MuPDF makes on a device while it runs a page, so that
// two runs of the same page (the player's and the one that rasterises a
// region of it) agree on which object is which. An object is a call made
// outside any group, soft mask or tiling pattern; everything inside one of
// those belongs to the object that opened it.
#pragma once

#include <vector>

namespace k460::print {

class PdfCallOrder {
 public:
  // A drawing call, or a clip that will be popped: answers its object's number (from 1).
  int Object() { return depth_ == 0 ? ++count_ : count_; }
  // A clip the device context cannot express (a soft mask, a stroked or
  // stencil clip) makes what it clips part of its own object, up to its pop.
  int PushClip(bool inexpressible) {
    const int object = Object();
    open_.push_back({object, inexpressible ? Kind::Scope : Kind::Clip});
    if (inexpressible) ++depth_;
    return object;
  }
  int BeginScope() {
    const int object = Object();
    open_.push_back({object, Kind::Scope});
    ++depth_;
    return object;
  }
  // The number of the object that opened what this pop or end closes (0: nothing open).
  int PopClip() { return Close(); }
  int EndScope() { return Close(); }

  int Depth() const { return depth_; }
  int Count() const { return count_; }

 private:
  enum class Kind { Clip, Scope };
  struct Open {
    int object;
    Kind kind;
  };
  int Close() {
    // A pop meets its own push: a mismatched nest (a damaged file) closes the innermost.
    if (open_.empty()) return 0;
    const Open top = open_.back();
    open_.pop_back();
    if (top.kind == Kind::Scope && depth_ > 0) --depth_;
    return top.object;
  }

  int count_ = 0;
  int depth_ = 0;
  std::vector<Open> open_;
};

}  // namespace k460::print
