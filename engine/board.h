// The board's rules: one board of Cells with its level status, layout, working level record and
// mark table, and every rule that changes them — setup, swap, detection, resolution and blasts,
// combinations, scores, clearing a cell, pulp, refill moves, the move search and the reshuffle,
// the end-of-level check and the level timer. Plain C++ with no picture: each step appends what
// it caused to `events` (engine/events.h) for the level's presenter to show, and the presenter
// calls the next step when the animations the rules wait for have ended. The same steps run
// without a picture, at full speed, in engine/quickplay.h.
//
// The operations carry the names the game's design gives them (`resolvematches`, `chainit`,
// `clearcell`, `hitpulp`, `docascade`, …); the presenter's operations of the same names call
// these and show their events.
//
// Where the rules live: engine/board.cpp (model: flags, edges, blastable cells), boardsetup.cpp,
// swaprules.cpp, detect.cpp, resolve.cpp, cascade.cpp, movecheck.cpp, combine.cpp, tally.cpp (a
// won level's bonuses); content/clearcell.cpp, blockers.cpp (pulp, twirls, icings, nets),
// collectibles.cpp, bombs.cpp, keys.cpp, goals.cpp. A new item adds its fields to the records
// (engine/records.h), its rule step here (called from the pass or the refill where it acts), its
// events (engine/events.h) and their picture in the presenter (levelui/boardevents.cpp).
//
// Sections: [records] [board model] [setup] [swap] [detection] [resolution] [content] [refill]
// [move check] [combinations] [praise] [goals and timer] [tally]
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/LevelDef.h"
#include "engine/codes.h"
#include "engine/events.h"
#include "engine/laycell.h"
#include "engine/linescan.h"
#include "engine/records.h"
#include "engine/scaling.h"
#include "platform/random.h"

namespace meriwen {

class Board {
 public:
  // `seed` starts the rules' own random stream (the kinds of new pieces).
  explicit Board(uint64_t seed = 1);

  // [records] ----------------------------------------------------------------------------------
  int cols = 8, rows = 9;   // the board size; 8 × 9 before the first level
  std::vector<Cell> cells;  // by cell number (slot 0 unused); empty between levels
  LevelStatus levelstatus;
  BoardLayout layout;
  LevelDef def;                 // the level's working copy
  std::vector<Mark> cellmarks;  // by cell number (slot 0 unused)
  plat::Random random;          // the rules' random stream
  Events events;                // what the steps since the last `takeevents` caused

  // Hands over the events so far and starts a new list.
  Events takeevents();
  // The same into `into` (emptied first), whose room the board keeps for its next events: a
  // caller that takes them after every step allocates nothing once both lists have grown.
  void takeevents(Events& into);

  // The level's difficulty mode (its text is `levelstatus.levelmode`).
  Mode mode() const { return mode_; }

  int cellCount() const { return cols * rows; }
  int columnOf(int cell) const { return (cell - 1) / rows + 1; }
  int rowOf(int cell) const { return (cell - 1) % rows + 1; }
  int cellAt(int column, int row) const { return (column - 1) * rows + row; }
  bool validCell(int cell) const {
    return cell >= 1 && cell <= cellCount() && cell < static_cast<int>(cells.size());
  }
  Cell& cell(int n) { return cells[static_cast<size_t>(n)]; }
  const Cell& cell(int n) const { return cells[static_cast<size_t>(n)]; }
  Mark& mark(int n) { return cellmarks[static_cast<size_t>(n)]; }
  Mark mark(int n) const { return cellmarks[static_cast<size_t>(n)]; }
  // The neighbour of `n` that way, or 0 off the board.
  int neighbour(int n, Dir d) const;

  // [board model] --------------------------------------------------------------------------------
  void updateswipeflags();
  void computeedges();
  // Whether a blast may mark the cell.
  bool isblastable(int n) const;
  // Ends a level: a fresh status record, no cells, no marks, the layout's lists reset.
  void free();

