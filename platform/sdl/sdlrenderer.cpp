// SDL geometry rendering of a DrawList.
#include "platform/sdl/sdlrenderer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/sdl/x11guard.h"

namespace plat::sdl {

namespace {

// Turns a DrawList into SDL geometry calls and shows the result, whole or only inside damaged
// rectangles. Each frame is first flattened by convert() into shared vertex, index and span
// arrays, which drawBatches() then reads, so convert() has to run before it. drawArea() picks the
// path: drawing over a kept still layer, drawing in the back buffer and copying rectangles out, or
// drawing on a canvas that is presented whole. SDL textures are made on first use and stored on
// the Texture itself through this holder, which destroys them with its last reference.
struct TexHolder {
  SDL_Texture* tex = nullptr;
  ~TexHolder() {
    if (tex) SDL_DestroyTexture(tex);
  }
};

SDL_BlendMode sdlBlend(BlendMode b) {
  switch (b) {
    case BlendMode::add:
      return SDL_BLENDMODE_ADD;
    case BlendMode::multiply:
      return SDL_BLENDMODE_MUL;
    case BlendMode::screen:
      return SDL_BLENDMODE_ADD;
    default:
      return SDL_BLENDMODE_BLEND;
  }
}

// Clamps to 0..1, then rounds to nearest by adding a half before the cast truncates: 0.5 gives
// 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
Uint8 to8(float v) {
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  return static_cast<Uint8>(v * 255.0f + 0.5f);
}

}  // namespace

// The result is cached on the texture together with its owner, so another renderer's entry is
// replaced rather than used. A failed creation is cached too: the holder then has a null `tex`,
// and later calls return null without trying again.
SDL_Texture* SdlRenderer::textureFor(const Texture& t) {
  if (t.backendOwner == this && t.backendData) {
    return static_cast<TexHolder*>(t.backendData.get())->tex;
  }
  Pixmap px = t.pixels();
  bleedTransparentEdges(px);
  auto holder = std::make_shared<TexHolder>();
  holder->tex =
      SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
  if (holder->tex) {
    SDL_UpdateTexture(holder->tex, nullptr, px.rgba.data(), px.width * 4);
    SDL_SetTextureScaleMode(holder->tex, SDL_ScaleModeLinear);
  }
  t.backendData = holder;
  t.backendOwner = this;
  return holder->tex;
}

SdlRenderer::~SdlRenderer() {
  if (canvas_) SDL_DestroyTexture(canvas_);
}

void SdlRenderer::presentByCopy(std::unique_ptr<GlxCopy> copy) {
  copy_ = std::move(copy);
  // The still layer depends on a back buffer that keeps its contents, so it exists only along with
  // `copy_`. The canvas is dropped below because drawArea() does not use one while copying.
  still_ = copy_ ? StillLayer::find(r_) : nullptr;
  stillKept_ = false;
  if (copy_ && canvas_) {
    SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  }
}

// Makes the canvas the render target, recreating it when the size changes. A new canvas holds
// nothing of the frame before, so a call that changes the size needs empty damage. A failed
// creation sets `noCanvas_`, and creation is not tried again.
bool SdlRenderer::useCanvas(int pixelW, int pixelH) {
  if (noCanvas_) return false;
  if (!canvas_ || canvasW_ != pixelW || canvasH_ != pixelH) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ =
        SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixelW, pixelH);
    canvasW_ = pixelW;
    canvasH_ = pixelH;
    if (!canvas_) {
      noCanvas_ = true;
      return false;
    }
    // The canvas replaces the window's pixels one for one at the same size, so neither blending
    // nor smoothing may alter them.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
  }
  return SDL_SetRenderTarget(r_, canvas_) == 0;
}

void SdlRenderer::convert(const DrawList& list) {
  verts_.clear();
  idx_.clear();
  spans_.clear();
  for (const DrawBatch& b : list.batches()) {
    // Indices stay relative to their own batch. After a batch of 4 vertices and 6 indices, the
    // next span starts at vertex 4 and index 6, yet its indices still count from 0; whoever draws
    // must offset the vertex pointer by `firstVertex`.
    Span s{verts_.size(), b.vertices.size(), idx_.size(), b.indices.size(), Bounds{}};
    for (const Vertex& v : b.vertices) {
      s.box.add(v.x, v.y);
      verts_.push_back(
          SDL_Vertex{SDL_FPoint{v.x, v.y},
                     SDL_Color{to8(v.color.r), to8(v.color.g), to8(v.color.b), to8(v.color.a)},
                     SDL_FPoint{v.u, v.v}});
    }
    idx_.insert(idx_.end(), b.indices.begin(), b.indices.end());
    spans_.push_back(s);
  }
}

