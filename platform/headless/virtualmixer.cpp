// The headless mixer's channels in virtual time. Sound lengths come from an Ogg Vorbis file's
// pages or else from the file's header (frames and sample rate); the samples themselves are
// never decoded.
#include "platform/headless/virtualmixer.h"

#include "platform/openal/decode.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat {

namespace {

constexpr double kMinPitch = 0.01, kMaxPitch = 100;

// The length of a sound file in ms, or a reason why it cannot be played.
bool probeLength(const std::string& path, double& lengthMs, std::string& why) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    why = openal::openFailure(path);
    return false;
  }
  sf_close(f);
  if (info.samplerate <= 0 || info.frames <= 0 || info.channels <= 0) {
    why = "it holds no samples";
    return false;
  }
  lengthMs = static_cast<double>(info.frames) * 1000.0 / info.samplerate;
  return true;
}

}  // namespace

VirtualMixer::VirtualMixer(int channels, size_t historyLimit)
    : channels_(static_cast<size_t>(std::max(1, channels))),
      historyLimit_(std::max<size_t>(1, historyLimit)) {}

VirtualMixer::VirtualMixer(Log& log, std::function<double()> now, int channels, size_t historyLimit)
    : VirtualMixer(channels, historyLimit) {
  attach(log, std::move(now));
}

void VirtualMixer::attach(Log& log, std::function<double()> now) {
  log_ = &log;
  now_ = std::move(now);
}

SoundRef VirtualMixer::loadVirtual(const std::string& name, double lengthMs) {
  auto s = std::make_shared<Sound>();
  s->name = name;
  s->durationMs = std::isfinite(lengthMs) ? std::max(0.0, lengthMs) : 0.0;
  return s;
}

SoundRef VirtualMixer::load(const std::string& path) {
  double length = 0;
  // An Ogg Vorbis file (every sound the game ships) says its length in its first and last
  // pages, to the bit what its header gives, without the decoder set-up that opening it costs.
  if (openal::vorbisLength(path, length)) return loadVirtual(path, length);
  std::string why;
  if (!probeLength(path, length, why)) {
    log_->once("sound:" + path, "cannot load the sound " + path + ": " + why);
    return nullptr;
  }
  return loadVirtual(path, length);
}

// [SECTION] timing

double VirtualMixer::lengthOf(const Channel& c) {
  const double d = c.sound->durationMs;
  return std::isfinite(d) ? std::max(0.0, d) : 0.0;
}

double VirtualMixer::endOf(const Channel& c) const {
  const double length = lengthOf(c);
  if (length <= 0 && c.loopsLeft < 0) return std::numeric_limits<double>::infinity();
  return c.segmentStart + std::max(0.0, length - c.playedMs) / c.pitch;
}

void VirtualMixer::advance(Channel& c, double t) {
  if (!c.started) return;
  if (lengthOf(c) <= 0) {
    if (c.loopsLeft > 0) c.loopsLeft = 0;  // repeats of nothing take no time
    return;
  }
  while (c.loopsLeft != 0) {
    const double end = endOf(c);
    if (end > t) break;
    c.segmentStart = end;
    c.playedMs = 0;
    if (c.loopsLeft > 0) --c.loopsLeft;
  }
}

PlayRecord* VirtualMixer::recordOf(const Channel& c) {
  if (c.record < firstRecord_ || c.record - firstRecord_ >= history_.size()) return nullptr;
  return &history_[c.record - firstRecord_];
}

void VirtualMixer::refreshOpenRecords() {
  for (int ch : busy_) {
    const Channel& c = channels_[static_cast<size_t>(ch - 1)];
    if (!c.recordOpen) continue;
    if (PlayRecord* r = recordOf(c)) {
      r->channelGain = c.gain;
      r->masterGain = master_;
      r->pitch = c.pitch;
    }
  }
}

void VirtualMixer::finish(int channel, bool completed, double at) {
  Channel& c = channels_[static_cast<size_t>(channel - 1)];
  if (PlayRecord* r = recordOf(c)) {
    if (!c.started) r->startMs = at;
    r->endMs = at;
    r->completed = completed;
  }
  if (c.onComplete) due_.emplace_back(std::move(c.onComplete), completed);
  c.onComplete = nullptr;
  c.sound.reset();
  busy_.erase(std::find(busy_.begin(), busy_.end(), channel));
  c.started = false;
  c.recordOpen = false;
  wake_ = -kForever;
}

// [SECTION] channels

