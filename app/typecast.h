// A `dynamic_cast` for the objects the game looks at by the thousand (every object freed, every
// HUD text written): whether a T lies in an object, and where, depends only on the object's
// most-derived type, so `TypeCast<T>` works it out once per type and then finds it by the type's
// identity — a comparison or two instead of a walk through the type's bases.
#pragma once

#include <cassert>
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace meriwen {

template <typename T>
class TypeCast {
 public:
  // The T in `obj`, or null: what `dynamic_cast<T*>(&obj)` gives.
  template <typename From>
  T* operator()(From& obj) {
    const Seen s = seen(obj);
    if (!s.is) return nullptr;
    // A base lies at the same place in every object of one most-derived type.
    auto* t = reinterpret_cast<T*>(reinterpret_cast<char*>(&obj) + s.offset);
    assert(t == dynamic_cast<T*>(&obj));
    return t;
  }

 private:
  struct Seen {
    const std::type_info* type;
    bool is;
    std::ptrdiff_t offset;
  };

  template <typename From>
  Seen seen(From& obj) {
    const std::type_info* type = &typeid(obj);
    for (const Seen& s : seen_) {
      if (s.type == type) return s;
    }
    Seen s{type, false, 0};
    if (T* t = dynamic_cast<T*>(&obj)) {
      s.is = true;
      s.offset = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(&obj);
    }
    seen_.push_back(s);
    return s;
  }

  std::vector<Seen> seen_;  // a dozen types at most: a short walk beats a hash
};

}  // namespace meriwen
