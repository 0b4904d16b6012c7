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

void SdlRenderer::draw(const DrawList& list, int pixelW, int pixelH, Color clear) {
  drawArea(list, pixelW, pixelH, clear, nullptr);
}

void SdlRenderer::drawArea(const DrawList& list, int pixelW, int pixelH, Color clear,
                           const SDL_Rect* clip) {
  const bool canvas = useCanvas(pixelW, pixelH);
  if (!canvas) clip = nullptr;
  SDL_SetRenderDrawColor(r_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
  if (clip) {
    // Clearing ignores the clip: the area is painted over instead.
    SDL_RenderSetClipRect(r_, clip);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r_, clip);
  } else {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
  }
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  for (const DrawBatch& b : list.batches()) {
    SDL_Texture* tex = b.texture ? textureFor(*b.texture) : nullptr;
    if (b.texture && !tex) continue;
    verts.resize(b.vertices.size());
    for (size_t i = 0; i < b.vertices.size(); ++i) {
      const Vertex& v = b.vertices[i];
      verts[i].position = SDL_FPoint{v.x, v.y};
      verts[i].color = SDL_Color{to8(v.color.r), to8(v.color.g), to8(v.color.b), to8(v.color.a)};
      verts[i].tex_coord = SDL_FPoint{v.u, v.v};
    }
    idx.assign(b.indices.begin(), b.indices.end());
    if (tex) {
      SDL_SetTextureBlendMode(tex, sdlBlend(b.blend));
    } else {
      SDL_SetRenderDrawBlendMode(r_, sdlBlend(b.blend));
    }
    SDL_RenderGeometry(r_, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }
  if (canvas) {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderTarget(r_, nullptr);
    SDL_RenderCopy(r_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(r_);
}

}  // namespace plat::sdl
