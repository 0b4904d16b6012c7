// The engine's own part of a frame as a level's refill drives it: waves of falling pieces (a
// fall with a delay and a settle started from its completion, kept in an owner list), two
// repeating timers (a ticker that fires every frame, a slower clock) and two frame listeners,
// with no drawing. Reports frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/headless/headlesshost.h"

#include "bench_support.h"

namespace {

struct Falls {
  std::unique_ptr<plat::HeadlessHost> host =
      std::make_unique<plat::HeadlessHost>(bench_support::config());
  plat::Runtime& rt = host->runtime();
  plat::GroupRef board = rt.display.newGroup();
  std::vector<plat::DisplayRef> pieces;
  plat::TweenList owner{rt.tweens};
  plat::TimerList timers{rt.timers};
  std::vector<plat::ListenerId> listeners;
  long landed = 0, ticks = 0, seen = 0;

  Falls() {
    for (int i = 0; i < 99; ++i) {
      auto p = rt.display.newRect(board, 0, 0, 30, 30);
      p->x = (i % 9) * 34 + 20;
      p->y = (i / 9) * 34 + 20;
      pieces.push_back(p);
    }
    timers.add(rt.timers.performWithDelay(
        1000.0 / 60, [this] { ++ticks; }, 0));
    timers.add(rt.timers.performWithDelay(
        1000, [this] { ++ticks; }, 0));
    listeners.push_back(rt.frameListeners.add([this](const plat::FrameEvent&) { ++seen; }));
    listeners.push_back(rt.frameListeners.add([this](const plat::FrameEvent&) { ++seen; }));
  }
  ~Falls() {
    for (plat::ListenerId id : listeners) rt.frameListeners.remove(id);
  }
  Falls(const Falls&) = delete;
  Falls& operator=(const Falls&) = delete;

  // Three columns' worth of pieces fall, the higher ones after a delay, and settle.
  void wave(int k) {
    for (int i = 0; i < 27; ++i) {
      const plat::DisplayRef& p = pieces[static_cast<size_t>((k * 27 + i) % 99)];
      const double rest = p->y;
      p->y -= 68;
      plat::TweenSpec fall;
      fall.time = 150 + (i * 37) % 100;
      fall.delay = (i % 11) * 15.0;
      fall.y = rest + 10;
      fall.onComplete = [this, p, rest] {
        plat::TweenSpec settle;
        settle.time = 100;
        settle.y = rest;
        settle.onComplete = [this] { ++landed; };
        owner.add(rt.tweens.to(p, std::move(settle)));
      };
      owner.add(rt.tweens.to(p, std::move(fall)));
    }
  }
};

void BM_PlatformFrameFalls(benchmark::State& state) {
  Falls f;
  long frame = 0;
  for (auto _ : state) {
    if (frame % 30 == 0) f.wave(static_cast<int>(frame / 30));
    ++frame;
    f.rt.step(static_cast<double>(frame) * 1000.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["tweens"] = static_cast<double>(f.rt.tweens.count());
  benchmark::DoNotOptimize(f.landed + f.ticks + f.seen);
}
BENCHMARK(BM_PlatformFrameFalls);

}  // namespace
