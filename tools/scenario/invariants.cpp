// The rules every move keeps.
//
// Sections: [board] [items] [settle] [score] [resources] [check]
#include "tools/scenario/invariants.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/splash.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "tools/scenario/boardtokens.h"

namespace scenario {

using meriwen::Candy;
using meriwen::Cell;
using meriwen::CellContent;
using meriwen::Kind;
using meriwen::Level;
using meriwen::Special;

namespace {

// [board] ----------------------------------------------------------------------------------------

std::string at(int n) { return "cell " + std::to_string(n) + ": "; }

// The content field in which the Cell and its piece differ, or "".
std::string differingfield(const CellContent& c, const CellContent& p) {
  // Returns at the first difference, so one report may hide further ones in the same cell. Kind
  // and special are given with both values, the Cell's first and the piece's second; the other
  // fields are only named.
  auto quoted = [](std::string_view t) { return "\"" + std::string(t) + "\""; };
  // The keyhole's Cell keeps the kind hidden under it; its piece reads as a blocker.
  const bool keyhole =
      c.iskeyhole != Kind::none && p.ctypeid == Kind::blocker && c.ctypeid == c.iskeyhole;
  // The keyhole exception excuses only this pair of kinds, and only if the Cell's kind equals the
  // one noted in its iskeyhole; the fields below are still compared.
  if (c.ctypeid != p.ctypeid && !keyhole) {
    return "ctypeid " + quoted(text(c.ctypeid)) + " / " + quoted(text(p.ctypeid));
  }
  if (c.special != p.special) {
    return "special " + quoted(text(c.special)) + " / " + quoted(text(p.special));
  }
  if (c.eng != p.eng) return "eng";
  if (c.istwirl != p.istwirl) return "istwirl";
  if (c.isicing != p.isicing) return "isicing";
  if (c.islock != p.islock) return "islock";
  if (c.ismystery != p.ismystery) return "ismystery";
  if (c.isworm != p.isworm) return "isworm";
  if (c.isimmune != p.isimmune) return "isimmune";
  if (c.iskey != p.iskey) return "iskey";
  if (c.iskeyhole != p.iskeyhole) return "iskeyhole";
  if (c.isbear != p.isbear) return "isbear";
  if (c.isegg != p.isegg) return "isegg";
  return "";
}

// A piece a player may touch: no blocker, no net, no keyhole.
bool touchable(const Cell& c) {
  return !c.istwirl && !c.isicing && c.isworm == 0 && !c.islock && c.iskeyhole == Kind::none &&
         c.ctypeid != Kind::blocker;
}

// One piece and its cell. `resting`: play goes on, so the piece stands still on its cell, fully
// shown, and can be swiped when it is no blocker.
void checkpiece(const Level& lv, int n, bool resting, std::vector<Violation>& out) {
  auto fail = [&](const std::string& what) { out.push_back({"board", at(n) + what}); };
  const Cell& c = lv.board.cell(n);
  const meriwen::CandyRef& p = lv.candy(n);
  if (!p) return fail("holds no piece");
  if (p->isRemoved()) return fail("holds a piece that was removed");
  if (p->parent() != lv.candyLayer) return fail("its piece is not in the candy layer");
  if (p->index != n) fail("its piece thinks it stands in cell " + std::to_string(p->index));
  if (c.piece.index != n) {
    fail("the rules' piece thinks it stands in cell " + std::to_string(c.piece.index));
  }
  if (const std::string f = differingfield(c, c.piece); !f.empty()) {
    fail("the Cell and its piece differ in " + f);
  }
  if (c.isBlackhole) {
    if (c.ctypeid != Kind::hole) fail("a hole holding \"" + std::string(text(c.ctypeid)) + "\"");
    return;
  }
  if (c.ctypeid == Kind::none) fail("was never refilled");
  // A cell's blocker and carrot flags go with their kinds: a flag left behind by a piece that
  // went makes a dead cell, or a candy that reads as a chick.
  const bool blockerFlag = c.istwirl || c.isicing || c.isworm > 0;
  if (blockerFlag && c.ctypeid != Kind::blocker) {
    fail(std::string(c.isworm > 0 ? "a chick"
                     : c.istwirl  ? "a twirl"
                                  : "an icing") +
         "'s flag on a cell of kind \"" + std::string(text(c.ctypeid)) + "\"");
  }
  if (c.eng != (c.ctypeid == Kind::carrot)) fail("a carrot's flag and its kind disagree");
  if (c.ctypeid == Kind::hole) fail("holds a hole's piece but is no hole");
  if (c.piece.procdel) fail("its piece is still being cleared");
  if (c.special == Special::armed) fail("an armed wrap candy is left on a settled board");
  if ((c.special == Special::bomb) != (c.ctypeid == Kind::bomb)) {
    fail("a colour bomb's kind and power disagree");
  }
  if (c.special == Special::line && c.piece.direction != meriwen::Axis::horizontal &&
      c.piece.direction != meriwen::Axis::vertical) {
    fail("a line candy without a direction");
  }
  if (!resting) return;
  if (std::abs(p->x - c.x) > 1e-6 || std::abs(p->y - c.y) > 1e-6) {
    fail("its piece stands at (" + std::to_string(p->x) + ", " + std::to_string(p->y) +
         "), not on the cell");
  }
  const bool hinted = std::find(lv.hint.begin(), lv.hint.end(), n) != lv.hint.end();
  if (!hinted && (std::abs(p->xScale - 1) > 1e-6 || std::abs(p->yScale - 1) > 1e-6)) {
    fail("its piece is drawn at scale " + std::to_string(p->xScale));
  }
  // An obstacle a bomb left fades into view on its own, whatever the board does meanwhile.
  const bool fading = p->fadein != 0 && lv.rt.tweens.isActive(p->fadein);
  if (!p->isVisible || (p->alpha < 0.99 && !fading)) fail("its piece is not fully shown");
  if (touchable(c) && (!p->hasbutton || !p->touchListener)) fail("its piece cannot be touched");
}

void checkboard(const Level& lv, bool resting, std::vector<Violation>& out) {
  if (static_cast<int>(lv.board.cells.size()) <= lv.board.cellCount()) {
    out.push_back({"board", "the level has no board"});
    return;
  }
  std::set<const plat::DisplayObject*> owned;
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    checkpiece(lv, n, resting, out);
    if (lv.candy(n)) owned.insert(lv.candy(n).get());
  }
  if (lv.keyholeobj) owned.insert(lv.keyholeobj.get());
  size_t strays = 0;
  for (const plat::DisplayRef& child : lv.candyLayer->children()) {
    strays += owned.count(child.get()) ? 0 : 1;
  }
  if (strays > 0) {
    out.push_back(
        {"board", "the candy layer shows " + std::to_string(strays) + " pieces no cell holds"});
  }
  for (int n = 1; n <= lv.board.cellCount() && n < static_cast<int>(lv.board.cellmarks.size());
       ++n) {
    if (lv.board.cellmarks[static_cast<size_t>(n)] != meriwen::Mark::none) {
      out.push_back({"marks", at(n) + "still marked \"" +
                                  std::string(text(lv.board.cellmarks[static_cast<size_t>(n)])) +
                                  "\""});
    }
  }
}

void checkcounters(const Level& lv, std::vector<Violation>& out) {
  const meriwen::LevelStatus& s = lv.board.levelstatus;
  auto fail = [&](const std::string& what) { out.push_back({"counters", what}); };
  if (s.animationcount != 0) fail("animationcount is " + std::to_string(s.animationcount));
  if (s.cascadecount != 0 || s.cascadedone != 0) {
    fail("cascadedone " + std::to_string(s.cascadedone) + " of cascadecount " +
         std::to_string(s.cascadecount));
  }
  if (s.swapping) fail("a swap is still running");
  if (s.gotmatch) fail("a refill is still due (gotmatch)");
  if (s.cascading) fail("a refill is still running (cascading)");
}

// [items] ----------------------------------------------------------------------------------------

// The objectives' counters against what the board holds. Before the first end-of-level check
// they are the level start's (or a laid board's) totals; after it, the check's progress.
void checkitems(const Level& lv, std::vector<Violation>& out) {
  const meriwen::LevelStatus& s = lv.board.levelstatus;
  const meriwen::LevelDef& def = lv.board.def;
  const meriwen::BoardItems it = lv.board.items();
  auto fail = [&](const std::string& what) { out.push_back({"counters", what}); };
  auto expect = [&](const char* name, long have, long want, const std::string& because) {
    if (have != want) {
      fail(std::string(name) + " is " + std::to_string(have) + ", not " + std::to_string(want) +
           " (" + because + ")");
    }
  };
  auto within = [&](const char* name, long have, const char* totalName, long total) {
    if (have < 0 || have > total) {
      fail(std::string(name) + " " + std::to_string(have) + " lies outside 0 … " + totalName + " " +
           std::to_string(total));
    }
  };
  const long nets = std::ssize(it.nets), chicks = std::ssize(it.chicks);
  const long bunnies = std::ssize(it.bunnies), eggs = std::ssize(it.eggs);
  const long carrots = std::ssize(it.carrots);
  // Carrots are only ever taken away: those brought down and those left make the objective.
  expect(
      "ingdone", s.ingdone + carrots, std::ssize(def.ing),
      "carrots brought down and carrots left make the level's " + std::to_string(def.ing.size()));
  expect("keycount", s.keycount, std::ssize(it.keys), "the keys on the board");
  expect("keyholecount", s.keyholecount, it.keyholes.empty() && it.stars.empty() ? 0 : 1,
         "1 while a keyhole or its star candy is on the board");
  if (lv.board.countdue) {
    // A bomb went off since the last count: its leavings are counted by the next check.
  } else if (lv.board.counted) {
    if (s.jellynumber > 0) {
      expect("jellycount", s.jellycount, s.jellynumber - it.pulpunits(),
             "pulp units of the level less those left");
    }
    if (!def.lock.empty()) {
      expect("netcount", s.netcount, def.netnumber - nets, "nets of the level less those left");
    }
    if (s.wormnumber > 0) {
      expect("wormcount", s.wormcount, s.wormnumber - chicks,
             "chicks of the level less those left");
    }
    expect("bearcount", s.bearcount, bunnies, "the bunnies on the board");
    expect("eggcount", s.eggcount, eggs, "the eggs on the board and in their boxes");
  } else {
    expect("jellynumber", s.jellynumber, it.pulpunits(), "the pulp units on the board");
    expect("jellycount", s.jellycount, 0, "nothing removed before the first move");
    expect("netcount", s.netcount, nets, "the nets placed");
    expect("wormnumber", s.wormnumber, chicks, "the chicks on the board");
    expect("bearnumber", s.bearnumber, bunnies, "the bunnies on the board");
  }
  within("jellycount", s.jellycount, "jellynumber", s.jellynumber);
  within("netcount", s.netcount, "netnumber", std::max<long>(def.netnumber, nets));
  within("wormcount", s.wormcount, "wormnumber", s.wormnumber);
  within("bearcount", s.bearcount, "bearnumber", s.bearnumber);
  within("eggcount", s.eggcount, "egg", std::max<long>(def.egg, eggs));
  within("ingdone", s.ingdone, "carrots", std::ssize(def.ing));
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    const int p = lv.board.cell(n).pulp;
    if (p < 0 || p > 3) {
      out.push_back({"board", at(n) + std::to_string(p) + " layers of pulp (1 to 3 stay)"});
    }
  }
}

