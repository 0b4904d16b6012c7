// The possible-move check: some seconds after the board settles it looks for one swap that
// would line up three, combine two specials or fire a colour bomb. A move found is shown as a
// hint (the pieces pulse, when hints are on); a board without one is reshuffled: its plain
// candies shrink away and new ones grow in their place, drawn under the no-line rule, while
// specials, blockers and content items stay.
//
// Sections: [search] [scheduling] [hint] [reshuffle]
#include <algorithm>

#include "app/appconfig.h"
#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

// [search] ---------------------------------------------------------------------------------------

bool isPlain(const std::string& k) { return k.size() == 1 && k[0] >= 'a' && k[0] <= 'f'; }

enum class Way { up, down, left, right };

// One search over a board of Cells; `hint` collects what the running test looked at.
struct Search {
  const std::vector<Cell>& cells;
  int rows;
  std::vector<int>& hint;

  bool valid(int n) const { return n >= 1 && n < static_cast<int>(cells.size()); }
  const Cell& at(int n) const { return cells[static_cast<size_t>(n)]; }
  int step(Way w) const {
    switch (w) {
      case Way::up:
        return 1;
      case Way::down:
        return -1;
      case Way::left:
        return -rows;
      case Way::right:
        return rows;
    }
    return 0;
  }
  bool has(int n, Way w) const {
    const Cell& c = at(n);
    const bool side = w == Way::up     ? c.has_up
                      : w == Way::down ? c.has_down
                      : w == Way::left ? c.has_left
                                       : c.has_right;
    return side && valid(n + step(w));
  }
  bool partner(int n, const std::string& kind) const {
    return at(n).ctypeid == kind && at(n).iskeyhole.empty();
  }

  // The mover's special power meets T: two specials that combine, or a colour bomb and a piece.
  bool specialtest(const std::string& s, int t) const {
    const Cell& c = at(t);
    if ((s == "1" || s == "2" || s == "4") && !c.special.empty()) return true;
    return s == "z" && c.ismystery != "m" &&
           (isPlain(c.ctypeid) || c.ctypeid == "z" || c.special == "z");
  }
  // Two partners beyond T in one direction.
  bool pairtest(int t, Way w, const std::string& kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(first, w)) return false;
    const int second = first + step(w);
    hint.push_back(second);
    return partner(second, kind);
  }
  // A partner on each side of T.
  bool middletest(int t, Way w, Way opposite, const std::string& kind) {
    if (!has(t, w)) return false;
    const int first = t + step(w);
    hint.push_back(first);
    if (!partner(first, kind) || !has(t, opposite)) return false;
    const int second = t + step(opposite);
    hint.push_back(second);
    return partner(second, kind);
  }

  // The four tests of one direction, in order; each starts from an empty hint list.
  bool direction(int n, Way w) {
    const Cell& mover = at(n);
    const std::string& kind = mover.ctypeid;
    const int t = n + step(w);
    if (!valid(t)) return false;
    const bool vertical = w == Way::up || w == Way::down;
    // right: right, upper, lower pairs, vertical middle; left: left, upper, lower, vertical
    // middle; down: lower, left, right pairs, horizontal middle; up: upper, left, right,
    // horizontal middle. None of them counts the mover's own cell.
    const Way across1 = vertical ? Way::left : Way::up;
    const Way across2 = vertical ? Way::right : Way::down;
    for (int test = 0; test < 4; ++test) {
      hint.clear();
      if (specialtest(mover.special, t)) {
        hint = {t};
        return true;
      }
      if (!at(t).iskeyhole.empty()) continue;
      bool ok = false;
      switch (test) {
        case 0:
          ok = pairtest(t, w, kind);
          break;
        case 1:
          ok = pairtest(t, across1, kind);
          break;
        case 2:
          ok = pairtest(t, across2, kind);
          break;
        default:
          ok = middletest(t, across1, across2, kind);
          break;
      }
      if (ok) return true;
    }
    return false;
  }

  bool mover(int n) {
    const Cell& c = at(n);
    if (!isPlain(c.ctypeid) && c.ctypeid != "z") return false;
    return (c.canswipe_right && direction(n, Way::right)) ||
           (c.canswipe_down && direction(n, Way::down)) ||
           (c.canswipe_left && direction(n, Way::left)) || (c.canswipe_up && direction(n, Way::up));
  }
};

}  // namespace

std::vector<int> Level::findmove(const std::vector<Cell>& cells, int rows) {
  std::vector<int> found;
  Search search{cells, rows, found};
  for (int n = 1; n < static_cast<int>(cells.size()); ++n) {
    if (search.mover(n)) {
      found.push_back(n);
      return found;
    }
  }
  found.clear();
  return found;
}

// [scheduling] -----------------------------------------------------------------------------------

void Level::checkmoves() {
  if (levelstatus.status != "playing") return;
  if (hintTimer) rt.timers.cancel(hintTimer);
  const int delay = std::max(0, game.gameconfig->getAppConfig().hintdelay);
  hintTimer = rt.timers.performWithDelay(delay, [this] {
    hintTimer = 0;
    checkPending = false;
    runcheck();
  });
  checkPending = true;
}

