// The frame loop of the engine.
#include "platform/runtime.h"

#include <chrono>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat {

// Fits the content area into a window and runs the game frame by frame. Input queued by the host
// waits for the next step, which handles it, moves timers, tweens and sprites, and then takes in
// finished asynchronous work; buildFrame reads the resulting tree without changing the runtime.
// Other threads hand work in through post, whose list is guarded by a mutex.
Viewport Viewport::letterbox(int pixelW, int pixelH, double contentW, double contentH) {
  Viewport v;
  // At least one pixel each way keeps the scale above zero, since toContent divides by it.
  v.pixelWidth = std::max(1, pixelW);
  v.pixelHeight = std::max(1, pixelH);
  // The tighter axis decides. A 640 x 1136 window with 320 x 480 content gives min(2, 2.37) = 2,
  // so offsetX is 0 and offsetY is (1136 - 960) / 2 = 88.
  v.scale = std::min(v.pixelWidth / contentW, v.pixelHeight / contentH);
  v.offsetX = (v.pixelWidth - contentW * v.scale) / 2;
  v.offsetY = (v.pixelHeight - contentH * v.scale) / 2;
  return v;
}

namespace {
Services complete(Services s) {
  if (!s.mixer) s.mixer = makeNullMixer();
  if (!s.system) s.system = makeRecordingSystem();
  if (!s.http) s.http = makeOfflineHttp();
  return s;
}
}  // namespace

Runtime::Runtime(const RuntimeConfig& cfg, Services services)
    : config_(cfg),
      services_(complete(std::move(services))),
      random(cfg.seed),
      files(cfg.resources, cfg.documents, cfg.config, cfg.cache),
      display(files, log, services_.decoder, services_.rasterizer, cfg.contentScale),
      fonts(display, files, log),
      tweens(clock),
      timers(clock),
      touch(display.stage(), display.overlay()),
      focus(touch, display.stage(), display.overlay()),
      alerts(display, touch, focus) {
  log.setQuiet(cfg.quietLog);
  if (!cfg.networkAllowed) services_.http->restrictToLoopback();
}

void Runtime::queueTouch(TouchPhase phase, double x, double y, int id) {
  Input in{false, {}, {}};
  in.touch.phase = phase;
  in.touch.x = x;
  in.touch.y = y;
  in.touch.id = id;
  input_.push_back(std::move(in));
}

void Runtime::queueKey(const std::string& name, KeyPhase phase) {
  Input in{true, {}, {}};
  in.key.keyName = name;
  in.key.phase = phase;
  input_.push_back(std::move(in));
}

bool Runtime::injectTouch(TouchPhase phase, double x, double y, int id) {
  TouchEvent ev;
  ev.phase = phase;
  ev.x = x;
  ev.y = y;
  ev.id = id;
  ev.time = clock.now();
  focus.touched();
  return touch.dispatch(ev);
}

void Runtime::injectKey(const std::string& name, KeyPhase phase) {
  handleKey(KeyEvent{name, phase});
}

void Runtime::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(fn));
  // Set after the push and while the lock is held, so a step that sees the flag finds the work in
  // the list.
  anyPosted_.store(true, std::memory_order_release);
}

void Runtime::background(std::function<std::function<void()>()> work) {
  background_.push_back(std::async(std::launch::async, std::move(work)));
}

void Runtime::finishBackground() {
  // In start order: a later piece of work that finished first waits for the ones before it.
  while (!background_.empty()) {
    std::future<std::function<void()>>& f = background_.front();
    if (!config_.awaitNetwork && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return;
    }
    std::function<void()> done = f.get();
    background_.pop_front();
    if (done) done();
  }
}

void Runtime::handleKey(const KeyEvent& ev) {
  // An open alert owns the back key: it cancels the alert and goes no further.
  if (alerts.isOpen() && ev.keyName == "back") {
    if (ev.phase == KeyPhase::up) alerts.cancel();
    return;
  }
  if (focus.key(ev)) return;
  keyListeners.dispatch(ev);
}

namespace {
// Keeps the longest wall time of the frames it measures.
class FrameCost {
 public:
  explicit FrameCost(double& longest) : longest_(longest) {}
  ~FrameCost() {
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - began_;
    longest_ = std::max(longest_, took.count());
  }
  FrameCost(const FrameCost&) = delete;
  FrameCost& operator=(const FrameCost&) = delete;

 private:
  double& longest_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};
}  // namespace

