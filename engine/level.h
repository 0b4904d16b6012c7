// The level engine (`game.level`): one board at a time — its Cells and pieces, the level
// status, the board layout, the working copy of the level's record, the mark table and the
// display layers — and every rule that plays a level. The rules live one file per subject in
// engine/ (board, setup, swap, detection, resolution, refill, move check, combinations),
// content/ (blockers, collectibles, bombs and mystery boxes, goals and timer, clearing a cell,
// keys) and levelui/ (HUD, objectives panel, end panels, praise); effects/ holds the bursts and
// flashes. They all work on the records declared here.
//
// Sections: [records] [layers and work lists] [board model] [board setup] [swap]
// [detection] [resolution] [refill] [move check] [combinations] [content] [goals and timer]
// [presentation] [effects]
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/LevelDef.h"
#include "engine/animationcounter.h"
#include "engine/records.h"
#include "platform/bitmapfont.h"
#include "platform/runtime.h"

namespace meriwen {

class Game;

class Level {
 public:
  explicit Level(Game& game);
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  Game& game;
  plat::Runtime& rt;

  // [records] ---------------------------------------------------------------------------
  int cols = 8, rows = 9;   // the board size; 8 × 9 before the first level
  std::vector<Cell> cells;  // by cell number (slot 0 unused); empty between levels
  LevelStatus levelstatus;
  BoardLayout layout;
  LevelDef def;                        // the level's working copy
  std::vector<std::string> cellmarks;  // by cell number (slot 0 unused)
  bool loaded = false;                 // a level has been started and not freed
  // Handed in by the game: what comes first when a level starts (`jumpstart`: an ad) and when
  // its play starts (`startplay`: a promotion fetch, unless one is on its way).
  std::function<void()> onLevelStart, onPlayStart;
  // The rules' own random stream: the kinds of new pieces (board, refill, reshuffle) and the
  // praise's picks (each praise reseeds it from the clock). The looks (tween jitter, particles,
  // sound pitches) draw from the runtime's generator and never change what the board does.
  plat::Random rulesRandom;

  int cellCount() const { return cols * rows; }
  int columnOf(int cell) const { return (cell - 1) / rows + 1; }
  int rowOf(int cell) const { return (cell - 1) % rows + 1; }
  int cellAt(int column, int row) const { return (column - 1) * rows + row; }
  bool validCell(int cell) const {
    return cell >= 1 && cell <= cellCount() && cell < int(cells.size());
  }
  Cell& cell(int n) { return cells[static_cast<size_t>(n)]; }
  const Cell& cell(int n) const { return cells[static_cast<size_t>(n)]; }
  std::string& mark(int n) { return cellmarks[static_cast<size_t>(n)]; }
  static bool isMarked(const std::string& m) {
    return m == "x" || m == "1" || m == "L" || m == "w";
  }

  // [layers and work lists] -----------------------------------------------------------------
  // Created empty by `free`, in this stacking order (each above the ones before it).
  plat::GroupRef lightningLayer, laceLayer, candyLayer, pulpLayer, levelCaptionGroup,
      objectivesGroup;
  // The eleven HUD boxes in their stacking order.
  enum HudBox {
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
    kHudBoxCount
  };
  std::array<plat::GroupRef, kHudBoxCount> hudBoxes;
  plat::GroupRef settingsGroup, hudGroup, boardContainer, endPanelGroup, voiceCaptionGroup;

  plat::TweenList boardTweens;
  plat::TimerList boardTimers;
  plat::TweenList panelTweens;
  plat::TweenList captionTweens;
  plat::TimerList lightningTimers;

  // [board model] ----------------------------------------------------------------------------
  LevelStatus& getlevelstatus() { return levelstatus; }
  // The 21 groups in their fixed order (the options panel slides them away).
  std::vector<plat::GroupRef> getlevelgroups() const;
  void pausetime();
  void resumetime();
  void removeListener(Candy& candy);
  bool isidle() const { return levelstatus.animationcount <= 0; }
  void addanimation(int n) { levelstatus.animationcount += n; }
  // Holds on the counter for the awaited animations: each gives its count back when it ends,
  // is cancelled or loses its piece (a report it owes comes on the next frame).
  AnimationCounter animations{levelstatus.animationcount};
  void setbombtimers(bool resume);
  void updateswipeflags();
  void computeedges();
  void free();

