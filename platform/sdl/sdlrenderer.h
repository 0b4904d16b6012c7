// The window's renderer: the frame's triangles through SDL_RenderGeometry, with smooth
// (linear) texture scaling. A frame can be drawn again only inside a few rectangles, over the
// last one; what holds the last frame is either the back buffer itself, when the window can
// present rectangles of it (GlxCopy), or else a canvas of the window's size that is then
// presented whole.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/glxcopy.h"
#include "platform/sdl/stilllayer.h"

namespace plat::sdl {

class SdlRenderer : public Renderer {
 public:
  explicit SdlRenderer(SDL_Renderer* r) : r_(r) {}
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void draw(const DrawList& list, int pixelW, int pixelH, Color clear) override;
  // Draws the frame, only inside the rectangles of `damage` (device pixels) when it holds any
  // — the rest keeps the frame before — and presents it. Without a place that keeps the last
  // frame (a driver that cannot draw into a texture) the whole frame is drawn.
  // `still` (see plat::StillPart) says whether the frame's first triangles are to be kept
  // (`make`: drawn, then taken into the still layer) or are kept already (`use`: copied back
  // under the damage); with no still layer (a canvas, a driver that cannot blit) it is ignored.
  // False when a still part that was to be kept could not be.
  bool drawArea(const DrawList& list, int pixelW, int pixelH, Color clear,
                std::span<const PixelRect> damage, StillPart::Plan still = {});
  // From now on frames are drawn straight into the back buffer and presented by copying the
  // drawn rectangles to the window, never swapping. The next frame must be drawn whole.
  void presentByCopy(std::unique_ptr<GlxCopy> copy);
  bool presentsByCopy() const { return copy_ != nullptr; }
  // The next frame, drawn whole, is swapped instead of copied: the driver's back buffer takes
  // a grown window's size only then (copying more than it holds is an X error). The frame
  // after it must be drawn whole again.
  void swapNextFrame() { swapOnce_ = true; }
  // Whether a still part of the frame can be kept beside the back buffer (see drawArea).
  bool keepsStill() const { return still_ != nullptr; }
  // The window did not get all of the last frame: the next one must be drawn and presented
  // whole, even if nothing on the stage changed.
  bool needsWholeFrame() const { return wholeNext_; }

 private:
  SDL_Texture* textureFor(const Texture& t);
  bool useCanvas(int pixelW, int pixelH);
  void convert(const DrawList& list);
  // Draws the triangles from `from` up to `to`, only those reaching into `area` when given, and
  // each clipped batch only inside its clip.
  void drawBatches(const DrawList& list, const SDL_Rect* area, DrawPos from, DrawPos to);
  struct Span;
  // Puts in `culled_` those of a batch's triangles (indices `first` to `last`) that reach into
  // `clip`; returns their indices' count (the clip would throw the others away, after the
  // driver had worked on each).
  int cull(const Span& s, size_t first, size_t last, const SDL_Rect& clip);
  // Draws and presents with the still part of the frame kept (see drawArea).
  bool drawOverStill(const DrawList& list, int pixelW, int pixelH, Color clear,
                     std::span<const PixelRect> damage, StillPart::Plan still);
  // After the copies of a frame: whether the server refused one (see needsWholeFrame).
  void copied();
  SDL_Renderer* r_;
  std::unique_ptr<GlxCopy> copy_;
  bool wholeNext_ = false;
  unsigned long seenRefused_ = 0;  // refusedImages() after the last copy
  std::unique_ptr<StillLayer> still_;
  DrawPos stillUpTo_;  // what the still layer holds: the triangles before this place
  bool stillKept_ = false;
  bool swapOnce_ = false;
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  bool noCanvas_ = false;  // the driver cannot draw into a texture
  // The frame in SDL's terms, every batch's vertices and indices one after the other, kept
  // between frames.
  struct Span {
    size_t firstVertex, vertexCount, firstIndex, indexCount;
    Bounds box;
  };
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::vector<Span> spans_;
  std::vector<int> culled_;
  std::vector<PixelRect> pieces_;  // the damage in rectangles that do not overlap
};

}  // namespace plat::sdl