  // [setup] -------------------------------------------------------------------------------------
  // A level's whole board in the order the level start builds it: `startlevel`,
  // `placeblackholes`, `computeedges`, `placeitems`, `updateswipeflags`.
  void setup(const std::string& levelmode, int levelid, const LevelDef& record);
  // The level's status, the working copy scaled for the mode, the tile geometry and the cells,
  // each with a piece whose kind makes no line of three. False for an unknown mode.
  bool startlevel(const std::string& levelmode, int levelid, const LevelDef& record);
  // Holes and pulp layers; returns the cells made holes.
  std::vector<int> placeblackholes();
  // The content items in the order the level start places them, each over the earlier ones
  // (carrots, icings, twirls, mystery boxes, chicks and bunnies take the cell's piece; nets,
  // keys and bombs add to it): the steps below, with the mystery items between the twirls and
  // the boxes. Each placement reports `ev::Placed`.
  void placeitems();
  void placecarrots();    // content/collectibles.cpp
  void placeicings();     // content/blockers.cpp
  void placetwirls();     // content/blockers.cpp
  void placemysteries();  // content/bombs.cpp
  void placechicks();     // content/collectibles.cpp
  void placebombs();      // content/bombs.cpp
  void placebunnies();    // content/collectibles.cpp
  void placenets();       // content/blockers.cpp
  void placekeys();       // content/keys.cpp
  // The kind a new piece in `n` takes when its cell has none: any kind with `ignorerule`, else
  // one that completes no line of three with the neighbours' kinds as they stand.
  Kind choosekind(int n, bool ignorerule);
  // A new piece in `n`, of the cell's kind (chosen first when the cell has none).
  Piece& newpiece(int n, bool ignorerule);
  // Lays a piece (the scenario driver's `setboard`): the cell and its new piece hold only this.
  void lay(int n, Kind kind, Special special, Axis direction);
  // Lays a cell's whole content (`setboard`): the Cell, a new piece with the same content (a
  // keyhole's piece is a "~") and the pulp under it; its mark goes. Draws nothing at random.
  void laycell(int n, const LaidCell& laid);
  // What cell `n` holds, as `laycell` would lay it again.
  LaidCell laidcell(int n) const;
  // What the board holds of each item.
  BoardItems items() const;
  // After a board was laid over one that held `before`: the objectives follow the new board and
  // keep what was done on the old one (carrots brought down, pulp, nets, chicks and bunnies
  // gone, eggs found), the working copy's item lists and the status's counters as the level
  // start would have set them for this board (or, once an end-of-level check has counted, as
  // that check would), the swap flags.
  void relaid(const BoardItems& before);
  // The end-of-level check has counted the board since the level started (`netcount` then
  // counts the nets removed, `bearcount` and `eggcount` what is left).
  bool counted = false;
  // A bomb went off since the end-of-level check last counted: what it left (an obstacle, a
  // net, a chick, the pulp its replacement took) is counted by the next check, not at once.
  bool countdue = false;
  // Bumped by every level start (a first start or a restart): the score begins again at 0.
  int starts = 0;

  // [swap] --------------------------------------------------------------------------------------
  // A move starts from `n` towards `d`: returns the neighbour it swaps with (0: none).
  int startmove(int n, Dir d);
  // What follows the exchange of two pieces.
  enum class Commit { done, swapback, matched, combined };
  // The two pieces of cells `a` and `b` have changed places on screen: the cells take them, and
  // a combination fires or a resolution pass runs (`checkmatch`: the player's move, not the swap
  // back).
  Commit commit(int a, int b, bool checkmatch);
  void countmove();

  // [detection] ----------------------------------------------------------------------------------
  // The level's run patterns, per kind "a"…"f" of lengths 5, 4, 3 (step 6 of the level start).
  // The pass scans with the same patterns built into `scanline`'s in-place form.
  void buildpatterns();
  const std::vector<KindPatterns>& patterns() const { return patterns_; }
  void detectionpass();

  // [resolution] ---------------------------------------------------------------------------------
  // One pass; true when it cleared or changed anything (a refill is due).
  bool resolvematches(bool skipdetection);
  void chainit();
  void blastrow(int n);
  void blastcolumn(int n);
  void blastwrap(int n);
  void formspecial(int n, Mark m);

