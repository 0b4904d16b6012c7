// The end-of-level panels' shared parts: the level's buttons and their touch handler, the
// slide-out that leaves the level's screen, the game-over panel, and the panels' part of a
// scenario dump. The level-completed celebration and its tally live in endpanelcompleted.cpp.
//
// Sections: [buttons] [groups] [slide-out] [game over] [dump]
#include "levelui/endpanels.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/gameconfig.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr double kSlideMs = 300;

constexpr std::array<std::pair<PanelButton, std::string_view>, 10> kButtonIds{{
    {PanelButton::settings, "settings"},
    {PanelButton::play, "objective_close"},
    {PanelButton::home, "home"},
    {PanelButton::level, "level"},
    {PanelButton::restart, "restart"},
    {PanelButton::nextlevel, "nextlevel"},
    {PanelButton::fb, "fb"},
    {PanelButton::review, "review"},
    {PanelButton::promote, "promote"},
    {PanelButton::closepromote, "closepromote"},
}};

// Opens the social page: the app link first, the web link when the platform cannot open it.
void openSocialPage(Game& game) {
  game.gameconfig->whenOnline([&game](bool online) {
    if (!online) {
      game.rt.alerts.show("Notification",
                          "Internet connectivity is required to go to App's FaceBook Page", {"OK"},
                          nullptr);
      return;
    }
    const AppConfig& cfg = game.gameconfig->getAppConfig();
    if (!game.rt.system().openURL(cfg.fbpage)) game.rt.system().openURL(cfg.fbpagebrowser);
  });
}

// Sends the player to the store page to rate the game. The desktop has no store pop-up of its
// own, so a Nook build opens the same page as every other.
void openRatePage(Game& game) {
  game.gameconfig->whenOnline([&game](bool online) {
    if (!online) {
      game.rt.alerts.show("Notification",
                          "Internet connectivity is required to Rate and Review App", {"OK"},
                          nullptr);
      return;
    }
    game.rt.system().openURL(game.gameconfig->getAppConfig().rateurl);
  });
}

}  // namespace

// [SECTION] buttons

std::string_view buttonid(PanelButton b) {
  for (const auto& [button, id] : kButtonIds) {
    if (button == b) return id;
  }
  return {};
}

std::optional<PanelButton> buttonnamed(std::string_view id) {
  for (const auto& [button, name] : kButtonIds) {
    if (name == id) return button;
  }
  return std::nullopt;
}

void EndPanels::panelbutton(const std::string& image, PanelButton id, double x, double y) {
  auto b = rt_.display.newImage(panelGroup_, image, 45, 45);
  b->x = x;
  b->y = y;
  b->id = std::string(buttonid(id));
  b->type = std::string(kButtonType);
  b->touchListener = [this](const plat::TouchEvent& e) { return onbutton(e); };
}

