// The how-to pages: the frame, paging both ways, the drop-in and the two ways out.
#include "screens/howto.h"

#include "screens/howtotext.h"

#include "app/gameconfig.h"
#include "effects/particles.h"
#include "modules/game.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kWhite{1, 1, 1, 1};
}  // namespace

HowTo::HowTo(Game& g)
    : game(g), tweens_(g.rt.tweens), timers_(g.rt.timers), keys_(g.rt.keyListeners) {}

// Removing the group takes the buttons off the stage along with their listeners, which hold
// `this`. free() would not do here, because it ends by making a new group.
HowTo::~HowTo() {
  tweens_.cancelAll();
  timers_.cancelAll();
  if (group_) group_->removeSelf();
}

// Builds the overlay in the empty group that free() leaves behind. free() has to come before the
// `modaled` lines, because on a reopening it clears those very flags.
void HowTo::show() {
  free();
  keys_.set([this](const plat::KeyEvent& e) { return onKey(e); });
  AppConfig& cfg = game.gameconfig->getAppConfig();
  cfg.modaled = true;
  cfg.modaledwindow = Overlay::howto;
  page_ = 1;
  game.particles->stopsnow();

  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  // The group's origin is the frame's centre, so children are placed around zero: with the group
  // at rest, a button at y 215 lands at 240 + 215 = 455.
  group_->x = 160;
  group_->y = 240;
  auto dim = d.newRect(group_, 0, 0, 800, 880);
  dim->setFillColor(0, 0, 0);
  dim->alpha = 0.8;
  auto frame = d.newRect(group_, 0, 0, 300, 460);
  frame->setFillColor(0, 0, 0);
  frame->setStrokeColor(1, 1, 1);
  frame->strokeWidth = 2;
  title_ = gc.bitmapTextColor(group_, "FONT1", "", -10, -214, 0.43, kWhite);
  auto button = [&](const std::string& label, double x, const std::string& id, Control what) {
    auto b = gc.bitmapTextColor(group_, "FONT1", label, x, 215, 0.5, kWhite);
    b->setBackground(d.texture("game_button.png"), 16, 16, 1, 16, 16);
    plat::fitTextInside(*b, plat::Bounds::of(-147, -227, 147, 227));  // inside the frame's line
    b->id = id;
    b->touchListener = listener(what);
    return b;
  };
  next_ = button("NEXT", 115, "next", Control::next);
  previous_ = button("PREVIOUS", -90, "back", Control::previous);
  auto close = d.newImage(group_, "exit.png", 25, 27);
  close->x = 140;
  close->y = -217;
  close->id = "mainmenu";
  close->touchListener = listener(Control::close);

  // Needs the title and both paging buttons to exist, since showPage() writes to all three without
  // a check.
  showPage(1);
  gc.popdown(tweens_, group_);
  keys_.focusOn(game.rt.focus, {group_});
}

// Swaps the page in place while the frame and the buttons stay. It does not check `n` itself: its
// callers keep it from 1 to kPages.
void HowTo::showPage(int n) {
  page_ = n;
  title_->setText("HOW TO PLAY - PAGE " + std::to_string(n) + " OF " + std::to_string(kPages));
  if (image_) game.gameconfig->groupClean(image_);
  auto page = game.rt.display.newGroup(group_);
  game.rt.display.newImage(page, pageImage(n), 300, 400);
  // A page beyond the end of the list keeps its bare picture: with 20 entries, page 21 draws no
  // lines, and `n - 1` stays a valid index.
  if (const HowToTexts* t = texts(); t && n <= static_cast<int>(t->pages.size())) {
    drawHowToLines(game.rt.display, page, t->pages[static_cast<size_t>(n - 1)], t->ink, t->ascent);
  }
  image_ = page;
  next_->isVisible = n < kPages;
  previous_->isVisible = n >= 2;
}

const HowToTexts* HowTo::texts() {
  if (!textsRead_) {
    // Set before the attempt, so a failure is logged once and not tried again at every page turn.
    textsRead_ = true;
    std::string why = "cannot be read";
    const auto text = game.rt.files.read(kHowToTextsFile, plat::BaseDir::resource);
    auto t = std::make_unique<HowToTexts>();
    if (text && readHowToTexts(*text, *t, why)) {
      texts_ = std::move(t);
    } else {
      game.rt.log.error(std::string(kHowToTextsFile) + ": " + why +
                        "; the how-to pages are shown without their texts");
    }
  }
  return texts_.get();
}

void HowTo::close() {
  // The overlay still counts as open during the slide: close() leaves the keys and the `modaled`
  // flag alone, and free() in the callback releases them.
  plat::Sequence(game.rt.tweens, group_)
      .to({.time = 200, .y = -400.0})
      .call([this] {
        free();
        game.particles->letitsnow();
      })
      .start(tweens_);
}

void HowTo::free() {
  // Asked before keys_.remove(), which ends the open state. show() also calls free() while closed,
  // and then flags set by another overlay must stay.
  if (keys_.active()) {
    AppConfig& cfg = game.gameconfig->getAppConfig();
    cfg.modaled = false;
    if (cfg.modaledwindow == Overlay::howto) cfg.modaledwindow = Overlay::none;
  }
  keys_.remove();
  game.gameconfig->groupClean(group_);
  tweens_.cancelAll();
  timers_.cancelAll();
  group_ = game.rt.display.newGroup();
  title_.reset();
  next_.reset();
  previous_.reset();
  image_.reset();
}

plat::TouchListener HowTo::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

bool HowTo::onTouch(const plat::TouchEvent& e, Control what) {
  if (!e.target) return true;
  plat::DisplayObject& c = *e.target;
  if (e.phase == plat::TouchPhase::began) {
    game.rt.touch.setFocus(e.target, e.id);
    screenkit::grow(c);
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  game.rt.touch.setFocus(nullptr, e.id);
  screenkit::restore(c);
  // The size is restored above for both endings; a cancelled touch stops here without sound or
  // action.
  if (e.phase == plat::TouchPhase::cancelled) return true;
  game.keysound->select();
  switch (what) {
    case Control::next:
      if (page_ + 1 <= kPages) showPage(page_ + 1);
      break;
    case Control::previous:
      if (page_ > 1) showPage(page_ - 1);
      break;
    case Control::close:
      close();
      break;
  }
  return true;
}

bool HowTo::onKey(const plat::KeyEvent& e) {
  if (!screenkit::isBackRelease(e)) return false;
  free();
  return true;
}

}  // namespace meriwen
