// The texts of the board's codes.
#include "engine/codes.h"

namespace meriwen {

namespace {

// An enumerator's value is the index into its table, so each table must list its texts in the
// enum's order. A value past the end yields an empty view instead of reading outside the array.
template <typename E, size_t N>
std::string_view lookup(E e, const std::string_view (&names)[N]) {
  const auto i = static_cast<size_t>(e);
  return i < N ? names[i] : std::string_view();
}

// Kind::bomb has the value 7 and so reads "z"; an enumerator inserted in the enum needs its text
// at the same place here, or the later ones shift.
constexpr std::string_view kKinds[] = {"", "a", "b", "c", "d", "e", "f", "z", "~", "*", "-"};
constexpr std::string_view kSpecials[] = {"", "1", "2", "3", "4", "z"};
constexpr std::string_view kFired[] = {"", "1", "2", "3", "4", "21", "22", "z", "zz"};
constexpr std::string_view kMarks[] = {"", "x", "1", "L", "w", "wasmystery"};
constexpr std::string_view kAxes[] = {"", "horizontal", "vertical"};
// Dir has no `none`, so "" matches nothing here and dirFrom("") is false, while kindFrom("")
// succeeds with Kind::none.
constexpr std::string_view kDirs[] = {"left", "right", "down", "up"};
constexpr std::string_view kOuttypes[] = {
    "",   "e",  "s",  "popn",    "pops",   "popw",  "pope",       "nw",
    "ne", "sw", "se", "implode", "simple", "twirl", "balloonpop", "lock"};
constexpr std::string_view kStatuses[] = {"",       "playing",   "options", "reshuffling",
                                          "encore", "completed", "gameover"};

constexpr std::string_view kItems[] = {"",    "1",        "L",    "w",   "LOCK", "CRATE",
                                       "PIE", "DROPITEM", "WORM", "EGG", "BOMB", "x"};

// The match is exact and case-sensitive; on failure `out` keeps its old value.
template <typename E, size_t N>
bool find(std::string_view t, const std::string_view (&names)[N], E& out) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == t) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

// A cast would not do: Special::bomb is 5, but 5 in Fired is `cross`.
Fired firedAs(Special s) {
  switch (s) {
    case Special::line:
      return Fired::line;
    case Special::wrap:
      return Fired::wrap;
    case Special::armed:
      return Fired::armed;
    case Special::star:
      return Fired::star;
    case Special::bomb:
      return Fired::bomb;
    case Special::none:
      break;
  }
  return Fired::none;
}

std::string_view text(Kind k) { return lookup(k, kKinds); }
std::string_view text(Special s) { return lookup(s, kSpecials); }
std::string_view text(Fired f) { return lookup(f, kFired); }
std::string_view text(Mark m) { return lookup(m, kMarks); }
std::string_view text(Axis a) { return lookup(a, kAxes); }
std::string_view text(Dir d) { return lookup(d, kDirs); }
std::string_view text(Outtype o) { return lookup(o, kOuttypes); }
std::string_view text(Status s) { return lookup(s, kStatuses); }
std::string_view text(Item i) { return lookup(i, kItems); }

// `none` is caught first because its text is empty and has no first character.
char letter(Kind k) { return k == Kind::none ? '.' : text(k)[0]; }
char letter(Special s) { return s == Special::none ? '.' : text(s)[0]; }
char letter(Mark m) {
  // Its text starts with 'w', which is already the letter of Mark::bomb.
  if (m == Mark::wasmystery) return 'm';
  return m == Mark::none ? '.' : text(m)[0];
}

bool kindFrom(std::string_view t, Kind& out) { return find(t, kKinds, out); }
bool dirFrom(std::string_view t, Dir& out) { return find(t, kDirs, out); }
// "w" gives the colour bomb, "BOMB" the time bomb.
bool itemFrom(std::string_view t, Item& out) { return find(t, kItems, out); }

}  // namespace meriwen
