// The level-completed celebration and panel: the board swings, every candy spins, the panel
// drops in and, one step every 300 ms, has the rules count the level's bonuses into the score
// (engine/tally.h) and draws each row; at the last step it saves the final score the rules give
// to the progress store and offers the way on.
//
// Sections: [row texts] [celebration] [panel] [tally]
#include "app/gameconfig.h"
#include "effects/particles.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr double kTallyStepMs = 300;
constexpr double kRowPitch = 27;

}  // namespace

// [SECTION] row texts

std::string Level::bonustext(const BonusRow& row) {
  switch (row.bonus) {
    case Bonus::scorecap:
      return "REACHED " + GameConfig::comma_value(static_cast<double>(row.shown)) + " PTS.";
    case Bonus::pulp:
      return "DARK PULP X " + std::to_string(row.shown);
    case Bonus::carrots:
      return "CARROT X " + std::to_string(row.shown);
    case Bonus::time:
      return "TIME LEFT X " + GameConfig::FormatTime(row.shown);
    case Bonus::moves:
      return "MOVES LEFT X " + std::to_string(row.shown);
  }
  return "";
}

bool Level::reviewdue(int levelstarts, int nagevery, bool showratelink) {
  return showratelink && nagevery > 0 && levelstarts % nagevery == 0;
}

// [SECTION] celebration

void Level::showcompleted() {
  game.xad->Prepare();
  if (!flow.complete()) return;
  game.particles->letitsnow();
  game.gameconfig->getAppConfig().levelstarts += 1;
  game.keysound->endlevel();
  stopclocks();

  // The board swings by a small random angle and back.
  const double r =
      static_cast<double>(rt.random.random(1, 15)) - static_cast<double>(rt.random.random(1, 15));
  auto spins = [this] {
    const std::vector<plat::DisplayRef> pieces = candyLayer->children();
    if (pieces.empty()) {
      boardTimers.add(rt.timers.performWithDelay(700, [this] { buildcompletedpanel(); }));
      return;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      const bool last = i + 1 == pieces.size();
      std::weak_ptr<plat::DisplayObject> weak = pieces[i];
      plat::TweenSpec shrink;
      shrink.delay = static_cast<double>(rt.random.random(1, 1000));
      shrink.time = 250;
      shrink.xScale = shrink.yScale = 0.7;
      shrink.onComplete = [this, weak, last] {
        auto piece = weak.lock();
        if (!piece) return;
        plat::TweenSpec grow;
        grow.time = 250;
        grow.xScale = grow.yScale = 2;
        grow.rotation = 360;
        grow.onComplete = [this, weak, last] {
          auto p = weak.lock();
          if (!p) return;
          plat::TweenSpec back;
          back.time = 250;
          back.xScale = back.yScale = 1;
          back.rotation = 720;
          if (last) {
            back.onComplete = [this] {
              boardTimers.add(rt.timers.performWithDelay(700, [this] { buildcompletedpanel(); }));
            };
          }
          boardTweens.add(rt.tweens.to(p, std::move(back)));
        };
        boardTweens.add(rt.tweens.to(piece, std::move(grow)));
      };
      boardTweens.add(rt.tweens.to(pieces[i], std::move(shrink)));
    }
  };
  auto swing = [this](const plat::GroupRef& layer, double rotation, double scale,
                      std::function<void()> done) {
    plat::TweenSpec s;
    s.time = 200;
    s.rotation = rotation;
    s.xScale = s.yScale = scale;
    s.onComplete = std::move(done);
    boardTweens.add(rt.tweens.to(layer, std::move(s)));
  };
  swing(pulpLayer, r, 1.3, [this, swing, spins] {
    swing(pulpLayer, 0, 1, spins);
    swing(candyLayer, 0, 1, nullptr);
    swing(laceLayer, 0, 1, nullptr);
  });
  swing(candyLayer, r, 1.3, nullptr);
  swing(laceLayer, r, 1.3, nullptr);
}

// [SECTION] panel

