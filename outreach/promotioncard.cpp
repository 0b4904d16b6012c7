// The promotion card: an image card (the fetched image) or a text card (a light panel with a
// dark title strip and two system texts), the frame, the ribbon, the close button, and what a
// tap on the face or the close button does.
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {
constexpr double kCardW = 164, kCardH = 79;
constexpr double kPitchW = 130, kPitchH = 59;
// How much narrower a condensed face is than the bundled font.
constexpr double kCondensed = 0.82;
bool hasRibbon(const std::string& r) {
  return r == "new" || r == "hot" || r == "sale" || r == "free";
}
}  // namespace

plat::GroupRef Promotions::parseObj(const plat::GroupRef& parent, double x, double y,
                                    plat::TouchListener handler) {
  return parseImage(parent, x, y, std::move(handler));
}

plat::GroupRef Promotions::parseImage(const plat::GroupRef& parent, double x, double y,
                                      plat::TouchListener handler) {
  const auto e = entry();
  if (!parent || parent->isRemoved() || !e) return nullptr;
  plat::Runtime& rt = game.rt;
  plat::Display& d = rt.display;

  // An image card whose file is gone (or no longer an image) is not shown at all.
  if (e->show_image) {
    if (!isSafeImageName(e->image) || !rt.files.exists(e->image, plat::BaseDir::cache)) {
      return nullptr;
    }
    if (d.texture(e->image, plat::BaseDir::cache)->isPlaceholder()) {
      d.forget(e->image, plat::BaseDir::cache);
      return nullptr;
    }
  }

  plat::GroupRef card = d.newGroup(parent);
  plat::GroupRef face = d.newGroup(card);
  face->id = kFaceId;
  if (e->show_image) {
    auto img = d.newImage(face, e->image, kCardW, kCardH, plat::BaseDir::cache);
    img->x = -2;
    img->y = -2;
  } else {
    buildTextFace(face, *e);
  }
  d.newImage(face, "promoteframe.png", 176, 91);
  if (hasRibbon(e->ribbon)) {
    auto ribbon = d.newImage(face, "promote_" + e->ribbon + ".png", 58, 58);
    ribbon->x = -60;
    ribbon->y = 18;
  }

  plat::GroupRef close = d.newGroup(card);
  close->id = kCloseId;
  close->x = 83;
  close->y = -41;
  d.newImage(close, "exit.png", 25, 25);

  card->x = x;
  card->y = y;
  card->xScale = card->yScale = 0.01;
  face->touchListener = handler;
  close->touchListener = std::move(handler);
  std::weak_ptr<plat::Group> weakCard = card;
  close->exec = [this, weakCard] {
    if (auto c = weakCard.lock()) game.gameconfig->groupClean(c);
  };
  face->exec = [this] { openPromoted(); };
  return card;
}

void Promotions::buildTextFace(const plat::GroupRef& face, const PromotionRecord& e) {
  plat::Display& d = game.rt.display;
  plat::Random& random = game.rt.random;
  auto channel = [&random] { return static_cast<float>(random.random(151, 250)) / 255.0f; };
  auto panel = d.newRect(face, 0, 0, kCardW, kCardH);
  const float r = channel(), g = channel(), b = channel();
  panel->setFillColor(r, g, b);
  panel->alpha = 0.8;

  auto strip = d.newRect(face, 0, -30, kCardW, 20);
  const float grey = 150.0f / 255.0f;
  strip->setFillGradient(plat::Color{grey, grey, grey, 1}, plat::Color{0, 0, 0, 1});
  strip->alpha = 0.8;

  // The title, embossed: a light edge below and a dark one above the near-white text. The card
  // asks for a condensed face; the bundled font is wider, so its texts are drawn narrowed, and a
  // title still too wide for the strip is narrowed to fit.
  const float nearWhite = 254.0f / 255.0f;
  double narrow = kCondensed;
  for (const auto& [dy, r, g, b, a] :
       {std::tuple{1.0, 1.0f, 1.0f, 1.0f, 0.45f}, std::tuple{-1.0, 0.0f, 0.0f, 0.0f, 0.7f},
        std::tuple{0.0, nearWhite, nearWhite, nearWhite, 1.0f}}) {
    auto t = d.newText(face, e.title, 0, -30 + dy, 15);
    if (t->width() * narrow > kCardW - 8) narrow = (kCardW - 8) / t->width();
    t->xScale = narrow;
    t->setFillColor(r, g, b, a);
  }

  // The pitch fills a box of 130 × 59 points: a smaller size when it would not fit, and what
  // still does not fit is cut off at the box's foot.
  std::shared_ptr<plat::SystemText> pitch;
  for (double size = 14; size >= 10; size -= 1) {
    if (pitch) pitch->removeSelf();
    pitch = d.newText(face, e.pitch, 6, 10, size, -1, kPitchW / kCondensed);
    if (pitch->height() <= kPitchH) break;
  }
  pitch->setBox(kPitchW / kCondensed, kPitchH);
  pitch->xScale = kCondensed;
  pitch->setFillColor(1, 1, 1);
}

void Promotions::openPromoted() {
  std::weak_ptr<bool> alive = alive_;
  game.gameconfig->whenOnline([this, alive](bool online) {
    if (!alive.expired()) openPromotedOnline(online);
  });
}

void Promotions::openPromotedOnline(bool online) {
  if (!online) {
    game.rt.alerts.show("Notification", "Internet connectivity is required to open App Store",
                        {"OK"}, nullptr);
    return;
  }
  logpr();
  const auto e = entry();
  if (!e) return;
  // Only web pages and the game's own store links are opened from what the server sends. The
  // desktop has no store pop-up, so a Nook build opens the link as well.
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  if (!isPromotionLink(e->appid, {schemeOf(cfg.rateurl), schemeOf(cfg.otherappurl)})) {
    game.rt.log.warn("promotion link not opened: only web and store links are");
    return;
  }
  game.rt.system().openURL(e->appid);
}

}  // namespace meriwen
