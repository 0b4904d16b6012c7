// Particles: advancing ten busy emitters by one frame (the game's "powerup" sparks, every
// emitter bursting again as soon as its burst is out, so about 1,400 particles fly at once), and
// building the frame's triangles for them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effects/particles.h"
#include "platform/particles.h"
#include "platform/runtime.h"

#include "bench_support.h"

namespace {

struct Busy {
  std::unique_ptr<plat::Runtime> rt;
  std::unique_ptr<plat::ParticleSystem> ps;
  double t = 0;

  Busy() {
    const plat::RuntimeConfig cfg = bench_support::config();
    rt = std::make_unique<plat::Runtime>(cfg, plat::Services{});
    ps = std::make_unique<plat::ParticleSystem>(*rt);
    for (const auto& [name, type] : meriwen::particletypes()) ps->defineType(name, type);
    const std::vector<meriwen::EmitterPool> pools = meriwen::emitterpools();
    for (int i = 0; i < 10; ++i) {
      const std::string name = "powerup" + std::to_string(i);
      ps->createEmitter(name, 40 + 25 * i, 100 + 30 * i);
      for (const plat::Attachment& a : pools[0].attachments) ps->attach(name, a);
    }
    // Two seconds in, so that old and young particles fly side by side.
    for (int i = 0; i < 120; ++i) frame();
  }
  void frame() {
    t += 1000.0 / 60.0;
    rt->clock.advanceTo(t);
    for (int i = 0; i < 10; ++i) {
      const std::string name = "powerup" + std::to_string(i);
      if (!ps->isEmitting(name)) ps->start(name);
    }
    ps->update();
  }
};

void BM_AdvanceTenBusyEmitters(benchmark::State& state) {
  Busy busy;
  for (auto _ : state) busy.frame();
  state.counters["particles"] = static_cast<double>(busy.ps->count());
}
BENCHMARK(BM_AdvanceTenBusyEmitters)->Unit(benchmark::kMicrosecond);

void BM_DrawTenBusyEmitters(benchmark::State& state) {
  Busy busy;
  plat::DrawList list;
  const auto vp = plat::Viewport::letterbox(640, 960, 320, 480);
  for (auto _ : state) {
    busy.rt->buildFrame(list, vp);
    benchmark::DoNotOptimize(list.batches().data());
  }
  state.counters["particles"] = static_cast<double>(busy.ps->count());
}
BENCHMARK(BM_DrawTenBusyEmitters)->Unit(benchmark::kMicrosecond);

}  // namespace