void Level::buildcompletedpanel() {
  GameConfig& gc = *game.gameconfig;
  game.keysound->plank();
  const plat::GroupRef& p = endPanelGroup;
  p->fields.set("kind", std::string("completed"));
  p->x = 160;
  p->y = 240;
  rt.display.newImage(p, "menuback.png", 320, 460);
  gc.bitmapTextColor(p, "FONT1",
                     board.levelstatus.levelmodelabel + " L-" +
                         std::to_string(board.levelstatus.levelid) + "|COMPLETED!",
                     0, -200, 0.58, kWhite);
  auto big = gc.bitmapTextColor(p, "FONT1", GameConfig::comma_value(board.levelstatus.score), 10,
                                -150, 0.8, plat::Color{1, 1, 0, 1});
  big->fields.set("score", true);
  p->fields.set("cursor", -140.0);
  std::weak_ptr<plat::BitmapText> weakBig = big;
  boardTimers.add(rt.timers.performWithDelay(
      kTallyStepMs,
      [this, weakBig](const plat::TimerEvent& e) { tallystep(e.count, weakBig.lock()); },
      kTallySteps));
  gc.popdown(panelTweens, p);
}

// [SECTION] tally

// One 300 ms slot of the tally: the rules count the step's bonus (or, last, the final award)
// into the score, and its event draws the row (or finishes the panel).
void Level::tallystep(int step, const std::shared_ptr<plat::BitmapText>& big) {
  if (step == 1) {
    // The ticker that runs the shown score, and the big score with it, up to the final total.
    hud.startticker(big);
  }
  flow.tallystep(step);
  present();
}

void Level::showbonus(const ev::BonusCounted& e) {
  GameConfig& gc = *game.gameconfig;
  const plat::GroupRef& p = endPanelGroup;
  const std::string text = bonustext(e.row);
  const double cursor = p->fields.getNumber("cursor") + kRowPitch;
  p->fields.set("cursor", cursor);
  game.keysound->coin();
  auto g = rt.display.newGroup(p);
  g->y = cursor;
  g->fields.set("row", text);
  g->fields.set("points", static_cast<int64_t>(e.row.points));
  auto back = rt.display.newImage(g, "bonuspanel.png", 280, 25);
  const double red = static_cast<double>(rt.random.random(1, 255)) / 255;
  const double green = static_cast<double>(rt.random.random(1, 255)) / 255;
  const double blue = static_cast<double>(rt.random.random(1, 255)) / 255;
  back->setFillColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
  back->alpha = 0.5;
  gc.bitmapTextColor(g, "FONT1", text, -135, 0, 0.4, kWhite, "LEFT");
  gc.bitmapTextColor(g, "FONT1", "+ " + GameConfig::comma_value(static_cast<double>(e.row.points)),
                     60, 0, 0.4, kWhite, "LEFT");
  plat::TweenSpec grow;
  grow.time = 200;
  grow.xScale = grow.yScale = 1.2;
  std::weak_ptr<plat::DisplayObject> weak = g;
  grow.onComplete = [this, weak] {
    auto o = weak.lock();
    if (!o) return;
    plat::TweenSpec back;
    back.time = 200;
    back.xScale = back.yScale = 1;
    panelTweens.add(rt.tweens.to(o, std::move(back)));
  };
  panelTweens.add(rt.tweens.to(g, std::move(grow)));
}

// The last step: the review prompt when due, the save of the final score, the buttons.
void Level::showtallied(const ev::Tallied& e) {
  GameConfig& gc = *game.gameconfig;
  const plat::GroupRef& p = endPanelGroup;
  AppConfig& cfg = gc.getAppConfig();
  if (reviewdue(cfg.levelstarts, cfg.nagevery, cfg.showratelink)) {
    auto review = rt.display.newGroup(p);
    review->id = "review";
    review->type = "button";
    review->y = p->fields.getNumber("cursor") + 50;
    auto t = gc.bitmapTextColor(review, "FONT1", "REVIEW AND RATE " + cfg.title + "!", 0, 0, 0.38,
                                kWhite);
    t->setBackground(rt.display.texture("game_button.png"), 25, 25, 1, 40, 40);
    review->touchListener = [this](const plat::TouchEvent& ev) { return onpanelbutton(ev); };
  }
  gc.UpdateLevelCompletion(board.levelstatus.levelmode, board.levelstatus.levelid, e.score);
  double x = -110;
  for (const auto& [image, id] : {std::pair{"homebtn.png", "home"},
                                  {"btnlevel.png", "level"},
                                  {"btnrestart.png", "restart"}}) {
    panelbutton(image, id, x, 198);
    x += 55;
  }
  if (gc.HasNextLevel(board.levelstatus.levelid)) {
    panelbutton("btnnext.png", "nextlevel", x, 198);
    x += 55;
  }
  panelbutton("fblike.png", "fb", x, 198);
  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(endPanelGroup, 0, 123,
                            [this](const plat::TouchEvent& ev) { return onpanelbutton(ev); });
    if (card) gc.popdot(panelTweens, card);
  }
}

}  // namespace meriwen
