// SDL geometry rendering of a DrawList.
#include "platform/sdl/sdlrenderer.h"

#include <vector>

namespace plat::sdl {

namespace {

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

Uint8 to8(float v) {
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  return static_cast<Uint8>(v * 255.0f + 0.5f);
}

}  // namespace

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
  if (copy_ && canvas_) {
    SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  }
}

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

int SdlRenderer::cull(const Span& s, const SDL_Rect& clip) {
  // A pixel of margin: the rectangle's edge pixels are drawn by triangles that only touch it.
  const float x0 = static_cast<float>(clip.x) - 1, y0 = static_cast<float>(clip.y) - 1;
  const float x1 = static_cast<float>(clip.x + clip.w) + 1;
  const float y1 = static_cast<float>(clip.y + clip.h) + 1;
  const SDL_Vertex* v = verts_.data() + s.firstVertex;
  const int* idx = idx_.data() + s.firstIndex;
  culled_.clear();
  for (size_t t = 0; t + 2 < s.indexCount; t += 3) {
    const SDL_FPoint& a = v[idx[t]].position;
    const SDL_FPoint& b = v[idx[t + 1]].position;
    const SDL_FPoint& c = v[idx[t + 2]].position;
    const bool outside = (a.x < x0 && b.x < x0 && c.x < x0) || (a.x > x1 && b.x > x1 && c.x > x1) ||
                         (a.y < y0 && b.y < y0 && c.y < y0) || (a.y > y1 && b.y > y1 && c.y > y1);
    if (!outside) culled_.insert(culled_.end(), idx + t, idx + t + 3);
  }
  return static_cast<int>(culled_.size());
}

void SdlRenderer::drawBatches(const DrawList& list, const SDL_Rect* clip) {
  const auto batches = list.batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    const DrawBatch& b = batches[i];
    const Span& s = spans_[i];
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
    const int* idx = idx_.data() + s.firstIndex;
    int count = static_cast<int>(s.indexCount);
    if (clip && !(s.box.xMin >= clip->x && s.box.yMin >= clip->y &&
                  s.box.xMax <= clip->x + clip->w && s.box.yMax <= clip->y + clip->h)) {
      count = cull(s, *clip);
      if (count == 0) continue;
      idx = culled_.data();
    }
    SDL_RenderGeometry(r_, tex, verts_.data() + s.firstVertex, static_cast<int>(s.vertexCount), idx,
                       count);
  }
}

void SdlRenderer::draw(const DrawList& list, int pixelW, int pixelH, Color clear) {
  drawArea(list, pixelW, pixelH, clear, {});
}

void SdlRenderer::drawArea(const DrawList& list, int pixelW, int pixelH, Color clear,
                           std::span<const PixelRect> damage) {
  const bool canvas = !copy_ && useCanvas(pixelW, pixelH);
  if (!copy_ && !canvas) damage = {};
  convert(list);
  SDL_SetRenderDrawColor(r_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
  if (damage.empty()) {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    drawBatches(list, nullptr);
  }
  for (const PixelRect& d : damage) {
    // Clearing ignores the clip: the rectangle is painted over instead.
    const SDL_Rect clip{d.x, d.y, d.w, d.h};
    SDL_RenderSetClipRect(r_, &clip);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r_, &clip);
    drawBatches(list, &clip);
  }
  SDL_RenderSetClipRect(r_, nullptr);
  if (copy_) {
    // The back buffer keeps the whole frame: only the drawn rectangles go to the window.
    SDL_RenderFlush(r_);
    if (damage.empty()) copy_->copy(0, 0, pixelW, pixelH, pixelH);
    for (const PixelRect& d : damage) copy_->copy(d.x, d.y, d.w, d.h, pixelH);
    return;
  }
  if (canvas) {
    SDL_SetRenderTarget(r_, nullptr);
    SDL_RenderCopy(r_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(r_);
}

}  // namespace plat::sdl
