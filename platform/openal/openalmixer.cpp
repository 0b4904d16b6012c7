// OpenAL Soft channels. Plays that repeat a set number of times queue the same buffer a few
// repeats ahead and top the queue up each update, so repeats follow each other without a gap
// however short the sound; endless loops use the source's own looping.
//
// Loading looks at the file's first bytes only; the samples are decoded on the decode worker
// and put into the sound's buffer on the main thread, by the first update (or play) after the
// decode is done; the length is known from then on. A play asked for before that holds its
// channel and starts when the samples are there (its decode is moved to the front of the
// queue).
//
// [SECTION] device and buffers   [SECTION] the mixer   [SECTION] loading   [SECTION] factory
#include "platform/openal/openalmixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/virtualmixer.h"
#include "platform/openal/decode.h"
#include "platform/openal/decodeworker.h"
#include "platform/openal/soundchatter.h"

namespace plat {

namespace {

constexpr double kMinPitch = 0.01, kMaxPitch = 100;

// [SECTION] device and buffers

// The device and its context; sounds keep it alive, so a buffer is never deleted after them.
struct AlDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool canTellDisconnect = false;
  LPALCRENDERSAMPLESSOFT render = nullptr;  // set for a loopback device
  std::function<bool()> connectedHook;
  ~AlDevice() {
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
  // Several mixers (several games in one process) each have their own context.
  void use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
};

struct AlSound : Sound {
  std::shared_ptr<AlDevice> device;
  ALuint buffer = 0;
  enum class State { decoding, ready, failed } state = State::decoding;
  std::shared_ptr<openal::DecodeJob> job;  // while decoding
  ~AlSound() override {
    device->use();
    alDeleteBuffers(1, &buffer);
  }
};

std::string alErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME:
      return "invalid name";
    case AL_INVALID_ENUM:
      return "invalid enum";
    case AL_INVALID_VALUE:
      return "invalid value";
    case AL_INVALID_OPERATION:
      return "invalid operation";
    case AL_OUT_OF_MEMORY:
      return "out of memory";
    default:
      return "error " + std::to_string(e);
  }
}

// [SECTION] the mixer

class OpenAlMixer : public Mixer {
 public:
  OpenAlMixer(std::shared_ptr<AlDevice> dev, std::vector<ALuint> sources, Log& log,
              std::unique_ptr<Log> ownLog)
      : dev_(std::move(dev)), ownLog_(std::move(ownLog)), log_(log) {
    for (ALuint s : sources) {
      Channel c;
      c.source = s;
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
      channels_.push_back(std::move(c));
    }
    alListenerf(AL_GAIN, 1);
  }

  ~OpenAlMixer() override {
    dev_->use();
    for (Channel& c : channels_) {
      alSourceStop(c.source);
      alSourcei(c.source, AL_BUFFER, 0);
      alDeleteSources(1, &c.source);
      c.sound.reset();
    }
  }

  SoundRef load(const std::string& path) override {
    // A file that starts as a sound file is taken as one: opening it as a sound costs about as
    // much as a short decode, so its header is read by the decode. Anything else is asked of
    // libsndfile here, so what cannot be a sound is refused at once.
    double lengthMs = 0;  // unknown until decoded
    std::string why;
    const openal::Sniffed sniffed = openal::sniffFile(path, why);
    if (sniffed == openal::Sniffed::unreadable ||
        (sniffed == openal::Sniffed::unknown &&
         !openal::probeFile(path, lengthMs, why, worker_->control()))) {
      log_.once("sound:" + path, "cannot load the sound " + path + ": " + why);
      return nullptr;
    }
    auto s = std::make_shared<AlSound>();
    s->device = dev_;
    s->name = path;
    s->durationMs = lengthMs;
    s->job = worker_->submit(path);
    loading_.push_back(s);
    return s;
  }

  bool finishLoading(double timeoutMs) {
    const bool done = worker_->waitIdle(timeoutMs);
    collect();
    return done;
  }

