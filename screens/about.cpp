// The about screen: its card, its links and their alerts, the drop-in and the two ways out.
#include "screens/about.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kWhite{1, 1, 1, 1};
}  // namespace

About::About(Game& g) : game(g), tweens_(g.rt.tweens), keys_(g.rt.keyListeners) {}

About::~About() {
  // Cancelled before the group goes, since completions started here capture `this`.
  tweens_.cancelAll();
  if (group_) group_->removeSelf();
}

void About::display() {
  // Clears what an earlier call left and makes the empty group that everything below is added to,
  // so calling this twice does not stack two cards.
  free();
  keys_.set([this](const plat::KeyEvent& e) { return onKey(e); });
  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  AppConfig& cfg = gc.getAppConfig();

  auto dim = d.newRect(group_, 160, 240, 800, 880);
  dim->setFillColor(0, 0, 0);
  dim->alpha = 0.01;
  dim_ = dim;
  auto card = d.newImage(group_, "menuback.png", 300, 400);
  card->x = 160;
  card->y = 240;
  card->alpha = 0.95;
  // These stay set for as long as the overlay is up. `free()` does not touch them; `close()` is
  // what clears them.
  cfg.modaled = true;
  cfg.modaledwindow = Overlay::about;

  // Every text inside the card's dashed border, scaled down where a long address would not be.
  const plat::Bounds room = plat::Bounds::of(23, 52, 297, 426);
  auto text = [&](const std::string& s, double y, double scale) {
    auto t = gc.bitmapTextColor(group_, "FONT1", s, 160, y, scale, kWhite);
    plat::fitTextInside(*t, room);
    return t;
  };
  std::vector<std::pair<plat::DisplayRef, Control>> controls;
  // A text on a button picture. It only notes which control it is; the listeners are attached in
  // one pass once the layout is done.
  auto backed = [&](const std::string& s, double x, double y, const std::string& id, Control what) {
    auto t = gc.bitmapTextColor(group_, "FONT1", s, x, y, 0.35, kWhite);
    t->setBackground(d.texture("game_button.png"), 14, 14, 1, 28, 28);
    plat::fitTextInside(*t, room);
    t->id = id;
    controls.emplace_back(t, what);
    return t;
  };
  // Without a control the picture is decoration: it gets no listener from the pass at the end.
  auto icon = [&](const std::string& name, double w, double h, double x, double y,
                  const std::string& id, std::optional<Control> what) {
    auto img = d.newImage(group_, name, w, h);
    img->x = x;
    img->y = y;
    img->id = id;
    if (what) controls.emplace_back(img, *what);
    return img;
  };
  text(cfg.title + " V" + cfg.appversion, 65, 0.5);
  text(cfg.company, 80, 0.5);
  text("EXERCISE YOUR BRAIN", 97, 0.35);
  backed("DEV PAGE : " + cfg.url, 160, 140, "website", Control::website);
  if (cfg.showotherapp) {
    backed("CHECK OUT OTHER APPS BY KESTRANO", 160, 170, "otherapp", Control::otherapp);
  }
  if (cfg.showratelink) backed("REVIEW AND RATE " + cfg.title, 160, 200, "rate", Control::rate);
  text("SUPPORT : " + cfg.email, 230, 0.35);
  auto rule = d.newLine(group_, 20, 390, 300, 390);
  rule->setStrokeColor(1, 1, 1);
  rule->strokeWidth = 1;
  backed("LIKE US", 75, 410, "fb", Control::fb);
  // Shares its id and control with the label beside it, so a touch on either opens the same page.
  icon("fblike.png", 30, 30, 125, 410, "fb", Control::fb);
  icon("twit.png", 30, 30, 185, 410, "twit", Control::twit);
  icon("kestrano2.png", 50, 30, 255, 410, "", std::nullopt);
  icon("exit.png", 25, 27, 300, 50, "mainmenu", Control::mainmenu);

  // Fades the backdrop in from the 0.01 set above while the card drops.
  tweens_.add(game.rt.tweens.to(dim, {.time = 500, .alpha = 0.8}));
  gc.popdown(tweens_, group_);

  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    // The promotion gets its listener here rather than through `controls`. There may be none to
    // show, hence the test before animating it.
    auto promo = pr.parseObj(group_, 160, 320, listener(Control::promotion));
    if (promo) gc.popdot(tweens_, promo);
  }
  for (const auto& [c, what] : controls) c->touchListener = listener(what);
  keys_.focusOn(game.rt.focus, {group_});
}

