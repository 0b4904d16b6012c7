// The mixers: the virtual one's channel model in virtual time (lengths, completions on update,
// stops, loops, free-channel search, persistent pitch, gains in the history), loading faults
// for both mixers, the headless host's default mixer, and real plays through OpenAL (rendered
// into memory), also after the audio device has gone away.
//
// [SECTION] the virtual mixer   [SECTION] loading and the hosts   [SECTION] OpenAL
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headlesshost.h"
#include "platform/headless/virtualmixer.h"
#include "platform/openal/decode.h"
#include "platform/openal/openalmixer.h"

using plat::HeadlessHost;
using plat::Log;
using plat::makeOpenAlMixer;
using plat::PlayOptions;
using plat::PlayRecord;
using plat::Runtime;
using plat::RuntimeConfig;
using plat::SoundRef;
using plat::VirtualMixer;

namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("meriwen-mixer-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes a sine tone with libsndfile (`format` e.g. SF_FORMAT_OGG | SF_FORMAT_VORBIS).
void writeTone(const std::string& path, int format, double hz, double seconds, int rate = 22050) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  }
  sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
  sf_close(f);
}

struct Calls {
  std::vector<bool> results;
  std::function<void(bool)> record() {
    return [this](bool ok) { results.push_back(ok); };
  }
};

// The suite's fixture: a virtual mixer on a clock the test moves.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { log.setQuiet(true); }
  // One frame at time t, as the runtime delivers it.
  void frame(double t) {
    now = t;
    mix.update(t);
  }
  int playOn(int channel, const SoundRef& s, int loops = 0, std::function<void(bool)> cb = {}) {
    PlayOptions o;
    o.channel = channel;
    o.loops = loops;
    o.onComplete = std::move(cb);
    return mix.play(s, o);
  }

  Log log;
  double now = 0;
  VirtualMixer mix{log, [this] { return now; }};
  SoundRef tone = mix.loadVirtual("tone.ogg", 100);
};

}  // namespace

// [SECTION] the virtual mixer

TEST_F(Mixer, APlayHoldsItsChannelForItsLengthAndCompletesOnTheFrameItEnds) {
  Calls calls;
  now = 10;
  EXPECT_EQ(playOn(0, tone, 0, calls.record()), 1);
  EXPECT_TRUE(calls.results.empty());  // never from inside play
  frame(10);
  frame(109.9);
  EXPECT_TRUE(mix.isChannelActive(1));
  EXPECT_TRUE(calls.results.empty());
  now = 150;  // time passes, but only an update delivers
  EXPECT_TRUE(calls.results.empty());
  frame(126);
  EXPECT_EQ(calls.results, std::vector<bool>{true});
  EXPECT_FALSE(mix.isChannelActive(1));
  const PlayRecord& r = mix.history().back();
  EXPECT_EQ(r.sound, "tone.ogg");
  EXPECT_DOUBLE_EQ(r.startMs, 10);
  EXPECT_DOUBLE_EQ(r.endMs, 110);
  EXPECT_TRUE(r.completed);
  frame(200);
  EXPECT_EQ(calls.results.size(), 1u);  // delivered once
}

TEST_F(Mixer, ACompletionCanStartTheNextSoundOnTheSameChannel) {
  Calls second;
  playOn(4, tone, 0, [&](bool) { EXPECT_EQ(playOn(4, tone, 0, second.record()), 4); });
  frame(100);
  EXPECT_TRUE(mix.isChannelActive(4));
  EXPECT_DOUBLE_EQ(mix.history().back().startMs, 100);
  frame(199);
  EXPECT_TRUE(second.results.empty());
  frame(200);
  EXPECT_EQ(second.results, std::vector<bool>{true});
}

TEST_F(Mixer, StoppingFreesTheChannelAtOnceAndReportsFalseOnTheNextUpdate) {
  Calls a, b, c;
  playOn(3, tone, 0, a.record());
  playOn(5, tone, -1, b.record());
  playOn(6, tone, 0, c.record());
  frame(20);
  now = 30;
  mix.stop(3);
  EXPECT_FALSE(mix.isChannelActive(3));
  EXPECT_TRUE(a.results.empty());
  mix.stop(0);  // every channel
  mix.stop(3);  // already stopped: nothing more
  frame(40);
  EXPECT_EQ(a.results, std::vector<bool>{false});
  EXPECT_EQ(b.results, std::vector<bool>{false});
  EXPECT_EQ(c.results, std::vector<bool>{false});
  EXPECT_DOUBLE_EQ(mix.history()[0].endMs, 30);
  EXPECT_FALSE(mix.history()[0].completed);
}

