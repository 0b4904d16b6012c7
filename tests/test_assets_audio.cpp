// The game's sound files, as listed in tools/assets/audio/manifest.txt: each one is shipped,
// decodes with libsndfile (the decoder the mixer uses), lasts as long as its kind should, is
// audible and never clips, sits at its kind's loudness with headroom and starts at once; the match
// chimes climb in pitch and the ambience loops without a tick.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/loudness.h"

namespace {

namespace fs = std::filesystem;

struct ManifestEntry {
  std::string kind;  // "effect", "music" or "voice"
  std::string file;  // under the assets folder
};

struct Manifest {
  std::vector<ManifestEntry> entries;
  std::vector<std::vector<std::string>> climbs;  // files that must rise in pitch, in order
  std::vector<std::string> errors;
};

Manifest readManifest() {
  Manifest m;
  const fs::path path = fs::path(MERIWEN_SOURCE_DIR) / "tools/assets/audio/manifest.txt";
  std::ifstream in(path);
  if (!in) {
    m.errors.push_back("cannot open " + path.string());
    return m;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (w[0] == "climb") {
      m.climbs.emplace_back(w.begin() + 1, w.end());
    } else if (w.size() == 2 && (w[0] == "effect" || w[0] == "music" || w[0] == "voice")) {
      m.entries.push_back({w[0], w[1]});
    } else {
      m.errors.push_back("line " + std::to_string(number) + ": " + line);
    }
  }
  return m;
}

// A decoded sound, mixed down to one channel for measuring.
struct Sound {
  int rate = 0;
  int channels = 0;
  std::vector<float> mono;
  meriwen::loudness::Channels perChannel;  // each channel apart, for loudness
  double seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0.0; }
};

bool decode(const fs::path& path, Sound& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    error = sf_strerror(nullptr);
    return false;
  }
  std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  if (got != info.frames) {
    error = "read " + std::to_string(got) + " of " + std::to_string(info.frames) + " frames";
    return false;
  }
  out.rate = info.samplerate;
  out.channels = info.channels;
  out.mono.assign(static_cast<size_t>(got), 0.0f);
  out.perChannel.assign(info.channels, std::vector<float>(static_cast<size_t>(got)));
  for (size_t i = 0; i < out.mono.size(); ++i) {
    float sum = 0.0f;
    for (int c = 0; c < info.channels; ++c) {
      const float v = frames[i * info.channels + c];
      out.perChannel[c][i] = v;
      sum += v;
    }
    out.mono[i] = sum / info.channels;
  }
  return true;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
  return count ? std::sqrt(sum / count) : 0.0;
}

double peakOf(const std::vector<float>& x) {
  float top = 0.0f;
  for (float v : x) top = std::max(top, std::fabs(v));
  return top;
}

