// The virtual mixer, one frame at a time: what the headless game's sound costs every frame,
// with only its long loops playing (the ambience, the music) and with effects starting and
// ending as they do while pieces fall (one every few frames, each a fraction of a second).
#include <benchmark/benchmark.h>

#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"

namespace {

void BM_VirtualMixerFrame(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  double now = 0;
  plat::Log log;
  log.setQuiet(true);
  plat::VirtualMixer mix(log, [&now] { return now; });
  const plat::SoundRef ambience = mix.loadVirtual("ambience", 31000);
  const plat::SoundRef music = mix.loadVirtual("music", 94000);
  const plat::SoundRef effect[] = {mix.loadVirtual("swap", 180), mix.loadVirtual("match", 420),
                                   mix.loadVirtual("fall", 260)};
  plat::PlayOptions loop;
  loop.loops = -1;
  loop.channel = 1;
  mix.play(ambience, loop);
  loop.channel = 2;
  mix.play(music, loop);
  mix.reserveChannels(2);
  long frames = 0, completions = 0;
  for (auto _ : state) {
    now += plat::Runtime::kFrameMs;
    if (effects && frames % 5 == 0) {
      plat::PlayOptions o;
      o.onComplete = [&completions](bool) { ++completions; };
      const int ch = mix.play(effect[frames % 3], o);
      mix.setPitch(ch, 0.9 + 0.05 * static_cast<double>(frames % 5));
    }
    mix.update(now);
    ++frames;
  }
  benchmark::DoNotOptimize(completions);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VirtualMixerFrame)->ArgName("effects")->Arg(0)->Arg(1);

}  // namespace
