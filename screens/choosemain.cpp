// The mode chooser: the tiles, their bouncing entrance, the leave and the handlers.
#include "screens/choosemain.h"

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kYellow{1, 1, 0, 1};
constexpr plat::Color kWhite{1, 1, 1, 1};
// A tile's words stand in the room right of its egg and inside the box's dashed border (7.5
// points in from the sides of the 200 by 60 box, 4.8 from the top and bottom): the caption on
// top, the description under it, each as large as its scale allows and never larger than fits.
constexpr double kTextLeft = -9, kTextRight = 141, kTextTop = -5, kTextBottom = 45;
// The caption's lower part is the font's room for descenders, which capitals leave empty: the
// description starts a little inside it.
constexpr double kCaptionOverlap = 0.2;
}  // namespace

ChooseMain::ChooseMain(Game& g)
    : game(g), tweens_(g.rt.tweens), timers_(g.rt.timers), keys_(g.rt.keyListeners) {}

ChooseMain::~ChooseMain() {
  // Stopped before the group is removed, because pending callbacks capture `this`.
  tweens_.cancelAll();
  timers_.cancelAll();
  if (group_) group_->removeSelf();
}

// The difference of two draws centres the tilt on 0 and favours small angles. For a range of 5 it
// stays within -4 to 4.
int ChooseMain::tilt(int range) {
  plat::Random& r = game.rt.random;
  const int a = static_cast<int>(r.random(1, range));
  const int b = static_cast<int>(r.random(1, range));
  return a - b;
}

void ChooseMain::show() {
  free();
  game.gameconfig->togglejumpers(Switch::off);
  keys_.set([this](const plat::KeyEvent& e) { return onKey(e); });
  game.particles->letitsnow();

  auto home = game.rt.display.newImage(group_, "homebtn2.png", 50, 50);
  home->x = 30;
  home->y = 30;
  home->id = "home";
  home->exec = [this] { game.mainscreen->show(); };
  // Home and the tiles share one control: what differs is `exec`, which `leave` runs once the
  // screen has slid away.
  home->touchListener = listener(Control::leave);
  // Tiles are numbered from 1, which sets their height: the first stands at y = 65, the second at
  // 130.
  for (size_t i = 0; i < kModes.size(); ++i) buildTile(static_cast<int>(i) + 1, kModes[i]);

  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(group_, 160, 433, listener(Control::promotion));
    if (card) card->xScale = card->yScale = 1;
  }
  // Runs after the promotion is added, so that bounces too. Only direct children are walked: a
  // tile moves as one group, not piece by piece.
  for (const plat::DisplayRef& o : group_->children()) bounceIn(o);
  keys_.focusOn(game.rt.focus, {group_});
}

void ChooseMain::buildTile(int n, const Mode& mode) {
  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  plat::GroupRef tile = d.newGroup(group_);
  tile->id = "levelchoose";
  tile->fields.set("levelmode", std::string(mode.key));
  auto box = d.newImage(tile, "bigwhitebox3.png", 200, 60);
  // Anchored at its top left, so within the tile the box spans x from -50 to 150 and y from -10 to
  // 50. The text limits above are in these same coordinates.
  box->anchorX = box->anchorY = 0;
  box->x = -50;
  box->y = -10;
  const double width = kTextRight - kTextLeft;
  auto caption =
      gc.bitmapTextColor(tile, "FONT1", mode.caption, kTextLeft, kTextTop, 0.45, kYellow, "LEFT");
  caption->anchorX = caption->anchorY = 0;
  plat::fitText(*caption, width);
  // Read after fitting, which may have lowered the scale. An unscaled height of 60 at 0.45 gives
  // 27, so the description starts at -5 + 27 × 0.8 = 16.6 and has 28.4 left above the bottom
  // limit.
  const double captionH = caption->blockHeight() * caption->scale;
  const double aboutTop = kTextTop + captionH * (1 - kCaptionOverlap);
  auto about = gc.bitmapTextColor(tile, "FONT1", mode.description, kTextLeft, aboutTop, 0.32,
                                  kWhite, "LEFT");
  about->anchorX = about->anchorY = 0;
  plat::fitText(*about, width, kTextBottom - aboutTop);
  auto egg = d.newImage(tile, mode.egg, 40, 40);
  egg->anchorX = egg->anchorY = 0;
  egg->x = -55;
  egg->y = -3;
  tile->x = 100;
  tile->y = 65.0 * n;
  tile->rotation = tilt(5);
  tile->exec = [this, key = std::string(mode.key)] {
    game.levelchoose->show(key, 1, LevelChoose::Side::right);
  };
  tile->touchListener = listener(Control::leave);
}

