// Particles: advancing ten busy emitters by one frame (the game's "powerup" sparks, every
// emitter bursting again as soon as its burst is out, so about 1,400 particles fly at once),
// building the frame's triangles for them, and the frames of a move as the game plays them (one
// burst of sparks and one of petals, then eighty frames, most of them with nothing in flight).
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

// The game's module on its own runtime: a move clears a special and an icing (a "powerup" and a
// "rosepop" at two cells) and takes about eighty frames to settle; a move's sparks outlive it,
// so each move's frames start with the last one's still flying. Items are frames.
void BM_ParticleFramesOfMoves(benchmark::State& state) {
  plat::Runtime rt(bench_support::config(), plat::Services{});
  plat::ParticleSystem ps(rt);
  for (const auto& [name, type] : meriwen::particletypes()) ps.defineType(name, type);
  for (const meriwen::EmitterPool& pool : meriwen::emitterpools()) {
    for (int i = 1; i <= meriwen::kEmittersPerEffect; ++i) {
      const std::string name = pool.effect + std::to_string(i);
      ps.createEmitter(name, 160, 240);
      for (const plat::Attachment& a : pool.attachments) ps.attach(name, a);
    }
  }
  const auto spawn = [&ps](const char* effect, double x, double y) {
    for (int i = 1; i <= meriwen::kEmittersPerEffect; ++i) {
      const std::string name = effect + std::to_string(i);
      if (ps.isActive(name)) continue;
      ps.moveEmitter(name, x, y);
      ps.start(name);
      return;
    }
  };
  double t = 0;
  int move = 0;
  size_t flying = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    ++move;
    spawn("powerup", 40 + 30 * (move % 9), 100 + 35 * (move % 11));
    spawn("rosepop", 280 - 30 * (move % 9), 400 - 35 * (move % 11));
    for (int i = 0; i < 80; ++i) {
      t += 1000.0 / 60.0;
      rt.clock.advanceTo(t);
      ps.update();
      flying += ps.count();
    }
    frames += 80;
  }
  state.SetItemsProcessed(frames);
  state.counters["flying"] = static_cast<double>(flying) / static_cast<double>(frames);
}
BENCHMARK(BM_ParticleFramesOfMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