  // [content] ------------------------------------------------------------------------------------
  void clearcell(int n, Mark m);
  // The end of a clearing whose piece left with an animation (or at once): the key, bunny or egg
  // it carried go to their collection; a released net gives its points and reports.
  void finishclear(int n, bool netted);
  void handover(int n);
  // Turns `n` into a twirl (4 more pulp units for the level) or an icing. The piece standing
  // there goes in either case; `replace` only tells whether one stood there (the setup steps
  // and the boxes always pass true). A hole stays a hole.
  void placetwirl(int n, bool replace);
  void placeicing(int n, bool replace);
  // Nets the candy of `n` (one more net for the level's count): it stays in lines like any
  // candy of its kind but cannot be swiped, nor swapped into.
  void placenet(int n);
  // The blocker step of a pass: every cleared cell that is no blocker hits the twirls, icings
  // and chicks among its eight neighbours (left, upper left, lower left, right, upper right,
  // lower right, below, above), each at most once a pass.
  void hitblockers();
  // One hit on the twirl, icing or chick of `n`.
  void hitblocker(int n);
  // A twirl, an icing or a chick: what blasts and swipes pass over and cleared neighbours hit.
  static bool isblocker(const Cell& c) { return c.istwirl || c.isicing || c.isworm > 0; }
  void hitpulp(int n);
  // Collectibles (content/collectibles.cpp). A carrot in `n`: a piece of its own that falls and
  // swaps like any but never lines up, and is collected on a column's bottom cell.
  void placecarrot(int n, bool replace);
  // A pass with activity collects every carrot standing on a column's bottom cell, in column
  // order: 1,000 points each, and the refill fills the cell.
  void collectcarrots();
  // A chick of `strength` hits (the level's `wormmax` at setup) in `n`: it cannot be swiped nor
  // swapped into; blasts pass over it.
  void placechick(int n, bool replace, int strength);
  // One hit on the chick of `n` (the blocker step keeps the marks and the immunity): it loses a
  // strength, and the last frees it (`freechick`); its piece is then cleared in the pass.
  void hitchick(int n);
  void freechick(int n);
  // An Easter egg in the candy of `n` (an opened mystery box): it keeps the candy's kind.
  void placeegg(int n);
  // The bunnies and the eggs left on the board (`bearcount`, `eggcount`, a hidden egg counts).
  void recountbunnies();
  void recounteggs();
  // Keys, the keyhole and the star candy (content/keys.cpp). `placekeys` is the setup step over
  // the level's `key` entry; `placekey`, `placekeyhole` and `placestar` put one item on a cell
  // whose piece is a plain kind (false, and nothing changes, on any other cell).
  bool placekey(int n);
  bool placekeyhole(int n);
  bool placestar(int n);
  // The keys' counts from the board as it stands: `keycount` the pieces carrying a key,
  // `keyholecount` 1 while a key, a keyhole or a star candy is on it (a laid board).
  void recountkeys();
  // The keyhole's key animation: its start holds the refill's counting (one report more); its
  // end counts the keys left, opens the keyhole when none is (`ev::KeyholeOpened`: the star
  // candy of the hidden kind) and makes that report.
  void keyanimationstart();
  void keyanimationend();
  int countkeys() const;
  // A keyhole still stands closed on the board (a key taken now plays the key animation).
  bool keyholeclosed() const;
  // Mystery boxes and bombs (content/bombs.cpp). `placemysteries` (setup): each box takes the
  // cell's candy and holds an item drawn from `layout.mysteryitems`; `def.egg` of them, chosen
  // apart, hide the level's Easter eggs (none when the level has fewer boxes than eggs).
  // The clearing loop's step for a marked box in `n`, in place of its `clearcell`: a special
  // item (and any box in the encore) leaves the cell to the loop with that mark; an obstacle or
  // an egg takes the cell at once (mark "wasmystery") and pops. A netted box only loses its net.
  void revealmystery(int n);
  // The obstacle a box or a spent bomb leaves in `n`: a net over a new candy ("LOCK"), a chick
  // ("WORM"), a twirl ("CRATE"), otherwise an icing; what the cell carried is handed over first.
  void putobstacle(int n, Item item);
  // `placebombs` (setup): every bomb waits for play to start.
  // A bomb on the candy of `n` (`start`: counting at once) worth `value` seconds, or, with
  // `value` below 0, the start value of `bombstart`. Only candies carry bombs.
  void placebomb(int n, bool start, int value = -1);
  // A new bomb's seconds: when the level's time left is below the top of `bombrange`, half of
  // it rounded up (5 with 5 seconds or less left), else a draw from `bombrange`.
  int bombstart();
  // One second of the bomb in `n`, which counts only while the level is being played (and, the
  // flow decides, on an idle board: `Flow::tickbomb`); at 0, with no swap under way, it goes off
  // into an obstacle drawn from the fourth entry of `layout.mysteryitems` on. False when nothing
  // counted.
  bool tickbomb(int n);
  // A new plain piece of the cell's kind in `n`, holding nothing else.
  void renewpiece(int n);

