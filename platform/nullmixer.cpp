// A silent mixer for tools and tests that need no sound at all.
#include <limits>
#include <vector>

#include "platform/mixer.h"

namespace plat {

namespace {
// Keeps no channel state: a play only queues its completion callback, and the next update reports
// it as completed, so code that waits for a sound to end moves on without any audio device.
class NullMixer : public Mixer {
 public:
  // The path is only stored as the name and the file is not opened, so a missing file still yields
  // a sound.
  SoundRef load(const std::string& path) override {
    auto s = std::make_shared<Sound>();
    s->name = path;
    return s;
  }
  int play(const SoundRef& s, const PlayOptions& o) override {
    if (!s) return 0;
    if (o.onComplete) pending_.push_back(o.onComplete);
    // A channel of 0 or below is answered with 1, since 0 is the result for a null sound.
    return o.channel > 0 ? o.channel : 1;
  }
  void stop(int) override {}
  void setVolume(double v, int ch) override {
    if (ch == 0) master_ = v;
  }
  double getVolume(int ch) const override { return ch == 0 ? master_ : 1.0; }
  int findFreeChannel(int start) const override { return start < 1 ? 1 : start; }
  void reserveChannels(int n) override { reserved_ = n; }
  int reservedChannels() const override { return reserved_; }
  void setPitch(int, double) override {}
  double getPitch(int) const override { return 1.0; }
  bool isChannelActive(int) const override { return false; }
  int totalChannels() const override { return 32; }
  // Minus infinity means a callback is already due; plus infinity means nothing is pending.
  double idleUntil() const override {
    return pending_.empty() ? std::numeric_limits<double>::infinity()
                            : -std::numeric_limits<double>::infinity();
  }
  void update(double) override {
    // The list is taken out before the calls because a callback may call play, which would grow
    // the vector being looped over; what it adds waits for the next update.
    auto p = std::move(pending_);
    pending_.clear();
    for (auto& f : p) f(true);
  }

 private:
  std::vector<std::function<void(bool)>> pending_;
  double master_ = 1.0;
  int reserved_ = 0;
};
}  // namespace

std::unique_ptr<Mixer> makeNullMixer() { return std::make_unique<NullMixer>(); }

}  // namespace plat
