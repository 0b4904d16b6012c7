// The local ad stand-in: its events on the frame clock, the full-screen test card and the
// banner strip.
#include "platform/localads.h"

#include <algorithm>

#include "platform/runtime.h"

namespace plat {

namespace {
// Every type but the exact text "banner" counts as full screen, so an unknown or empty type gets
// the card as well.
bool fullScreenType(const std::string& type) { return type != "banner"; }
}  // namespace

LocalAdPlugin::LocalAdPlugin(Runtime& rt, LocalAdSettings settings)
    : rt_(rt), settings_(std::move(settings)), events_(rt.timers) {}

// The timers and the key listener hold `this`, so they must go before the object does. With no ad
// up `keyListener_` is 0, an id no listener has. The ad listener gets no "closed" from here.
LocalAdPlugin::~LocalAdPlugin() {
  events_.cancelAll();
  rt_.keyListeners.remove(keyListener_);
  if (fullScreen_) fullScreen_->removeSelf();
  if (banner_) banner_->removeSelf();
}

void LocalAdPlugin::emitLater(double delayMs, AdEvent ev) {
  // A timer is never due in the frame it was made: even "at once" answers come a frame later,
  // as a real network's would.
  events_.add(rt_.timers.performWithDelay(delayMs, [this, ev = std::move(ev)] {
    // A type counts as loaded only once its event is delivered, and is noted before the listener
    // runs, so the listener can call `show` at once. Loading a type twice leaves one entry.
    if (ev.phase == "loaded" &&
        std::find(loaded_.begin(), loaded_.end(), ev.type) == loaded_.end()) {
      loaded_.push_back(ev.type);
    }
    if (listener_) listener_(ev);
  }));
}

void LocalAdPlugin::init(const std::string& appId, bool testMode, AdListener listener) {
  // A second call, or an empty app id, is dropped without an event. The flag is set at once, so
  // `load` works even before "init" has been delivered.
  if (initialised_ || appId.empty()) return;
  initialised_ = true;
  testMode_ = testMode;
  listener_ = std::move(listener);
  emitLater(0, AdEvent{"init", ""});
}

void LocalAdPlugin::load(const std::string& type, const std::string& adUnitId) {
  if (!initialised_) return;
  const auto& f = settings_.failing;
  // The outcome is fixed when the load is asked for: settings changed during the delay don't alter
  // it. With `failing` = {"banner"}, a banner load fails and an "interstitial" one with a unit id
  // succeeds.
  const bool fails = adUnitId.empty() || std::find(f.begin(), f.end(), type) != f.end() ||
                     std::find(f.begin(), f.end(), "all") != f.end();
  emitLater(std::max(0, settings_.loadDelayMs), AdEvent{fails ? "failed" : "loaded", type});
}

bool LocalAdPlugin::isLoaded(const std::string& type) const {
  return std::find(loaded_.begin(), loaded_.end(), type) != loaded_.end();
}

void LocalAdPlugin::show(const std::string& type) {
  if (!initialised_) return;
  if (!isLoaded(type)) {
    emitLater(0, AdEvent{"failed", type});
    return;
  }
  if (fullScreenType(type)) {
    // This must come before the erase: a `show` refused because an ad is up keeps its loaded entry
    // for later.
    if (fullScreen_) return;    // one at a time
    std::erase(loaded_, type);  // an ad is shown once
    showFullScreen(type);
  } else if (!banner_) {
    // A banner stays in `loaded_`, so after `hide` it can be shown again without another load.
    showBanner();
  }
}

void LocalAdPlugin::hide() {
  if (banner_) banner_->removeSelf();
  banner_.reset();
}

void LocalAdPlugin::showFullScreen(const std::string& type) {
  Display& d = rt_.display;
  fullScreenType_ = type;
  fullScreen_ = d.newGroup(d.overlay());
  // The card takes the whole screen: nothing beneath it can be touched while it is up.
  auto back = d.newRect(fullScreen_, 160, 240, 2000, 2000);
  back->setFillColor(0.07f, 0.08f, 0.12f, 0.97f);
  back->touchListener = [](const TouchEvent&) { return true; };
  auto card = d.newRoundedRect(fullScreen_, 160, 240, 260, 320, 18);
  card->setFillGradient(Color{0.98f, 0.86f, 0.42f, 1}, Color{0.93f, 0.47f, 0.33f, 1});
  card->setStrokeColor(1, 1, 1, 0.85f);
  card->strokeWidth = 3;
  // A tap on the card reports "clicked" but leaves the ad up.
  card->touchListener = [this](const TouchEvent& e) {
    if (e.phase == TouchPhase::ended && listener_) listener_(AdEvent{"clicked", fullScreenType_});
    return true;
  };
  auto big = d.newText(fullScreen_, testMode_ ? "TEST AD" : "AD", 160, 170, 34);
  big->setFillColor(0.2f, 0.1f, 0.25f);
  auto kind = d.newText(fullScreen_, type, 160, 215, 16);
  kind->setFillColor(0.3f, 0.15f, 0.3f);
  auto note =
      d.newText(fullScreen_, "A stand-in for the ad network: no real ad is fetched or shown.", 160,
                280, 13, 0, 210);
  note->setFillColor(0.25f, 0.15f, 0.25f);

  // The close button, top right.
  GroupRef closeButton = d.newGroup(fullScreen_);
  closeButton->x = 286;
  closeButton->y = 34;
  closeButton->id = "adclose";
  auto disc = d.newCircle(closeButton, 0, 0, 16);
  disc->setFillColor(1, 1, 1, 0.95f);
  disc->setStrokeColor(0.2f, 0.2f, 0.25f);
  disc->strokeWidth = 2;
  // The two strokes of the cross: 1 runs from (-6, -6) to (6, 6), -1 from (-6, 6) to (6, -6).
  for (const double s : {1.0, -1.0}) {
    auto stroke = d.newLine(closeButton, -6, -6 * s, 6, 6 * s);
    stroke->setStrokeColor(0.2f, 0.2f, 0.25f);
    stroke->strokeWidth = 3;
  }
  // The button owns this closure; a strong reference in it would be a cycle that keeps the button
  // alive.
  std::weak_ptr<Group> weak = closeButton;
  closeButton->touchListener = [this, weak](const TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return true;
    if (e.phase == TouchPhase::began) {
      rt_.touch.setFocus(self, e.id);
    } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
      rt_.touch.setFocus(nullptr, e.id);
      // A release outside the button, or a cancelled touch, leaves the ad open.
      if (e.phase == TouchPhase::ended && self->contentBounds().contains(e.x, e.y)) close();
    }
    return true;
  };
  // The keys' focus is on its close button (and nowhere beneath); the device's back key closes
  // it too; every other key is kept from the game beneath.
  focus_.emplace(rt_.focus, true);
  focus_->set({closeButton});
  keyListener_ = rt_.keyListeners.addFirst([this](const KeyEvent& e) {
    // `close` removes this listener while it runs, which works because the key dispatch calls a
    // copy of the function.
    if (e.keyName == "back" && e.phase == KeyPhase::up) close();
    return true;
  });
}