// The frequency of the strongest partial between 100 Hz and 4 kHz (the note a listener hears),
// found on a grid of 1/16 semitones (finer than the peaks are wide) over the whole Hann-windowed
// sound.
double dominantFrequency(const Sound& s) {
  const size_t n = s.mono.size();
  std::vector<double> windowed(n);
  for (size_t i = 0; i < n; ++i) {
    windowed[i] = s.mono[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
  }
  double best = 0.0, bestPower = -1.0;
  for (double f = 100.0; f <= 4000.0; f *= std::pow(2.0, 1.0 / 192.0)) {
    const double coeff = 2.0 * std::cos(2.0 * M_PI * f / s.rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : windowed) {
      const double s0 = v + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

// Mean size of the second difference (how jagged the wave is) over `count` samples from `from`,
// reading round the end of the buffer as a looping player does.
double roughness(const std::vector<float>& x, size_t from, size_t count) {
  const size_t n = x.size();
  double sum = 0.0;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (from + k) % n;
    sum += std::fabs(double(x[(i + 1) % n]) - 2.0 * x[i] + x[(i + n - 1) % n]);
  }
  return sum / count;
}

struct KindRule {
  double minSeconds, maxSeconds;
};

const std::map<std::string, KindRule> kRules = {
    {"effect", {0.05, 4.0}},   // a tick to a short fanfare
    {"music", {60.0, 600.0}},  // a loop long enough not to tire
    {"voice", {0.3, 4.0}},     // one short spoken line
};

constexpr double kAudibleRms = 0.01;  // about -40 dBFS
constexpr double kClipPeak = 0.999;

TEST(AudioAssets, ManifestIsWellFormed) {
  const Manifest m = readManifest();
  EXPECT_TRUE(m.errors.empty()) << m.errors.front();
  ASSERT_FALSE(m.entries.empty());
  std::map<std::string, int> seen;
  for (const auto& e : m.entries) EXPECT_EQ(++seen[e.file], 1) << e.file << " listed twice";
  for (const auto& climb : m.climbs) {
    EXPECT_GE(climb.size(), 2u);
    for (const auto& f : climb) EXPECT_TRUE(seen.count(f)) << f << " climbs but is not listed";
  }
}

TEST(AudioAssets, EverySoundDecodesWithSensibleLengthAudibleAndUnclipped) {
  const Manifest m = readManifest();
  for (const auto& e : m.entries) {
    SCOPED_TRACE(e.file);
    const fs::path path = fs::path(MERIWEN_ASSETS_DIR) / e.file;
    Sound s;
    std::string error;
    if (!fs::is_regular_file(path)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    if (!decode(path, s, error)) {
      ADD_FAILURE() << "does not decode: " << error;
      continue;
    }
    EXPECT_TRUE(s.rate == 44100 || s.rate == 48000) << s.rate << " Hz";
    const KindRule& rule = kRules.at(e.kind);
    EXPECT_GE(s.seconds(), rule.minSeconds);
    EXPECT_LE(s.seconds(), rule.maxSeconds);
    EXPECT_GT(rms(s.mono, 0, s.mono.size()), kAudibleRms) << "silent";
    EXPECT_LE(peakOf(s.mono), kClipPeak) << "clips";
  }
}

TEST(AudioAssets, ClimbingSoundsRiseInPitch) {
  const Manifest m = readManifest();
  ASSERT_FALSE(m.climbs.empty());
  for (const auto& climb : m.climbs) {
    double previous = 0.0;
    std::string previousFile;
    for (const auto& file : climb) {
      Sound s;
      std::string error;
      ASSERT_TRUE(decode(fs::path(MERIWEN_ASSETS_DIR) / file, s, error)) << file << ": " << error;
      const double pitch = dominantFrequency(s);
      // A semitone is a ratio of 1.059; anything less is no audible climb.
      EXPECT_GT(pitch, previous * 1.04) << file << " is not higher than " << previousFile;
      previous = pitch;
      previousFile = file;
    }
  }
}

TEST(AudioAssets, MusicLoopsWithoutATick) {
  const Manifest m = readManifest();
  for (const auto& e : m.entries) {
    if (e.kind != "music") continue;
    SCOPED_TRACE(e.file);
    Sound s;
    std::string error;
    ASSERT_TRUE(decode(fs::path(MERIWEN_ASSETS_DIR) / e.file, s, error)) << error;
    const size_t n = s.mono.size();
    ASSERT_GT(n, static_cast<size_t>(s.rate));
    // The join of end and start is no more jagged than the music is on average.
    const size_t window = 64;
    const double seam = roughness(s.mono, n - window, 2 * window);
    EXPECT_LE(seam, 3.0 * roughness(s.mono, 0, n)) << "the loop point ticks";
    // Neither end fades out or falls silent: the loop never dips as it wraps round.
    const size_t half = static_cast<size_t>(s.rate / 2);
    const double head = rms(s.mono, 0, half), tail = rms(s.mono, n - half, half);
    const double whole = rms(s.mono, 0, n);
    EXPECT_GT(head, 0.5 * whole);
    EXPECT_GT(tail, 0.5 * whole);
  }
}

// Where each kind sits in the mix (integrated loudness, EBU R128) and how far a file may stray;
// the asset tools level every file to these.
struct LevelRule {
  double lufs;
  bool startsAtOnce;  // a one-shot sound: heard the moment it is played
};
const std::map<std::string, LevelRule> kLevels = {
    {"effect", {-16.0, true}},
    {"voice", {-15.0, true}},
    {"music", {-23.0, false}},  // a bed under everything else
};
constexpr double kToleranceLu = 1.5;
constexpr double kTruePeakCeilingDb = -1.0;
constexpr double kOnsetDbfs = -40.0;
constexpr double kOnsetLimitMs = 5.0;

std::vector<float> sine(double freq, double amplitude, double rate, double seconds,
                        double phase = 0.0, double leadSeconds = 0.0) {
  const auto lead = static_cast<size_t>(leadSeconds * rate);
  std::vector<float> x(lead + static_cast<size_t>(seconds * rate), 0.0f);
  for (size_t i = lead; i < x.size(); ++i) {
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * (i - lead) / rate + phase));
  }
  return x;
}

// The measurement itself, on signals whose figures the standard gives or that follow from it.
TEST(AudioAssets, LoudnessMeasuresKnownSignals) {
  namespace L = meriwen::loudness;
  struct Case {
    const char* what;
    L::Channels channels;
    double rate, lufs;
    double within = 0.1;
  };
  const double minus20 = std::pow(10.0, -20.0 / 20.0);
  const std::vector<Case> cases = {
      {"997 Hz at full scale, one channel, 48 kHz", {sine(997, 1.0, 48000, 5)}, 48000, -3.01},
      {"the same at 44.1 kHz", {sine(997, 1.0, 44100, 5)}, 44100, -3.01},
      {"at -20 dBFS", {sine(997, minus20, 44100, 5)}, 44100, -23.01},
      {"in both channels: 3 LU louder",
       {sine(997, minus20, 44100, 5), sine(997, minus20, 44100, 5)},
       44100,
       -20.0},
      {"shorter than one block: judged by itself", {sine(997, 1.0, 44100, 0.2)}, 44100, -3.01},
      // only the few blocks across the step from silence to the tone count a little
      {"four seconds of silence before it are gated away",
       {sine(997, 1.0, 44100, 3, 0.0, 4.0)},
       44100,
       -3.01,
       0.3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(L::integrated(c.channels, c.rate), c.lufs, c.within) << c.what;
  }
  // A quarter-rate sine sampled 45 degrees off its crests: every sample is 3 dB under the peak
  // the signal really reaches between them.
  const L::Channels offCrest = {sine(11025, 1.0, 44100, 0.5, M_PI / 4)};
  EXPECT_NEAR(L::truePeakDb(offCrest), 0.0, 0.3);
  EXPECT_NEAR(L::onsetSeconds({sine(440, 0.5, 44100, 0.5, 0.0, 0.01)}, 44100, -40), 0.01, 0.0005);
}

TEST(AudioAssets, EverySoundSitsAtItsLoudnessWithHeadroomAndStartsAtOnce) {
  namespace L = meriwen::loudness;
  const Manifest m = readManifest();
  ASSERT_FALSE(m.entries.empty());
  for (const auto& e : m.entries) {
    SCOPED_TRACE(e.file);
    Sound s;
    std::string error;
    if (!decode(fs::path(MERIWEN_ASSETS_DIR) / e.file, s, error)) {
      ADD_FAILURE() << "does not decode: " << error;
      continue;
    }
    const LevelRule& rule = kLevels.at(e.kind);
    EXPECT_NEAR(L::integrated(s.perChannel, s.rate), rule.lufs, kToleranceLu) << "LUFS";
    EXPECT_LE(L::truePeakDb(s.perChannel), kTruePeakCeilingDb) << "dBTP";
    if (rule.startsAtOnce) {
      EXPECT_LE(1000.0 * L::onsetSeconds(s.perChannel, s.rate, kOnsetDbfs), kOnsetLimitMs)
          << "ms of silence before it starts";
    }
  }
}

}  // namespace
