// The level engine's records: the content a cell holds (shared by the Cell and the piece that
// stands in it), the Cell, the Candy (the piece shown), the level status, the board layout and
// the edge table. Codes are short texts, as the level catalogue and the rules use them:
//   ctypeid  "a"…"f" plain kinds, "z" colour bomb, "~" blocker (twirl, icing, chick) and the
//            keyhole's piece, "*" carrot, "-" hole, "" empty (waiting for the refill)
//   special  "" plain, "1" line candy, "2" wrap candy, "3" wrap candy exploded once,
//            "4" star candy, "z" colour bomb
//   marks    "" none, "x" clear, "1" line candy forms, "L" wrap candy forms, "w" colour bomb
//            forms, "wasmystery" a mystery box opened here in this pass
// Cells are numbered 1…cols×rows column by column from the left, each column from the bottom
// row up: number = (column − 1) × rows + row. Arrays indexed by cell number keep slot 0 unused.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/tween.h"

namespace meriwen {

// The thirteen content fields that travel with a piece: whenever a piece changes cell the
// destination Cell copies them from the Candy.
struct CellContent {
  std::string ctypeid;
  std::string special;
  std::string eng;        // "a" while the cell holds a carrot
  std::string istwirl;    // "1" twirl blocker
  std::string isicing;    // "1" icing blocker
  std::string islock;     // "1" while under a net
  std::string ismystery;  // "m" mystery box
  int isworm = 0;         // hits left on a chick
  bool isimmune = false;  // the blocker here was already hit in this pass
  std::string iskey;      // "1" when the piece carries a key
  std::string iskeyhole;  // the plain kind hidden under the keyhole
  std::string isbear;     // "b" bunny piece
  std::string isegg;      // "1" egg piece

  CellContent& content() { return *this; }
  const CellContent& content() const { return *this; }
  void copyContentFrom(const CellContent& o) { *this = o; }
  // What a cell that a falling piece leaves holds.
  void clearContent() { *this = CellContent{}; }
};

// The piece shown in a cell: a display group in the candy layer at its cell's centre. Its first
// child is the main image; nets, keys, bomb counters and keyhole frames are further children.
class Candy : public plat::Group, public CellContent {
 public:
  static std::shared_ptr<Candy> create() { return std::shared_ptr<Candy>(new Candy()); }

  std::string wastypeid;   // the kind it was created with
  std::string wasspecial;  // the code it fired as, "" until it fires
  std::string direction;   // line candy: "horizontal" or "vertical"
  double addrotation = 0;  // 90 for a horizontal line candy
  int index = 0;           // the cell it stands in
  double origx = 0, origy = 0;
  std::string outtype;     // how it leaves the board when cleared
  bool procdel = false;    // clearing has begun
  bool hasbutton = false;  // the candy touch handler is attached
  std::string theitem;     // content of a mystery box
  int bombvalue = 0;
  plat::TimerId bombtimer = 0;
  plat::TweenId trans = 0;
  plat::TimerId lightuptimer = 0;  // the sway of carrots, eggs, colour bombs, keyhole
  std::function<void()> showkey;   // keyhole piece only

  // The main image (first child), or null.
  plat::DisplayRef image() const { return child(0); }

 protected:
  Candy() = default;
};

using CandyRef = std::shared_ptr<Candy>;

struct Cell : CellContent {
  int index = 0;
  double x = 0, y = 0;  // centre in the board container
  CandyRef candy;
  bool isBlackhole = false;
  bool canlookdown = false, canlookleft = false;
  bool has_left = false, has_right = false, has_down = false, has_up = false;
  bool canswipe_left = false, canswipe_right = false, canswipe_down = false, canswipe_up = false;
  bool currentmove = false;
};

struct EdgeRecord {
  int top = 0, bottom = 0, left = 0, right = 0;
};

struct BoardLayout {
  int width = 34, height = 34;     // tile size
  int cwidth = 32, cheight = 32;   // candy image size
  int xindent = 35, yindent = 35;  // cell pitch
  int ytopindent = 50;
  int xscore = 40, yscore = 30;
  std::vector<int> bottom;        // bottom cell of each column
  std::vector<EdgeRecord> edges;  // by cell number (slot 0 unused)
  std::vector<std::string> mysteryitems;
  int bombrange[2] = {30, 120};
};

struct LevelStatus {
  // False until the first level has started: the record then lacks the fields marked (*).
  bool complete = false;

  std::string levelmode = "1";
  std::string levelmodelabel = "Easy";
  int levelid = 0;
  std::string levelcaption;
  std::string status;
  bool swapping = false;
  std::optional<int> swapcount;  // created by the first swap
  bool cascading = false;
  int cascadecount = 0;
  int cascadedone = 0;
  bool gotmatch = false;    // (*)
  bool cancascade = false;  // (*)
  bool nocurrentmove = true;
  std::string lastdirection;
  int animationcount = 0;
  int cascaders = 0;
  int matchpitch = 0;  // (*)
  int moves = 0;
  int elapsed = 0;  // (*)
  long score = 0;
  long scorebuffer = 0;
  bool endwatchscore = false;
  bool hasmovesleft = false, hastimer = false, hasscorecap = false;
  int ingdone = 0;
  int jellynumber = 0, jellycount = 0;
  int netcount = 0;
  int wormnumber = 0, wormcount = 0;
  int keycount = 0;
  int keyholecount = 0;       // (*)
  int currentkeyholeidx = 0;  // (*)
  CandyRef keyholeobj;        // (*)
  int bearnumber = 0, bearcount = 0;
  int eggcount = 0;
  int wormmax = 4;
  int wrapcount = 0, wrapmax = 3;         // (*)
  int matchsound = 0, matchsoundmax = 3;  // (*)
  int jellysound = 0, jellysoundmax = 3;  // (*)
  double pulpalpha = 0.9;                 // (*)
};

}  // namespace meriwen