TEST_F(Mixer, ANewSoundOnABusyChannelCutsTheOldOneOff) {
  Calls old, fresh;
  playOn(2, tone, 0, old.record());
  frame(50);
  now = 60;
  playOn(2, tone, 0, fresh.record());
  frame(60);
  EXPECT_EQ(old.results, std::vector<bool>{false});
  frame(159);
  EXPECT_TRUE(fresh.results.empty());
  frame(160);
  EXPECT_EQ(fresh.results, std::vector<bool>{true});
}

TEST_F(Mixer, LoopsRepeatTheSoundThenComplete) {
  struct Case {
    int loops;
    double endMs;  // infinity: until stopped
  };
  const std::vector<Case> cases = {{0, 100}, {1, 200}, {3, 400}, {-1, INFINITY}};
  std::vector<Calls> all(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    Calls& calls = all[i];
    SCOPED_TRACE(k.loops);
    const double start = now;
    playOn(1, tone, k.loops, calls.record());
    // Frames of 30 ms, so repeats roll over between frames.
    for (double t = start; t < start + 1000; t += 30) frame(t);
    if (std::isinf(k.endMs)) {
      EXPECT_TRUE(mix.isChannelActive(1));
      EXPECT_TRUE(calls.results.empty());
      EXPECT_EQ(mix.history().back().loops, -1);
    } else {
      EXPECT_EQ(calls.results, std::vector<bool>{true});
      EXPECT_DOUBLE_EQ(mix.history().back().endMs, start + k.endMs);
    }
  }
  mix.stop(0);
  frame(now);
  EXPECT_EQ(all.back().results, std::vector<bool>{false});
}

TEST_F(Mixer, FindFreeChannelSkipsBusyAndReservedChannels) {
  mix.reserveChannels(2);
  EXPECT_EQ(mix.findFreeChannel(), 3);
  EXPECT_EQ(mix.findFreeChannel(1), 3);  // a start inside the reserved ones still skips them
  EXPECT_EQ(playOn(0, tone), 3);
  EXPECT_EQ(playOn(0, tone), 4);
  EXPECT_EQ(playOn(1, tone), 1);  // reserved channels play when asked by number
  EXPECT_EQ(mix.findFreeChannel(), 5);
  EXPECT_EQ(mix.findFreeChannel(10), 10);
  frame(0);
  frame(100);  // all done
  EXPECT_EQ(mix.findFreeChannel(), 3);

  Calls dropped;
  for (int i = 3; i <= mix.totalChannels(); ++i) EXPECT_EQ(playOn(0, tone, -1), i);
  EXPECT_EQ(mix.findFreeChannel(), 0);
  EXPECT_EQ(playOn(0, tone, 0, dropped.record()), 0);
  EXPECT_FALSE(mix.isChannelActive(1));  // the reserved ones stay free
  frame(1000);
  EXPECT_TRUE(dropped.results.empty());  // a dropped sound never reports
}

TEST_F(Mixer, PitchStaysOnTheChannelBetweenPlaysAndSetsThePlaySpeed) {
  mix.setPitch(3, 2);
  playOn(3, tone);
  frame(0);
  frame(50);
  EXPECT_FALSE(mix.isChannelActive(3));  // 100 ms at double speed
  playOn(3, tone);                       // "unchanged": the channel keeps its pitch
  EXPECT_DOUBLE_EQ(mix.history().back().pitch, 2);
  EXPECT_DOUBLE_EQ(mix.getPitch(3), 2);
  EXPECT_DOUBLE_EQ(mix.getPitch(4), 1);  // other channels are untouched
  frame(100);
  EXPECT_FALSE(mix.isChannelActive(3));

  // The sound bank starts an effect, then sets its pitch in the same frame.
  now = 200;
  playOn(4, tone);
  mix.setPitch(4, 0.5);
  frame(200);
  EXPECT_DOUBLE_EQ(mix.history().back().pitch, 0.5);
  // Halfway through, back to normal speed: the other half takes 25 ms.
  now = 300;
  mix.setPitch(4, 2);
  frame(324);
  EXPECT_TRUE(mix.isChannelActive(4));
  frame(325);
  EXPECT_FALSE(mix.isChannelActive(4));
  EXPECT_DOUBLE_EQ(mix.history().back().pitch, 0.5);  // the record keeps the starting pitch
  EXPECT_DOUBLE_EQ(mix.history().back().endMs, 325);
}