namespace {

// Stops the pulse and brings the hinted pieces back to full size.
void stoppulse(Level& lv) {
  if (lv.hintPulse) lv.rt.timers.cancel(lv.hintPulse);
  lv.hintPulse = 0;
  for (const auto& weak : lv.hintPieces) {
    if (CandyRef p = weak.lock()) p->xScale = p->yScale = 1.0;
  }
  lv.hintPieces.clear();
  lv.hint.clear();
}

// One step of the pulse: the shared scale moves by 0.02 for each hinted piece in turn, up to
// 1.5, down to 1 and up again, and that piece takes it.
void pulse(Level& lv) {
  for (const auto& weak : lv.hintPieces) {
    if (lv.hintGrowing) {
      lv.hintScale += 2;
      if (lv.hintScale >= 150) lv.hintGrowing = false;
    } else {
      lv.hintScale -= 2;
      if (lv.hintScale <= 100) lv.hintGrowing = true;
    }
    if (CandyRef p = weak.lock()) p->xScale = p->yScale = lv.hintScale / 100.0;
  }
}

}  // namespace

void Level::cancelhint() {
  if (hintTimer) rt.timers.cancel(hintTimer);
  hintTimer = 0;
  checkPending = false;
  stoppulse(*this);
}

// [hint] -----------------------------------------------------------------------------------------

void Level::runcheck() {
  const LevelStatus& s = levelstatus;
  if (!loaded || s.status == "gameover") return;
  // A board still moving (or between the passes of a move) is looked at again later.
  if (!isidle() || s.swapping || s.cascading || s.gotmatch) {
    checkmoves();
    return;
  }
  stoppulse(*this);
  hint = findmove(cells, rows);
  if (hint.empty()) {
    reshuffle();
    return;
  }
  for (int n : hint) {
    if (const CandyRef& p = cell(n).candy) {
      p->toFront();
      hintPieces.push_back(p);
    }
  }
  if (game.gameconfig->getAppConfig().hintstate != "on") return;
  hintScale = 100;
  hintGrowing = true;
  hintPulse = rt.timers.performWithDelay(
      50, [this] { pulse(*this); }, 0);
}

// [reshuffle] ------------------------------------------------------------------------------------

namespace {

constexpr double kShrinkMs = 500, kGrowMs = 500;

// Plain candies with nothing on them are replaced; everything else keeps its piece.
bool replaceable(const Cell& c) {
  return isPlain(c.ctypeid) && c.special.empty() && c.ismystery.empty() && c.iskey.empty() &&
         c.iskeyhole.empty() && c.islock.empty() && c.isbear.empty() && c.isegg.empty() &&
         c.candy && !c.candy->bombtimer;
}

// The end of a reshuffle: the board plays on and is checked again. A status that changed
// meanwhile (the level ended, or the options panel has it) is left as it is.
void endreshuffle(Level& lv) {
  LevelStatus& s = lv.levelstatus;
  if (s.status == "reshuffling") {
    lv.setbombtimers(true);
    s.status = "playing";
  }
  lv.checkmoves();
}

// The shrunk piece of cell `n` gives way to a new one, which grows in.
void replacepiece(Level& lv, int n, const CandyRef& old) {
  Cell& c = lv.cell(n);
  if (c.candy != old) return;  // the board was laid anew meanwhile
  c.ctypeid.clear();
  lv.removeListener(*old);
  lv.game.gameconfig->groupClean(old);
  CandyRef p = lv.createcandy(n, c.x, c.y, 0, "", false);
  c.clearContent();
  c.isBlackhole = false;
  c.currentmove = false;
  c.ctypeid = p->ctypeid;
  p->direction.clear();
  p->special.clear();
  p->wasspecial.clear();
  p->index = n;
  p->origx = c.x;
  p->origy = c.y;
  c.candy = p;
  p->xScale = p->yScale = 0.01;
  plat::TweenSpec grow;
  grow.time = kGrowMs;
  grow.xScale = 1.0;
  grow.yScale = 1.0;
  lv.boardTweens.add(lv.rt.tweens.to(p, grow));
}

}  // namespace

void Level::reshuffle() {
  LevelStatus& s = levelstatus;
  // The options panel keeps its status while a check that was already due reshuffles.
  if (s.status == "playing") s.status = "reshuffling";
  game.keysound->bonus();
  setbombtimers(false);
  std::vector<std::pair<int, std::weak_ptr<Candy>>> replaced;
  for (int n = 1; n <= cellCount(); ++n) {
    const Cell& c = cell(n);
    if (!replaceable(c)) continue;
    replaced.emplace_back(n, c.candy);
    plat::TweenSpec shrink;
    shrink.time = kShrinkMs;
    shrink.xScale = 0.01;
    shrink.yScale = 0.01;
    boardTweens.add(rt.tweens.to(c.candy, shrink));
  }
  praise("reshuffle");
  if (replaced.empty()) {
    endreshuffle(*this);
    return;
  }
  // The board is busy until the new pieces have grown, so no touch lands on a vanishing piece
  // (even when the options panel hands the status back meanwhile). The phases run on the
  // board's timers, in cell order, so the reshuffle always ends even if a piece's tween was
  // dropped.
  AnimationHoldRef hold = animations.take();
  boardTimers.add(rt.timers.performWithDelay(kShrinkMs, [this, replaced, hold] {
    for (const auto& [n, weak] : replaced) {
      if (CandyRef old = weak.lock()) replacepiece(*this, n, old);
    }
    boardTimers.add(rt.timers.performWithDelay(kGrowMs, [this, hold] {
      hold->release();
      endreshuffle(*this);
    }));
  }));
}

}  // namespace meriwen