  int play(const SoundRef& sound, const PlayOptions& opts) override {
    if (!sound) return 0;
    const auto* al = dynamic_cast<const AlSound*>(sound.get());
    if (!al || al->device != dev_) {
      log_.once("foreign:" + sound->name,
                "the sound " + sound->name + " was not loaded by this mixer; it is not played");
      return 0;
    }
    if (al->state == AlSound::State::decoding) collect();
    if (al->state == AlSound::State::failed) return 0;  // said once when its decode ended
    int ch = opts.channel;
    if (ch == 0) {
      ch = findFreeChannel(1);
      if (ch == 0) return 0;
    } else if (!valid(ch)) {
      log_.once("channel:" + std::to_string(ch),
                "there is no sound channel " + std::to_string(ch) + "; the sound is dropped");
      return 0;
    }
    dev_->use();
    if (at(ch).sound) finish(ch, false);  // a new sound on a busy channel cuts the old one off
    Channel& c = at(ch);
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    c.loops = opts.loops < 0 ? -1 : opts.loops;
    c.sound = sound;
    c.left = 0;
    c.waiting = al->state == AlSound::State::decoding;
    if (c.waiting) {
      worker_->hurry(al->job);
    } else if (const std::string err = startSource(c, *al); !err.empty()) {
      log_.once("play:" + sound->name, "cannot play the sound " + sound->name + ": " + err);
      c.sound.reset();
      return 0;
    }
    c.onComplete = opts.onComplete;
    // No device to hear it: it lasts as long as it would have, in silence (from when its
    // length is known).
    if (lost_ && !c.waiting) startSilently(c);
    return ch;
  }

