// The title screen: building one showing, its entrance, the promotion timer, the touch and key
// handlers, and the leave through the play button.
#include "screens/mainscreen.h"

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "screens/about.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/howto.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr double kLeaveMs = 400, kFadeMs = 1000, kLogoMs = 1000;
}  // namespace

MainScreen::MainScreen(Game& g)
    : game(g),
      tweens_(g.rt.tweens),
      logoTweens_(g.rt.tweens),
      timers_(g.rt.timers),
      keys_(g.rt.keyListeners) {}

MainScreen::~MainScreen() {
  // The stage may outlive the game: nothing shown or scheduled here may call back into it.
  tweens_.cancelAll();
  // The logo's tweens have a list of their own because free() cancels tweens_ 400 ms into a leave,
  // while the logo's flight takes 1000 ms and must run on.
  logoTweens_.cancelAll();
  timers_.cancelAll();
  // Started straight from rt.timers, not through timers_, so cancelling that list does not reach
  // it.
  promotionTimer_.cancel();
  for (const auto& g : {group_, social_, logo_}) {
    if (g) g->removeSelf();
  }
}

plat::GroupRef MainScreen::getLogoGroup() {
  if (!logo_) logo_ = game.rt.display.newGroup();
  return logo_;
}

bool MainScreen::promotionPending() const { return promotionTimer_.isActive(); }

// [SECTION] showing

void MainScreen::show() {
  GameConfig& gc = *game.gameconfig;
  AppConfig& cfg = gc.getAppConfig();
  plat::Runtime& rt = game.rt;
  game.xad->Prepare();
  gc.togglejumpers(Switch::on);
  // Must come before anything is built: it drops the previous showing with its key handler and
  // promotion timer, and makes the fresh group_ and social_ that the controls below go into.
  free();
  game.particles->letitsnow();
  keys_.set([this](const plat::KeyEvent& e) { return onKey(e); });

  // The play button comes first: a promotion card pushes the screen's first child aside.
  play_ = image("playbtn.png", 90, 160, 320, "", Control::play);
  // Arms the button for one press: act() clears the type on the first release and ignores the
  // button while it is empty. Each showing makes a new button, armed again.
  play_->type = "menu";
  play_->xScale = play_->yScale = 0.01;
  // Not run on the release itself but by leave(), once the slide is over and this screen is freed.
  play_->exec = [this] { game.choosemain->show(); };

  game.promotions->initiateWhenIdle();
  // free() cancels this timer, so a screen freed within the 5 seconds never asks for a card.
  promotionTimer_ = rt.timers.after(kPromotionDelayMs, [this] { promotionDue(); });

  game.keysound->ambienceOn();

  social_->x = 280;
  social_->y = 32;
  social_->id = "fb";
  social_->touchListener = listener(Control::fb);
  auto like = rt.display.newImage(social_, "fblike.png", 27, 27);
  like->y = -10;
  gc.bitmapText(social_, "FONT1", "LIKE", 0, 10, 0.4);

  const plat::GroupRef logo = getLogoGroup();
  // A quick return can find the logo still on its way to -500; that tween would fight the slide
  // below.
  logoTweens_.cancelAll();
  logo->xScale = logo->yScale = 1;
  logo->alpha = 1;
  logo->isVisible = true;
  // leave() sets this mark and free() keeps it, so a showing that follows a leave drops the logo
  // from -300 to 0 in one second.
  if (logo->fields.getInt("canscatter") == 1) {
    logo->y = -300;
    logoTweens_.add(rt.tweens.to(logo, {.time = kLogoMs, .y = 0.0}));
  }

  // Centred on (160, 428), the panel covers x 0 to 320 and y 378 to 478. backedText() takes its
  // limits from the same numbers (x 12 to 308, y 386 to 470), so a panel moved here must be moved
  // there too.
  auto panel = rt.display.newImage(group_, "bigwhitebox3.png", 320, 100);
  panel->x = 160;
  panel->y = 428;
  const bool otherApps = cfg.showotherapp;
  auto more = backedText("MORE GAMES", 235, 450, "moregames", Control::moregames);
  auto moreEgg = image("egga.png", 30, 140, 450, "", Control::none);
  // Hidden through isVisible, not alpha, since the entrance below fades both in whether or not the
  // setting shows them.
  more->isVisible = moreEgg->isVisible = otherApps;
  speakOn_ = image("speakon.png", 30, 70, 22, "speaker", Control::speaker);
  speakOff_ = image("speakoff.png", 30, 70, 22, "speaker", Control::speaker);
  showSpeaker(cfg.soundstate);
  auto about = backedText("ABOUT", 80, 450, "about", Control::about);
  auto aboutEgg = image("eggd.png", 30, 22, 450, "", Control::none);
  auto exit = image("exit.png", 30, 30, 22, "exit", Control::exit);
  auto howto = backedText("HOW TO PLAY", 160, 410, "howto", Control::howto);
  howto->setFillColor(kWhite);
  auto howtoEgg = image("eggb.png", 30, 63, 410, "", Control::none);

  // The entrance: everything but the play button fades in, the play button pops in.
  for (const plat::DisplayRef& o : std::initializer_list<plat::DisplayRef>{
           social_, more, moreEgg, speakOn_, speakOff_, about, aboutEgg, exit, howto, howtoEgg}) {
    o->alpha = 0.01;
    tweens_.add(rt.tweens.to(o, {.time = kFadeMs, .alpha = 1.0}));
  }
  gc.popdot(tweens_, play_);
  // Has to follow keys_.set, which resets any focus, and waits until both groups hold their
  // controls.
  keys_.focusOn(rt.focus, {group_, social_});
}

