// The tween scheduler against a plain model of its rules, on random work: tweens with delays,
// lengths and easings, cancels, pauses and removals between frames and from completions, and
// completions whose destruction starts tweens. Both must move every object to the same bits,
// call and let go of the same completions in the same order, and keep the same count.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/tween.h"

using namespace plat;

namespace {

// The rules written as plainly as they are said: every tween in one list in creation order,
// walked whole each frame, ended ones erased at the end of it.
class PlainTweens {
 public:
  explicit PlainTweens(const Clock& clock) : clock_(clock) {}

  TweenId to(const DisplayRef& obj, TweenSpec s) {
    if (!obj || obj->isRemoved()) return 0;
    Rec r;
    r.id = next_++;
    r.target = obj;
    r.raw = obj.get();
    r.time = std::max(0.0, s.time);
    const double delay = std::max(0.0, s.delay);
    r.easing = s.easing ? s.easing : easing::linear;
    const std::optional<double>* goals[6] = {&s.x,      &s.y,        &s.xScale,
                                             &s.yScale, &s.rotation, &s.alpha};
    for (int p = 0; p < 6; ++p) {
      if (*goals[p]) r.to[p] = **goals[p];
      r.moves[p] = goals[p]->has_value();
    }
    r.onComplete = std::move(s.onComplete);
    r.start = clock_.now() + delay;
    if (delay <= 0) readStart(r, *obj);
    recs_.push_back(std::move(r));
    return recs_.back().id;
  }
  void cancel(TweenId id) {
    if (Rec* r = find(id)) {
      r->dead = true;
      Completion gone = std::move(r->onComplete);
      r->onComplete = nullptr;
    }
  }
  void pause(TweenId id) {
    Rec* r = find(id);
    if (!r || r->paused) return;
    r->paused = true;
    r->pausedAt = clock_.now();
  }
  void resume(TweenId id) {
    Rec* r = find(id);
    if (!r || !r->paused) return;
    r->paused = false;
    r->start += clock_.now() - r->pausedAt;
  }
  void cancelAll(const DisplayObject* o) {
    for (size_t i = 0; i < recs_.size(); ++i) {
      if (!recs_[i].dead && recs_[i].raw == o) cancel(recs_[i].id);
    }
  }
  void pauseAll(const DisplayObject* o) {
    for (size_t i = 0; i < recs_.size(); ++i) {
      if (!recs_[i].dead && recs_[i].raw == o) pause(recs_[i].id);
    }
  }
  bool isActive(TweenId id) { return find(id) != nullptr; }
  bool isPaused(TweenId id) {
    Rec* r = find(id);
    return r && r->paused;
  }
  size_t count() const {
    return static_cast<size_t>(
        std::count_if(recs_.begin(), recs_.end(), [](const Rec& r) { return !r.dead; }));
  }

  void update() {
    const double now = clock_.now();
    std::vector<std::pair<double, TweenId>> done;
    const size_t n = recs_.size();
    for (size_t i = 0; i < n; ++i) {
      Rec& r = recs_[i];
      if (r.dead) continue;
      if (r.target.expired() || r.raw->isRemoved()) {
        r.dead = true;
        Completion gone = std::move(r.onComplete);
        r.onComplete = nullptr;
        continue;
      }
      if (r.paused || now + 1e-9 < r.start) continue;
      if (!r.started) readStart(r, *r.raw);
      const double f = r.time > 0 ? (now - r.start) / r.time : 1.0;
      if (f >= 1 - 1e-9) {
        put(r, 1.0);
        done.emplace_back(r.start, r.id);
      } else {
        put(r, r.easing(std::max(0.0, f)));
      }
    }
    std::stable_sort(done.begin(), done.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& d : done) {
      Rec* r = find(d.second);
      if (!r) continue;
      const DisplayRef target = r->target.lock();
      Completion cb = std::move(r->onComplete);
      r->onComplete = nullptr;
      r->dead = true;
      if (cb) cb(target.get());
    }
    std::erase_if(recs_, [](const Rec& r) { return r.dead; });
  }

 private:
  struct Rec {
    TweenId id = 0;
    std::weak_ptr<DisplayObject> target;
    DisplayObject* raw = nullptr;
    double time = 0, start = 0, pausedAt = 0;
    Easing easing = nullptr;
    bool moves[6] = {};
    double from[6] = {}, to[6] = {};
    bool started = false, paused = false, dead = false;
    Completion onComplete;
  };
  static double& prop(DisplayObject& o, int p) {
    double* all[6] = {&o.x, &o.y, &o.xScale, &o.yScale, &o.rotation, &o.alpha};
    return *all[p];
  }
  static void readStart(Rec& r, DisplayObject& o) {
    for (int p = 0; p < 6; ++p) r.from[p] = prop(o, p);
    r.started = true;
  }
  static void put(Rec& r, double progress) {
    for (int p = 0; p < 6; ++p) {
      if (r.moves[p]) prop(*r.raw, p) = r.from[p] + (r.to[p] - r.from[p]) * progress;
    }
  }
  Rec* find(TweenId id) {
    for (Rec& r : recs_) {
      if (r.id == id) return r.dead ? nullptr : &r;
    }
    return nullptr;
  }
  const Clock& clock_;
  std::vector<Rec> recs_;
  TweenId next_ = 1;
};

// One side of the comparison: a scheduler, its objects and what its completions did.
template <typename Scheduler>
struct World {
  explicit World(const Clock& clock) : tweens(clock) {}
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() { live = false; }  // completions let go while it is torn down start nothing

