// The level-completed celebration and panel: the board swings, every candy spins, the panel
// drops in and, one step every 300 ms, has the rules count the level's bonuses into the score
// (engine/tally.h) and draws each row; at the last step it saves the final score the rules give
// to the progress store and offers the way on.
//
// Sections: [row texts] [celebration] [panel] [tally]
#include <string_view>

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "levelui/endpanels.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr double kTallyStepMs = 300;
constexpr double kRowPitch = 27;
constexpr double kFirstRow = -140;   // the rows start below the big score
constexpr double kPanelPause = 700;  // from the last spin to the panel
constexpr double kSpinMs = 250;
constexpr double kSwingMs = 200;

}  // namespace

// [SECTION] row texts

std::string EndPanels::bonustext(const BonusRow& row) {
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

bool EndPanels::reviewdue(int levelstarts, int nagevery, bool showratelink) {
  return showratelink && nagevery > 0 && levelstarts % nagevery == 0;
}

// [SECTION] celebration

void EndPanels::showcompleted() {
  game_.xad->Prepare();
  if (!flow_.complete()) return;
  game_.particles->letitsnow();
  game_.gameconfig->getAppConfig().levelstarts += 1;
  game_.keysound->endlevel();
  calls_.stopclocks();

  // The board swings by a small random angle and back, then every candy spins.
  const double r =
      static_cast<double>(rt_.random.random(1, 15)) - static_cast<double>(rt_.random.random(1, 15));
  const BoardGroups& b = groups_.board;
  const plat::TweenSpec out{.time = kSwingMs, .xScale = 1.3, .yScale = 1.3, .rotation = r};
  const plat::TweenSpec back{.time = kSwingMs, .xScale = 1.0, .yScale = 1.0, .rotation = 0.0};
  plat::Sequence(rt_.tweens)
      .to(b.pulp, out)
      .with(b.candy, out)
      .with(b.lace, out)
      .to(b.pulp, back)
      .with(b.candy, back)
      .with(b.lace, back)
      .call([this] { celebrate(); })
      .start(tweens_);
}

// Every candy shrinks after a random delay, grows turning once, and comes back turning again;
// the panel follows the last one.
void EndPanels::celebrate() {
  const std::vector<plat::DisplayRef> pieces = groups_.board.candy->children();
  auto panel = [this] {
    timers_.add(rt_.timers.performWithDelay(kPanelPause, [this] { buildcompletedpanel(); }));
  };
  if (pieces.empty()) {
    panel();
    return;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    plat::Sequence spin(rt_.tweens, pieces[i]);
    spin.to({.time = kSpinMs,
             .delay = static_cast<double>(rt_.random.random(1, 1000)),
             .xScale = 0.7,
             .yScale = 0.7})
        .to({.time = kSpinMs, .xScale = 2.0, .yScale = 2.0, .rotation = 360.0})
        .to({.time = kSpinMs, .xScale = 1.0, .yScale = 1.0, .rotation = 720.0});
    if (i + 1 == pieces.size()) spin.call(panel);
    spin.start(tweens_);
  }
}

// [SECTION] panel

void EndPanels::buildcompletedpanel() {
  GameConfig& gc = *game_.gameconfig;
  const LevelStatus& s = board_.levelstatus;
  game_.keysound->plank();
  const plat::GroupRef& p = panelGroup_;
  p->fields.set("kind", std::string("completed"));
  p->x = 160;
  p->y = 240;
  rt_.display.newImage(p, "menuback.png", 320, 460);
  gc.bitmapTextColor(p, "FONT1",
                     s.levelmodelabel + " L-" + std::to_string(s.levelid) + "|COMPLETED!", 0, -200,
                     0.58, kWhite);
  auto big = gc.bitmapTextColor(p, "FONT1", GameConfig::comma_value(s.score), 10, -150, 0.8,
                                plat::Color{1, 1, 0, 1});
  big->fields.set("score", true);
  cursor_ = kFirstRow;
  std::weak_ptr<plat::BitmapText> weakBig = big;
  timers_.add(rt_.timers.performWithDelay(
      kTallyStepMs,
      [this, weakBig](const plat::TimerEvent& e) { tallystep(e.count, weakBig.lock()); },
      kTallySteps));
  gc.popdown(tweens_, p);
}

// [SECTION] tally

// One 300 ms slot of the tally: the rules count the step's bonus (or, last, the final award)
// into the score, and its event draws the row (or finishes the panel).
void EndPanels::tallystep(int step, const std::shared_ptr<plat::BitmapText>& big) {
  // The ticker that runs the shown score, and the big score with it, up to the final total.
  if (step == 1) calls_.startticker(big);
  flow_.tallystep(step);
  calls_.present();
}

void EndPanels::showbonus(const ev::BonusCounted& e) {
  GameConfig& gc = *game_.gameconfig;
  const std::string text = bonustext(e.row);
  cursor_ += kRowPitch;
  game_.keysound->coin();
  auto g = rt_.display.newGroup(panelGroup_);
  g->y = cursor_;
  g->fields.set("row", text);
  g->fields.set("points", static_cast<int64_t>(e.row.points));
  auto back = rt_.display.newImage(g, "bonuspanel.png", 280, 25);
  const double red = static_cast<double>(rt_.random.random(1, 255)) / 255;
  const double green = static_cast<double>(rt_.random.random(1, 255)) / 255;
  const double blue = static_cast<double>(rt_.random.random(1, 255)) / 255;
  back->setFillColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
  back->alpha = 0.5;
  gc.bitmapTextColor(g, "FONT1", text, -135, 0, 0.4, kWhite, "LEFT");
  gc.bitmapTextColor(g, "FONT1", "+ " + GameConfig::comma_value(static_cast<double>(e.row.points)),
                     60, 0, 0.4, kWhite, "LEFT");
  plat::Sequence(rt_.tweens, g)
      .to({.time = 200, .xScale = 1.2, .yScale = 1.2})
      .to({.time = 200, .xScale = 1.0, .yScale = 1.0})
      .start(tweens_);
}

// The review prompt, when due, below the last row.
void EndPanels::reviewbutton() {
  GameConfig& gc = *game_.gameconfig;
  const AppConfig& cfg = gc.getAppConfig();
  if (!reviewdue(cfg.levelstarts, cfg.nagevery, cfg.showratelink)) return;
  auto review = rt_.display.newGroup(panelGroup_);
  review->id = std::string(buttonid(PanelButton::review));
  review->type = std::string(kButtonType);
  review->y = cursor_ + 50;
  auto t =
      gc.bitmapTextColor(review, "FONT1", "REVIEW AND RATE " + cfg.title + "!", 0, 0, 0.38, kWhite);
  t->setBackground(rt_.display.texture("game_button.png"), 25, 25, 1, 40, 40);
  review->touchListener = [this](const plat::TouchEvent& ev) { return onbutton(ev); };
}

// The last step: the review prompt when due, the save of the final score, the buttons.
void EndPanels::showtallied(const ev::Tallied& e) {
  GameConfig& gc = *game_.gameconfig;
  const LevelStatus& s = board_.levelstatus;
  reviewbutton();
  gc.UpdateLevelCompletion(s.levelmode, s.levelid, e.score);
  double x = -110;
  for (const auto& [image, id] : {std::pair{"homebtn.png", PanelButton::home},
                                  {"btnlevel.png", PanelButton::level},
                                  {"btnrestart.png", PanelButton::restart}}) {
    panelbutton(image, id, x, 198);
    x += 55;
  }
  if (gc.HasNextLevel(s.levelid)) {
    panelbutton("btnnext.png", PanelButton::nextlevel, x, 198);
    x += 55;
  }
  panelbutton("fblike.png", PanelButton::fb, x, 198);
  Promotions& pr = *game_.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(panelGroup_, 0, 123,
                            [this](const plat::TouchEvent& ev) { return onbutton(ev); });
    if (card) gc.popdot(tweens_, card);
  }
}

}  // namespace meriwen
