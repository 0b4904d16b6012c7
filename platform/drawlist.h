// What a frame draws: batches of coloured, textured triangles in device pixels. The display
// tree writes it; a renderer backend (the GPU renderer or the painter) only consumes it, so
// both draw the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "platform/pixmap.h"

namespace plat {

struct Vertex {
  float x, y;  // device pixels
  float u, v;  // texture coordinates 0..1 (ignored without a texture)
  Color color;
};

// A rectangle of window pixels: its top left corner, its width and its height.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  long area() const { return static_cast<long>(w) * h; }
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// The pixels both rectangles hold (empty when none).
PixelRect intersect(const PixelRect& a, const PixelRect& b);

struct DrawBatch {
  const Texture* texture = nullptr;  // nullptr draws solid vertex colour
  BlendMode blend = BlendMode::normal;
  std::optional<PixelRect> clip;  // the triangles show only inside it (a clipped group's)
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

class DrawList {
 public:
  // Appends triangles, shown only inside the clip set now; merges with the previous batch when
  // texture, blend and clip match.
  void add(const Texture* tex, BlendMode blend, const Vertex* v, size_t nv, const uint32_t* idx,
           size_t ni);
  // The triangles added from now on show only inside `r` (none: anywhere).
  void setClip(std::optional<PixelRect> r) { clip_ = r; }
  std::optional<PixelRect> clip() const { return clip_; }
  // Empties the list (and its clip); the batches keep their storage for the next frame.
  void clear() {
    used_ = 0;
    clip_.reset();
  }
  std::span<const DrawBatch> batches() const { return {batches_.data(), used_}; }
  // The same triangles in the same batches, bit for bit.
  bool operator==(const DrawList& other) const;

 private:
  std::vector<DrawBatch> batches_;  // the first used_ are this frame's
  size_t used_ = 0;
  std::optional<PixelRect> clip_;
};

// A place in a frame's triangles: the indices of batch `batch` from `index` on (a multiple of
// three). Places order as the triangles are drawn.
struct DrawPos {
  size_t batch = 0, index = 0;
  bool operator==(const DrawPos&) const = default;
  bool operator<(const DrawPos& o) const {
    return batch != o.batch ? batch < o.batch : index < o.index;
  }
  bool operator<=(const DrawPos& o) const { return !(o < *this); }
};

// Where a new frame differs from the one on screen: a few pixel rectangles that together hold
// every changed triangle. Boxes close to each other share a rectangle; boxes far apart (two
// jumpers at the two edges of the screen) keep their own, so the pixels between them are
// neither drawn nor presented. Rectangles may overlap; drawing the frame in each of them over
// the last frame still gives the picture a whole redraw gives.
class Damage {
 public:
  static constexpr size_t kMaxRects = 6;
  // What an extra rectangle costs beyond its pixels (a pass over the frame, a copy to the
  // screen), in pixels: two boxes share a rectangle when that draws fewer pixels than this more.
  static constexpr long kRectCost = 64 * 64;
  void clear() {
    count_ = 0;
    first_ = {};
  }
  // Adds the pixels `b` touches (rounded outward, and a pixel more each way for the edge
  // smoothing), clipped to a window of `width` × `height`.
  void add(const Bounds& b, int width, int height);
  std::span<const PixelRect> rects() const { return {rects_.data(), count_}; }
  bool empty() const { return count_ == 0; }
  long area() const;  // the pixels of all rectangles (overlaps counted twice)
  // The first changed triangle, in drawing order: everything drawn before it is as it was.
  DrawPos firstChange() const { return first_; }
  void setFirstChange(DrawPos p) { first_ = p; }

 private:
  void put(PixelRect r);
  std::array<PixelRect, kMaxRects + 1> rects_{};
  size_t count_ = 0;
  DrawPos first_;
};

// The same pixels as `rects` in rectangles that do not overlap (each pixel in one of them),
// into `out`.
void disjoint(std::span<const PixelRect> rects, std::vector<PixelRect>& out);

// The frame a window last presented, to tell whether a newly built one would show anything
// new: a window whose stage did not change presents nothing. It keeps the textures of that
// frame alive, so no texture of a later frame can stand at one of their addresses.
class PresentedFrame {
 public:
  // Whether `next`, drawn at `pixelWidth` × `pixelHeight`, differs from the frame last
  // presented (true before the first).
  bool differs(const DrawList& next, int pixelWidth, int pixelHeight) const;
  // What of the screen `next` changes: false when the whole frame has to be drawn (nothing
  // presented yet, another size, or batches that do not line up with the last frame's);
  // otherwise `damage` holds every triangle that differs, where it was and where it is now,
  // and is empty when nothing does. Drawing the frame only there, over the last one, gives
  // the same picture as drawing it whole.
  bool changedArea(const DrawList& next, int pixelWidth, int pixelHeight, Damage& damage) const;
  // `frame` was presented: it is kept (swapped with the old one, whose storage `frame` takes).
  void presented(DrawList& frame, int pixelWidth, int pixelHeight);
  // The next frame is presented whatever it holds (the window was exposed or resized).
  void forget() { known_ = false; }

 private:
  DrawList frame_;
  std::vector<std::shared_ptr<const Texture>> textures_;
  int width_ = 0, height_ = 0;
  bool known_ = false;
};

// Which first part of the frames stays still under what moves, to be drawn once, kept, and
// copied back under the damage instead of drawn again layer by layer (the backdrop and the
// board under a hopping jumper or a pulsing hint). It is kept once the frames have changed
// only after it for a while (a screen sliding in changes everything at each frame: nothing is
// kept then), and given up at the first frame that changes it or does not line up.
class StillPart {
 public:
  static constexpr int kSettleFrames = 30;  // frames changing only after a place before it is kept
  enum class Step { none, use, make };
  struct Plan {
    Step step = Step::none;
    DrawPos upTo;  // the still part: the triangles before this place
  };
  // The next frame, drawn over the last one: `linedUp` when it lines up with it (as
  // `PresentedFrame::changedArea` tells), `first` its first changed triangle. What to do with
  // the still part while drawing it: nothing, draw over what is kept, or keep it now.
  Plan next(bool linedUp, DrawPos first);
  // What was to be kept could not be: nothing is kept until the frames settle again.
  void lost();

 private:
  bool kept_ = false;
  DrawPos upTo_;  // kept: the still part; else the earliest change since `settled_` began
  int settled_ = 0;
};

// Context handed down the display tree while it draws.
struct DrawContext {
  DrawList& out;
  double pixelsPerPoint = 1;  // for one-pixel edge smoothing
};

// [SECTION] geometry helpers shared by the shapes (antialiased by a one-pixel feathered rim)

// Fills a convex polygon given in local points; `colors` is one colour per point (or one for
// all when it has a single entry). `world` maps local points to device pixels.
void fillConvexAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                  const std::vector<Color>& colors, BlendMode blend);
// Strokes a closed outline with the given width in local points.
void strokeClosedAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                    double width, Color color, BlendMode blend);
// Strokes an open polyline with the given width in local points.
void strokeOpenAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                  double width, Color color, BlendMode blend);
// A textured quad covering the local rectangle (x0,y0)-(x1,y1) with texture window (u0,v0)-(u1,v1).
void texturedQuad(DrawContext& ctx, const Affine& world, const Texture* tex, double x0, double y0,
                  double x1, double y1, float u0, float v0, float u1, float v1, Color color,
                  BlendMode blend);

}  // namespace plat
