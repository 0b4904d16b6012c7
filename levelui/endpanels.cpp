// The end-of-level panels' shared parts: the touch handler of every level button, the slide-out
// that leaves the level's screen, the game-over panel, and the panels' part of a scenario dump.
// The level-completed celebration and its tally live in endpanelcompleted.cpp.
//
// Sections: [buttons] [slide-out] [game over] [dump]
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr plat::Color kWhite{1, 1, 1, 1};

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

plat::DisplayRef Level::panelbutton(const std::string& image, const std::string& id, double x,
                                    double y) {
  auto b = rt.display.newImage(endPanelGroup, image, 45, 45);
  b->x = x;
  b->y = y;
  b->id = id;
  b->type = "button";
  b->touchListener = [this](const plat::TouchEvent& e) { return onpanelbutton(e); };
  return b;
}

bool Level::onpanelbutton(const plat::TouchEvent& e) {
  const plat::DisplayRef button = e.target;
  if (!button) return true;
  if (e.phase == plat::TouchPhase::began) {
    rt.touch.setFocus(button, e.id);
    button->xScale = button->yScale = 1.2;
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  rt.touch.setFocus(nullptr, e.id);
  button->xScale = button->yScale = 1;
  if (e.phase == plat::TouchPhase::cancelled) return true;

  KeySound& ks = *game.keysound;
  const std::string id = button->id;
  if (id == "settings") {
    ks.select();
    if (button->alpha > 0.5 && board.levelstatus.status == Status::playing) {
      game.go(Destination::leveloptions, button);
    }
  } else if (id == "fb") {
    openSocialPage(game);
  } else if (id == "review") {
    ks.select();
    openRatePage(game);
  } else if (id == "restart" || id == "nextlevel") {
    ks.select();
    const std::string mode = board.levelstatus.levelmode;
    const int next = board.levelstatus.levelid + (id == "nextlevel" ? 1 : 0);
    slideout([this, mode, next] { jumpstart(mode, next); });
  } else if (id == "home") {
    ks.select();
    slideout([this] {
      free();
      game.go(Destination::mainscreen);
    });
  } else if (id == "level") {
    ks.select();
    slideout([this] {
      free();
      game.go(Destination::modechooser);
    });
  } else if (id == "promote" || id == "closepromote") {
    if (auto action = button->exec) action();
  } else if (id == "objective_close") {
    ks.select();
    button->id.clear();  // a second tap on the play button matches nothing
    if (auto action = button->exec) action();
  }
  return true;
}

// [SECTION] slide-out

void Level::slideout(std::function<void()> next) {
  // One way out: a second button pressed while the screen slides away does nothing.
  if (endPanelGroup->fields.getBool("leaving")) return;
  endPanelGroup->fields.set("leaving", true);
  hud.settings()->isVisible = false;
  auto slide = [this](const plat::GroupRef& g, double y, std::function<void()> done) {
    plat::TweenSpec s;
    s.time = 300;
    s.y = y;
    s.onComplete = std::move(done);
    panelTweens.add(rt.tweens.to(g, std::move(s)));
  };
  slide(boardContainer, -600, nullptr);
  slide(endPanelGroup, 800, nullptr);
  slide(hud.settings(), 800, nullptr);
  slide(hud.group(), 800, std::move(next));
}

// [SECTION] game over

void Level::showgameover(const std::string& reason) {
  game.xad->Prepare();
  stopclocks();
  if (!flow.gameover()) return;
  gameoverpanel(reason);
}

void Level::gameoverpanel(const std::string& reason) {
  rt.touch.setFocus(nullptr);
  KeySound& ks = *game.keysound;
  ks.gameover();
  ks.plank();

  GameConfig& gc = *game.gameconfig;
  const plat::GroupRef& p = endPanelGroup;
  p->fields.set("kind", std::string("gameover"));
  p->x = 160;
  p->y = 240;
  rt.display.newImage(p, "menubacklevel.png", 300, 300);
  gc.bitmapTextColor(p, "FONT2", reason, 0, -100, 0.5, kWhite);
  gc.bitmapTextColor(
      p, "FONT1",
      board.levelstatus.levelmodelabel + " L-" + std::to_string(board.levelstatus.levelid), 10, -30,
      0.6, kWhite);
  // The score as the ticker last showed it: awards still on their way are not counted.
  auto score =
      gc.bitmapTextColor(p, "FONT1", "SCORE : " + GameConfig::comma_value(board.levelstatus.score),
                         10, 10, 0.6, kWhite);
  score->fields.set("score", true);
  rt.display.newLine(p, -140, 80, 140, 80);
  panelbutton("homebtn.png", "home", -80, 115);
  panelbutton("btnlevel.png", "level", -25, 115);
  panelbutton("btnrestart.png", "restart", 30, 115);
  panelbutton("fblike.png", "fb", 85, 115);
  gc.popdown(panelTweens, p);
}

// [SECTION] dump

void Level::dumpPanels(nlohmann::json& out) const {
  nlohmann::json panel;
  const std::string kind = endPanelGroup->fields.getString("kind");
  panel["kind"] = kind.empty() ? nlohmann::json(nullptr) : nlohmann::json(kind);
  nlohmann::json rows = nlohmann::json::array();
  nlohmann::json buttons = nlohmann::json::array();
  for (const plat::DisplayRef& c : endPanelGroup->children()) {
    if (c->fields.has("row")) {
      rows.push_back({{"text", c->fields.getString("row")},
                      {"points", c->fields.getInt("points")},
                      {"y", c->y}});
    } else if (c->type == "button") {
      buttons.push_back({{"id", c->id}, {"x", c->x}, {"y", c->y}});
    } else if (c->fields.getBool("score")) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) panel["score"] = t->text();
    }
  }
  panel["rows"] = rows;
  panel["buttons"] = buttons;
  out["panel"] = panel;

  const LevelProgress progress = game.gameconfig->openLevelMenuStats();
  nlohmann::json entry(nullptr);
  if (auto m = progress.find(board.levelstatus.levelmode); m != progress.end()) {
    if (auto e = m->second.find(std::to_string(board.levelstatus.levelid)); e != m->second.end()) {
      entry = {{"score", e->second.score}, {"unlocked", e->second.unlocked}};
    }
  }
  out["progress"] = entry;
}

}  // namespace meriwen
