// Objectives, challenges and the end of a level: the end-of-level check that runs when the
// board has settled after a move (and is the only place where a level is won), the encore that
// fires every special left on a won board, the level timer, and the start sequence that drops
// the board in once the objectives panel has closed.
#include <string>

#include "app/game.h"
#include "engine/level.h"

namespace meriwen {

namespace {

constexpr const char* kOutOfSwaps = "YOU RAN|OUT OF SWAPS.";
constexpr const char* kOutOfTime = "YOU RAN|OUT OF TIME.";

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string Level::timertext(int seconds) {
  return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

void Level::checklevelend() {
  LevelStatus& s = levelstatus;
  // 1. The score objective.
  const bool scoreMet =
      (def.scorecap == -1 && !s.hasscorecap) || (s.hasscorecap && s.scorebuffer >= def.scorecap);

  // 2. What the board still holds.
  s.jellycount = s.netcount = s.wormcount = s.bearcount = s.eggcount = 0;
  bool carrots = false, pulp = false, nets = false, chicks = false, bunnies = false, eggs = false;
  for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
    const Cell& c = cell(n);
    if (!c.eng.empty()) carrots = true;
    if (auto back =
            std::dynamic_pointer_cast<plat::Group>(pulpLayer->child(static_cast<size_t>(n - 1)))) {
      if (auto tile = back->child(0)) {
        const int64_t layers = tile->fields.getInt("set");
        if (layers > 0) {
          s.jellycount += static_cast<int>(layers);
          pulp = true;
        }
      }
    }
    const CandyRef& piece = c.candy;
    if (!piece) continue;
    if (!piece->istwirl.empty()) {
      s.jellycount += 4;
      pulp = true;
    }
    if (!piece->islock.empty()) {
      s.netcount += 1;
      nets = true;
    }
    if (piece->isworm > 0) {
      s.wormcount += 1;
      chicks = true;
    }
    if (!piece->isbear.empty()) {
      s.bearcount += 1;
      bunnies = true;
    }
    if (!piece->isegg.empty() || (piece->ismystery == "m" && piece->theitem == "EGG")) {
      s.eggcount += 1;
      eggs = true;
    }
  }

  // 3. Chicks, pulp and nets become progress; bunnies and eggs stay counts of what remains.
  if (s.wormnumber > 0) {
    s.wormcount = s.wormnumber - s.wormcount;
    showchickcount();
  }
  if (s.jellynumber > 0) {
    s.jellycount = s.jellynumber - s.jellycount;
    showpulpcount();
  }
  if (!def.lock.empty()) {
    s.netcount = def.netnumber - s.netcount;
    shownetcount();
  }

  // 4. The level timer ran out while this pass was running.
  if (s.status == "gameover") return;

  // 5. Won: the clocks stop and every special left on the board fires.
  const bool won =
      !carrots && !pulp && !nets && !chicks && !bunnies && !eggs && scoreMet && s.keyholecount == 0;
  if (won) {
    stopclocks();
    s.status = "encore";
    bool fired = false;
    for (int n = 1; n <= cellCount() && n < static_cast<int>(cells.size()); ++n) {
      Cell& c = cell(n);
      if (!c.candy || c.candy->special.empty()) continue;
      fired = true;
      mark(n) = "x";
      c.candy->wasspecial = c.candy->special;
      // A colour bomb goes off like a wrap candy, the first time at once.
      if (c.ctypeid == "z") blastwrap(n);
      c.ctypeid.clear();
    }
    if (fired) {
      boardTimers.add(rt.timers.performWithDelay(200, [this] { resolvematches(true); }));
    } else {
      showcompleted();
      praise();
    }
    return;
  }

  // 6. Lost when a limit has run out; the swap message wins when both have.
  if (s.hasmovesleft && def.movesleft <= 0) showgameover(kOutOfSwaps);
  if (s.hastimer && def.expires <= 0) showgameover(kOutOfTime);
  if (s.status != "gameover") praise();
}

void Level::ticktimer() {
  std::string text;
  if (def.expires > 0) {
    text = timertext(def.expires);
    def.expires -= 1;
    levelstatus.elapsed += 1;
  } else {
    showgameover(kOutOfTime);
    text = "EXPIRED";
  }
  showtimeleft(text);
}

void Level::startplay() {
  // A promotion is fetched afresh at every level start, unless one is on its way.
  if (onPlayStart) onPlayStart();

  // The lace lowest, then the pulp, the candies on top.
  pulpLayer->toFront();
  candyLayer->toFront();

  if (scoreTicker) rt.timers.cancel(scoreTicker);
  scoreTicker = rt.timers.performWithDelay(
      20, [this] { tickscore(); }, 0);

  // The board drops to its resting height, bounces once, and then the HUD fades in; only then
  // does the level timer start.
  const double rest = rt.config().contentHeight / 2 + layout.ytopindent;
  auto fadeDone = [this] {
    panelTweens.cancelAll();
    panelTweens.clear();
    if (levelstatus.hastimer) {
      if (levelTimer) rt.timers.cancel(levelTimer);
      levelTimer = rt.timers.performWithDelay(
          1000, [this] { ticktimer(); }, 0);
      // The options panel opened while the board was dropping in: the time waits for it.
      if (levelstatus.status == "options") rt.timers.pause(levelTimer);
    }
  };
  auto fadeIn = [this, fadeDone] {
    plat::TweenSpec fade;
    fade.time = 500;
    fade.alpha = 1.0;
    fade.onComplete = fadeDone;
    panelTweens.add(rt.tweens.to(hudGroup, fade));
  };
  auto settleBack = [this, rest, fadeIn] {
    plat::TweenSpec down;
    down.time = 100;
    down.y = rest;
    down.onComplete = fadeIn;
    panelTweens.add(rt.tweens.to(boardContainer, down));
  };
  auto bounce = [this, rest, settleBack] {
    plat::TweenSpec up;
    up.time = 100;
    up.y = rest - 50;
    up.onComplete = settleBack;
    panelTweens.add(rt.tweens.to(boardContainer, up));
  };
  plat::TweenSpec drop;
  drop.time = 200;
  drop.y = rest;
  drop.onComplete = bounce;
  panelTweens.add(rt.tweens.to(boardContainer, drop));

  // The first move check and the bomb countdowns start while the board is still dropping.
  checkmoves();
  setbombtimers(true);
}

}  // namespace meriwen