TEST_F(Mixer, TheHistoryRecordsGainsAndKeepsTheLatestPlays) {
  VirtualMixer small(
      log, [this] { return now; }, 32, 3);
  small.setVolume(0.5);
  small.setVolume(0.8, 2);
  small.setVolume(7, 3);  // out of range: clamped
  EXPECT_DOUBLE_EQ(small.getVolume(3), 1);
  for (int i = 0; i < 5; ++i) {
    PlayOptions o;
    o.channel = 2;
    small.play(small.loadVirtual("s" + std::to_string(i), 10), o);
  }
  small.setVolume(0.25);  // still the frame they started in
  ASSERT_EQ(small.history().size(), 3u);
  EXPECT_EQ(small.history().front().sound, "s2");
  EXPECT_EQ(small.history().back().sound, "s4");
  EXPECT_EQ(small.history().back().channel, 2);
  EXPECT_DOUBLE_EQ(small.history().back().channelGain, 0.8);
  EXPECT_DOUBLE_EQ(small.history().back().masterGain, 0.25);
  small.update(0);
  small.setVolume(1);  // a later frame: the record keeps what it started with
  EXPECT_DOUBLE_EQ(small.history().back().masterGain, 0.25);
  EXPECT_DOUBLE_EQ(small.getVolume(), 1);
}

TEST_F(Mixer, WithoutAClockAPlayStartsAtTheNextUpdate) {
  VirtualMixer loose;
  SoundRef s = loose.loadVirtual("x", 100);
  loose.update(50);
  loose.play(s, PlayOptions{});
  loose.update(80);
  EXPECT_DOUBLE_EQ(loose.history().back().startMs, 80);
  loose.update(179);
  EXPECT_TRUE(loose.isChannelActive(1));
  loose.update(180);
  EXPECT_FALSE(loose.isChannelActive(1));
}

namespace {

// The channel model as plainly as it can be said: every update looks at every channel. The
// virtual mixer must end the same plays at the same times, with the same callbacks in the
// same order, however little it looks at on a frame.
class PlainMixer {
 public:
  struct Play {
    int channel = 0, loops = 0;
    double length = 0, pitch = 1, start = 0, end = -1;
    bool completed = false;
  };
  std::vector<Play> plays;
  std::vector<std::string> told;  // "play:result" in the order the callbacks ran

  double pitch(int ch) const { return channels_[static_cast<size_t>(ch)].pitch; }
  bool busy(int ch) const { return channels_[static_cast<size_t>(ch)].play >= 0; }
  void play(int ch, double length, int loops, double now) {
    if (busy(ch)) finish(ch, false, now);
    Channel& c = channels_[static_cast<size_t>(ch)];
    c.play = static_cast<int>(plays.size());
    c.loopsLeft = loops;
    c.segmentStart = now;
    c.played = 0;
    c.open = true;
    plays.push_back({ch, loops, length, c.pitch, now});
  }
  void stop(int ch, double now) {
    if (busy(ch)) finish(ch, false, now);
  }
  void setPitch(int ch, double p, double now) {
    Channel& c = channels_[static_cast<size_t>(ch)];
    if (busy(ch)) {
      advance(c, now);
      if (std::isfinite(endOf(c)) && endOf(c) > now) {
        c.played += (now - c.segmentStart) * c.pitch;
        c.segmentStart = now;
      }
    }
    c.pitch = p;
    // A play keeps the pitch in force at the end of the frame it started in.
    if (busy(ch) && c.open) plays[static_cast<size_t>(c.play)].pitch = p;
  }
  void update(double now) {
    std::vector<std::pair<double, int>> done;
    for (int ch = 1; ch < static_cast<int>(channels_.size()); ++ch) {
      Channel& c = channels_[static_cast<size_t>(ch)];
      if (c.play < 0) continue;
      c.open = false;
      advance(c, now);
      if (c.loopsLeft == 0 && endOf(c) <= now) done.emplace_back(endOf(c), ch);
    }
    std::stable_sort(done.begin(), done.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, ch] : done) finish(ch, true, at);
    auto due = std::move(due_);
    due_.clear();
    for (const std::string& d : due) told.push_back(d);
  }

 private:
  struct Channel {
    int play = -1, loopsLeft = 0;
    double pitch = 1, segmentStart = 0, played = 0;
    bool open = false;  // started since the last update
  };
  double length(const Channel& c) const { return plays[static_cast<size_t>(c.play)].length; }
  double endOf(const Channel& c) const {
    if (length(c) <= 0 && c.loopsLeft < 0) return INFINITY;
    return c.segmentStart + std::max(0.0, length(c) - c.played) / c.pitch;
  }
  void advance(Channel& c, double t) {
    if (length(c) <= 0) {
      if (c.loopsLeft > 0) c.loopsLeft = 0;
      return;
    }
    while (c.loopsLeft != 0 && endOf(c) <= t) {
      c.segmentStart = endOf(c);
      c.played = 0;
      if (c.loopsLeft > 0) --c.loopsLeft;
    }
  }
  void finish(int ch, bool completed, double at) {
    Channel& c = channels_[static_cast<size_t>(ch)];
    Play& p = plays[static_cast<size_t>(c.play)];
    p.end = at;
    p.completed = completed;
    due_.push_back(std::to_string(c.play) + ":" + (completed ? "true" : "false"));
    c.play = -1;
  }
  std::vector<Channel> channels_ = std::vector<Channel>(9);
  std::vector<std::string> due_;
};

}  // namespace

