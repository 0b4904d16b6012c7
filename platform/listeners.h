// Registries of per-frame and key listeners. Each listener gets an id to remove it by; a
// listener may be bound to an owner object and is dropped when the owner is gone or removed.
// Listeners added or removed while a dispatch runs take effect safely.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"

namespace plat {

using ListenerId = uint64_t;  // 0 is "none"

// `Slot` is how an entry keeps its function: the function itself, or (for listeners that lend
// it to every call) a pointer to it.
template <typename Event, typename Result, typename Slot = std::function<Result(const Event&)>>
class ListenerSet {
 public:
  using Fn = std::function<Result(const Event&)>;

  ListenerId add(Fn fn, const DisplayRef& owner = nullptr) {
    if (!fn) return 0;
    Slot slot;
    if constexpr (std::is_same_v<Slot, Fn>) {
      slot = std::move(fn);
    } else {
      slot = std::make_unique<Fn>(std::move(fn));
    }
    entries_.push_back(Entry{next_, std::move(slot), owner, owner != nullptr, false});
    entries_.back().ownerRaw = owner.get();
    return next_++;
  }
  void remove(ListenerId id) {
    for (auto& e : entries_) {
      if (e.id == id && !e.dead) {
        e.dead = true;
        anyDead_ = true;
      }
    }
  }
  bool has(ListenerId id) const {
    for (auto& e : entries_) {
      if (e.id == id && !e.dead) return true;
    }
    return false;
  }
  size_t size() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.dead ? 0 : 1;
    return n;
  }

 protected:
  struct Entry {
    ListenerId id;
    Slot fn;
    std::weak_ptr<DisplayObject> owner;
    bool hasOwner;
    bool dead;
    bool first = false;                       // offered the event before every other listener
    const DisplayObject* ownerRaw = nullptr;  // the owner while `owner` has not expired
    std::function<bool()> quiet;              // a frame listener's "a call would do nothing"
  };
  bool alive(Entry& e) {
    if (e.dead) return false;
    if (e.hasOwner) {
      if (e.owner.expired() || e.ownerRaw->isRemoved()) {
        e.dead = true;
        anyDead_ = true;
        return false;
      }
    }
    return true;
  }
  // The entry of a listener (entries stay in id order), or null.
  Entry* entryOf(ListenerId id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, ListenerId v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
  }
  void compact() {
    if (!anyDead_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    anyDead_ = false;
  }
  std::vector<Entry> entries_;
  ListenerId next_ = 1;
  bool anyDead_ = false;  // some entry is dead and waits for `compact`
};

// Per-frame listeners run in the order they were added. Each keeps its function apart from
// its entry, so that lending it to its call (and taking it back) moves a pointer.
class FrameListeners : public ListenerSet<FrameEvent, void,
                                          std::unique_ptr<std::function<void(const FrameEvent&)>>> {
 public:
  // Listeners added meanwhile wait for the next frame. A listener lends its function to the
  // call and takes it back afterwards (a listener that removed itself loses it at `compact`).
  //
  // Entries are only appended or marked dead while a dispatch runs (the dead go at the end of
  // the outermost one), so the listeners of this frame keep their places by index.
  void dispatch(const FrameEvent& ev) {
    const size_t n = entries_.size();
    ++depth_;
    for (size_t i = 0; i < n; ++i) {
      if (!alive(entries_[i]) || !entries_[i].fn) continue;
      std::unique_ptr<Fn> fn = std::move(entries_[i].fn);
      (*fn)(ev);
      if (!entries_[i].fn) entries_[i].fn = std::move(fn);
    }
    if (--depth_ == 0) compact();
  }

  // Says when a call of the listener would do nothing (nothing to move, nothing pending), so
  // that a runtime skipping idle frames may pass over frames while it answers true.
  void setQuiet(ListenerId id, std::function<bool()> quiet) {
    if (Entry* e = entryOf(id); e && !e->dead) e->quiet = std::move(quiet);
  }
  // Whether a frame would call no listener that does something: every one is quiet, none has
  // lost its owner and none waits to be dropped.
  bool quiet() const {
    if (anyDead_) return false;
    for (const Entry& e : entries_) {
      if (e.dead) continue;
      if (e.hasOwner && (e.owner.expired() || e.ownerRaw->isRemoved())) return false;
      if (!e.quiet || !e.quiet()) return false;
    }
    return true;
  }

 private:
  int depth_ = 0;
};

// Key listeners are offered the event from the newest to the oldest until one answers true.
// Those added with `addFirst` (a full-screen overlay above the game) come before all others.
class KeyListeners : public ListenerSet<KeyEvent, bool> {
 public:
  ListenerId addFirst(Fn fn, const DisplayRef& owner = nullptr) {
    const ListenerId id = add(std::move(fn), owner);
    if (id != 0) entries_.back().first = true;
    return id;
  }
  bool dispatch(const KeyEvent& ev) {
    std::vector<ListenerId> ids;
    for (const bool first : {false, true}) {
      for (auto& e : entries_) {
        if (e.first == first && alive(e)) ids.push_back(e.id);
      }
    }
    bool handled = false;
    for (auto it = ids.rbegin(); it != ids.rend() && !handled; ++it) {
      Fn fn;
      for (auto& e : entries_) {
        if (e.id == *it && alive(e)) fn = e.fn;
      }
      if (fn) handled = fn(ev);
    }
    compact();
    return handled;
  }
};

}  // namespace plat
