// What the board's rules report: every step of the rules (a pass, a refill, a combination, the
// end-of-level check, …) appends the events it caused to `Board::events`, in the order they
// happened. The level's presenter turns them into pieces on screen, tweens, particles, flashes,
// sounds and HUD texts, and calls the next rules step when the animations the rules wait for
// have ended; without a picture (a bot's look-ahead, a soak, a benchmark) they can be ignored
// or counted.
//
// A new rule that the player must see adds its event here, emits it from its rules step, and
// gives the presenter (levelui/boardevents.cpp) a case for it.
#pragma once

#include <variant>
#include <vector>

#include "engine/codes.h"
#include "engine/records.h"
#include "engine/tally.h"

namespace meriwen {

namespace ev {

// A layer of dark pulp was taken from `cell` (500 points); `loud` while the pass's pulp sounds
// are within their budget.
struct PulpHit {
  int cell;
  int layersleft;
  bool loud;
};
// A setup step (or a box during play) turned `cell` into a piece of `what`, or gave its piece
// that overlay (a net, a key, a bomb); its picture is drawn from the cell as it now stands.
struct Placed {
  int cell;
  Placement what;
};
// A cleared neighbour hit the twirl of `cell`: it leaves in this pass and breaks into 4 layers of
// pulp, of which its clearing takes one.
struct TwirlHit {
  int cell;
};
// A cleared neighbour hit the icing of `cell` (100 points): it pops in this pass.
struct IcingHit {
  int cell;
};
// A cleared neighbour hit the chick of `cell`: it lost a strength and has `strength` (1…3) left.
struct ChickHit {
  int cell;
  int strength;
};
// The chick of `cell` took its last hit: it flies free, and its piece is cleared in this pass.
struct ChickFreed {
  int cell;
};
// The carrot of `cell`, a column's bottom cell, was brought down (1,000 points): it flies off and
// the refill fills the cell.
struct CarrotCollected {
  int cell;
};
// The bunny of the candy cleared in `cell` springs free (50 points); `kind` names its picture.
struct BunnyFreed {
  int cell;
  Kind kind;
};
// The Easter egg of the candy cleared in `cell` was found (100 points); `kind` names its picture.
struct EggFound {
  int cell;
  Kind kind;
};
// The bunnies (`bearcount`) or the eggs (`eggcount`) left on the board were counted again.
struct BunniesCounted {};
struct EggsCounted {};
// `blastrow` (axis horizontal) or `blastcolumn` (vertical) through `cell`.
struct LineBlast {
  int cell;
  Axis axis;
};
// A wrap candy's explosion at `cell`: its first (the wrap stays, armed) or its second; `flash`
// while the pass's wrap flashes are within their budget.
struct WrapBlast {
  int cell;
  bool first;
  bool flash;
};
// The star candy fired or was used up: its objective is met.
struct StarFired {
  int cell;
};
// A net was taken off the candy in `cell` (the candy stays).
struct NetOff {
  int cell;
};
// The clearing of `cell` began (`clearcell`): with mark "x" the piece leaves with its
// animation (`piece` as it stood then) and ends with `Board::finishclear`; with a special mark
// it was removed at once for the new special. `loud` while the pass's match sounds are within
// their budget; `matchpitch` is the pass's (the match sounds' pitch).
struct Cleared {
  int cell;
  Mark mark;
  bool loud;
  int matchpitch;
  Piece piece;
};
// The piece of `cell` is gone from the board (its clearing has ended).
struct Finished {
  int cell;
};
// A new special candy formed in `cell` (1,000 points); it reports to the refill's counting when
// its pop has ended.
struct Formed {
  int cell;
};
// The piece of cell `from` fell into the gap `cell`.
struct Fell {
  int cell;
  int from;
};
// A new piece dropped into `cell` from above the board; it reports when it has landed.
struct Dropped {
  int cell;
};
// A colour bomb combination put a new special piece in `cell`.
struct Replaced {
  int cell;
};
// The reshuffle put a new plain piece in `cell`.
struct Reshuffled {
  int cell;
};
// A special combination of the swapped cells `a` and `b` fired (`bomb`: the colour bomb's cell,
// or 0); the pieces it moves follow as `Implodes`, `Flies`, `Charged`, `Replaced`.
struct Combined {
  Combination kind;
  int a, b, bomb;
};
struct Implodes {  // two wraps: the piece of `cell` grows and implodes
  int cell;
};
struct Flies {  // two colour bombs: the piece of `cell` flies into the bomb's cell `into`
  int cell;
  int into;
};
struct Charged {  // a colour bomb and a plain piece: the piece of `cell` is charged
  int cell;
};
// A line candy that a colour bomb made has fired: it stands enlarged behind the others.
struct Spent {
  int cell;
};
// The combination's show starts; at its end comes `Board::finishcombination` (when `phased`)
// and the pass that clears its marks.
struct Show {
  Combination kind;
  int bomb;
};
// A mystery box now stands in `cell` (setup): its picture is drawn from the cell.
struct BoxPlaced {
  int cell;
};
// The mystery box of `cell` opened into an obstacle or an egg (`item`), whose piece now stands
// there (its placement came first); it pops and then reports to the refill's counting. A box
// that held a special or was opened in the encore reports nothing of its own: its cell is
// cleared or forms that special like any other.
struct BoxOpened {
  int cell;
  Item item;
};
// A new plain piece of the same kind stands in `cell` (a box or a bomb that became a netted
// candy or a new bomb): its picture is drawn afresh.
struct Renewed {
  int cell;
};
// The piece of `cell` carries a bomb now (`Piece::bombvalue` seconds); `counting`: its countdown
// starts at once (a bomb out of a box), else it waits for play to start.
struct BombPlaced {
  int cell;
  bool counting;
};
// One second of the bomb in `cell`: it shows `value` now.
struct BombTick {
  int cell;
  int value;
};
// The bomb that stood in `cell` went off and left `item`'s obstacle, whose placement came first.
struct BombOff {
  int cell;
  Item item;
};
// A piece that carried a key was taken: the keyhole takes the key (its key animation, whose
// start and end are `Board::keyanimationstart` and `Board::keyanimationend`).
struct KeyTaken {
  int cell;
};
// The last key has gone: the keyhole in `cell` opened, and its piece is now the star candy.
struct KeyholeOpened {
  int cell;
};
// The player's move counted against the swap limit.
struct MoveCounted {};
// The end-of-level check refreshed the objectives' counters.
struct Counts {};
// The level is won: the clocks stop and the specials left fire (the encore).
struct Won {};
// The encore has set its marks (`fired`), or had nothing to fire: the level is completed.
struct Encore {
  bool fired;
};
// A step of a completed level's tally added the points of its bonus row (engine/tally.h).
struct BonusCounted {
  BonusRow row;
};
// The tally's last step added the final `award`: `score` is the level's final score, the one
// the progress store keeps.
struct Tallied {
  long award;
  long score;
};
// A limit has run out (`ended`: the level ends now; it ended already otherwise).
struct Lost {
  LostReason reason;
  bool ended;
};
// A move ended without ending the level: it may be praised.
struct Praise {};
// A pass found nothing: the move is over, the board waits for the player.
struct Settled {};

}  // namespace ev

using Event = std::variant<
    ev::Placed, ev::TwirlHit, ev::IcingHit, ev::ChickHit, ev::ChickFreed, ev::CarrotCollected,
    ev::BunnyFreed, ev::EggFound, ev::BunniesCounted, ev::EggsCounted, ev::PulpHit, ev::LineBlast,
    ev::WrapBlast, ev::StarFired, ev::NetOff, ev::Cleared, ev::Finished, ev::Formed, ev::Fell,
    ev::Dropped, ev::Replaced, ev::Reshuffled, ev::Combined, ev::Implodes, ev::Flies, ev::Charged,
    ev::Spent, ev::Show, ev::BoxPlaced, ev::BoxOpened, ev::Renewed, ev::BombPlaced, ev::BombTick,
    ev::BombOff, ev::KeyTaken, ev::KeyholeOpened, ev::MoveCounted, ev::Counts, ev::Won, ev::Encore,
    ev::BonusCounted, ev::Tallied, ev::Lost, ev::Praise, ev::Settled>;
using Events = std::vector<Event>;

}  // namespace meriwen
