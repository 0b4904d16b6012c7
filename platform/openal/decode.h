// Decodes a whole sound file (OGG Vorbis, MP3, WAV, … whatever libsndfile reads) into 16-bit
// samples, mono or stereo, ready for an audio buffer; and reads a file's header alone, to know
// its length without decoding it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat::openal {

struct Pcm16 {
  int channels = 0;  // 1 or 2
  int sampleRate = 0;
  std::vector<int16_t> samples;  // interleaved
  double durationMs() const {
    return channels > 0 && sampleRate > 0
               ? static_cast<double>(samples.size() / static_cast<size_t>(channels)) * 1000.0 /
                     sampleRate
               : 0.0;
  }
};

// Converts interleaved float frames in [-1, 1] (louder parts are clipped) to 16-bit frames;
// more than two channels are mixed down to mono.
std::vector<int16_t> toPcm16(const std::vector<float>& frames, int channels);

// How a decode is run from another thread. libsndfile keeps the reason of a failed open in
// one place for every thread, so opens that may fail side by side share `openLock`; a decode
// whose `cancel` is raised stops at its next block and fails.
struct DecodeControl {
  std::mutex* openLock = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

// False with `error` set when the file is missing, unreadable or holds no samples. A file
// damaged part way keeps what was read: true, with `error` saying what went wrong.
bool decodeFile(const std::string& path, Pcm16& out, std::string& error,
                const DecodeControl& control = {});

// The length in ms a file's header gives (an estimate for a compressed file; the decode
// knows better), or false with `error` set when the file cannot be opened as a sound or its
// header says it holds nothing.
bool probeFile(const std::string& path, double& lengthMs, std::string& error,
               const DecodeControl& control = {});

// A look at a file's first bytes, for loading without opening it as a sound: `unreadable`
// (with `error` set: missing, not a regular file, empty, no permission), `sound` (it starts as
// an OGG, MP3, WAV, FLAC or AIFF file does; whether the rest is sound only a decode can tell)
// or `unknown` (ask libsndfile).
enum class Sniffed { unreadable, sound, unknown };
Sniffed sniffFile(const std::string& path, std::string& error);

// The length in ms of an Ogg Vorbis file from its first page (the sample rate) and its last
// (the granule position of a page that ends the stream), without setting up a decoder; false
// for anything else (another codec, several streams, a file cut short), to be opened as a
// sound instead.
bool vorbisLength(const std::string& path, double& lengthMs);

// Why libsndfile could not open `path`, in words that fit the case: its own message for a
// file it cannot read claims the file "does not exist" even when it is merely damaged or cut
// short. Call right after a failed sf_open.
std::string openFailure(const std::string& path);

}  // namespace plat::openal
