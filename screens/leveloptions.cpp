// The options panel: its fourteen elements, the drop-in over the dimmed level, the toggles and
// links, going back to play and the three ways out of the level.
#include "screens/leveloptions.h"

#include <algorithm>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "screens/choosemain.h"
#include "screens/mainscreen.h"
#include "screens/screenkit.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kWhite{1, 1, 1, 1};
// Inside the panel's dashed border (11 points in from the sides of the 300-point panel), with a
// little air: the link buttons are scaled down to fit between its sides.
constexpr double kRoomHalfWidth = 134;
// The explanatory labels: each column's labels end before what stands to their right (the
// toggles of the right column, the border), and all of them share the largest size at which
// every one fits, so the panel reads as one.
constexpr double kLeftLabelsEnd = -10, kRightLabelsEnd = 134;
constexpr double kLabelScale = 0.35;
}  // namespace

LevelOptions::LevelOptions(Game& g)
    : game(g), tweens_(g.rt.tweens), timers_(g.rt.timers), keys_(g.rt.keyListeners) {}

// The slides and the delayed exit capture `this`, so they are cancelled before the group is
// removed. group_ is null if the panel was never shown.
LevelOptions::~LevelOptions() {
  tweens_.cancelAll();
  timers_.cancelAll();
  if (group_) group_->removeSelf();
}

void LevelOptions::Toggle::show(Switch state) const {
  on->isVisible = state == Switch::on;
  off->isVisible = state != Switch::on;
}

// [SECTION] building

void LevelOptions::pauseLevel() {
  Level& lv = *game.level;
  if (open() || !lv.loaded || lv.board.levelstatus.status != Status::playing) return;
  show(lv.hud.settings());
}

void LevelOptions::show(const plat::DisplayRef& settings) {
  Level& lv = *game.level;
  lv.pausetime();
  settings_ = settings;
  lv.flow.pause();
  if (settings_) settings_->alpha = 0.5;
  free();
  // A new group, above the level and everything else shown before.
  if (group_) group_->removeSelf();
  group_ = game.rt.display.newGroup();
  group_->x = 160;
  group_->y = 240;

  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  const AppConfig& cfg = gc.getAppConfig();
  auto dim = d.newRect(group_, 0, 0, 800, 880);
  dim->setFillColor(0, 0, 0);
  dim->alpha = 0.01;
  // The level is paused: nothing beneath the panel may be touched, the objectives panel's
  // play button (which lies partly under it) included.
  dim->touchListener = [](const plat::TouchEvent&) { return true; };
  dim_ = dim;
  d.newImage(group_, "menubacklevel.png", 300, 400);
  button("exit.png", 25, 25, 140, -192, "resume", Control::resume);
  auto link = [&](const std::string& text, double y, const std::string& id, Control what,
                  bool shown) {
    auto t = gc.bitmapTextColor(group_, "FONT1", text, 0, y, 0.35, kWhite);
    t->setBackground(d.texture("game_button.png"), 14, 14, 1, 28, 28);
    plat::fitText(*t, 2 * kRoomHalfWidth);
    t->id = id;
    t->isVisible = shown;
    t->touchListener = listener(what);
  };
  link("CHECK OUT OTHER GAMES BY KESTRANO", -165, "otherapp", Control::otherapp, cfg.showotherapp);
  link("REVIEW AND RATE " + cfg.title, -130, "rate", Control::rate, cfg.showratelink);
  button("homebtn.png", 45, 45, -105, -85, "home", Control::home);
  labels_.clear();
  label("HOME|SCREEN", -80, -85);
  button("btnlevel.png", 45, 45, -105, -30, "level", Control::level);
  label("LEVEL|SCREEN", -80, -30);
  sound_ = toggle("speakon.png", "speakoff.png", 45, 45, 15, -85, "speaker", Control::speaker,
                  cfg.soundstate);
  label("ALL SOUND |ON/OFF", 40, -85);
  music_ = toggle("speakon.png", "speakoff.png", 45, 45, 15, -30, "ambience", Control::ambience,
                  cfg.musicstate);
  label("MUSIC|ON/OFF|WHILE PLAYING", 40, -30);
  banner_ = toggle("speakon.png", "speakoff.png", 45, 45, 15, 25, "banner", Control::banner,
                   cfg.bannerstate);
  label("VOICE OVER|BANNERS|ON/OFF", 40, 25);
  button("btnrestart.png", 45, 45, -105, 25, "restart", Control::restart);
  button("fblike.png", 45, 45, -105, 80, "fb", Control::fb);
  label("LIKE|KESTRANO", -80, 80);
  hint_ =
      toggle("lighton.png", "lightoff.png", 45, 27, 15, 80, "hint", Control::hint, cfg.hintstate);
  label("AUTO HINTS |ON/OFF", 40, 80);
  label("RESTART|LEVEL", -80, 25);
  sizeLabels();

  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(group_, 0, 156, listener(Control::promotion));
    if (card) gc.popdot(tweens_, card);
  }
  tweens_.add(game.rt.tweens.to(dim, {.time = 500, .alpha = 0.8}));
  gc.popdown(tweens_, group_);
  // Back (Escape, a gamepad's B) closes the panel again, as its close button does.
  keys_.set([this](const plat::KeyEvent& e) {
    if (!screenkit::isBackRelease(e)) return false;
    // Only over a level it paused (a level freed under it leaves the keys to the rest).
    if (game.level->board.levelstatus.status != Status::options) return false;
    if (!going_) {
      game.keysound->select();
      close();
    }
    return true;
  });
  keys_.focusOn(game.rt.focus, {group_});
}