std::shared_ptr<plat::Image> MainScreen::image(const std::string& name, double size, double x,
                                               double y, const std::string& id, Control what) {
  auto img = game.rt.display.newImage(group_, name, size, size);
  img->x = x;
  img->y = y;
  img->id = id;
  if (what != Control::none) img->touchListener = listener(what);
  return img;
}

std::shared_ptr<plat::BitmapText> MainScreen::backedText(const std::string& text, double x,
                                                         double y, const std::string& id,
                                                         Control what) {
  auto t = game.gameconfig->bitmapText(group_, "FONT1", text, x, y, 0.5);
  t->setBackground(game.rt.display.texture("game_button.png"), 20, 20, 1, 20, 20);
  // Inside the button box's dashed border (12 points in from its sides, 8 from top and bottom).
  plat::fitTextInside(*t, plat::Bounds::of(12, 428 - 50 + 8, 308, 428 + 50 - 8));
  t->id = id;
  t->touchListener = listener(what);
  return t;
}

void MainScreen::showSpeaker(Switch state) {
  speakOn_->isVisible = state == Switch::on;
  speakOff_->isVisible = state != Switch::on;
}

// Runs from the timer in show(). parseObj may return no card, and then the play button stays in
// the middle; with one, the button moves from x 160 to 260 to make room. versionUpdate is called
// in either case.
void MainScreen::promotionDue() {
  Promotions& pr = *game.promotions;
  if (pr.showInMainScreen()) {
    auto card = pr.parseObj(group_, 100, 315, listener(Control::promotion));
    if (card) {
      game.gameconfig->popdot(tweens_, card);
      tweens_.add(game.rt.tweens.to(play_, {.time = 500, .x = 260.0}));
    }
  }
  pr.versionUpdate();
}

void MainScreen::free() {
  keys_.remove();
  tweens_.cancelAll();
  timers_.cancelAll();
  promotionTimer_.cancel();
  GameConfig& gc = *game.gameconfig;
  gc.groupClean(social_);
  gc.groupClean(group_);
  // New empty groups replace the old ones, so from the first call on both references are set. The
  // logo group is left alone.
  group_ = game.rt.display.newGroup();
  social_ = game.rt.display.newGroup();
  speakOn_.reset();
  speakOff_.reset();
  play_.reset();
}

// [SECTION] touches and keys

plat::TouchListener MainScreen::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

bool MainScreen::onTouch(const plat::TouchEvent& e, Control what) {
  if (game.gameconfig->getAppConfig().modaled || !e.target) return true;
  plat::DisplayObject& c = *e.target;
  switch (e.phase) {
    case plat::TouchPhase::began:
      // The focus is taken per touch id; ended and cancelled both give it back and undo the
      // growth, but only ended acts.
      game.rt.touch.setFocus(e.target, e.id);
      screenkit::grow(c);
      break;
    case plat::TouchPhase::ended:
      game.keysound->select();
      game.rt.touch.setFocus(nullptr, e.id);
      screenkit::restore(c);
      act(e.target, what);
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

void MainScreen::act(const plat::DisplayRef& control, Control what) {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  switch (what) {
    case Control::none:
      return;
    case Control::promotion:
      // Closing the card brings the play button back to the middle.
      if (control->id == Promotions::kCloseId) {
        // The first child is the play button, because show() creates it before anything else in
        // the group. A press on the card's face does not come here and leaves the button aside.
        if (auto first = group_->child(0)) {
          tweens_.add(game.rt.tweens.to(first, {.time = 500, .x = 160.0}));
        }
      }
      // Works on a copy, so the function stays alive even if the action removes the card that
      // holds it.
      if (auto action = control->exec) action();
      return;
    case Control::play:
      if (control->type.empty()) return;  // a second release finds nothing to do
      control->type.clear();
      leave(control);
      return;
    case Control::speaker:
      showSpeaker(game.keysound->mute());
      return;
    case Control::about:
      game.keysound->plank();
      game.about->display();
      return;
    case Control::howto:
      game.keysound->plank();
      game.howto->show();
      return;
    case Control::moregames:
      screenkit::openOnline(game, cfg.otherappurl,
                            "Internet connectivity is required to see other Games");
      return;
    case Control::fb:
      // The social network's app may be missing: its web page then opens instead.
      screenkit::openOnline(game, cfg.fbpage,
                            "Internet connectivity is required to go to App's FaceBook Page",
                            cfg.fbpagebrowser);
      return;
    case Control::exit:
      game.exitdialog->show();
      return;
  }
}

void MainScreen::leave(const plat::DisplayRef& play) {
  plat::Runtime& rt = game.rt;
  // Moves the screen group 480 points left in 400 ms; the step after it frees the screen and then
  // opens the next. The action is copied into the capture because free() gives up play_ before it
  // runs.
  plat::Sequence(rt.tweens, group_)
      .to({.time = kLeaveMs, .x = -480.0})
      .call([this, next = play->exec] {
        free();
        if (next) next();
      })
      .start(tweens_);

  // The logo flies off the top and waits there until the screen comes back.
  const plat::GroupRef logo = getLogoGroup();
  logo->fields.set("canscatter", int64_t{1});
  logo->toFront();
  logoTweens_.cancelAll();
  logoTweens_.add(rt.tweens.to(logo, {.time = kLogoMs, .y = -500.0}));
}

bool MainScreen::onKey(const plat::KeyEvent& e) {
  if (!screenkit::isBackRelease(e)) return false;
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  if (!cfg.modaled) {
    game.exitdialog->show();
  } else if (cfg.modaledwindow == Overlay::exitbox) {
    game.exitdialog->out();
  }
  // Also reached while another overlay is open: back then does nothing here but still counts as
  // handled.
  return true;
}

}  // namespace meriwen
