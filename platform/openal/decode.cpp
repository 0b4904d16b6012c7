// Whole-file decoding with libsndfile. Samples are read as floats and converted here, so a
// decoder that overshoots full scale is clipped instead of wrapping around.
#include "platform/openal/decode.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace plat::openal {

namespace {
int16_t toSample(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
}  // namespace

std::vector<int16_t> toPcm16(const std::vector<float>& frames, int channels) {
  std::vector<int16_t> out;
  if (channels <= 0) return out;
  if (channels <= 2) {
    out.reserve(frames.size());
    for (float v : frames) out.push_back(toSample(v));
    return out;
  }
  const size_t n = frames.size() / static_cast<size_t>(channels);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[i * static_cast<size_t>(channels) + c];
    out.push_back(toSample(sum / static_cast<float>(channels)));
  }
  return out;
}

std::string openFailure(const std::string& path) {
  const std::string said = sf_strerror(nullptr);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::string("cannot open it: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_size == 0) return "the file is empty";
  if (::access(path.c_str(), R_OK) != 0)
    return std::string("cannot open it: ") + std::strerror(errno);
  // The file is there and readable: what failed is its content.
  if (said.find("does not exist") != std::string::npos || said.find("No Error") == 0) {
    return "it is not a sound file that can be decoded (damaged or cut short)";
  }
  return "it is not a sound file that can be decoded (" + said + ")";
}

bool decodeFile(const std::string& path, Pcm16& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    error = openFailure(path);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(f);
    error = "it has no channels";
    return false;
  }
  // Read in blocks until the end: a compressed file's frame count is only an estimate.
  std::vector<float> frames;
  if (info.frames > 0 && info.frames < (sf_count_t{1} << 28)) {
    frames.reserve(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  }
  std::vector<float> block(4096 * static_cast<size_t>(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f, block.data(), 4096);
    if (got <= 0) break;
    frames.insert(frames.end(), block.begin(), block.begin() + got * info.channels);
  }
  const int readError = sf_error(f);
  const std::string readWhy = readError ? sf_strerror(f) : "";
  sf_close(f);
  if (frames.empty()) {
    error = readError ? readWhy : "it holds no samples";
    return false;
  }
  error = readWhy;  // a damaged tail: what was read still plays
  out.channels = info.channels <= 2 ? info.channels : 1;
  out.sampleRate = info.samplerate;
  out.samples = toPcm16(frames, info.channels);
  return true;
}

}  // namespace plat::openal