// Returns the overlay to an empty state: no key handler, a fresh group, no running tweens, and no
// references to the old objects. `display()` relies on this to start over.
void About::free() {
  keys_.remove();
  game.gameconfig->groupClean(group_);
  group_ = game.rt.display.newGroup();
  tweens_.cancelAll();
  dim_.reset();
  pressed_.reset();
}

void About::close() {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  cfg.modaled = false;
  // Cleared only while it still names this screen, so a value that another overlay has put there
  // meanwhile survives.
  if (cfg.modaledwindow == Overlay::about) cfg.modaledwindow = Overlay::none;
  free();
}

// The control is captured with the listener, so `onTouch` never has to work it out from the
// display id, which two objects may share.
plat::TouchListener About::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

// A press grows the control and remembers it weakly; a release shrinks it, plays the sound and
// acts; a cancelled touch only shrinks it. Every path returns true, including moves and events
// without a target.
bool About::onTouch(const plat::TouchEvent& e, Control what) {
  if (!e.target) return true;
  plat::DisplayObject& c = *e.target;
  if (e.phase == plat::TouchPhase::began) {
    screenkit::grow(c);
    pressed_ = e.target;
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  // No focus is taken: a press that slid onto another control leaves the first one grown
  // unless it is put back here too.
  if (auto p = pressed_.lock()) screenkit::restore(*p);
  pressed_.reset();
  // The release may land on a different control from the press, so the one under it is put back as
  // well. When both are the same object it is simply restored twice.
  screenkit::restore(c);
  if (e.phase == plat::TouchPhase::cancelled) return true;
  game.keysound->select();
  act(c, what);
  return true;
}

void About::act(const plat::DisplayObject& c, Control what) {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  switch (what) {
    case Control::mainmenu:
      // The backdrop is in the same group and would slide up with the card, baring the lower part
      // of the screen, so it is hidden first.
      if (dim_) dim_->isVisible = false;
      // Started on `tweens_`, so that `free()` cancels a slide still under way. Showing the screen
      // again in those 200 ms therefore does not end in a late `close()` of the new card.
      plat::Sequence(game.rt.tweens, group_)
          .to({.time = 200, .y = -600.0})
          .call([this] { close(); })
          .start(tweens_);
      return;
    case Control::fb:
      screenkit::openOnline(game, cfg.fbpage,
                            "Internet connectivity is required to go to App's FaceBook Page",
                            cfg.fbpagebrowser);
      return;
    case Control::website: {
      // Works on a copy, so the configured address keeps its spelling for the button text. The
      // `unsigned char` parameter matters: `std::tolower` is undefined for negative values, which
      // a plain `char` above 127 can have.
      std::string url = cfg.url;
      std::transform(url.begin(), url.end(), url.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      screenkit::openOnline(game, url, "Internet connectivity is required to go to App's Website");
      return;
    }
    case Control::otherapp:
      screenkit::openOnline(game, cfg.otherappurl,
                            "Internet connectivity is required to see Kestrano' Apps");
      return;
    case Control::rate:
      screenkit::openRatePage(game, "Internet connectivity is required to Rate and Review App");
      return;
    case Control::twit:
      screenkit::openOnline(game, cfg.tpage,
                            "Internet connectivity is required to go to App's Twitter Page");
      return;
    case Control::promotion:
      // Called through a copy, so the function outlives its object should the action take the
      // promotion off the screen.
      if (auto action = c.exec) action();
      return;
  }
}

// Takes only the release of the back key and leaves other keys to others. It closes without the
// slide, and `free()` inside `close()` cancels one already running.
bool About::onKey(const plat::KeyEvent& e) {
  if (!screenkit::isBackRelease(e)) return false;
  close();
  return true;
}

}  // namespace meriwen
