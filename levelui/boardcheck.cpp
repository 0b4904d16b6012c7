// The possible-move check on screen: some seconds after the board settles the rules look for
// one swap that would line up three, combine two specials or fire a colour bomb. A move found
// is shown as a hint (the pieces pulse, when hints are on); a board without one is reshuffled:
// its plain candies shrink away and new ones grow in their place.
//
// Sections: [scheduling] [hint] [reshuffle]
#include <algorithm>

#include "app/appconfig.h"
#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

// [scheduling] -----------------------------------------------------------------------------------

void Level::checkmoves() {
  if (board.levelstatus.status != Status::playing) return;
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
  const LevelStatus& s = board.levelstatus;
  if (!loaded || s.status == Status::gameover) return;
  // A board still moving (or between the passes of a move) is looked at again later.
  if (flow.busy()) {
    checkmoves();
    return;
  }
  stoppulse(*this);
  hint = board.findmove();
  if (hint.empty()) {
    reshuffle();
    return;
  }
  for (int n : hint) {
    if (const CandyRef& p = candy(n)) {
      p->toFront();
      hintPieces.push_back(p);
    }
  }
  if (game.gameconfig->getAppConfig().hintstate != Switch::on) return;
  hintScale = 100;
  hintGrowing = true;
  hintPulse = rt.timers.performWithDelay(
      50, [this] { pulse(*this); }, 0);
}

// [reshuffle] ------------------------------------------------------------------------------------

namespace {

constexpr double kShrinkMs = 500, kGrowMs = 500;

// The end of a reshuffle: the board plays on and is checked again. A status that changed
// meanwhile (the level ended, or the options panel has it) is left as it is.
void endreshuffle(Level& lv) {
  if (lv.board.endreshuffle()) lv.setbombtimers(true);
  lv.checkmoves();
}

}  // namespace

void Level::showreshuffled(int n) {
  if (const CandyRef old = candy(n)) {
    removeListener(*old);
    game.gameconfig->groupClean(old);
  }
  CandyRef p = createcandy(n, 0);
  candies[static_cast<size_t>(n)] = p;
  p->xScale = p->yScale = 0.01;
  boardTweens.add(rt.tweens.to(p, {.time = kGrowMs, .xScale = 1.0, .yScale = 1.0}));
}

void Level::reshuffle() {
  const std::vector<int> cellsToReplace = board.reshuffle();
  game.keysound->bonus();
  setbombtimers(false);
  std::vector<std::pair<int, std::weak_ptr<Candy>>> replaced;
  for (int n : cellsToReplace) {
    const CandyRef& old = candy(n);
    if (!old) continue;
    replaced.emplace_back(n, old);
    boardTweens.add(rt.tweens.to(old, {.time = kShrinkMs, .xScale = 0.01, .yScale = 0.01}));
  }
  panels.praise(Praising::reshuffle);
  if (replaced.empty()) {
    endreshuffle(*this);
    return;
  }
  // The board is busy until the new pieces have grown, so no touch lands on a vanishing piece
  // (even when the options panel hands the status back meanwhile). The phases run on the
  // board's timers, in cell order, so the reshuffle always ends even if a piece's tween was
  // dropped.
  AnimationHold hold = flow.animations().take();
  boardTimers.add(rt.timers.performWithDelay(kShrinkMs, [this, replaced, hold] {
    for (const auto& [n, weak] : replaced) {
      CandyRef old = weak.lock();
      // A piece laid anew meanwhile keeps its place.
      if (!old || candy(n) != old) continue;
      board.replacepiece(n);
      present();
    }
    boardTimers.add(rt.timers.performWithDelay(kGrowMs, [this, hold] {
      hold.release();
      endreshuffle(*this);
    }));
  }));
}

}  // namespace meriwen
