// The board's sequencing, said once: for each rules step, which animations it waits for and
// which step follows when they have ended, with the nominal lengths of those animations in one
// table (`kAwaits`). Two drivers run it: the level's presenter (levelui/) with its real
// animations, which take holds on the flow's animation counter and tell the flow when they have
// ended, and `QuickPlay` (engine/quickplay.h) with a clock of nominal times. The flow alone
// writes the level status's sequencing fields (the swap, the refill's trigger, the counter, the
// end of the level, the score ticker); the drivers ask it and tell it.
//
// One move: the swap (`swapstart`, both legs `swapended`, `commit`) → a combination's show or a
// resolution pass, or the swap back → the clearings, pops and drop-ins the pass reported, each
// `ended` in turn (their reports to the refill's counting run the next pass when all are in) →
// once nothing holds the board, `cascadetrigger` starts the refill → … → a pass that finds
// nothing ends the move: the end-of-level check, the encore's passes, the level's end.
//
// Plain C++ on the board's records, like the rules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "engine/animationcounter.h"
#include "engine/board.h"

namespace meriwen {

// The animations a rules step waits for.
enum class Await : uint8_t {
  swap,       // the two pieces change places; then the commit
  clear,      // a plain piece's clearing; then its finish (`Board::finishclear`)
  fired,      // a fired special's clearing; then its finish
  net,        // a net falling off its candy; then the finish that frees it, which reports
  pop,        // a new special's or an opened box's pop; then its report to the refill
  drop,       // a new piece dropping in; then its report
  key,        // the keyhole's key animation; then the keys are counted (and it reports)
  bombsshow,  // two colour bombs' show; then their marks, and the pause
  bombshow,   // a colour bomb's show with another piece; then its marks, and the pause
  pause,      // before a combination's pass; then the pass
  encore,     // between the encore's passes; then the next pass
  count
};

// What follows an awaited animation's end.
enum class Then : uint8_t {
  commit,
  finishclear,
  finishnet,
  report,
  finishcombination,
  resolve,
  keyend
};

struct AwaitRow {
  double ms;  // the nominal length, in milliseconds
  Then then;
};

// The awaited animations' nominal lengths and what follows each, by `Await`. The presenter's
// timed waits (the swap, the bombs' shows, the pauses) last exactly this long; its tweened ones
// last about this long, drawn with a little jitter. For `QuickPlay` the lengths only decide the
// order in which the ends arrive.
inline constexpr std::array<AwaitRow, static_cast<size_t>(Await::count)> kAwaits = {{
    {150, Then::commit},             // swap
    {300, Then::finishclear},        // clear: shrink 200, fade 100
    {500, Then::finishclear},        // fired: grow 200-300, out 200-300
    {650, Then::finishnet},          // net: turn 250, fall 400
    {600, Then::report},             // pop: grow 300, back 300
    {300, Then::report},             // drop: fall 150-250, settle 100
    {750, Then::keyend},             // key: three stages of 250
    {700, Then::finishcombination},  // bombsshow: grow 400, back 300
    {600, Then::finishcombination},  // bombshow: grow 300, back 300
    {500, Then::resolve},            // pause
    {200, Then::resolve},            // encore
}};

constexpr double nominalms(Await a) { return kAwaits[static_cast<size_t>(a)].ms; }
constexpr Then follows(Await a) { return kAwaits[static_cast<size_t>(a)].then; }

class Flow {
 public:
  explicit Flow(Board& board) : board_(board) {}
  Flow(const Flow&) = delete;
  Flow& operator=(const Flow&) = delete;
  ~Flow();

  // [state] -----------------------------------------------------------------------------------
  // No awaited animation holds the board.
  bool idle() const { return board_.levelstatus.animationcount <= 0; }
  // Something of a move is still under way: an animation, the swap, a refill, or a refill due.
  bool busy() const;
  // A move may start: the level is being played and nothing is under way.
  bool ready() const;
  // The piece of `n` can be moved at all (icings, twirls and chicks cannot).
  bool movable(int n) const;
  // The piece of `n` may be swiped towards `d` (its cell's swipe flags).
  bool canswipe(int n, Dir d) const;
  // The counter the awaited animations hold (made at the first call: the presenter's).
  AnimationCounter& animations();
  // Raises (or lowers) the count by hand, as an animation with no hold would.
  void addanimation(int n) { board_.levelstatus.animationcount += n; }
  // Forgets every hold and wait (a new move, a level freed).
  void reset();

  // [swap] ------------------------------------------------------------------------------------
  // A move from `n` towards `d` starts: the neighbour it swaps with (0: none, and no swap).
  int startmove(int n, Dir d);
  // The move found no piece to swap with after all.
  void cancelmove();
  // The two pieces start changing places (the move, or the swap back).
  void swapstart();
  // One of them has arrived: true when both have and nothing holds the board (commit now).
  bool swapended();
  // The pieces have changed places: the rules' commit.
  Board::Commit commit(int a, int b, bool checkmatch) { return board_.commit(a, b, checkmatch); }

  // [waits] -----------------------------------------------------------------------------------
  // What an event of a rules step makes the board wait for (nothing for most).
  static std::optional<Await> awaits(const Event& e);
  static std::optional<Await> awaits(const ev::Cleared& e);
  static Await awaits(const ev::Show& e);
  // The cell an event's awaited animation belongs to (0 for none).
  static int cellof(const Event& e);
  // An awaited animation has ended: the step that follows runs (`cell`: the clearing's). Returns
  // what that step waits for in turn (a combination's marks are followed by the pause).
  std::optional<Await> ended(Await what, int cell = 0);
  // One report to the refill's counting (a pop, a drop-in, an animation lost on the way).
  void report() { board_.cascadeprogress(); }
  // A key was taken: true when the keyhole's key animation starts now (one at a time: a key
  // taken while it runs is counted at its end; none once the keyhole is open).
  bool keystart();
  bool keyturning() const { return keyturning_; }

