// The level module: its layers, the pieces' pictures, and freeing a level.
#include "levelui/level.h"

#include "app/appconfig.h"
#include "app/gameconfig.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

Level::Level(Game& g)
    : game(g),
      rt(g.rt),
      board(g.rt.config().seed),
      boardTweens(g.rt.tweens),
      boardTimers(g.rt.timers),
      lightningTimers(g.rt.timers),
      hud(g, board, flow, BoardGroups{boardContainer, pulpLayer, candyLayer, laceLayer},
          Hud::Calls{.second = [this] { ticktimer(); },
                     .stopclocks = [this] { stopclocks(); },
                     .startplay = [this] { startplay(); },
                     .button = [this](const plat::TouchEvent& e) { return panels.onbutton(e); }}),
      panels(g, board, flow,
             EndPanels::Groups{BoardGroups{boardContainer, pulpLayer, candyLayer, laceLayer},
                               hud.group(), hud.settings()},
             EndPanels::Calls{
                 .present = [this] { present(); },
                 .stopclocks = [this] { stopclocks(); },
                 .startticker =
                     [this](const std::shared_ptr<plat::BitmapText>& big) { hud.startticker(big); },
                 .draw =
                     [this](uint64_t seconds, bool reshuffling, bool bannerOn) {
                       return board.praise(seconds, reshuffling, bannerOn);
                     },
                 .start = [this](const std::string& mode, int id) { jumpstart(mode, id); },
                 .leave =
                     [this](Destination to) {
                       free();
                       game.go(to);
                     }}) {
  createLayers();
}

Level::~Level() {
  // The stage may outlive the game: leave nothing behind that could call into this module.
  rt.keyListeners.remove(keyListener_);
  rt.frameListeners.remove(frameListener_);
  for (plat::TimerId t : {hintTimer, hintPulse}) rt.timers.cancel(t);
  hud.free();
  boardTweens.cancelAll();
  boardTimers.cancelAll();
  panels.free();
  lightningTimers.cancelAll();
  for (const plat::GroupRef& g : getlevelgroups()) g->removeSelf();
  lightningLayer->removeSelf();
  for (const CandyRef& c : candies) {
    if (c) c->removeSelf();
  }
  if (keyholeobj) keyholeobj->removeSelf();
}

void Candy::dispose(plat::Timers& timers) {
  if (hasbutton) {
    touchListener = nullptr;
    hasbutton = false;
  }
  if (bombtimer) timers.cancel(bombtimer);
  bombtimer = 0;
  if (lightuptimer) timers.cancel(lightuptimer);
  lightuptimer = 0;
  showkey = nullptr;
}

const CandyRef& Level::candy(int n) const {
  static const CandyRef none;
  return n >= 0 && n < static_cast<int>(candies.size()) ? candies[static_cast<size_t>(n)] : none;
}

void Level::createLayers() {
  auto& d = rt.display;
  lightningLayer = d.newGroup();
  laceLayer = d.newGroup();
  candyLayer = d.newGroup();
  pulpLayer = d.newGroup();
  hud.creategroups();
  boardContainer = d.newGroup();
  panels.creategroups();
}

std::vector<plat::GroupRef> Level::getlevelgroups() const {
  return {hud.group(),
          laceLayer,
          candyLayer,
          pulpLayer,
          boardContainer,
          hud.box(Hud::kScoreBox),
          hud.header(),
          hud.box(Hud::kTimeBox),
          hud.box(Hud::kMovesBox),
          hud.box(Hud::kCarrotBox),
          hud.box(Hud::kScoreCapBox),
          hud.box(Hud::kPulpBox),
          hud.box(Hud::kNetBox),
          hud.settings(),
          panels.group(),
          hud.box(Hud::kChickBox),
          hud.box(Hud::kStarBox),
          hud.box(Hud::kBunnyBox),
          hud.box(Hud::kEggBox),
          panels.captions(),
          hud.objectives()};
}

void Level::removeListener(Candy& candy) {
  candy.touchListener = nullptr;
  candy.hasbutton = false;
}

void Level::setbombtimers(bool resume) {
  // Only a level being played counts down: the options panel, the encore and the end of the
  // level keep every bomb still, whatever refill or reshuffle ends meanwhile.
  if (resume && board.levelstatus.status != Status::playing) return;
  bombsrunning = resume;
  for (size_t i = 1; i < candies.size(); ++i) {
    const CandyRef& c = candies[i];
    if (!c || !c->bombtimer) continue;
    if (resume) {
      rt.timers.resume(c->bombtimer);
    } else {
      rt.timers.pause(c->bombtimer);
    }
  }
}

void Level::pausetime() {
  hud.pausetimer();
  setbombtimers(false);
}

void Level::resumetime() {
  hud.resumetimer();
  setbombtimers(true);
}

void Level::free() {
  GameConfig& gc = *game.gameconfig;
  // 1. handlers
  rt.keyListeners.remove(keyListener_);
  rt.frameListeners.remove(frameListener_);
  keyListener_ = frameListener_ = 0;
  panelFocus_.reset();
  letgo();
  boardFocus_.reset();
  // 2. pending work
  lightningTimers.cancelAll();
  hud.free();
  boardTweens.cancelAll();
  cancelhint();
  boardTimers.cancelAll();
  panels.free();
  // 3. the effect budget starts again
  game.keysound->resetBudget();
  // 4. every piece loses its sway and its touch handler
  for (const auto& child : candyLayer->children()) {
    if (auto* c = pieces_(*child)) {
      if (c->lightuptimer) rt.timers.cancel(c->lightuptimer);
      c->lightuptimer = 0;
      removeListener(*c);
    }
  }
  // 5. the pieces, and the keyhole piece
  for (size_t i = 1; i < candies.size(); ++i) {
    if (candies[i]) gc.groupClean(candies[i]);
  }
  candies.clear();
  if (keyholeobj) gc.groupClean(keyholeobj);
  keyholeobj.reset();
  // 6. the groups (their buttons lose their handlers as they go)
  for (const plat::GroupRef& g : getlevelgroups()) gc.groupClean(g);
  gc.groupClean(lightningLayer);
  // 7., 8. the layout's lists and a fresh status record; the cells and their marks go
  board.free();
  flow.reset();
  // 9. new empty groups and work lists
  createLayers();
  boardTweens.clear();
  boardTimers.clear();
  lightningTimers.clear();
  // 10. hint, level timer and ticker; the board and its marks; the last swap
  cancelhint();
  lastSwapA.reset();
  lastSwapB.reset();
  angelsheet.reset();
  bombsrunning = false;
  loaded = false;
}

}  // namespace meriwen
