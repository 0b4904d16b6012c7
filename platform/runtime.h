// The engine a game runs on: one object that owns the clock, the random generator, the display
// tree, tweens, timers, listeners, touch dispatch, alerts, fonts, files, the mixer and the
// system services. Nothing is global: two runtimes (two games) can live in one process.
//
// One frame (`step`), in this order:
//   1. queued input events (touches, then keys, in arrival order), then a suspend; a touch
//      hides the keys' focus ring, navigation keys go to the focus before the key listeners
//   2. due timers
//   3. tweens (completions in start order), then sprite animation
//   4. per-frame listeners, then the focus ring follows its control
//   5. finished asynchronous work (sound completions, web requests, posted results of worker
//      threads)
// and the host renders afterwards (`buildFrame`).
//
// A headless runtime may skip idle frames (`skipIdleFrames`): when nothing is due before a
// frame (no input, no tween moving, no timer, sound or web request due, every per-frame
// listener quiet), the clock jumps over it. Skipped frames still count: frame n is always at
// n × 1000/60 ms, and the last frame of every `advance` and `stepTo` is stepped, so what a
// script or a replay sees after each command is the same with and without skipping.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/alerts.h"
#include "platform/bitmapfont.h"
#include "platform/clock.h"
#include "platform/displayfactory.h"
#include "platform/drawlist.h"
#include "platform/files.h"
#include "platform/focus.h"
#include "platform/http.h"
#include "platform/listeners.h"
#include "platform/log.h"
#include "platform/mixer.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "platform/touch.h"
#include "platform/tween.h"

namespace plat {

struct RuntimeConfig {
  std::filesystem::path resources;
  std::filesystem::path documents;  // progress (the XDG data folder)
  std::filesystem::path config;     // settings; empty: the documents folder
  std::filesystem::path cache;      // downloads; empty: the documents folder
  uint64_t seed = 1;
  double contentScale = 1;  // device pixels per content point (2 or more picks "@2x" images)
  double contentWidth = 320, contentHeight = 480;
  bool quietLog = false;
  // Off for headless runs and tests: the game then reaches no host but this machine's own
  // (loopback), so runs stay reproducible and send nothing out.
  bool networkAllowed = true;
  // Each frame waits for the web requests started before its asynchronous step, so a request's
  // answer comes in a known frame (headless runs stay reproducible whatever the machine's speed).
  bool awaitNetwork = false;
  // Frames with nothing to do are passed over instead of stepped (headless runs only: the
  // window shows every frame).
  bool skipIdleFrames = false;
};

// Where the content area lands in a window of pixels: uniform scale, centred, bars outside.
struct Viewport {
  int pixelWidth = 320, pixelHeight = 480;
  double scale = 1;
  double offsetX = 0, offsetY = 0;
  static Viewport letterbox(int pixelW, int pixelH, double contentW, double contentH);
  Affine view() const { return Affine::translate(offsetX, offsetY) * Affine::scale(scale, scale); }
  Point toContent(double px, double py) const {
    return Point{(px - offsetX) / scale, (py - offsetY) / scale};
  }
};

// What the runtime holds at one moment, for soaks and dumps that check nothing piles up.
struct RuntimeStats {
  size_t displayObjects = 0;  // objects in the stage's and the overlay's trees, roots excluded
  size_t touchListeners = 0;  // of those, the ones with a touch handler
  size_t tweens = 0;
  size_t timers = 0;
  size_t frameListeners = 0;
  size_t keyListeners = 0;
};

struct Services {
  std::shared_ptr<ImageDecoder> decoder;
  std::shared_ptr<TextRasterizer> rasterizer;
  std::unique_ptr<Mixer> mixer;
  std::unique_ptr<SystemServices> system;
  std::unique_ptr<HttpClient> http;  // none: every request fails
};

class Runtime {
 public:
  Runtime(const RuntimeConfig& cfg, Services services);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const RuntimeConfig& config() const { return config_; }

 private:
  RuntimeConfig config_;
  Services services_;

 public:
  Clock clock;
  Log log;
  Random random;
  Files files;
  Display display;
  BitmapFonts fonts;
  Tweens tweens;
  Timers timers;
  FrameListeners frameListeners;
  KeyListeners keyListeners;
  TouchDispatcher touch;
  Focus focus;  // the keys' focus over the controls (before `alerts`, whose scope it keeps)
  Alerts alerts;

  double now() const { return clock.now(); }
  const GroupRef& stage() const { return display.stage(); }
  Mixer& mixer() { return *services_.mixer; }
  SystemServices& system() { return *services_.system; }
  HttpClient& http() { return *services_.http; }

  // Input from the host, handled at the start of the next frame.
  void queueTouch(TouchPhase phase, double x, double y, int id = 0);
  void queueKey(const std::string& name, KeyPhase phase);
  // Input handled at once, in the current frame (the scenario driver's touches and keys).
  bool injectTouch(TouchPhase phase, double x, double y, int id = 0);
  void injectKey(const std::string& name, KeyPhase phase);
  // The player turned away (the window lost its focus or was minimised): `onSuspend` is called
  // after the next frame's input. The game pauses what should not run on unseen.
  void queueSuspend() { suspendQueued_ = true; }
  std::function<void()> onSuspend;
  // Runs `fn` on the main thread at the end of the next frame; safe from any thread.
  void post(std::function<void()> fn);
  // Runs `work` on a thread of its own, then the completion it returns on the main thread at the
  // end of a later frame, in start order: long work (decoding an image from outside, waiting
  // for the network) never holds a frame. A run that awaits the network (headless) waits for it
  // at the end of the frame, so that a run with the same seed and inputs stays the same run.
  void background(std::function<std::function<void()>()> work);
  // Background work started and not yet completed.
  size_t backgroundPending() const { return background_.size(); }

  // One frame at time `t` (ms since start; never earlier than the last frame).
  void step(double t);
  // The standard frame interval, and the time of frame n on a run's own clock.
  static constexpr double kFrameMs = 1000.0 / 60.0;
  static double frameTime(long n) { return static_cast<double>(n) * 1000.0 / 60.0; }
  // Steps whole frames until the clock has advanced by `ms`.
  void advance(double ms);
  // Steps frames, each at its `frameTime`, until frame `frame` has been stepped.
  void stepTo(long frame);
  // The time before which a frame would have nothing to do (minus infinity: the next frame
  // has work), and how many frames were skipped as idle so far.
  double idleUntil() const;
  long skippedFrames() const { return skipped_; }

  RuntimeStats stats() const;
  // The longest frame so far in wall-clock milliseconds: what one `step` cost, for the
  // reliability reports. The game never reads it (its time is the clock's).
  double longestFrameMs() const { return longestFrameMs_; }

  // Writes the frame's triangles for a viewport.
  void buildFrame(DrawList& out, const Viewport& vp) const;

 private:
  struct Input {
    bool isKey;
    TouchEvent touch;
    KeyEvent key;
  };
  void handleKey(const KeyEvent& ev);
  std::deque<Input> input_;
  std::mutex postMutex_;
  std::atomic<bool> anyPosted_{false};
  std::vector<std::function<void()>> posted_;
  long frameCount_ = 0;
  double longestFrameMs_ = 0;
  bool suspendQueued_ = false;
  double advanceTarget_ = 0;
  long skipped_ = 0;
  // Jumps the clock over the idle frames between the current one and `last` (never `last`).
  void skipIdle(long last);
  void finishBackground();
  // Last, so that the runtime waits for its background work before anything the work may use
  // goes.
  std::deque<std::future<std::function<void()>>> background_;
};

}  // namespace plat
