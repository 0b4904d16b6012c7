// One frame of the engine: updating 1,000 running tweens over a tree of 500 objects, and
// drawing that tree offscreen (building the triangles, then rasterizing them).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/headless/headlesshost.h"

#include "bench_support.h"

namespace {

// The ten groups are in objects along with their 490 pieces, which makes the 500. Members are
// destroyed in reverse order, so the references in objects go before the host whose runtime made
// them.
struct Scene {
  std::unique_ptr<plat::HeadlessHost> host;
  std::vector<plat::DisplayRef> objects;

  Scene() {
    const plat::RuntimeConfig cfg = bench_support::config();
    host = std::make_unique<plat::HeadlessHost>(cfg);
    auto& d = host->runtime().display;
    // 10 groups of 49 pieces, like a board of candies with tiles beneath.
    for (int g = 0; g < 10; ++g) {
      auto grp = d.newGroup();
      objects.push_back(grp);
      for (int i = 0; i < 49; ++i) {
        plat::DisplayRef o;
        // With i from 0 to 48, a group gets 17 candya images, 16 tile4 images and 16 rounded
        // rects.
        if (i % 3 == 0) {
          o = d.newImage(grp, "candya.png", 32, 32);
        } else if (i % 3 == 1) {
          o = d.newImage(grp, "tile4.png", 34, 34);
        } else {
          auto r = d.newRoundedRect(grp, 0, 0, 30, 30, 6);
          r->setFillColor(0.8f, 0.6f, 0.9f, 0.8f);
          o = r;
        }
        o->x = (i % 7) * 40 + 20;
        // Integer division gives the row: piece 48 of group 9 lands at x 260, y 6 * 40 + 180 + 20
        // = 440.
        o->y = (i / 7) * 40 + g * 20 + 20;
        objects.push_back(o);
      }
    }
  }
  // Keeps 1,000 long tweens running.
  void tween1000() {
    auto& rt = host->runtime();
    for (int i = 0; i < 1000; ++i) {
      plat::TweenSpec s;
      // In milliseconds, about 60 million frames of 1000/60, so no tween ends while the benchmark
      // runs.
      s.time = 1e9;
      s.x = 300.0;
      s.alpha = 0.5;
      // The index wraps at 500, so every object, groups included, is given two tweens.
      rt.tweens.to(objects[static_cast<size_t>(i) % objects.size()], s);
    }
  }
};

void BM_TweenUpdate1000Over500(benchmark::State& state) {
  Scene scene;
  scene.tween1000();
  auto& rt = scene.host->runtime();
  double t = 0;
  for (auto _ : state) {
    // step is handed the running total of virtual time, not the length of a frame.
    t += 1000.0 / 60.0;
    rt.step(t);
  }
  state.counters["tweens"] = static_cast<double>(rt.tweens.count());
}
BENCHMARK(BM_TweenUpdate1000Over500)->Unit(benchmark::kMicrosecond);

void BM_BuildFrame500(benchmark::State& state) {
  Scene scene;
  plat::DrawList list;
  // Twice 320 × 480 both ways, so the scale is an even 2 and no bars are left.
  const auto vp = plat::Viewport::letterbox(640, 960, 320, 480);
  for (auto _ : state) {
    scene.host->runtime().buildFrame(list, vp);
    benchmark::DoNotOptimize(list.batches().data());
  }
}
BENCHMARK(BM_BuildFrame500)->Unit(benchmark::kMicrosecond);

void BM_RenderOffscreen500(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    const plat::Pixmap& p = scene.host->render();
    benchmark::DoNotOptimize(p.rgba.data());
  }
}
BENCHMARK(BM_RenderOffscreen500)->Unit(benchmark::kMillisecond);

}  // namespace