  // [board setup] ----------------------------------------------------------------------------
  void jumpstart(const std::string& levelmode, int levelid);
  CandyRef createcandy(int cell, double x, double y, double indent, const std::string& special,
                       bool ignorerule, const std::string& ising = "",
                       const std::string& istwirl = "", const std::string& isicing = "",
                       int isworm = 0);
  void placeblackholes();
  // A repeating 200 ms timer that sways `image` (the piece's `lightuptimer`).
  plat::TimerId sway(const CandyRef& piece, const plat::DisplayRef& image);
  // Attaches the candy touch handler and sets `hasbutton`.
  void addListener(const CandyRef& candy);

  // [swap] -----------------------------------------------------------------------------------
  bool candytouch(const CandyRef& piece, const plat::TouchEvent& e);
  void startswap(const CandyRef& piece, const std::string& direction);
  void swapit(const CandyRef& first, const CandyRef& second, bool checkmatch);
  void countmove();
  CandyRef lastSwapA, lastSwapB;  // the pair of the last committed swap
  plat::Point pressPoint, releasePoint;
  bool pressAccepted = false;

  // [detection] ------------------------------------------------------------------------------
  void buildpatterns();
  std::vector<std::array<std::string, 3>> patterns;  // per kind "a"…"f": lengths 5, 4, 3
  void detectionpass();
  int movePosition = 0;  // carried between lines of one pass

  // [resolution] -----------------------------------------------------------------------------
  bool resolvematches(bool skipdetection);
  void chainit();
  void blastrow(int cell);
  void blastcolumn(int cell);
  void blastwrap(int cell);
  bool isblastable(int cell) const;
  void formspecial(int cell, const std::string& mark);

  // [refill] ---------------------------------------------------------------------------------
  void cascadetrigger();
  void docascade();
  void cascadeprogress();
  bool dropPlayed = false;  // the refill's one `drop` sound

  // [move check] (hints and reshuffle) ---------------------------------------------------------
  // Schedules the possible-move check `hintdelay` ms from now (only while "playing").
  void checkmoves();
  // Cancels the pending check and the hint's pulse; the hinted pieces go back to full size.
  void cancelhint();
  // Replaces every plain candy with a new one drawn under the no-line rule.
  void reshuffle();
  // The check itself: waits while the board is busy, then hints a move or reshuffles.
  void runcheck();
  // The first possible move in search order: the cells it hints, the mover last; empty when
  // the board has none. Reads only the Cells' kinds, specials, content and swap flags.
  static std::vector<int> findmove(const std::vector<Cell>& cells, int rows);
  std::vector<int> hint;      // the hinted cells
  bool checkPending = false;  // a possible-move check is scheduled
  plat::TimerId hintTimer = 0, hintPulse = 0;
  std::vector<std::weak_ptr<Candy>> hintPieces;  // the hinted pieces, in hint order
  int hintScale = 100;                           // the pulse's shared scale, in hundredths
  bool hintGrowing = true;

  // [combinations] ---------------------------------------------------------------------------
  // The pairings of two swapped cells, in the order they are tried.
  enum class Combination { none, lines, cross, wraps, bombs, bombline, bombwrap, bombpiece };
  static Combination combinationof(const Cell& a, const Cell& b);
  // Fires a special combination of the two swapped cells; false when there is none.
  bool combinespecials(int a, int b);

  // [content] --------------------------------------------------------------------------------
  void clearcell(const CandyRef& candy, const std::string& mark);
  // The key, bunny and egg a removed piece carries go to their collection.
  void handover(const CandyRef& piece);
  void hitblockers();
  void hitpulp(int cell);
  void shadepulp(int cell);
  void revealmystery(int cell);
  void collectcarrots();
  void placecarrots();
  void placeicings();
  void placetwirls();
  void placemysteries();
  void placechicks();
  void placebombs();
  void placebunnies();
  void placenets();
  void placekeys();
  void springbunny(const CandyRef& candy);
  void recountbunnies();
  void flyegg(const CandyRef& candy);
  void recounteggs();