void Runtime::step(double t) {
  const FrameCost cost(longestFrameMs_);
  clock.advanceTo(std::max(t, clock.now()));
  ++frameCount_;
  // 1. input (a frame without any allocates nothing)
  if (!input_.empty()) {
    std::deque<Input> in = std::move(input_);
    input_.clear();
    for (Input& i : in) {
      if (i.isKey) {
        handleKey(i.key);
      } else {
        i.touch.time = clock.now();
        focus.touched();
        touch.dispatch(i.touch);
      }
    }
  }
  if (suspendQueued_) {
    suspendQueued_ = false;
    if (onSuspend) onSuspend();
  }
  // 2. timers, 3. tweens and sprites
  timers.update();
  tweens.update();
  display.advanceSprites(clock.now());
  // 4. per-frame listeners
  frameListeners.dispatch(FrameEvent{clock.now(), clock.delta(), frameCount_});
  focus.update();
  // 5. finished asynchronous work
  mixer().update(clock.now());
  services_.http->deliver(config_.awaitNetwork);
  if (!background_.empty()) finishBackground();
  // Work posted since the last look (a frame with none takes no lock).
  if (!anyPosted_.load(std::memory_order_relaxed) ||
      !anyPosted_.exchange(false, std::memory_order_acquire)) {
    return;
  }
  std::vector<std::function<void()>> done;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    done.swap(posted_);
  }
  for (auto& fn : done) fn();
}

RuntimeStats Runtime::stats() const {
  RuntimeStats st;
  std::vector<const DisplayObject*> todo;
  for (const GroupRef& root : {display.stage(), display.overlay()}) {
    for (const DisplayRef& c : root->children()) todo.push_back(c.get());
  }
  // An explicit stack instead of recursion; the order of the visit does not matter for counts.
  while (!todo.empty()) {
    const DisplayObject* o = todo.back();
    todo.pop_back();
    ++st.displayObjects;
    if (o->touchListener) ++st.touchListeners;
    if (o->isGroup()) {
      for (const DisplayRef& c : static_cast<const Group*>(o)->children()) todo.push_back(c.get());
    }
  }
  st.tweens = tweens.count();
  st.timers = timers.count();
  st.frameListeners = frameListeners.size();
  st.keyListeners = keyListeners.size();
  return st;
}

void Runtime::advance(double ms) {
  // Frame n lies at n × 1000/60 ms exactly, so long runs do not drift; time asked for that
  // does not fill a frame is kept for the next call.
  advanceTarget_ = std::max(advanceTarget_, clock.now()) + std::max(0.0, ms);
  const double limit = advanceTarget_ + 1e-6;
  // The last frame at or before the target.
  long last = std::max(clock.frame(), static_cast<long>(std::floor(limit * 60.0 / 1000.0)) - 1);
  while (frameTime(last + 1) <= limit) ++last;
  while (last > clock.frame() && frameTime(last) > limit) --last;
  stepTo(last);
}

void Runtime::stepTo(long frame) {
  while (clock.frame() < frame) {
    if (config_.skipIdleFrames) skipIdle(frame);
    step(frameTime(clock.frame() + 1));
  }
}

double Runtime::idleUntil() const {
  constexpr double kNextFrame = -std::numeric_limits<double>::infinity();
  if (!input_.empty() || suspendQueued_ || anyPosted_.load(std::memory_order_acquire) ||
      !background_.empty() || !services_.http->idle() || display.spritesMoving() ||
      !frameListeners.quiet()) {
    return kNextFrame;
  }
  return std::min({timers.idleUntil(), tweens.idleUntil(), services_.mixer->idleUntil()});
}

void Runtime::skipIdle(long last) {
  const long next = clock.frame() + 1;
  if (next >= last) return;
  // Frame k is idle when everything waits for a moment later than it: the test timers and
  // tweens make themselves ("due no later than the frame's time, give or take 1e-9").
  const double until = idleUntil();
  auto idle = [until](long k) { return frameTime(k) + 1e-9 < until; };
  if (!idle(next)) return;
  long k = last - 1;
  if (std::isfinite(until)) {
    k = std::clamp(static_cast<long>(std::floor(until * 60.0 / 1000.0)), next, last - 1);
    while (k > next && !idle(k)) --k;
    while (k + 1 < last && idle(k + 1)) ++k;
  }
  for (long f = next; f <= k; ++f) timers.passIdleFrame(f, frameTime(f));
  tweens.catchUp(frameTime(k));
  clock.jumpTo(k, frameTime(k));
  frameCount_ = k;
  skipped_ += k - next + 1;
}

void Runtime::buildFrame(DrawList& out, const Viewport& vp) const {
  out.clear();
  DrawContext ctx{out, vp.scale};
  const Affine view = vp.view();
  for (const GroupRef& root : {display.stage(), display.overlay()}) {
    if (!root->isVisible || root->alpha <= 0) continue;
    root->emit(ctx, view * root->localTransform(),
               static_cast<float>(std::clamp(root->alpha, 0.0, 1.0)));
  }
  focus.emit(ctx, view);
}

}  // namespace plat