std::shared_ptr<plat::Image> LevelOptions::button(const std::string& image, double w, double h,
                                                  double x, double y, const std::string& id,
                                                  Control what) {
  auto b = game.rt.display.newImage(group_, image, w, h);
  b->x = x;
  b->y = y;
  b->id = id;
  b->touchListener = listener(what);
  return b;
}

LevelOptions::Toggle LevelOptions::toggle(const std::string& onImage, const std::string& offImage,
                                          double w, double h, double x, double y,
                                          const std::string& id, Control what, Switch state) {
  Toggle t{button(onImage, w, h, x, y, id, what), button(offImage, w, h, x, y, id, what)};
  t.show(state);
  return t;
}

void LevelOptions::label(const std::string& text, double x, double y) {
  labels_.push_back(
      game.gameconfig->bitmapTextColor(group_, "FONT1", text, x, y, kLabelScale, kWhite, "LEFT"));
}

void LevelOptions::sizeLabels() {
  double scale = kLabelScale;
  for (const auto& t : labels_) {
    const double end = t->x < kLeftLabelsEnd ? kLeftLabelsEnd : kRightLabelsEnd;
    scale = std::min(scale, plat::fitScale(t->blockWidth(), 0, end - t->x, 0, kLabelScale));
  }
  for (const auto& t : labels_) {
    t->scale = scale;
    t->xScale = t->yScale = scale;
  }
  labels_.clear();
}

void LevelOptions::free() {
  keys_.remove();
  tweens_.cancelAll();
  timers_.cancelAll();
  game.gameconfig->groupClean(group_);
  group_ = game.rt.display.newGroup();
  dim_.reset();
  sound_ = music_ = banner_ = hint_ = Toggle{};
  going_ = false;
}

// [SECTION] closing and leaving

void LevelOptions::close() {
  going_ = true;
  if (dim_) dim_->isVisible = false;
  plat::Sequence(game.rt.tweens, group_)
      .to({.time = kSlideMs, .y = -500.0})
      .call([this] {
        free();
        if (settings_) settings_->alpha = 1;
        Level& lv = *game.level;
        // A pass that was running when the panel opened may have ended the level meanwhile:
        // its end stays as it is (the flow resumes only a paused level).
        if (lv.flow.resume()) lv.resumetime();
      })
      .start(tweens_);
}

void LevelOptions::leave(std::function<void()> action) {
  going_ = true;
  if (dim_) dim_->isVisible = false;
  plat::Sequence(game.rt.tweens, group_)
      .to({.time = kSlideMs, .y = -500.0})
      .call([this, action = std::move(action)] {
        plat::Runtime& rt = game.rt;
        if (settings_) settings_->isVisible = false;
        std::vector<plat::GroupRef> groups = game.level->getlevelgroups();
        groups.insert(groups.begin(), group_);
        for (const plat::GroupRef& g : groups) {
          tweens_.add(rt.tweens.to(g, {.time = kSlideMs, .x = -500.0}));
        }
        // The level stays paused on the way out: its timers go with it.
        timers_.add(rt.timers.performWithDelay(kLeaveDelayMs, [this, action] {
          free();
          action();
        }));
      })
      .start(tweens_);
}

// [SECTION] touches

plat::TouchListener LevelOptions::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

bool LevelOptions::onTouch(const plat::TouchEvent& e, Control what) {
  if (!e.target) return true;
  plat::DisplayObject& c = *e.target;
  switch (e.phase) {
    case plat::TouchPhase::began:
      game.rt.touch.setFocus(e.target, e.id);
      screenkit::grow(c);
      break;
    case plat::TouchPhase::ended:
      game.rt.touch.setFocus(nullptr, e.id);
      screenkit::restore(c);
      if (!going_) act(e.target, what);
      break;
    case plat::TouchPhase::cancelled:
      game.rt.touch.setFocus(nullptr, e.id);
      screenkit::restore(c);
      break;
    default:
      break;
  }
  return true;
}

void LevelOptions::act(const plat::DisplayRef& c, Control what) {
  KeySound& ks = *game.keysound;
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  switch (what) {
    case Control::promotion:
      if (auto action = c->exec) action();
      return;
    case Control::resume:
      ks.select();
      close();
      return;
    case Control::home:
    case Control::level:
    case Control::restart: {
      ks.select();
      std::weak_ptr<plat::DisplayObject> pressed = c;
      leave([this, what, pressed] {
        if (auto b = pressed.lock()) b->id.clear();
        Level& level = *game.level;
        if (what == Control::restart) {
          const LevelStatus& s = level.board.levelstatus;
          const std::string mode = s.levelmode;
          const int levelid = s.levelid;
          level.jumpstart(mode, levelid);
          return;
        }
        level.free();
        if (what == Control::home) {
          game.mainscreen->show();
        } else {
          game.choosemain->show();
        }
      });
      return;
    }
    case Control::speaker:
      sound_.show(ks.mute());
      return;
    case Control::ambience:
      music_.show(ks.muteMusic());
      return;
    case Control::banner:
      banner_.show(ks.bannermute());
      return;
    case Control::hint:
      hint_.show(ks.hintmute());
      return;
    case Control::otherapp:
      screenkit::openOnline(game, cfg.otherappurl,
                            "Internet connectivity is required to see Kestrano' Apps");
      return;
    case Control::fb:
      screenkit::openOnline(game, cfg.fbpage,
                            "Internet connectivity is required to Like Kestrano' FB Page",
                            cfg.fbpagebrowser);
      return;
    case Control::rate:
      screenkit::openRatePage(game, "Internet connectivity is required to Rate and Review App");
      return;
  }
}

}  // namespace meriwen