// Every cell can be written as a token and laid again as it is (the dump's `layout`).
void checklayout(const Level& lv, std::vector<Violation>& out) {
  for (int n = 1; n <= lv.board.cellCount(); ++n) {
    const meriwen::LaidCell held = lv.board.laidcell(n);
    const std::string token = formatToken(held);
    meriwen::LaidCell back;
    std::string why;
    if (!parseToken(token, back, why)) {
      out.push_back({"layout", at(n) + "its token \"" + token + "\" cannot be laid: " + why});
    } else if (!(back == held)) {
      out.push_back({"layout", at(n) + "its token \"" + token + "\" lays another cell"});
    }
  }
}

}  // namespace

// [settle] ---------------------------------------------------------------------------------------

Invariants::Progress Invariants::progress() const {
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  Progress p;
  p.animationcount = s.animationcount;
  p.cascadecount = s.cascadecount;
  p.cascadedone = s.cascadedone;
  p.matchpitch = s.matchpitch;
  p.moves = s.moves;
  p.cascading = s.cascading;
  p.gotmatch = s.gotmatch;
  p.swapping = s.swapping;
  p.cancascade = s.cancascade;
  p.scorebuffer = s.scorebuffer;
  p.status = s.status;
  return p;
}

void Invariants::beginsettle() {
  const double now = game_.rt.now();
  settleStart_ = lastChange_ = now;
  settleWait_ = 0;
  passes_ = 0;
  last_ = progress();
  noticestart();
}