  // [refill] ----------------------------------------------------------------------------------
  // Once a frame (and whenever nothing is left to wait for): a refill whose drops have all
  // reported is over, and the refill starts when the last pass cleared something and nothing
  // holds the board. True when it started (its events are the board's).
  bool cascadetrigger();
  // Whether `cascadetrigger` would do anything now (a frame that would not may be skipped).
  bool cascadetriggerdue() const;
  // The move has settled: no refill is running.
  void settled() { board_.levelstatus.cascading = false; }

  // [pause] -----------------------------------------------------------------------------------
  // The level in play pauses (the options panel opens over it): false when it was not in play.
  bool pause();
  // The paused level goes back to play: false when it was not paused (a pass that ran on while
  // the panel was open may have ended the level meanwhile, and its end stays as it is).
  bool resume();

  // [end of level] ----------------------------------------------------------------------------
  // The encore has nothing left to fire: the level is completed. False when it had ended.
  bool complete();
  // The level ends lost (the game-over panel). False when it was lost already.
  bool gameover();
  // One step of the completed level's tally, in the panel's time (`Board::tallystep`); after
  // the last (the final award) the score ticker that catches up with it stops the level's
  // clocks.
  bool tallystep(int step) { return board_.tallystep(step); }
  // One bomb's second, which counts only while nothing holds the board.
  bool tickbomb(int n);
  // One step of the score ticker: the shown score gains a fifth of its gap to the score earned
  // (rounded up). `reached` when it has caught up at the level's end (the final award counted).
  enum class Ticked { none, moved, reached };
  Ticked tickscore();
  // Whether `tickscore` would move the shown score now.
  bool tickscoredue() const;

 private:
  Board& board_;
  std::unique_ptr<AnimationCounter> counter_;
  bool keyturning_ = false;  // the keyhole's key animation is running
};

// What the drivers ask at every move, event and step, inline where their loops run.

inline std::optional<Await> Flow::awaits(const ev::Cleared& c) {
  // A piece removed at once for a new special waits for nothing (its `Finished` follows).
  if (c.mark != Mark::clear) return std::nullopt;
  const Piece& p = c.piece;
  const bool netted = p.outtype == Outtype::lock;
  // A bunny or an egg set free leaves at once: the rules have finished it.
  const bool quiet = p.wasspecial == Fired::none && !netted && p.outtype != Outtype::twirl &&
                     p.outtype != Outtype::balloonpop &&
                     ((p.isbear && !p.islock && !p.iskey) || p.isegg);
  if (quiet) return std::nullopt;
  if (netted) return Await::net;
  return p.wasspecial != Fired::none ? Await::fired : Await::clear;
}

inline Await Flow::awaits(const ev::Show& s) {
  if (s.kind == Combination::wraps) return Await::pause;
  return s.kind == Combination::bombs ? Await::bombsshow : Await::bombshow;
}

inline std::optional<Await> Flow::awaits(const Event& e) {
  if (const auto* c = std::get_if<ev::Cleared>(&e)) return awaits(*c);
  if (std::holds_alternative<ev::Formed>(e) || std::holds_alternative<ev::BoxOpened>(e)) {
    return Await::pop;
  }
  if (std::holds_alternative<ev::Dropped>(e)) return Await::drop;
  if (const auto* s = std::get_if<ev::Show>(&e)) return awaits(*s);
  if (const auto* en = std::get_if<ev::Encore>(&e)) {
    if (en->fired) return Await::encore;
  }
  return std::nullopt;
}

inline int Flow::cellof(const Event& e) {
  if (const auto* c = std::get_if<ev::Cleared>(&e)) return c->cell;
  return 0;
}

inline bool Flow::busy() const {
  const LevelStatus& s = board_.levelstatus;
  return !idle() || s.swapping || s.cascading || s.gotmatch;
}

inline bool Flow::ready() const { return !busy() && board_.levelstatus.status == Status::playing; }

inline bool Flow::pause() {
  Status& s = board_.levelstatus.status;
  if (s != Status::playing) return false;
  s = Status::options;
  return true;
}

inline bool Flow::resume() {
  Status& s = board_.levelstatus.status;
  if (s != Status::options) return false;
  s = Status::playing;
  return true;
}

inline bool Flow::movable(int n) const {
  const Piece& p = board_.cell(n).piece;
  return !p.isicing && !p.istwirl && p.isworm == 0;
}

inline bool Flow::canswipe(int n, Dir d) const { return board_.cell(n).canswipe(d); }

inline void Flow::swapstart() {
  board_.levelstatus.swapping = true;
  board_.levelstatus.swapcount = 0;
}

inline bool Flow::swapended() {
  std::optional<int>& legs = board_.levelstatus.swapcount;
  legs = legs.value_or(0) + 1;
  return *legs == 2 && idle();
}

inline std::optional<Await> Flow::ended(Await what, int cell) {
  switch (follows(what)) {
    case Then::commit:
      break;  // the driver commits the pair it swapped
    case Then::finishclear:
      board_.finishclear(cell, false);
      break;
    case Then::finishnet:
      board_.finishclear(cell, true);
      break;
    case Then::report:
      report();
      break;
    case Then::finishcombination:
      board_.finishcombination();
      return Await::pause;
    case Then::resolve:
      board_.resolvematches(true);
      break;
    case Then::keyend:
      // The mark goes before the report, so a key that the next pass takes plays its own.
      keyturning_ = false;
      board_.keyanimationend();
      break;
  }
  return std::nullopt;
}

}  // namespace meriwen
