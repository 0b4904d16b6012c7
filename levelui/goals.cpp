// The level's clocks and the start of play on screen: the level timer's seconds (the rules count
// them and end the level when they run out), and the start sequence that drops the board in once
// the objectives panel has closed.
#include <string>

#include "levelui/level.h"
#include "modules/game.h"

namespace meriwen {

void Level::ticktimer() {
  const std::string text = board.ticktimer();
  present();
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
      if (levelstatus.status == Status::options) rt.timers.pause(levelTimer);
    }
  };
  auto fadeIn = [this, fadeDone] {
    plat::TweenSpec fade;
    fade.time = 500;
    fade.alpha = 1.0;
    fade.onComplete = fadeDone;
    panelTweens.add(rt.tweens.to(hudGroup, std::move(fade)));
  };
  auto settleBack = [this, rest, fadeIn] {
    plat::TweenSpec down;
    down.time = 100;
    down.y = rest;
    down.onComplete = fadeIn;
    panelTweens.add(rt.tweens.to(boardContainer, std::move(down)));
  };
  auto bounce = [this, rest, settleBack] {
    plat::TweenSpec up;
    up.time = 100;
    up.y = rest - 50;
    up.onComplete = settleBack;
    panelTweens.add(rt.tweens.to(boardContainer, std::move(up)));
  };
  plat::TweenSpec drop;
  drop.time = 200;
  drop.y = rest;
  drop.onComplete = bounce;
  panelTweens.add(rt.tweens.to(boardContainer, std::move(drop)));

  // The first move check and the bomb countdowns start while the board is still dropping.
  checkmoves();
  setbombtimers(true);
}

}  // namespace meriwen
