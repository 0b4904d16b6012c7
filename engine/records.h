// The board's records, as the rules keep them: the content a cell holds (shared by the Cell and
// the piece that stands in it), the piece as the rules see it, the Cell, the level status, the
// board layout and the edge table. Plain data with value semantics: no picture in them (a
// piece's picture is its Candy, which the level's presenter keeps), so a board can be copied,
// played ahead and compared. Codes are the enums of engine/codes.h.
//
// Cells are numbered 1…cols×rows column by column from the left, each column from the bottom
// row up: number = (column − 1) × rows + row. Arrays indexed by cell number keep slot 0 unused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/codes.h"

namespace meriwen {

// The thirteen content fields that travel with a piece: whenever a piece changes cell the
// destination Cell copies them from the piece.
struct CellContent {
  Kind ctypeid = Kind::none;
  Special special = Special::none;
  bool eng = false;             // the cell holds a carrot
  bool istwirl = false;         // twirl blocker
  bool isicing = false;         // icing blocker
  bool islock = false;          // under a net
  bool ismystery = false;       // mystery box
  int isworm = 0;               // hits left on a chick
  bool isimmune = false;        // the blocker here was already hit in this pass
  bool iskey = false;           // the piece carries a key
  Kind iskeyhole = Kind::none;  // the plain kind hidden under the keyhole
  bool isbear = false;          // bunny piece
  bool isegg = false;           // egg piece

  void copyContentFrom(const CellContent& o) { *this = o; }
  bool operator==(const CellContent&) const = default;
  // What a cell that a falling piece leaves holds.
  void clearContent() { *this = CellContent{}; }
};

// The piece that stands in a cell, as far as the rules are concerned: its own copy of the
// content (which may differ from its Cell's for a while, e.g. a blasted piece keeps its kind
// until it is cleared) and what it did.
struct Piece : CellContent {
  Kind wastypeid = Kind::none;        // the kind it was made with
  Fired wasspecial = Fired::none;     // the code it fired as
  Axis direction = Axis::none;        // line candy: the axis it blasts
  int index = 0;                      // the cell it stands in
  Outtype outtype = Outtype::shrink;  // how it leaves the board when cleared
  bool procdel = false;               // clearing has begun: a piece is cleared at most once
  bool bomb = false;                  // it carries a counting bomb
  int bombvalue = 0;
  Item theitem = Item::none;  // what a mystery box holds
};

struct Cell : CellContent {
  int index = 0;
  double x = 0, y = 0;  // centre in the board container
  Piece piece;          // the piece standing here
  int pulp = 0;         // layers of dark pulp under the cell (4: a broken twirl's)
  bool isBlackhole = false;
  bool canlookdown = false, canlookleft = false;
  bool has_left = false, has_right = false, has_down = false, has_up = false;
  bool canswipe_left = false, canswipe_right = false, canswipe_down = false, canswipe_up = false;
  bool currentmove = false;
  // What this cell said for itself when `Board::updateswipeflags` last worked its flags out
  // (0: never); the flags stand while it and its neighbours say the same.
  uint8_t swipeinputs = 0;

  // The swipe flag for `d`.
  bool canswipe(Dir d) const {
    switch (d) {
      case Dir::left:
        return canswipe_left;
      case Dir::right:
        return canswipe_right;
      case Dir::down:
        return canswipe_down;
      case Dir::up:
        return canswipe_up;
    }
    return false;
  }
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
  std::vector<int> bottom;         // bottom cell of each column
  std::vector<EdgeRecord> edges;   // by cell number (slot 0 unused)
  std::vector<Item> mysteryitems;  // what a box or a spent bomb may become
  int bombrange[2] = {30, 120};
};

struct LevelStatus {
  // False until the first level has started: the record then lacks the fields marked (*).
  bool complete = false;

  std::string levelmode = "1";
  std::string levelmodelabel = "Easy";
  int levelid = 0;
  std::string levelcaption;
  Status status = Status::none;
  bool swapping = false;
  std::optional<int> swapcount;  // created by the first swap
  bool cascading = false;
  int cascadecount = 0;
  int cascadedone = 0;
  bool gotmatch = false;    // (*)
  bool cancascade = false;  // (*)
  bool nocurrentmove = true;
  Axis lastdirection = Axis::none;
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
  int bearnumber = 0, bearcount = 0;
  int eggcount = 0;
  int wormmax = 4;
  int wrapcount = 0, wrapmax = 3;         // (*)
  int matchsound = 0, matchsoundmax = 3;  // (*)
  int jellysound = 0, jellysoundmax = 3;  // (*)
  double pulpalpha = 0.9;                 // (*)
};

}  // namespace meriwen
