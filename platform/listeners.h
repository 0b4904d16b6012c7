// Registries of per-frame and key listeners. Each listener gets an id to remove it by; a
// listener may be bound to an owner object and is dropped when the owner is gone or removed.
// Listeners added or removed while a dispatch runs take effect safely.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"

namespace plat {

using ListenerId = uint64_t;  // 0 is "none"

template <typename Event, typename Result>
class ListenerSet {
 public:
  using Fn = std::function<Result(const Event&)>;

  ListenerId add(Fn fn, const DisplayRef& owner = nullptr) {
    if (!fn) return 0;
    entries_.push_back(Entry{next_, std::move(fn), owner, owner != nullptr, false});
    return next_++;
  }
  void remove(ListenerId id) {
    for (auto& e : entries_) {
      if (e.id == id) e.dead = true;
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
    Fn fn;
    std::weak_ptr<DisplayObject> owner;
    bool hasOwner;
    bool dead;
    bool first = false;  // offered the event before every other listener
  };
  bool alive(Entry& e) {
    if (e.dead) return false;
    if (e.hasOwner) {
      auto o = e.owner.lock();
      if (!o || o->isRemoved()) {
        e.dead = true;
        return false;
      }
    }
    return true;
  }
  void compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  }
  std::vector<Entry> entries_;
  ListenerId next_ = 1;
};

// Per-frame listeners run in the order they were added.
class FrameListeners : public ListenerSet<FrameEvent, void> {
 public:
  void dispatch(const FrameEvent& ev) {
    std::vector<ListenerId> ids;
    for (auto& e : entries_) {
      if (alive(e)) ids.push_back(e.id);
    }
    for (ListenerId id : ids) {
      Fn fn;
      for (auto& e : entries_) {
        if (e.id == id && alive(e)) fn = e.fn;
      }
      if (fn) fn(ev);
    }
    compact();
  }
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
