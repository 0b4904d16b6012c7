// Whole-file decoding with libsndfile. Samples are read as floats and converted here block by
// block, so a decoder that overshoots full scale is clipped instead of wrapping around, and no
// float copy of a whole file is ever held.
#include "platform/openal/decode.h"

#include <fcntl.h>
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

// Appends `n` interleaved frames of `channels` channels.
void appendPcm16(const float* frames, size_t n, int channels, std::vector<int16_t>& out) {
  if (channels <= 2) {
    const size_t count = n * static_cast<size_t>(channels);
    for (size_t i = 0; i < count; ++i) out.push_back(toSample(frames[i]));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[i * static_cast<size_t>(channels) + c];
    out.push_back(toSample(sum / static_cast<float>(channels)));
  }
}

// Opens `path` for reading, or says why it cannot.
SNDFILE* openSound(const std::string& path, SF_INFO& info, std::string& error,
                   const DecodeControl& control) {
  std::unique_lock<std::mutex> lock;
  if (control.openLock) lock = std::unique_lock<std::mutex>(*control.openLock);
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) error = openFailure(path);
  return f;
}

bool cancelled(const DecodeControl& control) {
  return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

}  // namespace

std::vector<int16_t> toPcm16(const std::vector<float>& frames, int channels) {
  std::vector<int16_t> out;
  if (channels <= 0) return out;
  out.reserve(channels <= 2 ? frames.size() : frames.size() / static_cast<size_t>(channels));
  appendPcm16(frames.data(), frames.size() / static_cast<size_t>(channels), channels, out);
  return out;
}

namespace {

// Why `path` cannot be read at all (missing, not a file, empty, no permission), or "".
std::string fileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::string("cannot open it: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_size == 0) return "the file is empty";
  if (::access(path.c_str(), R_OK) != 0) {
    return std::string("cannot open it: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace

Sniffed sniffFile(const std::string& path, std::string& error) {
  error = fileProblem(path);
  if (!error.empty()) return Sniffed::unreadable;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return Sniffed::unreadable;
  }
  unsigned char b[4] = {};
  const ssize_t n = ::read(fd, b, sizeof b);
  ::close(fd);
  if (n < 0) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return Sniffed::unreadable;
  }
  if (n < 4) return Sniffed::unknown;
  auto is = [&b](const char* tag) { return std::memcmp(b, tag, 4) == 0; };
  const bool id3 = std::memcmp(b, "ID3", 3) == 0;
  const bool mpegFrame = b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
  return is("OggS") || is("RIFF") || is("RIFX") || is("RF64") || is("fLaC") || is("FORM") || id3 ||
                 mpegFrame
             ? Sniffed::sound
             : Sniffed::unknown;
}

namespace {

uint64_t le(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads up to `n` bytes at `offset`; what was read.
std::vector<unsigned char> readAt(int fd, off_t offset, size_t n) {
  std::vector<unsigned char> b(n);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, b.data() + got, n - got, offset + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  b.resize(got);
  return b;
}

}  // namespace

bool vorbisLength(const std::string& path, double& lengthMs) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 58) {
    ::close(fd);
    return false;
  }
  const std::vector<unsigned char> head = readAt(fd, 0, 512);
  constexpr off_t kTail = 65536;
  const off_t from = st.st_size > kTail ? st.st_size - kTail : 0;
  const std::vector<unsigned char> tail = readAt(fd, from, static_cast<size_t>(st.st_size - from));
  ::close(fd);
  // First page: the stream's start, one packet, the identification header.
  if (head.size() < 28 || std::memcmp(head.data(), "OggS", 4) != 0 || head[4] != 0 ||
      (head[5] & 0x02) == 0) {
    return false;
  }
  const size_t body = 27 + static_cast<size_t>(head[26]);
  if (head.size() < body + 16 || head[body] != 0x01 ||
      std::memcmp(&head[body + 1], "vorbis", 6) != 0 || le(&head[body + 7], 4) != 0) {
    return false;
  }
  const uint64_t serial = le(&head[14], 4);
  const uint64_t rate = le(&head[body + 12], 4);
  if (head[body + 11] == 0 || rate == 0) return false;
  // Last page: whole, of the same stream, marked as its end.
  for (size_t at = tail.size() >= 27 ? tail.size() - 27 : 0;; --at) {
    const unsigned char* p = &tail[at];
    if (tail.size() >= at + 27 && std::memcmp(p, "OggS", 4) == 0 && p[4] == 0) {
      size_t len = 27 + p[26];
      if (tail.size() >= at + len) {
        for (int i = 0; i < p[26]; ++i) len += p[27 + i];
      }
      if (tail.size() != at + len || le(p + 14, 4) != serial || (p[5] & 0x04) == 0) return false;
      const uint64_t granule = le(p + 6, 8);
      if (granule == 0 || granule >= (uint64_t{1} << 62)) return false;
      lengthMs = static_cast<double>(granule) * 1000.0 / static_cast<double>(rate);
      return true;
    }
    if (at == 0) return false;
  }
}

std::string openFailure(const std::string& path) {
  const std::string said = sf_strerror(nullptr);
  if (std::string problem = fileProblem(path); !problem.empty()) return problem;
  // The file is there and readable: what failed is its content.
  if (said.find("does not exist") != std::string::npos || said.find("No Error") == 0) {
    return "it is not a sound file that can be decoded (damaged or cut short)";
  }
  return "it is not a sound file that can be decoded (" + said + ")";
}

bool decodeFile(const std::string& path, Pcm16& out, std::string& error,
                const DecodeControl& control) {
  SF_INFO info{};
  SNDFILE* f = openSound(path, info, error, control);
  if (!f) return false;
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(f);
    error = "it has no channels";
    return false;
  }
  const int outChannels = info.channels <= 2 ? info.channels : 1;
  // Read in blocks until the end: a compressed file's frame count is only an estimate.
  std::vector<int16_t> samples;
  if (info.frames > 0 && info.frames < (sf_count_t{1} << 28)) {
    samples.reserve(static_cast<size_t>(info.frames) * static_cast<size_t>(outChannels));
  }
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> block(static_cast<size_t>(kBlock) * static_cast<size_t>(info.channels));
  bool stopped = false;
  for (;;) {
    if (cancelled(control)) {
      stopped = true;
      break;
    }
    const sf_count_t got = sf_readf_float(f, block.data(), kBlock);
    if (got <= 0) break;
    appendPcm16(block.data(), static_cast<size_t>(got), info.channels, samples);
  }
  const int readError = sf_error(f);
  const std::string readWhy = readError ? sf_strerror(f) : "";
  sf_close(f);
  if (stopped) {
    error = "the decode was stopped";
    return false;
  }
  if (samples.empty()) {
    error = readError ? readWhy : "it holds no samples";
    return false;
  }
  error = readWhy;  // a damaged tail: what was read still plays
  out.channels = outChannels;
  out.sampleRate = info.samplerate;
  out.samples = std::move(samples);
  return true;
}

bool probeFile(const std::string& path, double& lengthMs, std::string& error,
               const DecodeControl& control) {
  SF_INFO info{};
  SNDFILE* f = openSound(path, info, error, control);
  if (!f) return false;
  sf_close(f);
  if (info.samplerate <= 0 || info.frames <= 0 || info.channels <= 0) {
    error = "it holds no samples";
    return false;
  }
  // A stream whose end the header cannot tell says "as long as can be": unknown until decoded.
  lengthMs = info.frames == SF_COUNT_MAX
                 ? 0.0
                 : static_cast<double>(info.frames) * 1000.0 / info.samplerate;
  return true;
}

}  // namespace plat::openal