int SdlRenderer::cull(const Span& s, size_t first, size_t last, const SDL_Rect& clip) {
  // A pixel of margin: the rectangle's edge pixels are drawn by triangles that only touch it.
  const float x0 = static_cast<float>(clip.x) - 1, y0 = static_cast<float>(clip.y) - 1;
  const float x1 = static_cast<float>(clip.x + clip.w) + 1;
  const float y1 = static_cast<float>(clip.y + clip.h) + 1;
  const SDL_Vertex* v = verts_.data() + s.firstVertex;
  const int* idx = idx_.data() + s.firstIndex;
  culled_.clear();
  for (size_t t = first; t + 2 < last; t += 3) {
    const SDL_FPoint& a = v[idx[t]].position;
    const SDL_FPoint& b = v[idx[t + 1]].position;
    const SDL_FPoint& c = v[idx[t + 2]].position;
    // A triangle is dropped only when all three corners lie beyond the same side. With clip x = 10
    // and w = 20 the limits are 9 and 31, so corners at x = 5, 7 and 8 drop it. One that passes
    // diagonally by a corner may stay; the clip rectangle handles it.
    const bool outside = (a.x < x0 && b.x < x0 && c.x < x0) || (a.x > x1 && b.x > x1 && c.x > x1) ||
                         (a.y < y0 && b.y < y0 && c.y < y0) || (a.y > y1 && b.y > y1 && c.y > y1);
    if (!outside) culled_.insert(culled_.end(), idx + t, idx + t + 3);
  }
  return static_cast<int>(culled_.size());
}

void SdlRenderer::drawBatches(const DrawList& list, const SDL_Rect* area, DrawPos from,
                              DrawPos to) {
  const auto batches = list.batches();
  // The clip set on the renderer: the area drawn in, cut to a clipped batch's own clip.
  const SDL_Rect* set = area;
  SDL_Rect cut{};
  for (size_t i = from.batch; i < batches.size() && i <= to.batch; ++i) {
    const DrawBatch& b = batches[i];
    const Span& s = spans_[i];
    const size_t first = i == from.batch ? from.index : 0;
    const size_t last = i == to.batch ? std::min(to.index, s.indexCount) : s.indexCount;
    if (first >= last) continue;
    const SDL_Rect* clip = area;
    if (b.clip) {
      PixelRect r = *b.clip;
      if (area) r = intersect(r, PixelRect{area->x, area->y, area->w, area->h});
      if (r.empty()) continue;
      cut = SDL_Rect{r.x, r.y, r.w, r.h};
      clip = &cut;
    }
    if (clip == &cut || set != area) {
      SDL_RenderSetClipRect(r_, clip);
      set = clip;
    }
    // A batch wholly outside the rectangle would only be thrown away by the clip.
    if (clip && (s.box.xMax < clip->x || s.box.yMax < clip->y || s.box.xMin > clip->x + clip->w ||
                 s.box.yMin > clip->y + clip->h)) {
      continue;
    }
    SDL_Texture* tex = b.texture ? textureFor(*b.texture) : nullptr;
    if (b.texture && !tex) continue;
    if (tex) {
      SDL_SetTextureBlendMode(tex, sdlBlend(b.blend));
    } else {
      SDL_SetRenderDrawBlendMode(r_, sdlBlend(b.blend));
    }
    const int* idx = idx_.data() + s.firstIndex + first;
    int count = static_cast<int>(last - first);
    if (clip && !(s.box.xMin >= clip->x && s.box.yMin >= clip->y &&
                  s.box.xMax <= clip->x + clip->w && s.box.yMax <= clip->y + clip->h)) {
      count = cull(s, first, last, *clip);
      if (count == 0) continue;
      idx = culled_.data();
    }
    SDL_RenderGeometry(r_, tex, verts_.data() + s.firstVertex, static_cast<int>(s.vertexCount), idx,
                       count);
  }
  if (set != area) SDL_RenderSetClipRect(r_, area);
}

void SdlRenderer::draw(const DrawList& list, int pixelW, int pixelH, Color clear) {
  drawArea(list, pixelW, pixelH, clear, {});
}

