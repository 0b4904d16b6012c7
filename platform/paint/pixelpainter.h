// Our own painter for a window drawn on the processor: a frame's triangles into 32-bit pixels
// (0xXXRRGGBB words, as a desktop window's shared-memory surface holds them), inside a few
// clip rectangles, as the GPU path draws them: smooth (bilinear) texture sampling with the
// edges clamped, vertex colours, a top-left fill rule on a 1/16 pixel grid (a shared edge is
// drawn once, so the two triangles of a quad leave no seam), and the blend modes. Textures
// are kept premultiplied, eight bits a channel, beside the texture itself. All integer work
// per pixel; no threads, no allocation once a texture is known.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/drawlist.h"
#include "platform/paint/paintcrew.h"

namespace plat {

// Pixels to paint into: `width` × `height`, rows `pitch` words apart.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;
  uint32_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
};

class PixelPainter {
 public:
  PixelPainter() = default;
  PixelPainter(const PixelPainter&) = delete;
  PixelPainter& operator=(const PixelPainter&) = delete;

  // Paints `r` (clipped to the target) in the opaque colour `c`.
  static void fill(const PixelTarget& t, PixelRect r, Color c);
  // Copies `r` (clipped to both) from `from` to `to`, which have the same size.
  static void copy(const PixelTarget& from, const PixelTarget& to, PixelRect r);
  // Paints the triangles of `list` from place `from` up to place `to` over what the target
  // holds, each one only inside `clips` (rectangles that must not overlap, or the overlap is
  // blended twice) and inside its batch's clip.
  void paint(const DrawList& list, DrawPos from, DrawPos to, const PixelTarget& target,
             std::span<const PixelRect> clips);
  // Makes the painter's copy of every texture the triangles from `from` to `to` sample, so
  // that paints of them in rectangles apart may then run at the same time.
  void prepare(const DrawList& list, DrawPos from, DrawPos to);

  // A texture as the painter samples it: premultiplied 0xAARRGGBB texels.
  struct Texels {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::vector<int> first, last;  // each row's first and last texel that is not transparent
  };

 private:
  static constexpr size_t kClipsAtOnce = 24;
  // paint, for at most kClipsAtOnce clips inside the target.
  void paintIn(const DrawList& list, DrawPos from, DrawPos to, const PixelTarget& target,
               std::span<const PixelRect> clips);
  const Texels* texelsOf(const Texture& t);
};

// Frames painted over the frame before, as a window that keeps its pixels shows them: only
// inside the damage, with the still part of the frames (see StillPart) kept in a copy of the
// pixels and copied back under the damage instead of painted again layer by layer.
class FramePainter {
 public:
  FramePainter();
  // Paints of at least this many pixels are shared out among a few threads, in bands of rows.
  static constexpr long kCrewPixels = 100000;
  // Paints `list` into `target`, only inside the rectangles of `damage` when it holds any and
  // the target still holds the last frame painted (the rest keeps it), and says in `painted`
  // which rectangles changed. `still` says whether the frame's first triangles are to be kept
  // (`make`) or are kept already (`use`). False when a still part that was to be kept or
  // used could not be.
  bool paint(const DrawList& list, const PixelTarget& target, Color clear,
             std::span<const PixelRect> damage, StillPart::Plan still);
  std::span<const PixelRect> painted() const { return pieces_; }
  // The target no longer holds the last frame (a new window surface): the next is whole.
  void forget() { known_ = false; }

 private:
  // The painter's paint, shared out among the crew when it is large.
  void paintRects(const DrawList& list, DrawPos from, DrawPos to, const PixelTarget& target,
                  std::span<const PixelRect> rects);
  PixelPainter painter_;
  PaintCrew crew_;
  std::vector<std::vector<PixelRect>> bands_;
  std::vector<uint32_t> still_;  // the kept still part, width_ × height_
  int width_ = 0, height_ = 0;   // the target the last frame went to
  const uint32_t* pixels_ = nullptr;
  DrawPos stillUpTo_;
  bool stillKept_ = false;
  bool known_ = false;
  std::vector<PixelRect> pieces_;
};

}  // namespace plat
