// The animation counter's table of holds.
#include "engine/animationcounter.h"

namespace meriwen {

struct AnimationHold::Table {
  struct Slot {
    uint64_t epoch = 0;
    uint32_t copies = 0;
    bool reports = false;
    bool ended = false;
  };
  int* count;  // null once the counter has gone
  uint64_t epoch = 1;
  int lostReports = 0;
  int inUse = 0;  // slots with copies
  std::vector<Slot> slots;
  std::vector<uint32_t> spare;

  explicit Table(int* c) : count(c) {}
  bool current(const Slot& s) const { return count && s.epoch == epoch; }
  // The last copy of `slot` has gone: a hold that never ended gives its count back, with the
  // report it owed; the table goes with its last slot once the counter has gone.
  void drop(uint32_t slot) {
    Slot& s = slots[slot];
    if (--s.copies > 0) return;
    if (!s.ended && current(s)) {
      *count -= 1;
      if (s.reports) lostReports += 1;
    }
    spare.push_back(slot);
    if (--inUse == 0 && !count) delete this;
  }
};

AnimationHold::AnimationHold(const AnimationHold& other)
    : table_(other.table_), slot_(other.slot_) {
  if (table_) table_->slots[slot_].copies += 1;
}

AnimationHold::AnimationHold(AnimationHold&& other) noexcept
    : table_(other.table_), slot_(other.slot_) {
  other.table_ = nullptr;
}

AnimationHold& AnimationHold::operator=(const AnimationHold& other) {
  if (this != &other) {
    AnimationHold copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AnimationHold& AnimationHold::operator=(AnimationHold&& other) noexcept {
  if (this != &other) {
    reset();
    table_ = other.table_;
    slot_ = other.slot_;
    other.table_ = nullptr;
  }
  return *this;
}

void AnimationHold::reset() {
  Table* t = table_;
  table_ = nullptr;
  if (t) t->drop(slot_);
}

void AnimationHold::release() const {
  if (!table_) return;
  Table::Slot& s = table_->slots[slot_];
  if (s.ended) return;
  s.ended = true;
  if (table_->current(s)) *table_->count -= 1;
}

AnimationCounter::AnimationCounter(int& count) : table_(new AnimationHold::Table(&count)) {}

AnimationCounter::~AnimationCounter() {
  // Holds still in completions outlive the counter: they find no count to give back to.
  table_->count = nullptr;
  if (table_->inUse == 0) delete table_;
}

AnimationHold AnimationCounter::take(bool reports) {
  AnimationHold::Table& t = *table_;
  uint32_t slot = 0;
  if (t.spare.empty()) {
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else {
    slot = t.spare.back();
    t.spare.pop_back();
  }
  t.slots[slot] = AnimationHold::Table::Slot{t.epoch, 1, reports, false};
  t.inUse += 1;
  *t.count += 1;
  return AnimationHold(table_, slot);
}

void AnimationCounter::reset() {
  *table_->count = 0;
  table_->epoch += 1;
  table_->lostReports = 0;
}

int AnimationCounter::takeLostReports() {
  const int n = table_->lostReports;
  table_->lostReports = 0;
  return n;
}

int AnimationCounter::lostReports() const { return table_->lostReports; }

int AnimationCounter::inUse() const { return table_->inUse; }

}  // namespace meriwen