void Invariants::swiped(bool wasSwapping) {
  // A move begins from no activity: checked in the frame of the swipe that started it (a
  // settle that comes later may find the move well under way).
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  if (!wasSwapping && s.swapping && s.cascaders != 0) {
    pending_.push_back({"counters", "a move started with cascaders at " +
                                        std::to_string(s.cascaders) + ", not 0"});
  }
}

void Invariants::noticestart() {
  // A level started again, from the options panel or its end panel as well as by `start`: its
  // score begins at 0 again.
  const int starts = game_.level->board.starts;
  if (starts == seenStarts_) return;
  seenStarts_ = starts;
  lastScore_ = lastShown_ = 0;
}

void Invariants::frame() {
  const double now = game_.rt.now();
  noticestart();
  const Progress p = progress();
  if (!(p == last_)) {
    // Every pass that finds something moves the match pitch on (1 … 5, then 1 again).
    if (p.matchpitch != last_.matchpitch && p.matchpitch != 0) ++passes_;
    last_ = p;
    lastChange_ = now;
  }
  settleWait_ = std::max(settleWait_, now - lastChange_);
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  if (s.scorebuffer < lastScore_ || s.score < lastShown_) {
    score(pending_);
  } else {
    lastScore_ = s.scorebuffer;
    lastShown_ = s.score;
  }
}

