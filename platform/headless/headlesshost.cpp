// Headless runtime construction and screenshots.
#include "platform/headless/headlesshost.h"

#include <cmath>

#include "platform/headless/virtualmixer.h"
#include "platform/sdl/imageio.h"

namespace plat {

// Assembles the services, hands them to a runtime, and later turns that runtime's current state
// into pixels. The order matters: the default mixer is created before the runtime that takes it
// over, but can only be attached to the log and clock once that runtime exists. Rendering reuses
// one draw list and one renderer.
HeadlessHost::HeadlessHost(const RuntimeConfig& cfg, std::unique_ptr<Mixer> mixer,
                           std::unique_ptr<HttpClient> http) {
  Services s;
  s.decoder = sdl::makeImageDecoder();
  s.rasterizer = sdl::makeTextRasterizer();
  // Without a mixer of its own the game hears nothing but still waits for its sounds to end.
  if (!mixer) {
    auto vm = std::make_unique<VirtualMixer>();
    // Keeps a plain pointer before ownership moves into the services.
    virtualMixer_ = vm.get();
    mixer = std::move(vm);
  }
  s.mixer = std::move(mixer);
  s.system = makeRecordingSystem();
  s.http = std::move(http);
  RuntimeConfig c = cfg;
  c.awaitNetwork = true;
  rt_ = std::make_unique<Runtime>(c, std::move(s));
  if (virtualMixer_) {
    Runtime* rt = rt_.get();
    virtualMixer_->attach(rt->log, [rt] { return rt->now(); });
  }
}

// The returned reference shows the newest frame: the next render() or screenshot() replaces its
// content.
const Pixmap& HeadlessHost::render() {
  const RuntimeConfig& c = rt_->config();
  const int w = static_cast<int>(std::lround(c.contentWidth * c.contentScale));
  const int h = static_cast<int>(std::lround(c.contentHeight * c.contentScale));
  const Viewport vp = Viewport::letterbox(w, h, c.contentWidth, c.contentHeight);
  rt_->buildFrame(list_, vp);
  renderer_.draw(list_, w, h, Color{0, 0, 0, 1});
  return renderer_.frame();
}

bool HeadlessHost::screenshot(const std::string& path, std::string* error) {
  return sdl::savePng(render(), path, error);
}

}  // namespace plat
