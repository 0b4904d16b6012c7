// The objectives panel that opens every level: it lists what the level asks (its objectives)
// and what limits it (its challenges) while the board waits off-screen above and the HUD is
// nearly transparent; its play button sends the panel away and starts play, and the board drops
// into place.
#include <string>

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "levelui/endpanels.h"
#include "levelui/hud.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr plat::Color kYellow{0.9f, 0.9f, 0, 1};
constexpr double kLineX = -130;   // objective and challenge lines start here
constexpr double kLineStep = 20;  // one line below the other
constexpr double kBoardAbove = -600;
constexpr double kPlayBottom = 800;  // where the panel leaves to

// The board's layers go into the board container (lace lowest after `startplay` restacks them);
// the container's origin is made the centre of its content, so that it rests at the screen's
// horizontal centre and `ytopindent` below the vertical one. It waits above the screen.
void holdabove(const BoardGroups& b, double cx) {
  b.container->insert(b.pulp);
  b.container->insert(b.candy);
  b.container->insert(b.lace);
  b.candy->x -= 2;
  b.candy->y -= 3;
  b.container->x = 0;
  b.container->y = 0;
  const plat::Bounds bounds = b.container->contentBounds();
  for (const plat::GroupRef& layer : {b.pulp, b.candy, b.lace}) {
    layer->x -= bounds.centerX();
    layer->y -= bounds.centerY();
  }
  b.container->x = cx;
  b.container->y = kBoardAbove;
}

// The objectives, then the challenges, one numbered line each below the heading.
void writegoals(GameConfig& gc, const plat::GroupRef& panel, const Board& board) {
  const LevelStatus& s = board.levelstatus;
  const LevelDef& def = board.def;
  // The score cap stands on the first slot, every other line moves down first.
  double cursor = -135;
  int n = 1;
  auto line = [&](const std::string& text) {
    gc.bitmapTextColor(panel, "FONT1", std::to_string(n) + ". " + text, kLineX, cursor, 0.45,
                       kWhite, "LEFT");
    ++n;
  };
  auto next = [&](const std::string& text) {
    cursor += kLineStep;
    line(text);
  };
  if (s.hasscorecap) line("SCORE CAP " + GameConfig::comma_value(def.scorecap) + " PTS.");
  if (s.jellynumber > 0) next("REMOVE " + std::to_string(s.jellynumber) + " DARK PULP.");
  if (!def.ing.empty()) next("BRING DOWN " + std::to_string(def.ing.size()) + " CARROT.");
  if (s.netcount > 0) next("FREE " + std::to_string(s.netcount) + " ITEM FROM NET.");
  if (s.wormnumber > 0) next("REMOVE " + std::to_string(s.wormnumber) + " CHICK.");
  if (s.keycount > 0) next("REMOVE 1 STAR CANDY");
  if (s.bearnumber > 0) {
    next("REMOVE " + std::to_string(s.bearnumber) + (s.bearnumber == 1 ? " BUNNY." : " BUNNIES."));
  }
  if (def.egg > 0) {
    next("FIND " + std::to_string(def.egg) + (def.egg == 1 ? " EASTER EGG." : " EASTER EGGS."));
  }
  if (s.hastimer || s.hasmovesleft) {
    cursor += 30;
    gc.bitmapTextColor(panel, "FONT1", "CHALLENGE(S)", 0, cursor, 0.6, kYellow);
    n = 1;
    if (s.hastimer) next("TIME LIMIT " + GameConfig::FormatTime(def.expires));
    if (s.hasmovesleft) next("LIMITED TO " + std::to_string(def.movesleft) + " SWAPS.");
  }
}

}  // namespace

void Hud::showobjectives() {
  GameConfig& gc = *game_.gameconfig;
  const LevelStatus& s = board_.levelstatus;
  const double cx = rt_.config().contentWidth / 2, cy = rt_.config().contentHeight / 2;

  game_.particles->stopsnow();
  // A dark backdrop behind the HUD and the board for the whole level.
  auto shade = rt_.display.newRect(hudGroup_, cx, cy, 800, 880);
  shade->setFillColor(0, 0, 0);
  shade->alpha = 0.6;
  shade->toBack();
  holdabove(boardGroups_, cx);
  hudGroup_->alpha = 0.01;
  game_.keysound->plank();

  // The panel, its title and heading, the objectives and the challenges.
  plat::GroupRef panel = rt_.display.newGroup(objectivesGroup_);
  panel->x = cx;
  panel->y = cy;
  rt_.display.newImage(panel, "menuback.png", 300, 470);
  gc.bitmapTextColor(panel, "FONT1", s.levelmodelabel + " L-" + std::to_string(s.levelid), 0, -198,
                     0.7, kWhite);
  gc.bitmapTextColor(panel, "FONT1", "OBJECTIVE(S)", 0, -160, 0.6, kYellow);
  writegoals(gc, panel, board_);

  // The play button: the shared panel handler runs its action once (it clears the identifier
  // first); the action itself also refuses a second run.
  auto play = rt_.display.newImage(panel, "playbtn.png", 60, 60);
  play->x = 0;
  play->y = 203;
  play->id = std::string(buttonid(PanelButton::play));
  play->type = std::string(kButtonType);
  play->touchListener = calls_.button;
  std::weak_ptr<plat::Group> weakPanel = panel;
  std::weak_ptr<plat::DisplayObject> weakPlay = play;
  play->exec = [this, weakPanel, weakPlay, used = false]() mutable {
    if (used) return;
    used = true;
    if (auto p = weakPanel.lock()) closeobjectives(*p, weakPlay);
  };

  // A promotion card, when one may be shown here.
  Promotions& pr = *game_.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(panel, 0, 122, calls_.button);
    if (card) gc.popdot(tweens_, card);
  }
  gc.popdown(tweens_, panel);
}

void Hud::closeobjectives(plat::Group& panel, const std::weak_ptr<plat::DisplayObject>& play) {
  // A tap during the drop-in stops the drop where it is.
  rt_.tweens.cancelAll(&panel);
  game_.gameconfig->togglejumpers(Switch::off);
  const double rest = rt_.config().contentHeight / 2;
  plat::Sequence(rt_.tweens, panel.shared_from_this())
      .to({.time = 300, .y = rest - 30})
      .call([this] {
        game_.keysound->levelintro();
        game_.keysound->dovoiceintro();
      })
      .to({.time = 300, .y = kPlayBottom})
      .call([this, play](plat::DisplayObject& gone) {
        if (auto button = play.lock()) button->touchListener = nullptr;
        game_.gameconfig->groupClean(gone.shared_from_this());
        calls_.startplay();
      })
      .start(tweens_);
}

void Hud::dropboard() {
  // The board drops to its resting height, bounces once, and then the HUD fades in; only then
  // does the level timer start.
  const double rest = rt_.config().contentHeight / 2 + board_.layout.ytopindent;
  plat::Sequence(rt_.tweens, boardGroups_.container)
      .to({.time = 200, .y = rest})
      .to({.time = 100, .y = rest - 50})
      .to({.time = 100, .y = rest})
      .to(hudGroup_, {.time = 500, .alpha = 1.0})
      .call([this] {
        tweens_.cancelAll();
        if (board_.levelstatus.hastimer) starttimer();
      })
      .start(tweens_);
}

}  // namespace meriwen