void Invariants::endsettle(bool settled) {
  const double now = game_.rt.now();
  lastSettle_ = now - settleStart_;
  if (!settled) return;
  if (lastSettle_ > longestSettle_) {
    longestSettle_ = lastSettle_;
    longestPasses_ = passes_;
  }
  mostPasses_ = std::max(mostPasses_, passes_);
  const double bound = kBeforePassesMs + (passes_ + 1) * kPassMs;
  if (lastSettle_ > bound) {
    pending_.push_back({"settle", "the move took " + std::to_string(std::lround(lastSettle_)) +
                                      " ms for " + std::to_string(passes_) +
                                      " passes; by the rules it takes " +
                                      std::to_string(std::lround(bound)) + " ms at most"});
  }
  longestWait_ = std::max(longestWait_, settleWait_);
  if (settleWait_ > kLongestWaitMs) {
    pending_.push_back({"settle", "the board waited " + std::to_string(std::lround(settleWait_)) +
                                      " ms with nothing changing (no rule waits longer than " +
                                      std::to_string(std::lround(kLongestWaitMs)) + " ms)"});
  }
}

// [score] ----------------------------------------------------------------------------------------

void Invariants::restarted() {
  noticestart();
  lastScore_ = lastShown_ = 0;
  pending_.clear();
}

void Invariants::score(std::vector<Violation>& out) {
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  if (s.scorebuffer < lastScore_) {
    out.push_back({"score", "the score earned fell from " + std::to_string(lastScore_) + " to " +
                                std::to_string(s.scorebuffer)});
  }
  if (s.score < lastShown_) {
    out.push_back({"score", "the score shown fell from " + std::to_string(lastShown_) + " to " +
                                std::to_string(s.score)});
  }
  lastScore_ = s.scorebuffer;
  lastShown_ = s.score;
}

