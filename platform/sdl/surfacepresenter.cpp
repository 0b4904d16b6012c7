// Painting into SDL's window surface and sending only the painted rectangles.
#include "platform/sdl/surfacepresenter.h"

#include <algorithm>

namespace plat::sdl {

namespace {

bool paintable(const SDL_Surface* s) {
  return s && s->pixels && s->format && s->format->BytesPerPixel == 4 &&
         s->format->Rmask == 0xFF0000u && s->format->Gmask == 0xFF00u &&
         s->format->Bmask == 0xFFu && s->pitch % 4 == 0;
}

}  // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::open(SDL_Window* window) {
  // SDL's own surface, not one it would fake with a texture of a GPU renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!window || !paintable(SDL_GetWindowSurface(window))) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

void SurfacePresenter::size(int& w, int& h) const { SDL_GetWindowSizeInPixels(window_, &w, &h); }

bool SurfacePresenter::drawArea(const DrawList& list, Color clear,
                                std::span<const PixelRect> damage, StillPart::Plan still) {
  // After a resize SDL makes a new surface, which the painter then paints whole.
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  missed_ = !paintable(s);
  if (missed_) {
    painter_.forget();
    return still.step == StillPart::Step::none;
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const bool kept =
      painter_.paint(list, PixelTarget{static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4},
                     clear, damage, still);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  sent_.clear();
  for (const PixelRect& r : painter_.painted()) {
    if (r.w > 0 && r.h > 0) sent_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  }
  if (!sent_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
  }
  return kept;
}

}  // namespace plat::sdl