  // [goals and timer] ------------------------------------------------------------------------
  plat::TimerId levelTimer = 0;   // the level timer (1000 ms, `ticktimer`)
  plat::TimerId scoreTicker = 0;  // the score ticker (20 ms, `tickscore`)
  void checklevelend();
  void ticktimer();
  void startplay();
  void stopclocks();
  // The level timer's text for `seconds` left: minutes and seconds, two digits at least ("03:00").
  static std::string timertext(int seconds);

  // [presentation: HUD and objectives panel] ----------------------------------------------------
  // The level's handler of the device's "back" and "menu" keys.
  bool onkey(const plat::KeyEvent& e);
  void buildhud();
  // One step of the score ticker; `big` is the completed panel's big score text, if any.
  void tickscore(const std::shared_ptr<plat::BitmapText>& big = nullptr);
  void showpulpcount();
  void showchickcount();
  void shownetcount();
  void showbunnycount();
  void showeggcount();
  void showmovesleft();
  void showcarrotcount();
  void showstarcount(const std::string& text);
  void showtimeleft(const std::string& text);
  void showobjectives();
  // The play button's action: the panel rises, drops away, is destroyed, and play starts.
  void closeobjectives(const plat::GroupRef& panel, const plat::DisplayRef& play, double rest);
  // A HUD box's value text (its second child), or null when the level has no such box.
  std::shared_ptr<plat::BitmapText> hudvalue(HudBox box) const;
  void sethudvalue(HudBox box, const std::string& text);

  // [presentation: end panels and praise] --------------------------------------------------------
  void showgameover(const std::string& reason);
  void showcompleted();
  // The shared touch handler of every level button (settings, panel buttons, play button).
  bool onpanelbutton(const plat::TouchEvent& e);
  void praise(const std::string& reason = "");
  void showcaption(const std::string& text);
  // Adds the end panel's rows and buttons and the level's progress entry to a scenario dump.
  void dumpPanels(nlohmann::json& out) const;
  // What the completed panel's tally counts: the objectives and what is left of the limits.
  struct TallyFacts {
    bool hasscorecap = false;
    int scorecap = -1;
    int jellynumber = 0;
    int carrots = 0;
    bool hastimer = false;
    int expires = -1;
    bool hasmovesleft = false;
    int movesleft = -1;
  };
  struct BonusRow {
    std::string text;
    long points = 0;
  };
  // The row of tally step 1 … 5, or nothing when the step's condition fails.
  static std::optional<BonusRow> bonusrow(int step, const TallyFacts& facts);
  TallyFacts tallyfacts() const;
  // Whether the last tally step asks for a review (every `nagevery`-th completed level).
  static bool reviewdue(int levelstarts, int nagevery, const std::string& showratelink);
  // The praise rows: what a praise shows, before its n (1 … 4) is drawn.
  enum class PraiseRow { none, reshuffle, completion, goodmove, greatmove };
  static PraiseRow praiserow(bool reshuffling, const std::string& status,
                             const std::string& bannerstate, int cascaders);
  struct PraiseLine {
    std::string caption, voice;
  };
  static PraiseLine praiseline(PraiseRow row, int n);
  // Leaves the level's screen: settings button hidden, board up, panels and HUD down, then `next`.
  void slideout(std::function<void()> next);
  void buildcompletedpanel();
  void tallystep(int step, const std::shared_ptr<plat::BitmapText>& big);
  // A 45 × 45 panel button with its identifier and the shared handler.
  plat::DisplayRef panelbutton(const std::string& image, const std::string& id, double x, double y);

  // [effects] --------------------------------------------------------------------------------
  void spawnburst(const plat::DisplayRef& obj, const std::string& kind, double size, int style = 0);
  void spawnsparks(const plat::DisplayRef& obj, const std::string& effect, int count);
  void flashline(int index, const std::string& kind);
  void flashlink(const plat::DisplayRef& from, const plat::DisplayRef& to, const std::string& kind);

 private:
  void createLayers();
  plat::ListenerId keyListener_ = 0, frameListener_ = 0;
};

}  // namespace meriwen