void LocalAdPlugin::close() {
  if (!fullScreen_) return;
  fullScreen_->removeSelf();
  fullScreen_.reset();
  focus_.reset();
  rt_.keyListeners.remove(keyListener_);
  keyListener_ = 0;
  // The type is copied before it is cleared, and the listener is called last, with all the ad's
  // state reset, so it may show another ad from within "closed".
  const std::string type = fullScreenType_;
  fullScreenType_.clear();
  if (listener_) listener_(AdEvent{"closed", type});
}

// Unlike the full-screen card, the banner takes neither keys nor their focus.
void LocalAdPlugin::showBanner() {
  Display& d = rt_.display;
  banner_ = d.newGroup(d.overlay());
  auto strip = d.newRect(banner_, 160, 25, 320, 50);
  strip->setFillGradient(Color{0.2f, 0.24f, 0.36f, 1}, Color{0.1f, 0.12f, 0.2f, 1});
  strip->touchListener = [this](const TouchEvent& e) {
    if (e.phase == TouchPhase::ended && listener_) listener_(AdEvent{"clicked", "banner"});
    return true;
  };
  auto label = d.newText(banner_, testMode_ ? "TEST BANNER AD" : "BANNER AD", 160, 25, 15);
  label->setFillColor(1, 1, 1);
}

}  // namespace plat
