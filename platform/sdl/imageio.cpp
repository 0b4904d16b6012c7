// SDL_image and SDL_ttf behind the engine's decoder and rasterizer interfaces.
#include "platform/sdl/imageio.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace plat::sdl {

namespace {

Pixmap fromSurface(SDL_Surface* s) {
  Pixmap out;
  if (!s) return out;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) return out;
  out = Pixmap(conv->w, conv->h);
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    std::memcpy(out.at(0, y),
                static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(conv->w) * 4);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return out;
}

class Decoder : public ImageDecoder {
 public:
  Decoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
  Pixmap decode(const std::string& path) override {
    SDL_Surface* s = IMG_Load(path.c_str());
    Pixmap p = fromSurface(s);
    if (s) SDL_FreeSurface(s);
    return p;
  }
};

class Rasterizer : public TextRasterizer {
 public:
  Rasterizer() { ok_ = TTF_WasInit() > 0 || TTF_Init() == 0; }
  ~Rasterizer() override {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  }
  Pixmap rasterize(const std::string& fontPath, int pixelSize, const std::string& text, int align,
                   int wrapPixels) override {
    Pixmap empty;
    if (!ok_ || text.empty()) return empty;
    std::lock_guard<std::mutex> lock(mu_);
    TTF_Font* f = font(fontPath, pixelSize);
    if (!f) return empty;
    const SDL_Color white{255, 255, 255, 255};
    // Render each "\n" line (wrapped when asked) and stack them with the given alignment.
    std::vector<SDL_Surface*> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      SDL_Surface* s = nullptr;
      if (line.empty()) line = " ";
      if (wrapPixels > 0) {
        s = TTF_RenderUTF8_Blended_Wrapped(f, line.c_str(), white, static_cast<Uint32>(wrapPixels));
      } else {
        s = TTF_RenderUTF8_Blended(f, line.c_str(), white);
      }
      if (s) lines.push_back(s);
    }
    int w = 0, h = 0;
    for (SDL_Surface* s : lines) {
      w = std::max(w, s->w);
      h += s->h;
    }
    if (w == 0 || h == 0) {
      for (SDL_Surface* s : lines) SDL_FreeSurface(s);
      return empty;
    }
    Pixmap out(w, h);
    int y = 0;
    for (SDL_Surface* s : lines) {
      Pixmap p = fromSurface(s);
      const int x0 = align < 0 ? 0 : align > 0 ? w - p.width : (w - p.width) / 2;
      for (int yy = 0; yy < p.height; ++yy) {
        std::memcpy(out.at(x0, y + yy), p.at(0, yy), static_cast<size_t>(p.width) * 4);
      }
      y += s->h;
      SDL_FreeSurface(s);
    }
    return out;
  }

 private:
  TTF_Font* font(const std::string& path, int size) {
    const std::string key = path + "#" + std::to_string(size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
    return f;
  }
  bool ok_ = false;
  std::mutex mu_;
  std::map<std::string, TTF_Font*> fonts_;
};

}  // namespace

std::shared_ptr<ImageDecoder> makeImageDecoder() { return std::make_shared<Decoder>(); }
std::shared_ptr<TextRasterizer> makeTextRasterizer() { return std::make_shared<Rasterizer>(); }

bool savePng(const Pixmap& px, const std::string& path, std::string* error) {
  if (px.width <= 0 || px.height <= 0) {
    if (error) *error = "empty image";
    return false;
  }
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.rgba.data()), px.width, px.height,
                                         32, px.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    if (error) *error = IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace plat::sdl