// Random plays, loops, stops, pitch changes and completions that start the next sound, on
// frames of uneven length (some at the same time): the virtual mixer and the plain model agree
// on every play's start, end and outcome and on the callbacks' order.
TEST_F(Mixer, PlaysEndAsAPlainLookAtEveryChannelOnEveryFrameSays) {
  std::mt19937 rnd(11);
  auto any = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  VirtualMixer virt(
      log, [this] { return now; }, 8, 100000);
  PlainMixer plain;
  std::vector<std::string> told;
  std::vector<SoundRef> sounds;
  const double lengths[] = {0, 7, 16.5, 40, 100, 333};
  for (double l : lengths) sounds.push_back(virt.loadVirtual(std::to_string(l), l));
  std::function<void(int, size_t, int)> start = [&](int ch, size_t s, int loops) {
    const int id = static_cast<int>(plain.plays.size());
    PlayOptions o;
    o.channel = ch;
    o.loops = loops;
    o.onComplete = [&, id, ch](bool ok) {
      told.push_back(std::to_string(id) + ":" + (ok ? "true" : "false"));
      if (ok && any(3) == 0) start(ch, static_cast<size_t>(any(6)), 0);  // the next sound
    };
    ASSERT_EQ(virt.play(sounds[s], o), ch);
    plain.play(ch, lengths[s], loops, now);
  };
  for (int f = 0; f < 4000; ++f) {
    for (int k = any(3); k > 0; --k) {
      const int ch = 1 + any(8);
      switch (any(6)) {
        case 0:
        case 1:
          start(ch, static_cast<size_t>(any(6)), any(5) == 0 ? -1 : any(3));
          break;
        case 2:
          virt.stop(ch);
          plain.stop(ch, now);
          break;
        case 3: {
          const double p = 0.5 + any(4) * 0.5;
          virt.setPitch(ch, p);
          plain.setPitch(ch, p, now);
          break;
        }
        default:
          break;
      }
    }
    now += any(4) == 0 ? 0 : 1 + any(40) / 2.0;
    // The model first: what the mixer's callbacks start, the model starts after its update.
    plain.update(now);
    virt.update(now);
    ASSERT_EQ(told, plain.told) << "frame " << f;
    for (int ch = 1; ch <= 8; ++ch) {
      ASSERT_EQ(virt.isChannelActive(ch), plain.busy(ch)) << "frame " << f << " ch " << ch;
    }
  }
  ASSERT_EQ(virt.history().size(), plain.plays.size());
  for (size_t i = 0; i < plain.plays.size(); ++i) {
    const PlayRecord& r = virt.history()[i];
    const PlainMixer::Play& p = plain.plays[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.channel, p.channel);
    EXPECT_EQ(r.loops, p.loops);
    EXPECT_EQ(r.pitch, p.pitch);
    EXPECT_EQ(r.startMs, p.start);
    EXPECT_EQ(r.endMs, p.end);
    EXPECT_EQ(r.completed, p.completed);
  }
}

// [SECTION] loading and the hosts

