// The objectives panel that opens every level: it lists what the level asks (its objectives)
// and what limits it (its challenges) while the board waits off-screen above and the HUD is
// nearly transparent; its play button sends the panel away and starts play.
#include <string>

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr plat::Color kYellow{0.9f, 0.9f, 0, 1};
constexpr double kLineX = -130;   // objective and challenge lines start here
constexpr double kLineStep = 20;  // one line below the other
constexpr double kBoardAbove = -600;

}  // namespace

void Level::showobjectives() {
  GameConfig& gc = *game.gameconfig;
  const LevelStatus& s = levelstatus;
  const double cx = rt.config().contentWidth / 2, cy = rt.config().contentHeight / 2;

  // 1.
  game.particles->stopsnow();

  // 2. A dark backdrop behind the HUD and the board for the whole level.
  auto shade = rt.display.newRect(hudGroup, cx, cy, 800, 880);
  shade->setFillColor(0, 0, 0);
  shade->alpha = 0.6;
  shade->toBack();

  // 3. The board's layers go into the board container (lace lowest after `startplay` restacks
  // them); the container's origin is made the centre of its content, so that it rests at the
  // screen's horizontal centre and `ytopindent` below the vertical one. It waits above the screen.
  boardContainer->insert(pulpLayer);
  boardContainer->insert(candyLayer);
  boardContainer->insert(laceLayer);
  candyLayer->x -= 2;
  candyLayer->y -= 3;
  boardContainer->x = 0;
  boardContainer->y = 0;
  const plat::Bounds b = boardContainer->contentBounds();
  for (const plat::GroupRef& layer : {pulpLayer, candyLayer, laceLayer}) {
    layer->x -= b.centerX();
    layer->y -= b.centerY();
  }
  boardContainer->x = cx;
  boardContainer->y = kBoardAbove;

  // 4., 5.
  hudGroup->alpha = 0.01;
  game.keysound->plank();

  // 6.–8. The panel, its title and heading.
  plat::GroupRef panel = rt.display.newGroup(objectivesGroup);
  panel->x = cx;
  panel->y = cy;
  rt.display.newImage(panel, "menuback.png", 300, 470);
  gc.bitmapTextColor(panel, "FONT1", s.levelmodelabel + " L-" + std::to_string(s.levelid), 0, -198,
                     0.7, kWhite);
  gc.bitmapTextColor(panel, "FONT1", "OBJECTIVE(S)", 0, -160, 0.6, kYellow);

  // 9. The objectives; the score cap stands on the first slot, every other line moves down first.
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

  // 10. The challenges.
  if (s.hastimer || s.hasmovesleft) {
    cursor += 30;
    gc.bitmapTextColor(panel, "FONT1", "CHALLENGE(S)", 0, cursor, 0.6, kYellow);
    n = 1;
    if (s.hastimer) next("TIME LIMIT " + GameConfig::FormatTime(def.expires));
    if (s.hasmovesleft) next("LIMITED TO " + std::to_string(def.movesleft) + " SWAPS.");
  }

  // 11. The play button: the shared panel handler runs its action once (it clears the
  // identifier first); the action itself also refuses a second run.
  auto play = rt.display.newImage(panel, "playbtn.png", 60, 60);
  play->x = 0;
  play->y = 203;
  play->id = "objective_close";
  play->type = "button";
  play->touchListener = [this](const plat::TouchEvent& e) { return onpanelbutton(e); };
  std::weak_ptr<plat::Group> weakPanel = panel;
  std::weak_ptr<plat::Image> weakPlay = play;
  play->exec = [this, weakPanel, weakPlay, cy, used = false]() mutable {
    if (used) return;
    used = true;
    closeobjectives(weakPanel.lock(), weakPlay.lock(), cy);
  };

  // 12. A promotion card, when one may be shown here.
  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card =
        pr.parseObj(panel, 0, 122, [this](const plat::TouchEvent& e) { return onpanelbutton(e); });
    if (card) gc.popdot(panelTweens, card);
  }

  // 13. Drop it in.
  gc.popdown(panelTweens, panel);
}

void Level::closeobjectives(const plat::GroupRef& panel, const plat::DisplayRef& play,
                            double rest) {
  if (!panel) return;
  // A tap during the drop-in stops the drop where it is.
  rt.tweens.cancelAll(panel.get());
  game.gameconfig->togglejumpers("off");
  std::weak_ptr<plat::Group> weakPanel = panel;
  std::weak_ptr<plat::DisplayObject> weakPlay = play;
  plat::TweenSpec lift;
  lift.time = 300;
  lift.y = rest - 30;
  lift.onComplete = [this, weakPanel, weakPlay] {
    auto p = weakPanel.lock();
    if (!p) return;
    game.keysound->levelintro();
    game.keysound->dovoiceintro();
    plat::TweenSpec away;
    away.time = 300;
    away.y = 800.0;
    away.onComplete = [this, weakPanel, weakPlay] {
      if (auto button = weakPlay.lock()) button->touchListener = nullptr;
      if (auto gone = weakPanel.lock()) game.gameconfig->groupClean(gone);
      startplay();
    };
    panelTweens.add(rt.tweens.to(p, std::move(away)));
  };
  panelTweens.add(rt.tweens.to(panel, std::move(lift)));
}

}  // namespace meriwen
