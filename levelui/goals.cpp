// The level's clocks and the start of play, where the level's parts meet: a second of the level
// timer (the rules count it and end the level when time runs out), the start of play once the
// objectives panel has gone, and every clock stopped at the end of a level.
#include <string>

#include "levelui/level.h"
#include "modules/game.h"

namespace meriwen {

void Level::ticktimer() {
  const std::string text = board.ticktimer();
  present();
  hud.showtimeleft(text);
}

void Level::startplay() {
  // A promotion is fetched afresh at every level start, unless one is on its way.
  if (onPlayStart) onPlayStart();
  // The lace lowest, then the pulp, the candies on top.
  pulpLayer->toFront();
  candyLayer->toFront();
  hud.startticker();
  hud.dropboard();
  // The first move check and the bomb countdowns start while the board is still dropping.
  checkmoves();
  setbombtimers(true);
}

void Level::stopclocks() {
  cancelhint();
  hud.stoptimers();
  hud.dimsettings();
  // The bombs stand still too: a bomb going off behind an end panel, or in the encore, would
  // change a board that is done.
  setbombtimers(false);
}

}  // namespace meriwen