void ChooseMain::bounceIn(const plat::DisplayRef& o) {
  // From three times its size: small, big, smaller, bigger, home — wobbling about its tilt.
  struct Step {
    double time, scale;
    bool wobble;
  };
  static constexpr Step kSteps[] = {
      {200, 0.8, false}, {200, 1.2, true}, {75, 0.9, true}, {100, 1.1, true}, {50, 1.0, false}};
  // Taken before any step turns the object: each wobble is measured from this angle, not from the
  // previous wobble, so the turns do not add up.
  const double rest = o->rotation;
  o->xScale = o->yScale = 3;
  plat::Sequence bounce(game.rt.tweens, o);
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    const Step& s = kSteps[i];
    const double turn = s.wobble ? rest + tilt(10) : rest;
    std::optional<double> rotation;
    // The first step leaves the rotation alone, as the object is still at rest. The last one does
    // not wobble but must set it, or the object would stop at the angle of the fourth step.
    if (s.wobble || i + 1 == std::size(kSteps)) rotation = turn;
    bounce.to({.time = s.time, .xScale = s.scale, .yScale = s.scale, .rotation = rotation});
  }
  bounce.start(tweens_);
}

// Slides the whole group out, then clears this screen before running `next`, so the old tiles and
// key handler are gone by the time another screen is shown.
void ChooseMain::leave(std::function<void()> next) {
  plat::Sequence(game.rt.tweens, group_)
      .to({.time = kLeaveMs, .x = -480.0})
      .call([this, next = std::move(next)] {
        free();
        if (next) next();
      })
      .start(tweens_);
}

// Also run at the start of `show()`. It leaves a new, empty group behind, ready to be filled.
void ChooseMain::free() {
  keys_.remove();
  tweens_.cancelAll();
  timers_.cancelAll();
  game.gameconfig->groupClean(group_);
  group_ = game.rt.display.newGroup();
}

plat::TouchListener ChooseMain::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

bool ChooseMain::onTouch(const plat::TouchEvent& e, Control what) {
  if (!e.target) return true;
  const plat::DisplayRef c = e.target;
  if (e.phase == plat::TouchPhase::began) {
    c->toFront();
    // Focus ties the rest of this touch to the pressed object, so its release arrives here even if
    // the finger slid off and the object can be shrunk again.
    game.rt.touch.setFocus(c, e.id);
    c->xScale = c->yScale = 1.2;
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  // Released before the phases part ways, so a cancelled touch does not keep the focus either.
  game.rt.touch.setFocus(nullptr, e.id);
  // 1 is the resting scale that the last step of `bounceIn` leaves.
  c->xScale = c->yScale = 1;
  if (e.phase == plat::TouchPhase::cancelled) return true;
  game.keysound->select();
  switch (what) {
    case Control::leave:
      // `leave` takes its own copy of the function, needed because the object is cleared away
      // before the function is called.
      leave(c->exec);
      break;
    case Control::promotion:
      // Undoes the `toFront` of the press for this one object, putting it behind its neighbours
      // again.
      if (c->id == Promotions::kFaceId) c->toBack();
      if (auto action = c->exec) action();
      break;
  }
  return true;
}

bool ChooseMain::onKey(const plat::KeyEvent& e) {
  if (!screenkit::isBackRelease(e)) return false;
  // Takes the same slide as the home button, so both ways back clear this screen before the main
  // one is shown.
  leave([this] { game.mainscreen->show(); });
  return true;
}

}  // namespace meriwen