TEST_F(Mixer, SoundFilesLoadWithTheirRealLength) {
  ScratchDir dir;
  writeTone(dir.file("a.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.25);
  writeTone(dir.file("b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440, 0.5, 8000);
  VirtualMixer virt(log, nullptr);
  auto al = makeOpenAlMixer(log);
  for (plat::Mixer* m : {static_cast<plat::Mixer*>(&virt), al.get()}) {
    SoundRef a = m->load(dir.file("a.ogg"));
    SoundRef b = m->load(dir.file("b.wav"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(plat::finishLoading(*m, 10000));  // OpenAL knows the length once decoded
    EXPECT_NEAR(a->durationMs, 250, 1);
    EXPECT_NEAR(b->durationMs, 500, 1);
    EXPECT_EQ(a->name, dir.file("a.ogg"));
  }
}

// The virtual mixer reads an Ogg Vorbis file's length from its pages: for every sound the game
// ships that is the length its header gives, to the bit (headless games time their sounds by
// it), and a file its pages cannot tell still gets its header's.
TEST_F(Mixer, EveryShippedSoundLastsOnTheVirtualMixerWhatItsHeaderSays) {
  ScratchDir dir;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(MERIWEN_ASSETS_DIR)) {
    const auto ext = e.path().extension();
    if (ext == ".ogg" || ext == ".mp3") files.push_back(e.path().string());
  }
  ASSERT_GT(files.size(), 40u);
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 3.3, 44100);
  std::ifstream in(dir.file("long.ogg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(dir.file("chained.ogg"), std::ios::binary) << bytes << bytes;
  files.push_back(dir.file("long.ogg"));
  files.push_back(dir.file("chained.ogg"));
  VirtualMixer virt(log, nullptr);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    SF_INFO info{};
    SNDFILE* h = sf_open(f.c_str(), SFM_READ, &info);
    ASSERT_NE(h, nullptr);
    sf_close(h);
    const SoundRef s = virt.load(f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->durationMs, static_cast<double>(info.frames) * 1000.0 / info.samplerate);
  }
}

TEST_F(Mixer, AMissingOrDamagedFileGivesNoSoundAndOneLogLine) {
  ScratchDir dir;
  std::ofstream(dir.file("junk.ogg")) << "not a sound at all, just text";
  std::ofstream(dir.file("empty.ogg"));
  for (const char* name : {"missing.ogg", "junk.ogg", "empty.ogg"}) {
    for (bool real : {false, true}) {
      SCOPED_TRACE(std::string(name) + (real ? " (OpenAL)" : " (virtual)"));
      Log own;
      own.setQuiet(true);
      std::unique_ptr<plat::Mixer> m =
          real ? makeOpenAlMixer(own) : std::make_unique<VirtualMixer>(own, nullptr);
      const size_t before = own.lines().size();  // the OpenAL one may say it has no device
      EXPECT_EQ(m->load(dir.file(name)), nullptr);
      EXPECT_EQ(m->load(dir.file(name)), nullptr);
      ASSERT_EQ(own.lines().size(), before + 1);
      EXPECT_NE(own.lines().back().find(name), std::string::npos);
      EXPECT_EQ(m->play(nullptr, PlayOptions{}), 0);
    }
  }
}

TEST_F(Mixer, AnOggVorbisLengthFromItsPagesIsTheOneItsDecoderGives) {
  // Every shipped sound, made tones at other rates and lengths, and files to leave to
  // libsndfile (another format, cut short, trailing bytes, a second stream after the first).
  ScratchDir dir;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(MERIWEN_ASSETS_DIR)) {
    if (e.path().extension() == ".ogg" || e.path().extension() == ".mp3") {
      files.push_back(e.path().string());
    }
  }
  ASSERT_GT(files.size(), 40u);
  writeTone(dir.file("short.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.01, 8000);
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 3.3, 44100);
  writeTone(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440, 0.5, 8000);
  std::ifstream in(dir.file("long.ogg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(dir.file("cut.ogg"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(dir.file("trailing.ogg"), std::ios::binary) << bytes << "junk";
  std::ofstream(dir.file("chained.ogg"), std::ios::binary) << bytes << bytes;
  for (const char* f :
       {"short.ogg", "long.ogg", "tone.wav", "cut.ogg", "trailing.ogg", "chained.ogg"}) {
    files.push_back(dir.file(f));
  }
  int fromPages = 0;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    double pages = 0, header = 0;
    std::string why;
    const bool read = plat::openal::vorbisLength(f, pages);
    if (!read) {
      EXPECT_TRUE(f.ends_with(".mp3") || f.ends_with(".wav") || f.ends_with("cut.ogg") ||
                  f.ends_with("trailing.ogg") || f.ends_with("chained.ogg"));
      continue;
    }
    ++fromPages;
    ASSERT_TRUE(plat::openal::probeFile(f, header, why)) << why;
    EXPECT_NEAR(pages, header, 0.01);
  }
  EXPECT_GT(fromPages, 40);
  // Without a device (as on this machine, unless OpenAL is given one), the silent mixer takes
  // those lengths, reads the others' headers and still refuses what is no sound.
  Log own;
  own.setQuiet(true);
  std::unique_ptr<plat::Mixer> m = makeOpenAlMixer(own);
  if (!dynamic_cast<VirtualMixer*>(m.get())) GTEST_SKIP() << "an audio device is open";
  std::ofstream(dir.file("junk.ogg")) << "OggS and then nothing of the kind";
  for (const auto& [f, ms] : {std::pair<const char*, double>{"long.ogg", 3300},
                              {"tone.wav", 500},
                              {"chained.ogg", 3300}}) {
    SoundRef s = m->load(dir.file(f));
    ASSERT_NE(s, nullptr) << f;
    EXPECT_NEAR(s->durationMs, ms, 1) << f;
  }
  EXPECT_EQ(m->load(dir.file("junk.ogg")), nullptr);
}

TEST_F(Mixer, TheHeadlessHostPlaysOnTheVirtualMixerInFrameTime) {
  ScratchDir dir;
  RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = dir.file("docs");
  cfg.quietLog = true;
  HeadlessHost host(cfg);
  Runtime& rt = host.runtime();
  auto* virt = dynamic_cast<VirtualMixer*>(&rt.mixer());
  ASSERT_NE(virt, nullptr);
  rt.advance(100);
  bool done = false;
  double doneAt = 0;
  PlayOptions o;
  o.onComplete = [&](bool ok) {
    done = ok;
    doneAt = rt.now();
  };
  rt.mixer().play(virt->loadVirtual("beep", 40), o);
  EXPECT_DOUBLE_EQ(virt->history().back().startMs, rt.now());
  const double start = rt.now();
  rt.advance(100);
  EXPECT_TRUE(done);
  EXPECT_GE(doneAt, start + 40);
  EXPECT_LT(doneAt, start + 40 + Runtime::kFrameMs);
  EXPECT_EQ(rt.mixer().load(dir.file("nothing.ogg")), nullptr);
  EXPECT_TRUE(rt.log.contains("nothing.ogg"));  // the runtime's log
}

// [SECTION] OpenAL

namespace {

// Pieces of sound between silences of the output, with the pitch heard in each.
struct Heard {
  double seconds;
  double hz;
  float peak;
};
// `stereo` is interleaved output at `rate` frames a second; the left channel is heard.
std::vector<Heard> listen(const std::vector<float>& stereo, int rate) {
  struct {
    int samplerate;
  } info{rate};
  std::vector<float> left;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  std::vector<Heard> out;
  const size_t window = static_cast<size_t>(info.samplerate / 100);  // 10 ms
  size_t begin = 0;
  bool inSound = false;
  auto close = [&](size_t end) {
    // The pitch from the time between the first and the last zero crossing.
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
      if ((left[i - 1] < 0) == (left[i] < 0)) continue;
      if (crossings++ == 0) first = i;
      last = i;
    }
    const double span = static_cast<double>(last - first) / info.samplerate;
    float peak = 0;
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::fabs(left[i]));
    out.push_back({static_cast<double>(end - begin) / info.samplerate,
                   span > 0 ? (crossings - 1) / 2.0 / span : 0.0, peak});
  };
  for (size_t w = 0; w + window <= left.size(); w += window) {
    float peak = 0;
    for (size_t i = w; i < w + window; ++i) peak = std::max(peak, std::fabs(left[i]));
    if (peak > 0.02f && !inSound) {
      inSound = true;
      begin = w;
    } else if (peak <= 0.02f && inSound) {
      inSound = false;
      close(w);
    }
  }
  if (inSound) close(left.size());
  return out;
}

}  // namespace

// OpenAL renders into memory here (its loopback device) and only when the test asks, 5 ms at
// a time with an update after each, as the game's frames would: what is heard follows the
// samples, not the wall clock, so a busy machine cannot shift or cut the sounds.
class OpenAlOutput {
 public:
  static constexpr int kRate = 48000, kTick = kRate / 200;  // 5 ms
  explicit OpenAlOutput(Log& log, std::function<bool()> connected = nullptr) {
    plat::OpenAlOptions o;
    o.loopbackRate = kRate;
    o.connected = std::move(connected);
    mixer = makeOpenAlMixer(log, o);
  }
  bool real() const { return dynamic_cast<VirtualMixer*>(mixer.get()) == nullptr; }
  void tick() {
    plat::renderLoopback(*mixer, samples, kTick);
    now += 5;
    mixer->update(now);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  std::unique_ptr<plat::Mixer> mixer;
  std::vector<float> samples;
  double now = 0;
};

TEST_F(Mixer, PlaysRealSamplesThroughOpenAl) {
  ScratchDir dir;
  writeTone(dir.file("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.4);
  writeTone(dir.file("blip.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 660, 0.05);
  OpenAlOutput al(log);
  ASSERT_TRUE(al.real()) << "no OpenAL loopback device";
  SoundRef tone = al.mixer->load(dir.file("tone.ogg"));
  SoundRef blip = al.mixer->load(dir.file("blip.ogg"));
  ASSERT_TRUE(tone && blip);
  ASSERT_TRUE(plat::finishLoading(*al.mixer, 10000));  // heard from the first tick on
  // Plays, waits for the end (or stops after `stopAfterMs`), then leaves a silence.
  auto playAndWait = [&](const SoundRef& s, double pitch, int loops, int stopAfterMs,
                         bool expectCompleted) {
    std::vector<bool> results;
    PlayOptions o;
    o.loops = loops;
    o.onComplete = [&](bool ok) { results.push_back(ok); };
    const int ch = al.mixer->play(s, o);
    ASSERT_GT(ch, 0);
    al.mixer->setPitch(ch, pitch);
    const double start = al.now;
    while (results.empty() && al.now < start + 10000) {
      if (stopAfterMs > 0 && al.now >= start + stopAfterMs) al.mixer->stop(ch);
      al.tick();
    }
    EXPECT_EQ(results, std::vector<bool>{expectCompleted});
    EXPECT_FALSE(al.mixer->isChannelActive(ch));
    al.ticks(30);  // 150 ms of silence
  };
  playAndWait(tone, 1, 0, 0, true);
  playAndWait(tone, 2, 0, 0, true);
  playAndWait(blip, 1, 29, 0, true);  // thirty repeats of 50 ms, more than are queued at once
  al.mixer->setVolume(0.5);
  al.mixer->setVolume(0.5, 1);
  playAndWait(tone, 1, -1, 150, false);

  const std::vector<Heard> heard = listen(al.samples, OpenAlOutput::kRate);
  ASSERT_EQ(heard.size(), 4u) << "four plays, with silences between them";
  EXPECT_NEAR(heard[0].seconds, 0.4, 0.05);
  EXPECT_NEAR(heard[0].hz, 440, 10);
  EXPECT_NEAR(heard[1].seconds, 0.2, 0.05);  // pitch 2: twice as fast and an octave up
  EXPECT_NEAR(heard[1].hz, 880, 20);
  EXPECT_NEAR(heard[2].seconds, 1.5, 0.05);  // the repeats follow each other without a gap
  EXPECT_NEAR(heard[2].hz, 660, 15);
  EXPECT_GT(heard[3].seconds, 0.1);  // stopped while looping
  EXPECT_LT(heard[3].seconds, 0.4);
  EXPECT_NEAR(heard[3].peak / heard[0].peak, 0.25, 0.03);  // master 0.5 times channel 0.5
}

TEST_F(Mixer, ADeviceThatGoesAwayKeepsTheTimingInSilence) {
  ScratchDir dir;
  writeTone(dir.file("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.4);
  writeTone(dir.file("blip.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 660, 0.05);
  bool plugged = true;
  OpenAlOutput al(log, [&plugged] { return plugged; });
  ASSERT_TRUE(al.real()) << "no OpenAL loopback device";
  SoundRef tone = al.mixer->load(dir.file("tone.ogg"));
  SoundRef blip = al.mixer->load(dir.file("blip.ogg"));
  ASSERT_TRUE(plat::finishLoading(*al.mixer, 10000));
  std::vector<std::string> ended;
  auto play = [&](const SoundRef& s, int loops, const std::string& name) {
    PlayOptions o;
    o.loops = loops;
    o.onComplete = [&ended, name](bool ok) { ended.push_back(name + (ok ? " done" : " cut")); };
    return al.mixer->play(s, o);
  };
  play(tone, 0, "voice");
  const int music = play(tone, -1, "music");
  al.ticks(10);
  plugged = false;  // the headset is pulled out
  al.ticks(2);
  EXPECT_EQ(ended, std::vector<std::string>{"voice done"}) << "nothing waits on it for ever";
  EXPECT_TRUE(al.mixer->isChannelActive(music));
  EXPECT_TRUE(log.contains("the audio device was disconnected; sound is off"));
  // A new play lasts its length: three times 50 ms.
  const int ch = play(blip, 2, "blip");
  ASSERT_GT(ch, 0);
  al.ticks(28);
  EXPECT_TRUE(al.mixer->isChannelActive(ch));
  al.ticks(4);
  EXPECT_FALSE(al.mixer->isChannelActive(ch));
  EXPECT_EQ(ended.back(), "blip done");
  al.mixer->stop(music);
  al.tick();
  EXPECT_EQ(ended.back(), "music cut");
}

// [SECTION] decoding behind the game's back

namespace {

// A Vorbis file whose header reads well and whose pages after the first 4000 bytes are
// garbage: only its decode can tell that nothing in it plays.
void writeHollow(const std::string& path) {
  writeTone(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 2);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  ASSERT_GT(bytes.size(), 4400u);
  for (size_t i = 4000; i + 200 < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Ticks until `done` or 20 s of wall time, giving the decode worker room to run.
template <typename F>
void tickUntil(OpenAlOutput& al, F done) {
  const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < give) {
    al.tick();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

TEST_F(Mixer, APlayAskedForBeforeItsDecodeStartsWhenTheSamplesAreInAndIsHeardWhole) {
  ScratchDir dir;
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 220, 20);  // keeps it busy
  writeTone(dir.file("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.4);
  OpenAlOutput al(log);
  ASSERT_TRUE(al.real()) << "no OpenAL loopback device";
  SoundRef longer = al.mixer->load(dir.file("long.ogg"));
  SoundRef tone = al.mixer->load(dir.file("tone.ogg"));
  ASSERT_TRUE(longer && tone);
  EXPECT_EQ(tone->durationMs, 0) << "unknown until decoded";
  std::vector<bool> results;
  PlayOptions o;
  o.onComplete = [&](bool ok) { results.push_back(ok); };
  const int ch = al.mixer->play(tone, o);
  ASSERT_GT(ch, 0);
  EXPECT_TRUE(al.mixer->isChannelActive(ch));
  EXPECT_EQ(al.mixer->findFreeChannel(ch), ch + 1) << "the waiting play holds its channel";
  tickUntil(al, [&] { return !results.empty(); });
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_NEAR(tone->durationMs, 400, 1);
  al.ticks(10);
  const std::vector<Heard> heard = listen(al.samples, OpenAlOutput::kRate);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].seconds, 0.4, 0.05);
  EXPECT_NEAR(heard[0].hz, 440, 10);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(Mixer, AFileOnlyItsDecodeFindsUnplayableIsToldOnceAndItsPlaysEndAtOnce) {
  ScratchDir dir;
  writeHollow(dir.file("hollow.ogg"));
  // Decoded first, so that the file under test is still queued when it is played.
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 220, 10);
  {
    std::ifstream in(std::string(MERIWEN_ASSETS_DIR) + "/ambience1.mp3", std::ios::binary);
    std::string head(100, '\0');
    in.read(head.data(), 100);
    std::ofstream(dir.file("cut.mp3"), std::ios::binary) << head;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"hollow.ogg", "it holds no samples"},
      {"cut.mp3", "it is not a sound file that can be decoded (damaged or cut short)"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    Log own;
    own.setQuiet(true);
    OpenAlOutput al(own);
    ASSERT_TRUE(al.real()) << "no OpenAL loopback device";
    SoundRef longer = al.mixer->load(dir.file("long.ogg"));
    SoundRef s = al.mixer->load(dir.file(name));
    ASSERT_NE(s, nullptr) << "it starts as a sound file does";
    std::vector<bool> results;
    PlayOptions o;
    o.loops = -1;
    o.onComplete = [&](bool ok) { results.push_back(ok); };
    ASSERT_GT(al.mixer->play(s, o), 0);
    tickUntil(al, [&] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<bool>{true}) << "a loop of nothing does not hold its channel";
    EXPECT_EQ(al.mixer->play(s, o), 0) << "once known, it is not played";
    al.ticks(5);
    ASSERT_EQ(own.lines().size(), 1u);
    EXPECT_NE(own.lines()[0].find("cannot load the sound " + dir.file(name) + ": " + why),
              std::string::npos)
        << own.lines()[0];
  }
}

TEST_F(Mixer, WithoutADeviceAPlayWaitingForItsSamplesLastsItsLengthOnceTheyAreIn) {
  ScratchDir dir;
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 220, 20);  // keeps it busy
  writeTone(dir.file("late.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 550, 0.1);
  bool plugged = true;
  OpenAlOutput al(log, [&plugged] { return plugged; });
  ASSERT_TRUE(al.real()) << "no OpenAL loopback device";
  SoundRef longer = al.mixer->load(dir.file("long.ogg"));
  SoundRef late = al.mixer->load(dir.file("late.ogg"));
  double endedAt = 0;
  PlayOptions o;
  o.loops = 1;
  o.onComplete = [&](bool ok) { endedAt = ok ? al.now : -1; };
  const int ch = al.mixer->play(late, o);
  ASSERT_GT(ch, 0);
  plugged = false;  // gone before the samples are in: the play is not cut off
  al.tick();
  EXPECT_TRUE(al.mixer->isChannelActive(ch));
  tickUntil(al, [&] { return late->durationMs > 0; });
  const double knownAt = al.now;
  tickUntil(al, [&] { return endedAt != 0; });
  EXPECT_GE(endedAt, knownAt + 200) << "twice 100 ms, in silence";
  EXPECT_LT(endedAt, knownAt + 200 + 10);
}

TEST_F(Mixer, AMixerDestroyedWhileDecodingStopsTheWorkerAndLeavesItsSoundsHarmless) {
  ScratchDir dir;
  writeTone(dir.file("long.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 220, 30);
  writeTone(dir.file("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 0.2);
  std::vector<SoundRef> kept;
  {
    auto al = std::make_unique<OpenAlOutput>(log);
    ASSERT_TRUE(al->real()) << "no OpenAL loopback device";
    for (int i = 0; i < 4; ++i) kept.push_back(al->mixer->load(dir.file("long.ogg")));
    kept.push_back(al->mixer->load(dir.file("tone.ogg")));
    PlayOptions o;
    o.onComplete = [](bool) { ADD_FAILURE() << "no completion after the mixer is gone"; };
    ASSERT_GT(al->mixer->play(kept.back(), o), 0);
    al->tick();
    const auto before = std::chrono::steady_clock::now();
    al.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5))
        << "the decode in progress is cut short, the queue dropped";
  }
  OpenAlOutput other(log);
  for (const SoundRef& s : kept) EXPECT_EQ(other.mixer->play(s, PlayOptions{}), 0);
  kept.clear();  // their buffers go after the mixer, safely
}
