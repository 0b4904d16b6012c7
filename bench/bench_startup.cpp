// Start-up: the game from nothing to its first frame headless (the host, the game, the start
// sequence with its pictures, fonts and sounds, one frame and its draw list), with the virtual
// mixer and with the real one; and the sound bank's loading through the real mixer (OpenAL
// rendering into memory, so it runs without a sound card): what loading costs the game's
// thread, and the whole decode behind it for comparison.
#include <benchmark/benchmark.h>

#include "modules/game.h"
#include "platform/drawlist.h"
#include "platform/headless/headlesshost.h"
#include "platform/openal/openalmixer.h"
#include "sound/keysound.h"

#include "bench_support.h"

namespace {

std::unique_ptr<plat::Mixer> realMixer() {
  plat::OpenAlOptions o;
  o.loopbackRate = 48000;
  return plat::makeOpenAlMixer(true, o);
}

// Arg 0: the virtual mixer (headless runs); 1: OpenAL.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const bool real = state.range(0) == 1;
  plat::DrawList list;
  for (auto _ : state) {
    auto host =
        std::make_unique<plat::HeadlessHost>(bench_support::config(), real ? realMixer() : nullptr);
    auto game = std::make_unique<meriwen::Game>(host->runtime(), meriwen::GameOptions{});
    game->main();
    plat::Runtime& rt = host->runtime();
    rt.advance(plat::Runtime::kFrameMs);
    const plat::RuntimeConfig& c = rt.config();
    const int w = static_cast<int>(c.contentWidth), h = static_cast<int>(c.contentHeight);
    rt.buildFrame(list, plat::Viewport::letterbox(w, h, c.contentWidth, c.contentHeight));
    benchmark::DoNotOptimize(list);
    state.PauseTiming();  // a decode still running is cut short here, not counted
    game.reset();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: the loads alone, as the game's thread pays them; 1: until every sound is decoded and
// in its buffer (what loading cost the game's thread when it decoded at load).
void BM_SoundBankLoad(benchmark::State& state) {
  const bool whole = state.range(0) == 1;
  const plat::RuntimeConfig cfg = bench_support::config();
  std::vector<std::string> paths;
  for (const std::string& f : meriwen::sounds::preloadOrder()) {
    paths.push_back((cfg.resources / f).string());
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<plat::Mixer> mixer = realMixer();
    std::vector<plat::SoundRef> sounds;
    state.ResumeTiming();
    for (const std::string& p : paths) sounds.push_back(mixer->load(p));
    if (whole && !plat::finishLoading(*mixer, 60000)) state.SkipWithError("the decode hung");
    benchmark::DoNotOptimize(sounds);
    state.PauseTiming();
    sounds.clear();
    mixer.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SoundBankLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