  std::vector<DisplayRef> objects;
  std::vector<std::string> log;
  bool live = true;
  Scheduler tweens;  // goes first, while what its completions touch is still there

  // Says when its completion goes; some start a tween as they go (while a frame runs, too).
  struct Canary {
    World* w;
    int tag;
    ~Canary() {
      w->log.push_back("gone " + std::to_string(tag));
      if (w->live && tag % 6 == 3) w->start(tag * 7 + 1);
    }
  };

  // A tween made from `tag` alone, so both sides make the same one.
  TweenId start(int tag) {
    std::mt19937 r(static_cast<unsigned>(tag));
    const DisplayRef& o = objects[r() % objects.size()];
    TweenSpec s;
    const double times[] = {0, 1000.0 / 60, 50, 100, 333.3};
    const double delays[] = {0, 0, 20, 100, 1000.0 / 30};
    s.time = times[r() % 5];
    s.delay = delays[r() % 5];
    const unsigned mask = r() % 64;
    std::optional<double>* goals[6] = {&s.x, &s.y, &s.xScale, &s.yScale, &s.rotation, &s.alpha};
    for (unsigned p = 0; p < 6; ++p) {
      if ((mask & (1u << p)) != 0) *goals[p] = static_cast<double>(r() % 2000) / 7.0 - 100;
    }
    const Easing easings[] = {nullptr, easing::linear, easing::outQuad, easing::inBack};
    s.easing = easings[r() % 4];
    auto canary = std::make_shared<Canary>(Canary{this, tag});
    s.onComplete = [this, tag, canary] {
      log.push_back("done " + std::to_string(tag));
      if (tag % 4 == 0) start(tag + 1000);
      if (tag % 5 == 1) tweens.cancel(static_cast<TweenId>(tag / 2) + 1);
      if (tag % 7 == 2) tweens.cancelAll(objects[static_cast<size_t>(tag) % objects.size()].get());
    };
    return tweens.to(o, std::move(s));
  }
};

template <typename Scheduler>
void act(World<Scheduler>& w, std::mt19937& r, int& tag) {
  const int made = static_cast<int>(r() % 4);
  for (int k = 0; k < made; ++k) w.start(tag++);
  const size_t o = r() % w.objects.size();
  const TweenId some = static_cast<TweenId>(r() % static_cast<unsigned>(tag + 1) + 1);
  switch (r() % 10) {
    case 0:
      w.tweens.cancel(some);
      break;
    case 1:
      w.tweens.pause(some);
      break;
    case 2:
      w.tweens.resume(some);
      break;
    case 3:
      w.tweens.pauseAll(w.objects[o].get());
      break;
    case 4:
      w.tweens.cancelAll(w.objects[o].get());
      break;
    case 5:  // removed: its tweens are dropped at the next frame
      w.objects[o]->removeSelf();
      w.objects[o] = Group::create();
      break;
    case 6:  // let go of by everyone: its tweens find it gone
      w.objects[o] = Group::create();
      break;
    case 7:  // moved by hand while tweens wait to read it
      w.objects[o]->x += 3;
      break;
    default:
      break;
  }
}

template <typename A, typename B>
void expectSame(const World<A>& a, const World<B>& b, int frame) {
  ASSERT_EQ(a.log, b.log) << "frame " << frame;
  ASSERT_EQ(a.tweens.count(), b.tweens.count()) << "frame " << frame;
  for (size_t i = 0; i < a.objects.size(); ++i) {
    const DisplayObject& p = *a.objects[i];
    const DisplayObject& q = *b.objects[i];
    const double pv[6] = {p.x, p.y, p.xScale, p.yScale, p.rotation, p.alpha};
    const double qv[6] = {q.x, q.y, q.xScale, q.yScale, q.rotation, q.alpha};
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(std::bit_cast<uint64_t>(pv[k]), std::bit_cast<uint64_t>(qv[k]))
          << "frame " << frame << " object " << i << " property " << k;
    }
  }
}

}  // namespace

TEST(TweenModel, RandomWorkGivesThePlainModelsResultsToTheBit) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Clock clock;
    World<Tweens> real(clock);
    World<PlainTweens> plain(clock);
    for (int i = 0; i < 6; ++i) {
      real.objects.push_back(Group::create());
      plain.objects.push_back(Group::create());
    }
    std::mt19937 ra(seed), rb(seed);
    int tagA = 1, tagB = 1;
    for (int frame = 1; frame <= 400; ++frame) {
      act(real, ra, tagA);
      act(plain, rb, tagB);
      clock.advanceTo(frame * 1000.0 / 60);
      real.tweens.update();
      plain.tweens.update();
      expectSame(real, plain, frame);
      if (HasFatalFailure()) return;
      for (int k = 0; k < 4; ++k) {
        const TweenId id = ra() % static_cast<unsigned>(tagA + 1) + 1;
        rb();
        ASSERT_EQ(real.tweens.isActive(id), plain.tweens.isActive(id)) << "frame " << frame;
        ASSERT_EQ(real.tweens.isPaused(id), plain.tweens.isPaused(id)) << "frame " << frame;
      }
    }
    EXPECT_FALSE(real.log.empty());
  }
}