  bool renderInto(std::vector<float>& out, int frames) {
    if (!dev_->render || frames <= 0) return false;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * 2);
    dev_->render(dev_->device, out.data() + at, frames);
    return true;
  }

  void stop(int channel) override {
    if (channel == 0) {
      for (int ch = 1; ch <= totalChannels(); ++ch) stop(ch);
      return;
    }
    if (!valid(channel) || !at(channel).sound) return;
    dev_->use();
    finish(channel, false);
  }

  void setVolume(double v, int channel) override {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0, 1.0);
    dev_->use();
    if (channel == 0) {
      master_ = v;
      alListenerf(AL_GAIN, static_cast<ALfloat>(v));
    } else if (valid(channel)) {
      at(channel).gain = v;
      alSourcef(at(channel).source, AL_GAIN, static_cast<ALfloat>(v));
    }
  }

  double getVolume(int channel) const override {
    if (channel == 0) return master_;
    return valid(channel) ? at(channel).gain : 0.0;
  }

  int findFreeChannel(int startChannel) const override {
    for (int ch = std::max(startChannel, reserved_ + 1); ch <= totalChannels(); ++ch) {
      if (!at(ch).sound) return ch;
    }
    return 0;
  }

  void reserveChannels(int n) override { reserved_ = std::clamp(n, 0, totalChannels()); }
  int reservedChannels() const override { return reserved_; }

  void setPitch(int channel, double pitch) override {
    if (!valid(channel) || !std::isfinite(pitch)) return;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    dev_->use();
    at(channel).pitch = pitch;
    alSourcef(at(channel).source, AL_PITCH, static_cast<ALfloat>(pitch));
  }

  double getPitch(int channel) const override { return valid(channel) ? at(channel).pitch : 1.0; }
  bool isChannelActive(int channel) const override {
    return valid(channel) && at(channel).sound != nullptr;
  }
  int totalChannels() const override { return static_cast<int>(channels_.size()); }

  void update(double now) override {
    dev_->use();
    now_ = now;
    if (!lost_ && !connected()) {
      lost_ = true;
      log_.once("audio:lost", "the audio device was disconnected; sound is off");
      // What was playing ends now; a loop goes on, silent, until it is stopped. A play still
      // waiting for its samples lasts its length in silence once they are in.
      for (int ch = 1; ch <= totalChannels(); ++ch) {
        Channel& c = at(ch);
        if (!c.sound || c.waiting) continue;
        if (c.loops < 0) {
          c.silentEnd = std::numeric_limits<double>::infinity();
        } else {
          finish(ch, true);
        }
      }
    }
    if (!loading_.empty()) collect();
    for (int ch = 1; ch <= totalChannels(); ++ch) {
      Channel& c = at(ch);
      if (!c.sound) continue;
      if (c.waiting) {
        startWaiting(ch);
        continue;
      }
      if (lost_) {
        if (now >= c.silentEnd) finish(ch, true);
        continue;
      }
      ALint state = AL_STOPPED;
      alGetSourcei(c.source, AL_SOURCE_STATE, &state);
      if (c.loops > 0 && c.left > 0) {
        // A source that ran dry during a long frame starts again on the repeats queued now.
        if (topUp(c) > 0) {
          alGetSourcei(c.source, AL_SOURCE_STATE, &state);
          if (state == AL_STOPPED) alSourcePlay(c.source);
        }
        continue;
      }
      if (state == AL_STOPPED) finish(ch, true);
    }
    // Callbacks may play and stop sounds; what they start is delivered at a later update.
    auto due = std::move(due_);
    due_.clear();
    for (auto& f : due) f();
  }

 private:
  struct Channel {
    ALuint source = 0;
    SoundRef sound;
    ALuint buffer = 0;
    std::function<void(bool)> onComplete;
    double gain = 1, pitch = 1;
    int loops = 0;         // as asked: -1 for ever
    int left = 0;          // repeats not yet queued
    int ahead = 2;         // repeats kept queued
    double silentEnd = 0;  // when a play ends while the device is gone
    bool waiting = false;  // holds the channel until the sound's samples are decoded
  };

  bool valid(int channel) const { return channel >= 1 && channel <= totalChannels(); }
  Channel& at(int channel) { return channels_[static_cast<size_t>(channel - 1)]; }
  const Channel& at(int channel) const { return channels_[static_cast<size_t>(channel - 1)]; }

  // Drops the repeats already heard and queues more, keeping `ahead` of them queued. Returns
  // how many it queued.
  int topUp(Channel& c) {
    ALint processed = 0, queued = 0;
    alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(c.source, AL_BUFFERS_QUEUED, &queued);
    if (processed > 0) {
      std::vector<ALuint> heard(static_cast<size_t>(processed));
      alSourceUnqueueBuffers(c.source, processed, heard.data());
      queued -= processed;
    }
    int added = 0;
    while (c.left > 0 && queued < c.ahead) {
      alSourceQueueBuffers(c.source, 1, &c.buffer);
      --c.left;
      ++queued;
      ++added;
    }
    return added;
  }

  // Starts `c`'s source on `al`'s samples as `c.loops` asks; the AL error, or "".
  std::string startSource(Channel& c, const AlSound& al) {
    alGetError();
    c.buffer = al.buffer;
    if (c.loops > 0) {
      alSourcei(c.source, AL_LOOPING, AL_FALSE);
      c.left = c.loops + 1;
      c.ahead =
          std::clamp(static_cast<int>(std::ceil(1000.0 / std::max(1.0, al.durationMs))), 2, 64);
      topUp(c);
    } else {
      c.left = 0;
      alSourcei(c.source, AL_LOOPING, c.loops < 0 ? AL_TRUE : AL_FALSE);
      alSourcei(c.source, AL_BUFFER, static_cast<ALint>(al.buffer));
    }
    alSourcePlay(c.source);
    if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
      alSourceStop(c.source);
      alSourcei(c.source, AL_BUFFER, 0);
      return alErrorText(e);
    }
    return "";
  }

  // A waiting play starts once its samples are in; one whose file held nothing after all ends
  // as if played.
  void startWaiting(int ch) {
    Channel& c = at(ch);
    const auto* al = static_cast<const AlSound*>(c.sound.get());
    if (al->state == AlSound::State::decoding) return;
    c.waiting = false;
    if (al->state == AlSound::State::failed) {
      finish(ch, true);
      return;
    }
    if (lost_) {
      startSilently(c);
    } else if (const std::string err = startSource(c, *al); !err.empty()) {
      log_.once("play:" + al->name, "cannot play the sound " + al->name + ": " + err);
      finish(ch, false);
    }
  }

  void startSilently(Channel& c) {
    const double pitch = std::max(kMinPitch, c.pitch);
    c.silentEnd = c.loops < 0 ? std::numeric_limits<double>::infinity()
                              : now_ + c.sound->durationMs * (c.loops + 1) / pitch;
  }

  void finish(int channel, bool completed) {
    Channel& c = at(channel);
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    c.sound.reset();
    c.left = 0;
    c.waiting = false;
    if (c.onComplete) due_.push_back([f = std::move(c.onComplete), completed] { f(completed); });
    c.onComplete = nullptr;
  }

  // [SECTION] loading

  // Puts the samples of every finished decode into its sound's buffer, saying once what was
  // wrong with a file that turned out damaged or empty. Sounds no longer held are let go.
  void collect() {
    auto keep = loading_.begin();
    for (auto it = loading_.begin(); it != loading_.end(); ++it) {
      const std::shared_ptr<AlSound> s = it->lock();
      if (!s) continue;
      if (!s->job->done.load(std::memory_order_acquire)) {
        *keep++ = *it;
        continue;
      }
      upload(*s);
    }
    loading_.erase(keep, loading_.end());
  }

  void upload(AlSound& s) {
    const std::shared_ptr<openal::DecodeJob> job = std::move(s.job);
    s.state = AlSound::State::failed;
    if (!job->ok) {
      log_.once("sound:" + s.name, "cannot load the sound " + s.name + ": " + job->error);
      return;
    }
    const openal::Pcm16& pcm = job->pcm;
    if (!job->error.empty()) {
      log_.once("sound:" + s.name, "the sound " + s.name + " is damaged (" + job->error +
                                       "); only its first " +
                                       std::to_string(std::lround(pcm.durationMs())) + " ms play");
    }
    dev_->use();
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)),
                 pcm.sampleRate);
    if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
      log_.once("sound:" + s.name, "cannot load the sound " + s.name + ": " + alErrorText(e));
      return;  // the buffer goes with the sound
    }
    s.durationMs = pcm.durationMs();
    s.state = AlSound::State::ready;
  }

  std::shared_ptr<AlDevice> dev_;
  std::unique_ptr<Log> ownLog_;
  Log& log_;
  std::vector<Channel> channels_;
  std::vector<std::function<void()>> due_;
  double master_ = 1;
  int reserved_ = 0;
  bool lost_ = false;  // the device went away: plays keep their timing, in silence
  double now_ = 0;     // the time of the latest update
  std::vector<std::weak_ptr<AlSound>> loading_;  // sounds whose decode has not been collected
  // Last: destroyed first, so no decode outlives what it reports to.
  std::unique_ptr<openal::DecodeWorker> worker_ = std::make_unique<openal::DecodeWorker>();

  bool connected() const {
    if (dev_->connectedHook) return dev_->connectedHook();
    if (!dev_->canTellDisconnect) return true;
    ALCint connected = 1;
    alcGetIntegerv(dev_->device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
  }
};

