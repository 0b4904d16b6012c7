// The desktop mixer: OpenAL Soft sources as channels 1…32, sounds decoded whole into 16-bit
// buffers on a worker thread after `load` has looked at the file (a play asked for before the
// decode is done starts when it is; a sound's `durationMs` is 0 until then). Each source keeps its
// gain and pitch between plays; the master volume is the listener's gain. Finished plays are found
// by polling the sources in `update`, on the main thread, so no game code ever runs on the audio
// thread.
//
// Without an audio device (no sound card, CI) the factory says so once in the log and returns
// the virtual mixer instead: the same channels and completion timing, in silence. A device
// that goes away while the game runs (a headset unplugged) is told once; from then on the
// mixer keeps the same timing in silence: what was playing ends, a new play ends after its
// length, a loop lasts until it is stopped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/mixer.h"

namespace plat {

struct OpenAlOptions {
  int channels = 32;
  // Renders into memory, only when asked (`renderLoopback`), instead of to a device: what is
  // heard is then a matter of samples, not of the wall clock (tests). Frames a second, or 0.
  int loopbackRate = 0;
  // Test hook: stands in for the device's "still connected" state.
  std::function<bool()> connected;
};

// Mixes the next `frames` frames of a loopback mixer's output (stereo, interleaved floats)
// onto the end of `out`; false for any other mixer.
bool renderLoopback(Mixer& mixer, std::vector<float>& out, int frames);

// Waits until every sound loaded so far is decoded and in its buffer (benchmarks, tests that
// time what is heard); false when `timeoutMs` passed first. True at once for another mixer.
bool finishLoading(Mixer& mixer, double timeoutMs);

// `log` must outlive the mixer.
std::unique_ptr<Mixer> makeOpenAlMixer(Log& log, const OpenAlOptions& opts = {});
// For a host built before its runtime: the mixer writes to a log of its own (to standard error
// unless `quietLog`).
std::unique_ptr<Mixer> makeOpenAlMixer(bool quietLog, const OpenAlOptions& opts = {});

}  // namespace plat