int VirtualMixer::play(const SoundRef& sound, const PlayOptions& opts) {
  if (!sound) return 0;
  int ch = opts.channel;
  if (ch == 0) {
    ch = findFreeChannel(1);
    if (ch == 0) return 0;
  } else if (!valid(ch)) {
    log_->once("channel:" + std::to_string(ch),
               "there is no sound channel " + std::to_string(ch) + "; the sound is dropped");
    return 0;
  } else if (channels_[static_cast<size_t>(ch - 1)].sound) {
    finish(ch, false, now());  // a new sound on a busy channel cuts the old one off
  }
  Channel& c = channels_[static_cast<size_t>(ch - 1)];
  busy_.insert(std::lower_bound(busy_.begin(), busy_.end(), ch), ch);
  c.sound = sound;
  c.onComplete = opts.onComplete;
  c.loopsLeft = opts.loops < 0 ? -1 : opts.loops;
  c.playedMs = 0;
  c.started = static_cast<bool>(now_);
  c.segmentStart = c.started ? now_() : 0;
  c.recordOpen = true;
  wake_ = -kForever;  // the next update starts it (and closes its record)

  PlayRecord r;
  r.sound = sound->name;
  r.channel = ch;
  r.channelGain = c.gain;
  r.masterGain = master_;
  r.pitch = c.pitch;
  r.loops = c.loopsLeft;
  r.startMs = c.segmentStart;
  history_.push_back(std::move(r));
  c.record = firstRecord_ + history_.size() - 1;
  while (history_.size() > historyLimit_) {
    history_.pop_front();
    ++firstRecord_;
  }
  return ch;
}

void VirtualMixer::stop(int channel) {
  if (channel == 0) {
    for (int ch = 1; ch <= totalChannels(); ++ch) stop(ch);
    return;
  }
  if (!valid(channel) || !channels_[static_cast<size_t>(channel - 1)].sound) return;
  finish(channel, false, now());
}

void VirtualMixer::setVolume(double v, int channel) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0, 1.0);
  if (channel == 0) {
    master_ = v;
  } else if (valid(channel)) {
    channels_[static_cast<size_t>(channel - 1)].gain = v;
  }
  refreshOpenRecords();
}

double VirtualMixer::getVolume(int channel) const {
  if (channel == 0) return master_;
  return valid(channel) ? channels_[static_cast<size_t>(channel - 1)].gain : 0.0;
}

int VirtualMixer::findFreeChannel(int startChannel) const {
  for (int ch = std::max(startChannel, reserved_ + 1); ch <= totalChannels(); ++ch) {
    if (!channels_[static_cast<size_t>(ch - 1)].sound) return ch;
  }
  return 0;
}

void VirtualMixer::reserveChannels(int n) { reserved_ = std::clamp(n, 0, totalChannels()); }

void VirtualMixer::setPitch(int channel, double pitch) {
  if (!valid(channel) || !std::isfinite(pitch)) return;
  Channel& c = channels_[static_cast<size_t>(channel - 1)];
  pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  if (c.sound && c.started) {
    // The rest of the sound plays at the new speed from now on.
    const double t = now();
    advance(c, t);
    const double end = endOf(c);
    if (std::isfinite(end) && end > t) {
      c.playedMs += (t - c.segmentStart) * c.pitch;
      c.segmentStart = t;
    }
  }
  c.pitch = pitch;
  wake_ = -kForever;  // its end moved
  // A play started in this frame records the pitch in force at its end (the other open
  // records hold the gains already).
  if (c.sound && c.recordOpen) {
    if (PlayRecord* r = recordOf(c)) r->pitch = pitch;
  }
}

double VirtualMixer::getPitch(int channel) const {
  return valid(channel) ? channels_[static_cast<size_t>(channel - 1)].pitch : 1.0;
}

bool VirtualMixer::isChannelActive(int channel) const {
  return valid(channel) && channels_[static_cast<size_t>(channel - 1)].sound != nullptr;
}

void VirtualMixer::update(double nowMs) {
  lastUpdate_ = std::max(lastUpdate_, nowMs);
  // Nothing starts, ends or repeats before `wake_`: a frame before it has nothing to do.
  if (nowMs < wake_ && due_.empty()) return;
  pass(nowMs);
}

void VirtualMixer::pass(double nowMs) {
  done_.clear();
  double next = kForever;
  // Only the busy channels, in channel order.
  for (int ch : busy_) {
    Channel& c = channels_[static_cast<size_t>(ch - 1)];
    if (!c.started) {
      c.started = true;
      c.segmentStart = nowMs;
      if (PlayRecord* r = recordOf(c)) r->startMs = nowMs;
    }
    c.recordOpen = false;
    if (c.loopsLeft != 0) advance(c, nowMs);  // a last (or only) round has nothing to repeat
    const double end = endOf(c);
    if (c.loopsLeft == 0 && end <= nowMs) {
      done_.push_back({end, ch});
    } else {
      next = std::min(next, end);  // it ends or repeats then
    }
  }
  // By end time, channel order among equal ends (a stable insertion sort: a frame ends a few).
  for (size_t i = 1; i < done_.size(); ++i) {
    const Done d = done_[i];
    size_t j = i;
    for (; j > 0 && d.at < done_[j - 1].at; --j) done_[j] = done_[j - 1];
    done_[j] = d;
  }
  for (const Done& d : done_) finish(d.channel, true, d.at);
  wake_ = next;
  // Callbacks may play and stop sounds; what they start is delivered at a later update.
  if (due_.empty()) return;
  auto due = std::move(due_);
  due_.clear();
  for (auto& [f, completed] : due) f(completed);
}

}  // namespace plat