// [SECTION] factory

// The virtual mixer in place of a device that cannot be had (it reads an Ogg Vorbis file's
// length from its pages itself).
std::unique_ptr<Mixer> silent(Log* given, bool quiet, int channels, const std::string& why) {
  auto m = given ? std::make_unique<VirtualMixer>(*given, nullptr, channels)
                 : std::make_unique<VirtualMixer>(channels);
  if (!given) m->log().setQuiet(quiet);
  for (const std::string& line : openal::takeSoundChatter()) m->log().detail(line);
  m->log().once("audio:none",
                "no audio device could be opened (" + why + "); the game runs silent");
  return m;
}

std::unique_ptr<Mixer> open(Log* given, bool quiet, const OpenAlOptions& opts) {
  openal::quietSoundLibraries();
  const int want = std::clamp(opts.channels, 1, 256);
  auto dev = std::make_shared<AlDevice>();
  dev->connectedHook = opts.connected;
  std::vector<ALCint> attrs;
  if (opts.loopbackRate > 0) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    dev->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !dev->render) return silent(given, quiet, want, "no loopback rendering");
    dev->device = openLoopback(nullptr);
    attrs = {ALC_FORMAT_CHANNELS_SOFT,
             ALC_STEREO_SOFT,
             ALC_FORMAT_TYPE_SOFT,
             ALC_FLOAT_SOFT,
             ALC_FREQUENCY,
             opts.loopbackRate,
             0};
  } else {
    dev->device = alcOpenDevice(nullptr);
  }
  if (!dev->device) return silent(given, quiet, want, "no output device");
  dev->context = alcCreateContext(dev->device, attrs.empty() ? nullptr : attrs.data());
  if (!dev->context || !alcMakeContextCurrent(dev->context)) {
    return silent(given, quiet, want, "no audio context");
  }
  dev->canTellDisconnect = alcIsExtensionPresent(dev->device, "ALC_EXT_disconnect") == ALC_TRUE;
  std::vector<ALuint> sources;
  alGetError();
  while (static_cast<int>(sources.size()) < want) {
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) break;
    sources.push_back(s);
  }
  if (sources.empty()) return silent(given, quiet, want, "no sources");
  std::unique_ptr<Log> own;
  if (!given) {
    own = std::make_unique<Log>();
    own->setQuiet(quiet);
  }
  Log& log = given ? *given : *own;
  for (const std::string& line : openal::takeSoundChatter()) log.detail(line);
  if (static_cast<int>(sources.size()) < want) {
    log.info("the audio device offers only " + std::to_string(sources.size()) + " channels");
  }
  return std::make_unique<OpenAlMixer>(std::move(dev), std::move(sources), log, std::move(own));
}

}  // namespace

bool renderLoopback(Mixer& mixer, std::vector<float>& out, int frames) {
  auto* m = dynamic_cast<OpenAlMixer*>(&mixer);
  return m && m->renderInto(out, frames);
}

bool finishLoading(Mixer& mixer, double timeoutMs) {
  auto* m = dynamic_cast<OpenAlMixer*>(&mixer);
  return !m || m->finishLoading(timeoutMs);
}

std::unique_ptr<Mixer> makeOpenAlMixer(Log& log, const OpenAlOptions& opts) {
  return open(&log, false, opts);
}

std::unique_ptr<Mixer> makeOpenAlMixer(bool quietLog, const OpenAlOptions& opts) {
  return open(nullptr, quietLog, opts);
}

}  // namespace plat
