// The headless backend: a runtime on a virtual clock that moves only when told to, no window
// and no sound card; its screenshots are painted by the window's own painter.
#pragma once

#include <memory>
#include <string>

#include "platform/paint/offscreenpainter.h"
#include "platform/runtime.h"

namespace plat {

class VirtualMixer;

class HeadlessHost {
 public:
  // `mixer` may be null (the host's virtual mixer), and `http` too (no network at all). Each
  // frame waits for the web requests started before it (an answer comes in the frame after its
  // request, whatever the machine's speed); a runtime that may not use the network reaches
  // only this machine.
  HeadlessHost(const RuntimeConfig& cfg, std::unique_ptr<Mixer> mixer = nullptr,
               std::unique_ptr<HttpClient> http = nullptr);
  Runtime& runtime() { return *rt_; }
  // The host's own virtual mixer, or null when it was given another one.
  VirtualMixer* virtualMixer() { return virtualMixer_; }
  // Renders the current frame at the content scale and returns it.
  const Pixmap& render();
  bool screenshot(const std::string& path, std::string* error = nullptr);

 private:
  std::unique_ptr<Runtime> rt_;
  VirtualMixer* virtualMixer_ = nullptr;
  OffscreenPainter renderer_;
  DrawList list_;
};

}  // namespace plat
