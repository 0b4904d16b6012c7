// The level's HUD and its objectives panel, one part of the level's picture (the level owns
// it): the header strip with the mode and level, the settings button, the eleven counter boxes
// and what they show, the objectives panel that opens every level and drops the board in when
// it closes, the score ticker, the level timer, and the level's "back" and "menu" keys. It reads
// the rules through `const Board&` and moves the shown score through the flow; what it asks of
// the level goes through `Calls`.
//
// Files: hud.cpp (header, boxes, counters, clocks, keys), objectives.cpp (the panel, the drop).
//
// Sections: [groups] [boxes] [values] [clocks] [objectives]
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/typecast.h"
#include "engine/board.h"
#include "engine/flow.h"
#include "platform/bitmapfont.h"
#include "platform/runtime.h"

namespace meriwen {

class Game;

// The board's groups the level's panels move: the container that waits above the screen while
// the objectives panel is up, and the three layers it holds. They refer to the owner's members,
// which the owner fills with new groups whenever a level is freed.
struct BoardGroups {
  const plat::GroupRef& container;
  const plat::GroupRef& pulp;
  const plat::GroupRef& candy;
  const plat::GroupRef& lace;
};

class Hud {
 public:
  // The eleven boxes in their stacking order.
  enum Box {
    kScoreBox,
    kTimeBox,
    kMovesBox,
    kCarrotBox,
    kScoreCapBox,
    kPulpBox,
    kNetBox,
    kChickBox,
    kStarBox,
    kBunnyBox,
    kEggBox,
    kBoxCount
  };
  // What the HUD asks of the level that owns it.
  struct Calls {
    std::function<void()> second;      // a second of the level timer has passed
    std::function<void()> stopclocks;  // the shown score has reached the final award
    std::function<void()> startplay;   // the objectives panel has gone: play starts
    plat::TouchListener button;        // the level buttons' shared handler
  };
  Hud(Game& game, const Board& board, Flow& flow, BoardGroups boardGroups, Calls calls);
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // [groups] ----------------------------------------------------------------------------------
  // New empty groups in their stacking order (header, objectives, boxes, settings, HUD), and
  // the work lists emptied: at the level's start and whenever a level is freed.
  void creategroups();
  // Cancels the panel's tweens and both clocks (the level is being freed).
  void free();
  const plat::GroupRef& group() const { return hudGroup_; }
  const plat::GroupRef& settings() const { return settingsGroup_; }
  const plat::GroupRef& header() const { return headerGroup_; }
  const plat::GroupRef& objectives() const { return objectivesGroup_; }
  const plat::GroupRef& box(Box b) const { return boxes_[b]; }
  const std::array<plat::GroupRef, kBoxCount>& boxes() const { return boxes_; }
  // The HUD's handler of the device's "back" and "menu" keys.
  bool onkey(const plat::KeyEvent& e);

  // [boxes] -----------------------------------------------------------------------------------
  // The settings button, the header and the boxes.
  void build();
  // Lays out the boxes the level has, with the values the level start gives them (a box built
  // again keeps the score, time and moves it showed).
  void buildboxes();
  // The counters the objectives' boxes show.
  struct Counts {
    int jellycount, jellynumber, ingdone, carrots, netcount, netnumber, wormcount, wormnumber,
        bearcount, bearnumber, eggcount, egg, keyholecount;
  };
  Counts counts() const;
  // After a board was laid over one whose counters were `before`: the boxes of its objectives
  // and their counters.
  void relaid(const Counts& before);

  // [values] ----------------------------------------------------------------------------------
  // A box's value text (its second child), or null when the level has no such box.
  std::shared_ptr<plat::BitmapText> value(Box b) const;
  void setvalue(Box b, const std::string& text);
  void showpulpcount();
  void showchickcount();
  void shownetcount();
  void showbunnycount();
  void showeggcount();
  void showmovesleft();
  void showcarrotcount();
  void showstarcount(const std::string& text);
  void showtimeleft(const std::string& text);

  // [clocks] ----------------------------------------------------------------------------------
  // The 20 ms score ticker, started afresh; `big` is the completed panel's big score, if any.
  void startticker(const std::shared_ptr<plat::BitmapText>& big = nullptr);
  // One step of the score ticker.
  void tickscore(const std::shared_ptr<plat::BitmapText>& big = nullptr);
  // The level timer (1000 ms, the `second` call) pauses and resumes with the options panel.
  void pausetimer() { levelTimer_.pause(); }
  void resumetimer() { levelTimer_.resume(); }
  // Both clocks stop.
  void stoptimers();
  // The settings button dims: the level has ended and it does nothing any more.
  void dimsettings() { settingsGroup_->alpha = 0.5; }
  const plat::TimerHandle& ticker() const { return scoreTicker_; }
  const plat::TimerHandle& timer() const { return levelTimer_; }

  // [objectives] ------------------------------------------------------------------------------
  // The panel that opens every level, the board waiting above the screen.
  void showobjectives();
  // The board drops to its resting height and bounces, the HUD fades in, then the level timer
  // starts (play has started).
  void dropboard();
  // The panel, the board's drop or the HUD's fade is still moving.
  bool moving() const { return tweens_.size() > 0; }

 private:
  plat::BitmapText* text(Box b) const;
  // The play button's action: the panel rises, drops away, is destroyed, and play starts.
  void closeobjectives(plat::Group& panel, const std::weak_ptr<plat::DisplayObject>& play);
  void starttimer();

  Game& game_;
  plat::Runtime& rt_;
  const Board& board_;
  Flow& flow_;
  BoardGroups boardGroups_;
  Calls calls_;
  plat::GroupRef headerGroup_, objectivesGroup_;
  std::array<plat::GroupRef, kBoxCount> boxes_;
  plat::GroupRef settingsGroup_, hudGroup_;
  plat::TweenList tweens_;         // the objectives panel's, the board's drop, the HUD's fade
  plat::TimerHandle levelTimer_;   // 1000 ms, the `second` call
  plat::TimerHandle scoreTicker_;  // 20 ms, `tickscore`
  // The boxes' value texts, found without a `dynamic_cast` each.
  mutable TypeCast<plat::BitmapText> texts_;
};

}  // namespace meriwen
