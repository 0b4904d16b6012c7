// The still part kept in a texture of the window's size: glBlitFramebuffer both ways, with the
// bindings and the scissor test SDL's renderer believes in put back after each copy.
#include "platform/sdl/stilllayer.h"

#include <SDL.h>

#include <type_traits>

namespace plat::sdl {

namespace {

// The few GL names used here (from the GL 3.0 / ARB_framebuffer_object headers).
constexpr unsigned kFramebuffer = 0x8D40, kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
constexpr unsigned kReadBinding = 0x8CAA, kDrawBinding = 0x8CA6;
constexpr unsigned kTexture2d = 0x0DE1, kTextureBinding2d = 0x8069, kActiveTexture = 0x84E0;
constexpr unsigned kTexture0 = 0x84C0, kRgba = 0x1908, kBgra = 0x80E1, kUnsignedByte = 0x1401;
constexpr unsigned kColorAttachment0 = 0x8CE0, kComplete = 0x8CD5;
constexpr unsigned kColorBit = 0x4000, kNearest = 0x2600, kScissorTest = 0x0C11;

}  // namespace

struct StillLayer::Gl {
  void (*genFramebuffers)(int, unsigned*);
  void (*deleteFramebuffers)(int, const unsigned*);
  void (*bindFramebuffer)(unsigned, unsigned);
  void (*genTextures)(int, unsigned*);
  void (*deleteTextures)(int, const unsigned*);
  void (*bindTexture)(unsigned, unsigned);
  void (*activeTexture)(unsigned);
  void (*texImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
  void (*framebufferTexture2D)(unsigned, unsigned, unsigned, unsigned, int);
  unsigned (*checkFramebufferStatus)(unsigned);
  void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned);
  void (*getIntegerv)(unsigned, int*);
  unsigned char (*isEnabled)(unsigned);
  void (*enable)(unsigned);
  void (*disable)(unsigned);

  // Runs `copy` with the layer bound for reading or drawing, the scissor test off, and puts
  // back what was bound and enabled.
  template <class F>
  void around(F copy) const {
    int read = 0, draw = 0;
    getIntegerv(kReadBinding, &read);
    getIntegerv(kDrawBinding, &draw);
    const bool scissor = isEnabled(kScissorTest) != 0;
    if (scissor) disable(kScissorTest);
    copy();
    if (scissor) enable(kScissorTest);
    bindFramebuffer(kReadFramebuffer, static_cast<unsigned>(read));
    bindFramebuffer(kDrawFramebuffer, static_cast<unsigned>(draw));
  }
};

std::unique_ptr<StillLayer> StillLayer::find(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      SDL_strcmp(info.name, "opengl") != 0 || !SDL_GL_GetCurrentContext() ||
      !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) {
    return nullptr;
  }
  auto gl = std::make_unique<Gl>();
  bool all = true;
  auto look = [&all](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
    all = all && fn != nullptr;
  };
  look(gl->genFramebuffers, "glGenFramebuffers");
  look(gl->deleteFramebuffers, "glDeleteFramebuffers");
  look(gl->bindFramebuffer, "glBindFramebuffer");
  look(gl->genTextures, "glGenTextures");
  look(gl->deleteTextures, "glDeleteTextures");
  look(gl->bindTexture, "glBindTexture");
  look(gl->activeTexture, "glActiveTexture");
  look(gl->texImage2D, "glTexImage2D");
  look(gl->framebufferTexture2D, "glFramebufferTexture2D");
  look(gl->checkFramebufferStatus, "glCheckFramebufferStatus");
  look(gl->blitFramebuffer, "glBlitFramebuffer");
  look(gl->getIntegerv, "glGetIntegerv");
  look(gl->isEnabled, "glIsEnabled");
  look(gl->enable, "glEnable");
  look(gl->disable, "glDisable");
  if (!all) return nullptr;
  return std::unique_ptr<StillLayer>(new StillLayer(std::move(gl)));
}

StillLayer::StillLayer(std::unique_ptr<Gl> gl) : gl_(std::move(gl)) {}

StillLayer::~StillLayer() { release(); }

void StillLayer::release() {
  if (fbo_) gl_->deleteFramebuffers(1, &fbo_);
  if (tex_) gl_->deleteTextures(1, &tex_);
  fbo_ = tex_ = 0;
  w_ = h_ = 0;
}

bool StillLayer::take(int w, int h) {
  if (!holds(w, h)) {
    release();
    // BGRA bytes like the window's back buffer, so that copies between the two are plain
    // copies of rows; SDL's texture unit and binding are put back.
    int unit = 0, was = 0;
    gl_->getIntegerv(kActiveTexture, &unit);
    gl_->activeTexture(kTexture0);
    gl_->getIntegerv(kTextureBinding2d, &was);
    gl_->genTextures(1, &tex_);
    gl_->bindTexture(kTexture2d, tex_);
    gl_->texImage2D(kTexture2d, 0, static_cast<int>(kRgba), w, h, 0, kBgra, kUnsignedByte, nullptr);
    gl_->bindTexture(kTexture2d, static_cast<unsigned>(was));
    gl_->activeTexture(static_cast<unsigned>(unit));
    gl_->genFramebuffers(1, &fbo_);
    bool complete = false;
    gl_->around([&] {
      gl_->bindFramebuffer(kFramebuffer, fbo_);
      gl_->framebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2d, tex_, 0);
      complete = gl_->checkFramebufferStatus(kFramebuffer) == kComplete;
    });
    if (!complete || tex_ == 0) {
      release();
      return false;
    }
    w_ = w;
    h_ = h;
  }
  // Upside down in GL's terms: the window's rows are kept top row first, and so are the
  // layer's, so that putting a rectangle back is a plain copy of rows.
  gl_->around([&] {
    gl_->bindFramebuffer(kReadFramebuffer, 0);
    gl_->bindFramebuffer(kDrawFramebuffer, fbo_);
    gl_->blitFramebuffer(0, 0, w, h, 0, h, w, 0, kColorBit, kNearest);
  });
  return true;
}

void StillLayer::put(int x, int y, int w, int h) const {
  if (w <= 0 || h <= 0) return;
  const int y0 = h_ - y - h;  // the window's rows in GL's terms, counted from the bottom
  gl_->around([&] {
    gl_->bindFramebuffer(kReadFramebuffer, fbo_);
    gl_->bindFramebuffer(kDrawFramebuffer, 0);
    gl_->blitFramebuffer(x, y + h, x + w, y, x, y0, x + w, y0 + h, kColorBit, kNearest);
  });
}

}  // namespace plat::sdl