bool EndPanels::onbutton(const plat::TouchEvent& e) {
  const plat::DisplayRef button = e.target;
  if (!button) return true;
  if (e.phase == plat::TouchPhase::began) {
    rt_.touch.setFocus(button, e.id);
    button->xScale = button->yScale = 1.2;
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  rt_.touch.setFocus(nullptr, e.id);
  button->xScale = button->yScale = 1;
  if (e.phase == plat::TouchPhase::cancelled) return true;
  const std::optional<PanelButton> id = buttonnamed(button->id);
  if (!id) return true;

  KeySound& ks = *game_.keysound;
  const LevelStatus& s = board_.levelstatus;
  switch (*id) {
    case PanelButton::settings:
      ks.select();
      if (button->alpha > 0.5 && s.status == Status::playing) {
        game_.go(Destination::leveloptions, button);
      }
      break;
    case PanelButton::fb:
      openSocialPage(game_);
      break;
    case PanelButton::review:
      ks.select();
      openRatePage(game_);
      break;
    case PanelButton::restart:
    case PanelButton::nextlevel: {
      ks.select();
      const int next = s.levelid + (*id == PanelButton::nextlevel ? 1 : 0);
      slideout([this, mode = s.levelmode, next] { calls_.start(mode, next); });
      break;
    }
    case PanelButton::home:
    case PanelButton::level: {
      ks.select();
      const Destination to =
          *id == PanelButton::home ? Destination::mainscreen : Destination::modechooser;
      slideout([this, to] { calls_.leave(to); });
      break;
    }
    case PanelButton::promote:
    case PanelButton::closepromote:
      if (auto action = button->exec) action();
      break;
    case PanelButton::play:
      ks.select();
      button->id.clear();  // a second tap on the play button matches nothing
      if (auto action = button->exec) action();
      break;
  }
  return true;
}

// [SECTION] groups

EndPanels::EndPanels(Game& game, const Board& board, Flow& flow, Groups groups, Calls calls)
    : game_(game),
      rt_(game.rt),
      board_(board),
      flow_(flow),
      groups_(groups),
      calls_(std::move(calls)),
      tweens_(game.rt.tweens),
      timers_(game.rt.timers),
      captionTweens_(game.rt.tweens) {
  game_.keysound->setIntroCaption([this](const std::string& text) { showintrocaption(text); });
}

EndPanels::~EndPanels() {
  // The sound bank may outlive the level: it must not call into it afterwards.
  game_.keysound->setIntroCaption(nullptr);
}

void EndPanels::creategroups() {
  panelGroup_ = rt_.display.newGroup();
  captionGroup_ = rt_.display.newGroup();
  tweens_.clear();
  timers_.clear();
  captionTweens_.clear();
  cursor_ = 0;
  leaving_ = false;
}

void EndPanels::free() {
  tweens_.cancelAll();
  timers_.cancelAll();
  captionTweens_.cancelAll();
}

// [SECTION] slide-out

void EndPanels::slideout(std::function<void()> next) {
  // One way out: a second button pressed while the screen slides away does nothing.
  if (leaving_) return;
  leaving_ = true;
  groups_.settings->isVisible = false;
  plat::Sequence(rt_.tweens)
      .to(groups_.board.container, {.time = kSlideMs, .y = -600.0})
      .with(panelGroup_, {.time = kSlideMs, .y = 800.0})
      .with(groups_.settings, {.time = kSlideMs, .y = 800.0})
      .with(groups_.hud, {.time = kSlideMs, .y = 800.0, .onComplete = std::move(next)})
      .start(tweens_);
}

// [SECTION] game over

void EndPanels::showgameover(LostReason reason) {
  game_.xad->Prepare();
  calls_.stopclocks();
  if (!flow_.gameover()) return;
  gameoverpanel(reason);
}

void EndPanels::gameoverpanel(LostReason reason) {
  rt_.touch.setFocus(nullptr);
  KeySound& ks = *game_.keysound;
  ks.gameover();
  ks.plank();

  GameConfig& gc = *game_.gameconfig;
  const LevelStatus& s = board_.levelstatus;
  const plat::GroupRef& p = panelGroup_;
  p->fields.set("kind", std::string("gameover"));
  p->x = 160;
  p->y = 240;
  rt_.display.newImage(p, "menubacklevel.png", 300, 300);
  // White lettering with its dark outline (the glass font's grey read as disabled on the teal).
  gc.bitmapTextColor(p, "FONT1",
                     reason == LostReason::swaps ? "YOU RAN|OUT OF SWAPS." : "YOU RAN|OUT OF TIME.",
                     0, -100, 0.62, kWhite);
  gc.bitmapTextColor(p, "FONT1", s.levelmodelabel + " L-" + std::to_string(s.levelid), 10, -30, 0.6,
                     kWhite);
  // The score as the ticker last showed it: awards still on their way are not counted.
  auto score = gc.bitmapTextColor(p, "FONT1", "SCORE : " + GameConfig::comma_value(s.score), 10, 10,
                                  0.6, kWhite);
  score->fields.set("score", true);
  rt_.display.newLine(p, -140, 80, 140, 80);
  panelbutton("homebtn.png", PanelButton::home, -80, 115);
  panelbutton("btnlevel.png", PanelButton::level, -25, 115);
  panelbutton("btnrestart.png", PanelButton::restart, 30, 115);
  panelbutton("fblike.png", PanelButton::fb, 85, 115);
  gc.popdown(tweens_, p);
}

// [SECTION] dump

void EndPanels::dump(nlohmann::json& out) const {
  nlohmann::json panel;
  const std::string kind = panelGroup_->fields.getString("kind");
  panel["kind"] = kind.empty() ? nlohmann::json(nullptr) : nlohmann::json(kind);
  nlohmann::json rows = nlohmann::json::array();
  nlohmann::json buttons = nlohmann::json::array();
  for (const plat::DisplayRef& c : panelGroup_->children()) {
    if (c->fields.has("row")) {
      rows.push_back({{"text", c->fields.getString("row")},
                      {"points", c->fields.getInt("points")},
                      {"y", c->y}});
    } else if (c->type == kButtonType) {
      buttons.push_back({{"id", c->id}, {"x", c->x}, {"y", c->y}});
    } else if (c->fields.getBool("score")) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) panel["score"] = t->text();
    }
  }
  panel["rows"] = rows;
  panel["buttons"] = buttons;
  out["panel"] = panel;

  const LevelStatus& s = board_.levelstatus;
  const LevelProgress progress = game_.gameconfig->openLevelMenuStats();
  nlohmann::json entry(nullptr);
  if (auto m = progress.find(s.levelmode); m != progress.end()) {
    if (auto e = m->second.find(std::to_string(s.levelid)); e != m->second.end()) {
      entry = {{"score", e->second.score}, {"unlocked", e->second.unlocked}};
    }
  }
  out["progress"] = entry;
}

}  // namespace meriwen