// [resources] ------------------------------------------------------------------------------------

namespace {

struct Allowance {
  size_t displayObjects, touchListeners, tweens, timers, frameListeners, keyListeners;
};

// Above the first fresh board's counts. Busy: what a settled board may still have in flight
// (bursts, pulp squares, flashes, a caption, the first end-panel buttons) and a sway timer for
// every cell. The soak has seen at most 9 objects, 4 handlers, 9 tweens and 11 timers more.
// Quiet: a fresh board again, its effects over; only the texts and the logo's hops differ.
constexpr Allowance kBusy{200, 30, 100, 120, 2, 2};
constexpr Allowance kQuiet{10, 2, 4, 4, 1, 1};

}  // namespace

// What the splash's jumpers have in flight: they hop on the title screen's logo now and then,
// shown or not, whatever the level does, so they count in no figure of the level's.
size_t Invariants::hoptweens() const {
  size_t n = 0;
  for (const meriwen::Jumper* j : {&game_.splash->chickJumper(), &game_.splash->candyJumper()}) {
    for (plat::TweenId id : j->tweens.ids()) n += game_.rt.tweens.isActive(id) ? 1 : 0;
  }
  return n;
}

plat::RuntimeStats Invariants::levelstats() const {
  plat::RuntimeStats st = game_.rt.stats();
  st.tweens -= std::min(st.tweens, hoptweens());
  return st;
}

void Invariants::playing() {
  noticestart();
  // Each level and mode has its own first fresh board: boards differ in what they hold.
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  baselines_.try_emplace({s.levelmode, s.levelid}, levelstats());
  lastScore_ = game_.level->board.levelstatus.scorebuffer;
  lastShown_ = game_.level->board.levelstatus.score;
}

void Invariants::resources(bool asked, std::vector<Violation>& out) {
  const meriwen::LevelStatus& s = game_.level->board.levelstatus;
  // A panel over the board (the options, an end panel, the objectives panel of a level not yet
  // begun, as after the options panel's restart) holds its own objects: only a level in play
  // with no panel over it can be back at a fresh board's figures.
  const bool quiet = asked && s.status == meriwen::Status::playing && !game_.beforePlay();
  const auto found = baselines_.find({s.levelmode, s.levelid});
  if (found == baselines_.end()) return;
  const plat::RuntimeStats& base = found->second;
  const plat::RuntimeStats now = levelstats();
  const Allowance& a = quiet ? kQuiet : kBusy;
  auto bound = [&](const char* what, size_t have, size_t base, size_t allowed) {
    if (have > base + allowed) {
      out.push_back({"resources", std::string(what) + ": " + std::to_string(have) + ", against " +
                                      std::to_string(base) + " on the first fresh board" +
                                      (quiet ? " (the board is quiet)" : "")});
    }
  };
  bound("display objects", now.displayObjects, base.displayObjects, a.displayObjects);
  bound("touch handlers", now.touchListeners, base.touchListeners, a.touchListeners);
  bound("tweens", now.tweens, base.tweens, a.tweens);
  bound("timers", now.timers, base.timers, a.timers);
  bound("per-frame listeners", now.frameListeners, base.frameListeners, a.frameListeners);
  bound("key listeners", now.keyListeners, base.keyListeners, a.keyListeners);
}

// [check] ----------------------------------------------------------------------------------------

std::vector<Violation> Invariants::check(bool quiet) {
  std::vector<Violation> out = std::move(pending_);
  pending_.clear();
  const Level& lv = *game_.level;
  if (!lv.loaded) {
    out.push_back({"board", "no level is running"});
    return out;
  }
  noticestart();
  checkboard(lv, lv.board.levelstatus.status == meriwen::Status::playing, out);
  checkcounters(lv, out);
  if (static_cast<int>(lv.board.cells.size()) > lv.board.cellCount()) {
    checkitems(lv, out);
    checklayout(lv, out);
  }
  score(out);
  resources(quiet, out);
  return out;
}

}  // namespace scenario
