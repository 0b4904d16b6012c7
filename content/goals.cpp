// Objectives, challenges, the level timer and the end of a level.
#include "app/game.h"
#include "engine/level.h"

namespace meriwen {

void Level::checklevelend() {}

// Until the objectives panel and its start sequence are in place, play starts with the board
// where that sequence leaves it and the challenges known from the scaled limits.
void Level::startplay() {
  // The board's layers go into the board container, the lace lowest and the candies on top.
  boardContainer->insert(pulpLayer);
  boardContainer->insert(candyLayer);
  boardContainer->insert(laceLayer);
  pulpLayer->toFront();
  candyLayer->toFront();
  levelstatus.hasmovesleft = def.movesleft > -1;
  levelstatus.hastimer = def.expires > -1;
  levelstatus.hasscorecap = def.scorecap > -1;
  setbombtimers(true);
  checkmoves();
}

void Level::stopclocks() {}
void Level::ticktimer() {}

}  // namespace meriwen
