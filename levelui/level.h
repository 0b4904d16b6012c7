// The level module (`game.level`): one board at a time, as the player sees and plays it. The
// board's rules and records are `board` (engine/board.h, plain C++ with no picture); this
// module is their presenter. It keeps one piece picture (Candy) per cell, the display layers,
// the HUD and panels, and it drives the board's flow (engine/flow.h) where the player can see
// it: the touch handler and the swap, the awaited animations that hold the flow's counter and
// tell it when they have ended, the per-frame cascade trigger, every timing. Each of its
// operations with a rule's name calls that rule and shows the events it reported
// (levelui/boardevents.cpp). It writes no field of the level status itself.
//
// Files: level.cpp (module, layers, free), boardsetup.cpp (the level start, piece pictures),
// boardswap.cpp (touch and swap), boardcursor.cpp (the keys' cursor), boardevents.cpp (the
// events' pictures: clears, pops, blasts, pulp), boardkeys.cpp (keys, keyhole, star candy),
// boardrefill.cpp (the cascade trigger and the refill's falls), boardcheck.cpp (hint and
// reshuffle), boardcombine.cpp (the combinations' shows), boardblockers.cpp (twirls, icings, nets
// and their hits), boardcollect.cpp (carrots, chicks, bunnies and eggs), boardbombs.cpp (boxes and
// bombs), goals.cpp (the end of a level's clocks, the start of play); effects/ (bursts, flashes).
// Its parts: the HUD and objectives panel (levelui/hud.h), the end panels with praise and captions
// (levelui/endpanels.h), the board's images (levelui/pieceimages.h).
//
// Sections: [records] [layers and work lists] [board model] [board setup] [swap] [cursor]
// [rules steps]
// [events] [keys] [mystery boxes and bombs] [refill] [move check] [combinations] [goals and timer]
// [presentation] [effects]
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/names.h"
#include "app/typecast.h"
#include "engine/animationcounter.h"
#include "engine/board.h"
#include "engine/flow.h"
#include "levelui/candy.h"
#include "levelui/endpanels.h"
#include "levelui/hud.h"
#include "levelui/pieceimages.h"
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

  // [records] ---------------------------------------------------------------------------------
  Board board;          // the rules and their records
  bool loaded = false;  // a level has been started and not freed
  // The piece pictures by cell number (slot 0 unused): each shows the piece its cell holds.
  std::vector<CandyRef> candies;
  CandyRef keyholeobj;  // the keyhole's piece
  // Handed in by the game: what comes first when a level starts (`jumpstart`: an ad) and when
  // its play starts (`startplay`: a promotion fetch, unless one is on its way).
  std::function<void()> onLevelStart, onPlayStart;

  // The picture of cell `n`'s piece, or null.
  const CandyRef& candy(int n) const;

  // [layers and work lists] -------------------------------------------------------------------
  // Created empty by `free`, in this stacking order (each above the ones before it).
  // The HUD's groups come between the pulp layer and the board container (levelui/hud.h), the
  // end panels' above it (levelui/endpanels.h).
  plat::GroupRef lightningLayer, laceLayer, candyLayer, pulpLayer;
  plat::GroupRef boardContainer;

  plat::TweenList boardTweens;
  plat::TimerList boardTimers;
  plat::TimerList lightningTimers;

  // [board model] ------------------------------------------------------------------------------
  // The 21 groups in their fixed order (the options panel slides them away).
  std::vector<plat::GroupRef> getlevelgroups() const;
  void pausetime();
  void resumetime();
  void removeListener(Candy& candy);
  // The board's sequencing (engine/flow.h): what each rules step waits for and what follows.
  // The level drives it with its animations and tells it when an awaited one has ended.
  Flow flow{board};
  void setbombtimers(bool resume);
  void free();

  // [board setup] ------------------------------------------------------------------------------
  void jumpstart(const std::string& levelmode, int levelid);
  // The picture of cell `n`'s piece, as the rules have made it, `indent` points above the cell
  // (0 on the board, 400 for refills): into the candy layer, touchable. Returns it; the caller
  // puts it into `candies`.
  CandyRef createcandy(int n, double indent);
  // Lays cells with their whole content (`setboard`, levelui/boardlay.cpp): the rules' cells,
  // each piece's picture as the level start draws its items, the pulp's shades, the objectives'
  // counters and the HUD's boxes for the board laid.
  void layboard(const std::vector<std::pair<int, LaidCell>>& cells);
  // The picture of cell `n`'s laid piece, with every item's own picture on it.
  void showlaid(int n);
  // A repeating 200 ms timer that sways `image` (the piece's `lightuptimer`).
  plat::TimerId sway(const CandyRef& piece, const plat::DisplayRef& image);
  // Attaches the candy touch handler and sets `hasbutton`.
  void addListener(const CandyRef& candy);

  // [swap] -------------------------------------------------------------------------------------
  bool candytouch(const CandyRef& piece, const plat::TouchEvent& e);
  void startswap(const CandyRef& piece, Dir direction);
  void swapit(const CandyRef& first, const CandyRef& second, bool checkmatch);
  CandyRef lastSwapA, lastSwapB;  // the pair of the last committed swap
  plat::Point pressPoint, releasePoint;

  // [cursor] the keys' board cursor (levelui/boardcursor.cpp) -----------------------------------
  // Registers the cursor's focus scope for a new level (it starts hidden, at no cell).
  void startcursor();
  // The cell the cursor is on (0 before the first key) and the piece picked there, if any.
  int cursorcell() const { return cursorCell_; }
  CandyRef cursorheld() const { return cursorHeld_.lock(); }
  bool pressAccepted = false;

  // [rules steps] (each runs the rule and shows what it reported) ------------------------------
  bool resolvematches(bool skipdetection);
  void docascade();
  void cascadeprogress();
  // An awaited animation has ended: the flow runs the step that follows (`cell`: the clearing's),
  // its events are shown, and a pause that follows it is timed on the board's timers.
  void ended(Await what, int cell = 0);
  void reshuffle();
  // Shows the events the rules have reported since the last call.
  void present();

  // [events] (their pictures) ------------------------------------------------------------------
  void showclear(const ev::Cleared& e);
  void showformed(int n);
  // `piece` grows to 2.5 times its size in 300 ms (turning to `rotation` on the way, when given)
  // and comes back in 300 ms more; then `hold` is let go and the refill's counting hears of it.
  // A piece that goes in between lets the hold go all the same.
  void popandreport(const CandyRef& piece, AnimationHold hold,
                    std::optional<double> rotation = std::nullopt);
  void showpulphit(const ev::PulpHit& e);
  void shadepulp(int cell);
  // A piece falls into `n` from `from`, or (`from` 0) a new one drops in from above.
  void showfall(int n, int from);
  void showreplaced(int n);
  void showreshuffled(int n);
  void showimplode(int n);
  void showfly(int n, int into);
  void showcharged(int n);
  // The pictures of the blockers (levelui/boardblockers.cpp), each drawn from the rules' cell as
  // it stands; the level start and the scenario driver's `setboard` both call them.
  // `showplaced` picks by what was placed (what it does not know it leaves to its owner).
  void showplaced(int n, Placement what);
  // The piece of `n` becomes the twirl's or the icing's picture (no touch handler).
  void showtwirl(int n);
  void showicing(int n);
  // The net over the candy of `n`, upright; the candy loses its touch handler until it falls.
  void shownet(int n);
  // A twirl hit: the bite, and the tile's 4 layers (shown once its clearing takes one).
  void showtwirlhit(int n);
  // The pictures of the collectibles (levelui/boardcollect.cpp), each drawn anew from the rules'
  // cell as it stands; the level start and the scenario driver's `setboard` both call them. A
  // chick's piece cannot be touched.
  void showcarrot(int n);
  void showchick(int n);
  void showbunny(int n);
  void showegg(int n);
  // The picture of `n` drawn anew from its cell, upright; null for a cell off the board.
  CandyRef redrawpiece(int n, bool touchable);
  // A carrot was brought down: the CARROT box, the cell's flash, the carrot's star flight.
  void collectcarrot(int n);
  // A chick lost a strength (its growing and settling stage holds the board), or flies free.
  void showchickhit(const ev::ChickHit& e);
  void freechick(int n);
  // A bunny springs out of its cleared candy; an egg flies to the EASTER EGG box.
  void springbunny(const ev::BunnyFreed& e);
  void flyegg(const ev::EggFound& e);
  std::shared_ptr<plat::ImageSheet> angelsheet;  // the freed chick's four frames

  // [keys] (levelui/boardkeys.cpp) -------------------------------------------------------------
  // The pictures of a key on cell `n`'s piece, of the keyhole (no touch handler; it becomes
  // `keyholeobj` with its `showkey`) and of the star candy (its frame and sway), for setup and
  // `setboard` once the rules have placed the item; each adds only what the picture lacks.
  void showkeycandy(int n);
  void showkeyhole(int n);
  void showstar(int n);
  // Adds to a new picture of cell `n`'s piece what the piece carries: key, keyhole, star candy.
  void dresskeys(const CandyRef& piece, int n);
  // A key has reached the keyhole (the keyhole piece's `showkey`): its key animation.
  void keyarrives(const std::weak_ptr<Candy>& keyhole);
  // The keyhole in `n` has opened: its piece turns into the star candy.
  void showopened(int n);
  // A repeating 100 ms timer (the piece's `lightuptimer`) that sways its image.
  void startwobble(const CandyRef& piece);

  // [mystery boxes and bombs] (levelui/boardbombs.cpp) -----------------------------------------
  // The box's picture for cell `n` (the level start; the scenario driver's `setboard` too).
  void showmystery(int n);
  // The bomb of cell `n` on its piece's picture (dynamite, dots, seconds) and its countdown, a
  // 1000 ms timer that runs when `counting`, else waits paused.
  void showbomb(int n, bool counting);
  // A bomb the rules have laid on `n` outside setup (`setboard`): it counts at once while the
  // countdowns run (the level is being played), else it waits for them with the others.
  void startbomb(int n);
  // One second of the bomb on `piece` (its timer's call).
  void tickbomb(const CandyRef& piece);
  void showbombtick(const ev::BombTick& e);
  void showboxopened(const ev::BoxOpened& e);
  void showbomboff(const ev::BombOff& e);
  // A new picture for the piece the rules put in `n`.
  void showrenewed(int n);
  bool bombsrunning = false;  // the countdowns run (play has started and nothing paused them)

  // [refill] -----------------------------------------------------------------------------------
  void cascadetrigger();
  bool dropPlayed = false;  // the refill's one `drop` sound

  // [move check] (hints and reshuffle) ---------------------------------------------------------
  // Schedules the possible-move check `hintdelay` ms from now (only while "playing").
  void checkmoves();
  // Cancels the pending check and the hint's pulse; the hinted pieces go back to full size.
  void cancelhint();
  // The check itself: waits while the board is busy, then hints a move or reshuffles.
  void runcheck();
  std::vector<int> hint;      // the hinted cells
  bool checkPending = false;  // a possible-move check is scheduled
  plat::TimerId hintTimer = 0, hintPulse = 0;
  std::vector<std::weak_ptr<Candy>> hintPieces;  // the hinted pieces, in hint order
  int hintScale = 100;                           // the pulse's shared scale, in hundredths
  bool hintGrowing = true;

  // [combinations] -----------------------------------------------------------------------------
  // The show of a combination that has fired, and what follows it.
  void showcombined(const ev::Combined& e);
  void showcombination(const ev::Show& e);

  // [goals and timer] (levelui/goals.cpp) -------------------------------------------------------
  // A second of the level timer: the rules count it, the HUD shows the time left.
  void ticktimer();
  // The objectives panel has gone: the board drops in, the clocks and the bombs start.
  void startplay();
  // Every clock stops (the hint, the level timer, the score ticker, the bombs).
  void stopclocks();

  // [presentation: HUD and objectives panel] ---------------------------------------------------
  // The header, the settings button, the boxes, the objectives panel and the clocks.
  Hud hud;

  // [presentation: end panels, praise and captions] ------------------------------------------
  // The game-over and completed panels, the level's buttons, praise, the intro caption.
  EndPanels panels;

  // [effects] ----------------------------------------------------------------------------------
  void spawnburst(const plat::DisplayRef& obj, const std::string& kind, double size, int style = 0);
  void spawnsparks(const plat::DisplayRef& obj, const std::string& effect, int count);
  void flashline(int index, const std::string& kind);
  void flashlink(const plat::DisplayRef& from, const plat::DisplayRef& to, const std::string& kind);

 private:
  void createLayers();
  plat::ListenerId keyListener_ = 0, frameListener_ = 0;
  std::optional<plat::FocusScope> panelFocus_;  // the panels' buttons, for the keys
  std::optional<plat::FocusScope> boardFocus_;  // the board cursor's keys
  int cursorCell_ = 0;
  std::weak_ptr<Candy> cursorHeld_;
  bool cursorJustShown_ = false;  // the ring was just shown: the next key only shows the cursor
  bool cursorkey(const plat::KeyEvent& e);
  std::optional<plat::Bounds> cursorring() const;
  // The picked piece back to its size.
  void letgo();
  // The event lists `present` works through, one for each depth of presenting.
  std::vector<std::unique_ptr<Events>> presentLists_;
  size_t presentDepth_ = 0;
  // The candy layer's pieces, found without a `dynamic_cast` each.
  TypeCast<Candy> pieces_;
  // The board's images (pieces, tiles, frames) by name and pieces' main images by their look.
  PieceImages images_{rt.display};
};

}  // namespace meriwen
