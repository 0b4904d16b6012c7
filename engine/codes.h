// The board's codes as the game's code uses them: what a cell holds, a piece's special power,
// what a piece fired as, the marks of a pass, the axis of a swipe or a line candy, the four swipe
// directions, how a piece leaves the board, and the level's status. They become their short
// texts ("a", "1", "x", "horizontal", "popn", "playing", …) only where text is read or written:
// the level catalogue, the scenario driver's `setboard` and `dump`, and image names.
#pragma once

#include <cstdint>
#include <string_view>

namespace meriwen {

// What occupies a cell (a Cell's or a piece's `ctypeid`).
enum class Kind : uint8_t {
  none,  // ""  empty, waiting for the refill
  a,     // "a" … "f": the six plain kinds, in this order
  b,
  c,
  d,
  e,
  f,
  bomb,     // "z" colour bomb
  blocker,  // "~" twirl, icing, chick, and the keyhole's piece
  carrot,   // "*"
  hole,     // "-"
};
constexpr int kPlainKinds = 6;
constexpr bool isPlain(Kind k) { return k >= Kind::a && k <= Kind::f; }
// The plain kind number i, 1 ("a") to 6 ("f").
constexpr Kind plainKind(int i) { return static_cast<Kind>(static_cast<int>(Kind::a) + i - 1); }

// A piece's special power (`special`).
enum class Special : uint8_t {
  none,   // ""  plain
  line,   // "1" line candy: blasts its row or column
  wrap,   // "2" wrap candy: blasts its eight neighbours, then is armed
  armed,  // "3" wrap candy that exploded once: explodes again in the next pass
  star,   // "4" star candy
  bomb,   // "z" colour bomb
};

// What a piece fired as (`wasspecial`); any value but `none` counts as fired.
enum class Fired : uint8_t {
  none,   // ""
  line,   // "1"
  wrap,   // "2"
  armed,  // "3" (an armed wrap fired by the encore)
  star,   // "4"
  cross,  // "21" a line, wrap or star candy consumed by a cross combination
  wraps,  // "22" two wrap candies combined
  bomb,   // "z"
  bombs,  // "zz" two colour bombs combined
};
// The encore fires every special left on the board as its own code.
Fired firedAs(Special s);

// The mark of one cell in the current pass (`cellmarks`).
enum class Mark : uint8_t {
  none,        // ""
  clear,       // "x" clear the cell
  line,        // "1" a line candy forms here
  wrap,        // "L" a wrap candy forms here
  bomb,        // "w" a colour bomb forms here
  wasmystery,  // "wasmystery" a mystery box opened here in this pass
};
// Marked: cleared or forming a special in this pass.
constexpr bool isMarked(Mark m) {
  return m == Mark::clear || m == Mark::line || m == Mark::wrap || m == Mark::bomb;
}

// The axis of a swipe (`lastdirection`) and of a line candy's blast (`direction`).
enum class Axis : uint8_t { none, horizontal, vertical };

// The four directions of a swipe; down is towards row 1, the bottom of the screen.
enum class Dir : uint8_t { left, right, down, up };

// How a piece leaves the board when it is cleared (`outtype`).
enum class Outtype : uint8_t {
  shrink,  // ""  the default
  e,       // hit by a row blast
  s,       // hit by a column blast
  popn,    // hit by a wrap blast: the blasting cell's upper, lower, left, right, upper-left,
  pops,    // upper-right, lower-left or lower-right neighbour
  popw,
  pope,
  nw,
  ne,
  sw,
  se,
  implode,  // two wrap candies combined
  simple,   // two colour bombs combined
  twirl,    // blockers
  balloonpop,
  lock,  // a net falls off its candy
};
// The piece was hit by a line or wrap blast: it leaves at once after its shrink.
constexpr bool isBlastOut(Outtype o) { return o >= Outtype::e && o <= Outtype::se; }

// What a mystery box holds (`theitem`, and the entries of `mysteryitems`).
enum class Item : uint8_t {
  none,      // ""
  line,      // "1"
  wrap,      // "L"
  bomb,      // "w" colour bomb
  lock,      // "LOCK"
  crate,     // "CRATE"
  pie,       // "PIE"
  dropitem,  // "DROPITEM"
  worm,      // "WORM"
  egg,       // "EGG"
  timebomb,  // "BOMB"
  clear,     // "x" a box opened during the encore: it is cleared like a candy, whatever it held
};

// What a setup step or a box put into a cell (`ev::Placed`): the piece it became, or the
// overlay it got.
enum class Placement : uint8_t {
  carrot,
  icing,
  twirl,
  mystery,
  chick,
  bomb,
  bunny,
  net,
  key,
  keyhole,
  egg,
  star,  // a star candy laid directly (`setboard`)
};

// The pairings of two swapped cells that fire at once instead of looking for lines, in the
// order they are tried.
enum class Combination : uint8_t {
  none,
  lines,
  cross,
  wraps,
  bombs,
  bombline,
  bombwrap,
  bombpiece
};

// Which row of praise lines a praise shows: none, the reshuffle's, the completed level's, a good
// move's (3 or 4 activities) or a great move's (5 or more).
enum class PraiseRow : uint8_t { none, reshuffle, completion, goodmove, greatmove };

// Why a level was lost.
enum class LostReason : uint8_t { swaps, time };

// The level's status.
enum class Status : uint8_t { none, playing, options, reshuffling, encore, completed, gameover };

// The texts of the codes, as the catalogue, the driver and the image names spell them.
std::string_view text(Kind k);
std::string_view text(Special s);
std::string_view text(Fired f);
std::string_view text(Mark m);
std::string_view text(Axis a);
std::string_view text(Dir d);
std::string_view text(Outtype o);
std::string_view text(Status s);
std::string_view text(Item i);
// The one character a board grid of `dump` shows for a kind, a special or a mark ('.' for none;
// "wasmystery" is 'm').
char letter(Kind k);
char letter(Special s);
char letter(Mark m);

// Reads a code from its text; false when the text is no such code.
bool kindFrom(std::string_view t, Kind& out);
bool dirFrom(std::string_view t, Dir& out);
bool itemFrom(std::string_view t, Item& out);

}  // namespace meriwen
