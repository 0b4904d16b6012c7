// The audio mixer interface: channels that play loaded sounds once or looping, with
// completion callbacks delivered on the main thread, master and channel volume, reserved
// channels and a pitch per channel that persists between plays. Channels are numbered from 1.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace plat {

struct Sound {
  std::string name;
  double durationMs = 0;
  virtual ~Sound() = default;
};
using SoundRef = std::shared_ptr<const Sound>;

struct PlayOptions {
  int channel = 0;  // 0 picks a free unreserved channel
  int loops = 0;    // 0 plays once, -1 loops for ever, n plays n more times
  // Called on the main thread when the channel finishes (true) or is stopped (false).
  std::function<void(bool completed)> onComplete;
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  // nullptr when the file is missing or cannot be decoded.
  virtual SoundRef load(const std::string& path) = 0;
  // The channel used, or 0 when none was free.
  virtual int play(const SoundRef& sound, const PlayOptions& opts) = 0;
  virtual void stop(int channel) = 0;                     // 0 stops every channel
  virtual void setVolume(double v, int channel = 0) = 0;  // channel 0: the master volume
  virtual double getVolume(int channel = 0) const = 0;
  virtual int findFreeChannel(int startChannel = 1) const = 0;
  virtual void reserveChannels(int n) = 0;
  virtual int reservedChannels() const = 0;
  virtual void setPitch(int channel, double pitch) = 0;
  virtual double getPitch(int channel) const = 0;
  virtual bool isChannelActive(int channel) const = 0;
  virtual int totalChannels() const = 0;
  // Delivers finished plays; the runtime calls it once a frame.
  virtual void update(double nowMs) = 0;
  // The earliest time at which `update` would have something to start, end or deliver; a
  // mixer that cannot tell answers minus infinity (every frame counts).
  virtual double idleUntil() const { return -std::numeric_limits<double>::infinity(); }
};

// A mixer that plays nothing (and finishes every play at once on the next update).
std::unique_ptr<Mixer> makeNullMixer();

}  // namespace plat
