// The headless mixer: the channel model of the real one in virtual time, without a sound card.
// A play holds its channel for the sound's length divided by the channel's pitch (a higher
// pitch plays faster, as a listener hears it) and finishes in the first `update` at or after
// its end; a looping play holds it until stopped. It keeps a bounded history of what was
// played, for tests and the scenario `dump`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/mixer.h"

namespace plat {

// One play as it started: the gains and pitch are those in force at the end of the frame it
// started in (the sound bank sets an effect's pitch right after starting it).
struct PlayRecord {
  std::string sound;  // the sound's name: the path it was loaded from
  int channel = 0;
  double channelGain = 1;
  double masterGain = 1;
  double pitch = 1;
  int loops = 0;
  double startMs = 0;
  double endMs = -1;       // when it finished or was stopped; -1 while it plays
  bool completed = false;  // finished by itself (false while playing or when stopped)
};

class VirtualMixer : public Mixer {
 public:
  static constexpr int kChannels = 32;
  static constexpr size_t kHistory = 256;

  // `now` reads the frame clock; without it a play starts at the next `update`'s time, which
  // is the same frame when plays happen inside the frame loop. Without a log the mixer keeps
  // one of its own.
  explicit VirtualMixer(int channels = kChannels, size_t historyLimit = kHistory);
  VirtualMixer(Log& log, std::function<double()> now, int channels = kChannels,
               size_t historyLimit = kHistory);
  // Points the mixer at a runtime's log and clock once the runtime exists.
  void attach(Log& log, std::function<double()> now);

  // The log it writes to: its own until attached.
  Log& log() { return *log_; }

  // A sound of the given length that needs no file (for tests and tools).
  SoundRef loadVirtual(const std::string& name, double lengthMs);
  // The latest plays, oldest first.
  const std::deque<PlayRecord>& history() const { return history_; }

  SoundRef load(const std::string& path) override;
  int play(const SoundRef& sound, const PlayOptions& opts) override;
  void stop(int channel) override;
  void setVolume(double v, int channel = 0) override;
  double getVolume(int channel = 0) const override;
  int findFreeChannel(int startChannel = 1) const override;
  void reserveChannels(int n) override;
  int reservedChannels() const override { return reserved_; }
  void setPitch(int channel, double pitch) override;
  double getPitch(int channel) const override;
  bool isChannelActive(int channel) const override;
  int totalChannels() const override { return static_cast<int>(channels_.size()); }
  void update(double nowMs) override;
  double idleUntil() const override { return due_.empty() ? wake_ : -kForever; }

 private:
  struct Channel {
    SoundRef sound;
    std::function<void(bool)> onComplete;
    double gain = 1, pitch = 1;
    int loopsLeft = 0;        // -1 for ever
    bool started = false;     // false until the play's start time is known
    double segmentStart = 0;  // when the current pitch took effect
    double playedMs = 0;      // sound time played before `segmentStart`
    uint64_t record = 0;      // sequence number of the play's history entry
    bool recordOpen = false;  // still in the frame it started in
  };
  bool valid(int channel) const { return channel >= 1 && channel <= totalChannels(); }
  double now() const { return now_ ? now_() : lastUpdate_; }
  PlayRecord* recordOf(const Channel& c);
  static double lengthOf(const Channel& c);  // the sound's length in ms, never negative
  double endOf(const Channel& c) const;
  void advance(Channel& c, double t);  // runs a looping play's repeats up to time t
  void finish(int channel, bool completed, double at);
  void refreshOpenRecords();
  void pass(double nowMs);  // starts, repeats and ends what is due on the busy channels

  static constexpr double kForever = std::numeric_limits<double>::infinity();
  struct Done {
    double at;
    int channel;
  };

  Log ownLog_;
  Log* log_ = &ownLog_;
  std::function<double()> now_;
  std::vector<Channel> channels_;
  std::vector<int> busy_;  // the channels playing a sound, in channel order
  // Completions waiting for the next update, with what they are told.
  std::vector<std::pair<std::function<void(bool)>, bool>> due_;
  std::vector<Done> done_;  // the plays an update finishes (room kept from frame to frame)
  // The time of the next end or repeat of a busy channel; minus infinity when the next update
  // must look at every busy channel (a play, stop or pitch change since the last).
  double wake_ = -kForever;
  std::deque<PlayRecord> history_;
  size_t historyLimit_;
  uint64_t firstRecord_ = 0;  // sequence number of history_.front()
  double master_ = 1;
  double lastUpdate_ = 0;
  int reserved_ = 0;
};

}  // namespace plat
