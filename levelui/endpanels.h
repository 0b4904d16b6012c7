// The end of a level on screen, one part of the level's picture (the level owns it): the
// game-over panel, the completed level's celebration, panel and tally rows, the shared handler of
// every level button and the slide-out that leaves the level, the praise captions and voices and
// the intro voice's caption. It reads the rules through `const Board&`, has the flow end the
// level and count the tally, and asks the level for the rest through `Calls`.
//
// Files: endpanels.cpp (buttons, slide-out, game over, dump), endpanelcompleted.cpp (the
// celebration, the panel, the tally), praise.cpp (praise), introcaption.cpp (the intro caption).
//
// Sections: [buttons] [groups] [panels] [praise and captions]
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/names.h"
#include "engine/board.h"
#include "engine/flow.h"
#include "levelui/hud.h"
#include "modules/game.h"
#include "platform/bitmapfont.h"
#include "platform/runtime.h"

namespace meriwen {

// [buttons] -------------------------------------------------------------------------------------
// The level's buttons, each by the identifier its display object carries (and a scenario dump
// shows): the settings button, the objectives panel's play button, the end panels' buttons and
// the promotion card's.
enum class PanelButton : uint8_t {
  settings,
  play,
  home,
  level,
  restart,
  nextlevel,
  fb,
  review,
  promote,
  closepromote
};
std::string_view buttonid(PanelButton b);
// The display type of every level button (a scenario dump lists them).
inline constexpr std::string_view kButtonType = "button";
// The button an identifier names, if any.
std::optional<PanelButton> buttonnamed(std::string_view id);

// What a praise is for: a move or a completed level (the rules tell which), or a reshuffle.
enum class Praising : uint8_t { play, reshuffle };

class EndPanels {
 public:
  // What the end panels ask of the level that owns them.
  struct Calls {
    std::function<void()> present;     // shows the events the rules reported (a tally step)
    std::function<void()> stopclocks;  // every clock of the level stops
    // The score ticker starts afresh, running the panel's big score with the HUD's.
    std::function<void(const std::shared_ptr<plat::BitmapText>&)> startticker;
    // A praise's draw from the rules at `seconds` of play (`Board::praise`).
    std::function<Board::Praised(uint64_t seconds, bool reshuffling, bool bannerOn)> draw;
    std::function<void(const std::string& mode, int level)> start;  // a level starts
    std::function<void(Destination)> leave;  // the level is freed, the game shows `to`
  };
  // The groups the panels move besides their own: the board's, the HUD and its settings button.
  struct Groups {
    BoardGroups board;
    const plat::GroupRef& hud;
    const plat::GroupRef& settings;
  };
  EndPanels(Game& game, const Board& board, Flow& flow, Groups groups, Calls calls);
  ~EndPanels();
  EndPanels(const EndPanels&) = delete;
  EndPanels& operator=(const EndPanels&) = delete;

  // [groups] ----------------------------------------------------------------------------------
  // New empty groups (the end panel's, the captions'), in stacking order, and the work lists
  // emptied: at the level's start and whenever a level is freed.
  void creategroups();
  // Cancels every tween and delayed call of the panels and captions (the level is being freed).
  void free();
  const plat::GroupRef& group() const { return panelGroup_; }
  const plat::GroupRef& captions() const { return captionGroup_; }
  const plat::TweenList& tweens() const { return tweens_; }
  const plat::TweenList& captionTweens() const { return captionTweens_; }

  // [panels] ----------------------------------------------------------------------------------
  // Ends the level as lost and shows the game-over panel (once).
  void showgameover(LostReason reason);
  // The game-over panel of a level the rules have ended; the clocks have stopped.
  void gameoverpanel(LostReason reason);
  // Ends the level as won: the celebration, then the completed panel and its tally.
  void showcompleted();
  // The tally's events: a bonus row drawn, and the final score saved with the way on offered.
  void showbonus(const ev::BonusCounted& e);
  void showtallied(const ev::Tallied& e);
  // The shared touch handler of every level button (settings, panel buttons, play button).
  bool onbutton(const plat::TouchEvent& e);
  // Adds the end panel's rows and buttons and the level's progress entry to a scenario dump.
  void dump(nlohmann::json& out) const;
  // The text of a tally row (the rules give its bonus and number).
  static std::string bonustext(const BonusRow& row);
  // Whether the last tally step asks for a review (every `nagevery`-th completed level).
  static bool reviewdue(int levelstarts, int nagevery, bool showratelink);

  // [praise and captions] ---------------------------------------------------------------------
  void praise(Praising why = Praising::play);
  void showcaption(const std::string& text);
  // The intro voice's caption (the sound bank's `dovoiceintro` asks for it).
  void showintrocaption(const std::string& text);
  // The lines of a praise row, n = 1 … 4 (the rules draw the row and n).
  struct PraiseLine {
    std::string caption, voice;
  };
  static PraiseLine praiseline(PraiseRow row, int n);

 private:
  // A 45 × 45 panel button with its identifier and the shared handler.
  void panelbutton(const std::string& image, PanelButton id, double x, double y);
  // Leaves the level's screen: settings button hidden, board up, panels and HUD down, then `next`.
  void slideout(std::function<void()> next);
  void celebrate();
  void buildcompletedpanel();
  // One 300 ms slot of the tally.
  void tallystep(int step, const std::shared_ptr<plat::BitmapText>& big);
  void reviewbutton();

  Game& game_;
  plat::Runtime& rt_;
  const Board& board_;
  Flow& flow_;
  Groups groups_;
  Calls calls_;
  plat::GroupRef panelGroup_, captionGroup_;
  plat::TweenList tweens_;         // the panels' and the celebration's
  plat::TimerList timers_;         // the celebration's pause and the tally's steps
  plat::TweenList captionTweens_;  // the praise and intro captions'
  double cursor_ = 0;              // the completed panel's last row
  bool leaving_ = false;           // the slide-out has begun
};

}  // namespace meriwen
