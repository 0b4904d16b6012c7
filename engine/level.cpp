// The board model: the module's records and layers, and freeing a level.
#include "engine/level.h"

#include "app/appconfig.h"
#include "app/game.h"
#include "app/gameconfig.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
// The rules stream starts from the run's seed, apart from the looks stream that shares it.
uint64_t rulesSeed(uint64_t seed) { return seed ^ 0x52554C4553ULL; }
}  // namespace

Level::Level(Game& g)
    : game(g),
      rt(g.rt),
      rulesRandom(rulesSeed(g.rt.config().seed)),
      boardTweens(g.rt.tweens),
      boardTimers(g.rt.timers),
      panelTweens(g.rt.tweens),
      captionTweens(g.rt.tweens),
      lightningTimers(g.rt.timers) {
  createLayers();
}

Level::~Level() {
  // The stage may outlive the game: leave nothing behind that could call into this module.
  rt.keyListeners.remove(keyListener_);
  rt.frameListeners.remove(frameListener_);
  for (plat::TimerId t : {levelTimer, scoreTicker, hintTimer, hintPulse}) rt.timers.cancel(t);
  boardTweens.cancelAll();
  boardTimers.cancelAll();
  panelTweens.cancelAll();
  captionTweens.cancelAll();
  lightningTimers.cancelAll();
  for (const plat::GroupRef& g : getlevelgroups()) g->removeSelf();
  lightningLayer->removeSelf();
  for (Cell& c : cells) {
    if (c.candy) c.candy->removeSelf();
  }
  if (levelstatus.keyholeobj) levelstatus.keyholeobj->removeSelf();
}

void Level::createLayers() {
  auto& d = rt.display;
  lightningLayer = d.newGroup();
  laceLayer = d.newGroup();
  candyLayer = d.newGroup();
  pulpLayer = d.newGroup();
  levelCaptionGroup = d.newGroup();
  objectivesGroup = d.newGroup();
  for (auto& box : hudBoxes) box = d.newGroup();
  settingsGroup = d.newGroup();
  hudGroup = d.newGroup();
  boardContainer = d.newGroup();
  endPanelGroup = d.newGroup();
  voiceCaptionGroup = d.newGroup();
}

std::vector<plat::GroupRef> Level::getlevelgroups() const {
  return {hudGroup,
          laceLayer,
          candyLayer,
          pulpLayer,
          boardContainer,
          hudBoxes[kScoreBox],
          levelCaptionGroup,
          hudBoxes[kTimeBox],
          hudBoxes[kMovesBox],
          hudBoxes[kCarrotBox],
          hudBoxes[kScoreCapBox],
          hudBoxes[kPulpBox],
          hudBoxes[kNetBox],
          settingsGroup,
          endPanelGroup,
          hudBoxes[kChickBox],
          hudBoxes[kStarBox],
          hudBoxes[kBunnyBox],
          hudBoxes[kEggBox],
          voiceCaptionGroup,
          objectivesGroup};
}

void Level::removeListener(Candy& candy) {
  candy.touchListener = nullptr;
  candy.hasbutton = false;
}

void Level::setbombtimers(bool resume) {
  for (size_t i = 1; i < cells.size(); ++i) {
    const CandyRef& c = cells[i].candy;
    if (!c || !c->bombtimer) continue;
    if (resume) {
      rt.timers.resume(c->bombtimer);
    } else {
      rt.timers.pause(c->bombtimer);
    }
  }
}

void Level::pausetime() {
  if (levelTimer) rt.timers.pause(levelTimer);
  setbombtimers(false);
}

void Level::resumetime() {
  if (levelTimer) rt.timers.resume(levelTimer);
  setbombtimers(true);
}

void Level::free() {
  GameConfig& gc = *game.gameconfig;
  // 1. handlers
  rt.keyListeners.remove(keyListener_);
  rt.frameListeners.remove(frameListener_);
  keyListener_ = frameListener_ = 0;
  // 2. pending work
  lightningTimers.cancelAll();
  if (scoreTicker) rt.timers.cancel(scoreTicker);
  scoreTicker = 0;
  boardTweens.cancelAll();
  cancelhint();
  boardTimers.cancelAll();
  panelTweens.cancelAll();
  captionTweens.cancelAll();
  // 3. the effect budget starts again
  game.keysound->resetBudget();
  // 4. every piece loses its sway and its touch handler
  for (const auto& child : candyLayer->children()) {
    if (auto c = std::dynamic_pointer_cast<Candy>(child)) {
      if (c->lightuptimer) rt.timers.cancel(c->lightuptimer);
      c->lightuptimer = 0;
      removeListener(*c);
    }
  }
  // 5. the pieces, and the keyhole piece
  for (size_t i = 1; i < cells.size(); ++i) {
    if (cells[i].candy) gc.groupClean(cells[i].candy);
  }
  cells.clear();
  if (levelstatus.keyholeobj) gc.groupClean(levelstatus.keyholeobj);
  // 6. the groups (their buttons lose their handlers as they go)
  for (const plat::GroupRef& g : getlevelgroups()) gc.groupClean(g);
  gc.groupClean(lightningLayer);
  // 7. layout lists
  layout.bottom.clear();
  layout.edges.clear();
  layout.mysteryitems = {"1", "L", "w", "LOCK", "CRATE", "PIE", "DROPITEM", "WORM"};
  // 8. a fresh status record
  levelstatus = LevelStatus{};
  levelstatus.complete = true;
  animations.reset();
  // 9. new empty groups and work lists
  createLayers();
  boardTweens.clear();
  boardTimers.clear();
  panelTweens.clear();
  captionTweens.clear();
  lightningTimers.clear();
  // 10. hint, level timer and ticker; the board and its marks; the last swap
  cancelhint();
  if (levelTimer) rt.timers.cancel(levelTimer);
  levelTimer = 0;
  if (scoreTicker) rt.timers.cancel(scoreTicker);
  scoreTicker = 0;
  cells.clear();
  cellmarks.clear();
  lastSwapA.reset();
  lastSwapB.reset();
  loaded = false;
}

}  // namespace meriwen
