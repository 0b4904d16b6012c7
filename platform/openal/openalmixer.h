// The desktop mixer: OpenAL Soft sources as channels 1…32, sounds decoded whole at load into
// 16-bit buffers. Each source keeps its gain and pitch between plays; the master volume is the
// listener's gain. Finished plays are found by polling the sources in `update`, on the main
// thread, so no game code ever runs on the audio thread.
//
// Without an audio device (no sound card, CI) the factory says so once in the log and returns
// the virtual mixer instead: the same channels and completion timing, in silence.
#pragma once

#include <memory>

#include "platform/log.h"
#include "platform/mixer.h"

namespace plat {

struct OpenAlOptions {
  int channels = 32;
};

// `log` must outlive the mixer.
std::unique_ptr<Mixer> makeOpenAlMixer(Log& log, const OpenAlOptions& opts = {});
// For a host built before its runtime: the mixer writes to a log of its own (to standard error
// unless `quietLog`).
std::unique_ptr<Mixer> makeOpenAlMixer(bool quietLog, const OpenAlOptions& opts = {});

}  // namespace plat