bool SdlRenderer::drawArea(const DrawList& list, int pixelW, int pixelH, Color clear,
                           std::span<const PixelRect> damage, StillPart::Plan still) {
  if (wholeNext_) {
    damage = {};
    still = {};
  }
  if (copy_ && still_ && still.step != StillPart::Step::none) {
    return drawOverStill(list, pixelW, pixelH, clear, damage, still);
  }
  stillKept_ = false;
  const bool canvas = !copy_ && useCanvas(pixelW, pixelH);
  // With neither a copying back buffer nor a canvas, nothing holds the last frame after a swap, so
  // partial damage cannot be honoured.
  if (!copy_ && !canvas) damage = {};
  convert(list);
  const DrawPos end{list.batches().size(), 0};
  SDL_SetRenderDrawColor(r_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
  if (damage.empty()) {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    drawBatches(list, nullptr, {}, end);
  }
  for (const PixelRect& d : damage) {
    // Clearing ignores the clip: the rectangle is painted over instead.
    const SDL_Rect clip{d.x, d.y, d.w, d.h};
    SDL_RenderSetClipRect(r_, &clip);
    // Set again for each rectangle, since drawBatches() may have changed the mode. Each rectangle
    // starts from an opaque fill, so overlapping ones still come out right.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r_, &clip);
    drawBatches(list, &clip, {}, end);
  }
  SDL_RenderSetClipRect(r_, nullptr);
  if (copy_) {
    // The back buffer keeps the whole frame: only the drawn rectangles go to the window.
    SDL_RenderFlush(r_);
    if (std::exchange(swapOnce_, false)) {
      SDL_RenderPresent(r_);  // a swap: the driver takes the window's new size
      return true;
    }
    if (damage.empty()) copy_->copy(0, 0, pixelW, pixelH, pixelH);
    for (const PixelRect& d : damage) copy_->copy(d.x, d.y, d.w, d.h, pixelH);
    copied();
    return true;
  }
  if (canvas) {
    // The target must be the window again before the canvas can serve as a source.
    SDL_SetRenderTarget(r_, nullptr);
    SDL_RenderCopy(r_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(r_);
  return true;
}

bool SdlRenderer::drawOverStill(const DrawList& list, int pixelW, int pixelH, Color clear,
                                std::span<const PixelRect> damage, StillPart::Plan still) {
  convert(list);
  const DrawPos end{list.batches().size(), 0};
  SDL_RenderSetClipRect(r_, nullptr);
  bool kept = true;
  if (still.step == StillPart::Step::make) {
    // The whole frame, taking the still part from the back buffer on the way.
    SDL_SetRenderDrawColor(r_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
    SDL_RenderClear(r_);
    drawBatches(list, nullptr, {}, still.upTo);
    // SDL queues its drawing; without the flush the layer's direct GL copy would miss triangles
    // still waiting. If take() fails, the frame is still finished and shown, and only the return
    // value tells.
    SDL_RenderFlush(r_);
    kept = still_->take(pixelW, pixelH);
    stillKept_ = kept;
    stillUpTo_ = still.upTo;
    drawBatches(list, nullptr, still.upTo, end);
    SDL_RenderFlush(r_);
    copy_->copy(0, 0, pixelW, pixelH, pixelH);
    copied();
    return kept;
  }
  if (!stillKept_ || stillUpTo_ != still.upTo || !still_->holds(pixelW, pixelH)) {
    stillKept_ = false;
    // The empty plan sends drawArea() down its ordinary path, so this cannot recurse again.
    // Returning false tells the caller that the still part is gone, though the frame was drawn.
    drawArea(list, pixelW, pixelH, clear, damage, {});
    return false;
  }
  const PixelRect whole{0, 0, pixelW, pixelH};
  if (damage.empty()) damage = {&whole, 1};
  // What the still part showed under the damage comes back as it was; the rest is drawn on it,
  // once in each pixel: in rectangles that do not overlap.
  disjoint(damage, pieces_);
  damage = pieces_;
  SDL_RenderFlush(r_);
  for (const PixelRect& d : damage) still_->put(d.x, d.y, d.w, d.h);
  // All pieces are restored before any is drawn, so an overlap would blend twice: white at alpha
  // 0.5 over black would reach 0.75 instead of 0.5. No clear is needed, because the layer was
  // taken from a cleared frame.
  for (const PixelRect& d : damage) {
    const SDL_Rect clip{d.x, d.y, d.w, d.h};
    SDL_RenderSetClipRect(r_, &clip);
    drawBatches(list, &clip, still.upTo, end);
  }
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_RenderFlush(r_);
  for (const PixelRect& d : damage) copy_->copy(d.x, d.y, d.w, d.h, pixelH);
  copied();
  return true;
}

void SdlRenderer::copied() {
  // Just after a resize the driver's back buffer may still have its old size, and the server
  // refuses a copy larger than it. A swap makes the driver take the window's size again; the
  // buffer then holds nothing of the frame before, so the next one is drawn whole.
  const unsigned long refused = refusedImages();
  // Only a change in the count matters: going from 2 to 3 makes drawArea() ignore damage and still
  // plan next time. The flag falls again after a frame whose copies add no refusal.
  wholeNext_ = refused != seenRefused_;
  seenRefused_ = refused;
  if (wholeNext_) {
    stillKept_ = false;
    SDL_RenderPresent(r_);
  }
}

}  // namespace plat::sdl