  // [refill] -------------------------------------------------------------------------------------
  void docascade();
  // One awaited animation has ended; when all have, the next pass runs.
  void cascadeprogress();

  // [move check] ---------------------------------------------------------------------------------
  // The first possible move in search order: the cells it hints, the mover last; empty when the
  // board has none.
  static std::vector<int> findmove(const std::vector<Cell>& cells, int rows);
  std::vector<int> findmove() const { return findmove(cells, rows); }
  // The same first possible move as the swipe that makes it: its mover and the way it goes
  // (cell 0 when the board has none).
  struct Swipe {
    int cell = 0;
    Dir dir = Dir::right;
  };
  Swipe findswipe() const;
  // The reshuffle starts: the cells whose plain candies are replaced, in cell order.
  std::vector<int> reshuffle();
  // The piece of `n` gives way to a new plain one drawn under the no-line rule.
  void replacepiece(int n);
  // The reshuffle has ended; true when the board plays on ("reshuffling" → "playing").
  bool endreshuffle();

  // [combinations] -------------------------------------------------------------------------------
  static Combination combinationof(const Cell& a, const Cell& b);
  // Fires the combination of the swapped cells; false when there is none. Lines and crosses
  // resolve at once; the others end with their show: `finishcombination` (the colour bombs),
  // then `resolvematches(true)`.
  bool combinespecials(int a, int b);
  void finishcombination();

  // [praise] -------------------------------------------------------------------------------------
  // The row a praise shows: the reshuffle's for a reshuffle, the completion's once the level is
  // completed, else (only with move praise on, `bannerOn`) a good or great move's by `cascaders`.
  static PraiseRow praiserow(bool reshuffling, Status status, bool bannerOn, int cascaders);
  struct Praised {
    PraiseRow row = PraiseRow::none;
    int line = 0;  // 1…4 (1 for the reshuffle's), 0 with no row
  };
  // A praise (after a move, at the end of a level, at a reshuffle) at `seconds` of play: it
  // reseeds the rules' stream from them — two praises within one second draw alike, and every
  // later draw of the rules follows from it, the refills too — and draws the line it shows.
  Praised praise(uint64_t seconds, bool reshuffling, bool bannerOn);
  uint64_t lastpraise = 0;  // the second the rules' stream was last reseeded at

  // [goals and timer] ----------------------------------------------------------------------------
  void checklevelend();
  // One second of the level timer: the text the HUD shows.
  std::string ticktimer();
  // A limit has run out: the level is lost (the first time it ends it).
  void lose(LostReason why);
  // The level timer's text for `seconds` left: minutes and seconds, two digits each ("03:00").
  static std::string timertext(int seconds);

  // [tally] --------------------------------------------------------------------------------------
  // Step `step` (1…kTallySteps) of a completed level's tally (engine/tally.h): a bonus row's
  // points (`ev::BonusCounted`, nothing when the level has no such bonus) or, last, the final
  // award (`ev::Tallied`). Each step runs once and in order; false when this one is not due.
  bool tallystep(int step);
  // Every step still due, at once (a level played by the rules alone).
  void tally();

 private:
  // The start of a resolution pass, in one sweep over the cells: the detection pass (with
  // `detect`); last pass's blocker hits end (a blocker is immune for one pass only: nothing
  // before the blocker step reads it); the armed wraps are listed in `armed`, in cell order.
  // Returns how many.
  int passstart(bool detect, int* armed);
  void blastline(const int* line, int count, Outtype out);
  // A fresh piece of `content` in `n`, shared by its Cell (its pulp stays).
  void putpiece(int n, const CellContent& content);
  uint64_t seed_;                       // the run's seed
  int tallied_ = 0;                     // the tally's steps taken
  Mode mode_ = Mode::relax;             // the mode `levelstatus.levelmode` names
  std::vector<KindPatterns> patterns_;  // per kind "a"…"f": lengths 5, 4, 3
  // The combination whose show is running, and what its end needs.
  struct Pending {
    Combination kind = Combination::none;
    int a = 0, b = 0, bomb = 0;
    Kind target = Kind::none;
    Axis direction = Axis::none;
    std::vector<int> taken;  // cells whose key went with their old piece
  } pending_;
};

}  // namespace meriwen
