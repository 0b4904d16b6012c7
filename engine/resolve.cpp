// The resolution pass: second explosions of armed wraps, firing the specials on marked cells
// (in chains), hitting blockers, clearing every marked cell with its points, forming the new
// special candies and collecting carrots; then either a refill is due or the move is over.
#include "app/game.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

bool Level::isblastable(int n) const {
  if (!validCell(n)) return false;
  const Cell& c = cell(n);
  const bool bomb = c.candy && c.candy->ctypeid == "z";
  return !bomb && c.eng.empty() && c.isworm == 0 && c.iskeyhole.empty() && c.special != "3" &&
         !c.isBlackhole;
}

namespace {
// Marks the blastable cells of one line (no icings, no twirls); a piece under a net keeps its
// kind (it only loses the net), any other gives its kind up and leaves by `outtype`.
void blastLine(Level& lv, const std::vector<int>& line, const char* outtype) {
  for (int i : line) {
    Cell& c = lv.cell(i);
    if (!lv.isblastable(i) || !c.isicing.empty() || !c.istwirl.empty()) continue;
    lv.mark(i) = "x";
    if (c.candy && c.candy->islock.empty()) {
      c.ctypeid.clear();
      c.candy->outtype = outtype;
    }
  }
}
}  // namespace

void Level::blastrow(int n) {
  int row = n % rows;
  if (row == 0) row = rows;
  std::vector<int> line;
  for (int col = 1; col <= cols; ++col) line.push_back(cellAt(col, row));
  blastLine(*this, line, "e");
  flashline(row, "lineh");
}

void Level::blastcolumn(int n) {
  const int col = columnOf(n);
  std::vector<int> line;
  for (int row = rows; row >= 1; --row) line.push_back(cellAt(col, row));
  blastLine(*this, line, "s");
  flashline(n, "linev");
}

void Level::blastwrap(int n) {
  Cell& c = cell(n);
  const CandyRef piece = c.candy;
  if (c.special == "3") {
    // The second explosion: the wrap goes with this pass.
    if (piece) {
      piece->special.clear();
      piece->wasspecial = "2";
    }
    c.special.clear();
    mark(n) = "x";
  } else {
    // The first explosion: the wrap stays, armed.
    hitpulp(n);
    game.keysound->wrapper();
    if (piece) piece->special = "3";
    c.special = "3";
    mark(n).clear();
    if (piece) {
      c.ctypeid = piece->ctypeid;
      spawnburst(piece, "star", 40);
      plat::TweenSpec s;
      s.time = 200;
      s.rotation = 180.0;
      s.xScale = 1.5;
      s.yScale = 1.5;
      boardTweens.add(rt.tweens.to(piece, s));
    }
  }
  struct Side {
    bool ok;
    int cell;
    const char* out;
  };
  const Side sides[8] = {
      {c.has_left, n - rows, "popw"},
      {c.has_left && c.has_up, n - rows + 1, "nw"},
      {c.has_left && c.has_down, n - rows - 1, "sw"},
      {c.has_right, n + rows, "pope"},
      {c.has_right && c.has_up, n + rows + 1, "ne"},
      {c.has_right && c.has_down, n + rows - 1, "se"},
      {c.has_up, n + 1, "popn"},
      {c.has_down, n - 1, "pops"},
  };
  for (const Side& s : sides) {
    if (!s.ok || !isblastable(s.cell)) continue;
    mark(s.cell) = "x";
    if (const CandyRef& p = cell(s.cell).candy) p->outtype = s.out;
  }
  levelstatus.wrapcount += 1;
  if (levelstatus.wrapcount <= levelstatus.wrapmax) flashlink(piece, piece, "wrapone");
}

void Level::chainit() {
  bool fired = true;
  while (fired) {
    fired = false;
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols; ++col) {
        const int n = cellAt(col, row);
        if (mark(n) != "x") continue;
        const CandyRef piece = cell(n).candy;
        if (!piece || piece->special.empty()) continue;
        if (piece->special == "1") {
          levelstatus.cascaders += 1;
          piece->special.clear();
          piece->wasspecial = "1";
          if (piece->direction == "horizontal") {
            blastrow(n);
          } else {
            blastcolumn(n);
          }
          fired = true;
        } else if (piece->special == "2") {
          levelstatus.cascaders += 1;
          blastwrap(n);
          fired = true;
        } else if (piece->special == "4") {
          levelstatus.cascaders += 1;
          piece->wasspecial = "4";
          piece->special.clear();
          blastrow(n);
          blastcolumn(n);
          blastwrap(n);
          showstarcount("1 / 1");
          levelstatus.keyholecount = 0;
          fired = true;
        }
      }
    }
  }
}

void Level::formspecial(int n, const std::string& m) {
  Cell& c = cell(n);
  levelstatus.scorebuffer += 1000;
  game.keysound->newpowerup();
  if (m == "1") {
    c.special = "1";
  } else if (m == "L") {
    c.special = "2";
  } else {
    c.ctypeid = "z";
    c.special = "z";
  }
  CandyRef piece = createcandy(n, c.x, c.y, 0, c.special, false);
  piece->index = n;
  c.candy = piece;
  spawnburst(piece, "star", 70);
  piece->ctypeid = c.ctypeid;
  piece->special = c.special;
  piece->direction = levelstatus.lastdirection;
  piece->addrotation = c.special == "1" && piece->direction == "horizontal" ? 90 : 0;
  piece->origx = c.x;
  piece->origy = c.y;
  if (c.special == "1") game.keysound->shakepill();
  piece->toFront();
  AnimationHoldRef hold = animations.take(true);
  std::weak_ptr<Candy> weak = piece;
  plat::TweenSpec grow;
  grow.time = 300;
  grow.xScale = 2.5;
  grow.yScale = 2.5;
  grow.rotation = 720 + piece->addrotation;
  grow.onComplete = [this, weak, hold] {
    CandyRef p = weak.lock();
    if (!p) return;
    plat::TweenSpec back;
    back.time = 300;
    back.xScale = 1.0;
    back.yScale = 1.0;
    back.onComplete = [this, hold] {
      hold->release();
      cascadeprogress();
    };
    boardTweens.add(rt.tweens.to(p, back));
  };
  boardTweens.add(rt.tweens.to(piece, grow));
}

bool Level::resolvematches(bool skipdetection) {
  LevelStatus& s = levelstatus;
  // 1.
  s.cascading = false;
  s.gotmatch = false;
  s.cancascade = false;
  s.wrapcount = 0;
  s.matchsound = 0;
  s.jellysound = 0;
  for (int n = 1; n <= cellCount(); ++n) {
    cell(n).isimmune = false;
    if (cell(n).candy) cell(n).candy->isimmune = false;
  }
  // 2.
  if (!skipdetection) detectionpass();
  // 3. armed wraps explode once more
  for (int n = 1; n <= cellCount(); ++n) {
    const CandyRef& p = cell(n).candy;
    if (p && p->special == "3") {
      mark(n) = "x";
      blastwrap(n);
    }
  }
  // 4., 5., 6.
  chainit();
  hitblockers();
  s.nocurrentmove = true;
  // 7. clearing
  for (int n = 1; n <= cellCount(); ++n) {
    std::string& m = mark(n);
    Cell& c = cell(n);
    if (!isMarked(m) || c.isBlackhole) continue;
    s.gotmatch = true;
    CandyRef piece = c.candy;
    if (m != "x" && piece && !piece->islock.empty()) m = "x";
    s.cascadecount += 1;
    if (piece) {
      if (!piece->isbear.empty() && piece->islock.empty()) c.isbear.clear();
      if (!piece->islock.empty()) {
        piece->outtype = "lock";
        piece->islock.clear();
        c.islock.clear();
        game.keysound->netout();
      }
      if (!piece->isegg.empty()) c.isegg.clear();
    }
    if (piece && piece->ismystery == "m") {
      revealmystery(n);
    } else {
      clearcell(piece, m);
    }
    if (m != "wasmystery") {
      c.istwirl.clear();
      c.isicing.clear();
      c.ismystery.clear();
    }
    const CandyRef& now = c.candy;
    if ((now && now->outtype == "lock") || m == "wasmystery") continue;
    if (m == "1" || m == "L" || m == "w") {
      formspecial(n, m);
    } else if (m == "x") {
      s.scorebuffer += 50;
      c.ctypeid.clear();
      c.special.clear();
      if (now) now->special.clear();
    }
  }
  // 8.
  if (s.cascaders > 0) collectcarrots();
  // 9.
  if (s.gotmatch) {
    s.matchpitch = s.matchpitch >= 5 ? 1 : s.matchpitch + 1;
  } else {
    if (!skipdetection) {
      checklevelend();
      updateswipeflags();
    }
    s.cascading = false;
    checkmoves();
  }
  // 10.
  s.cancascade = true;
  s.swapcount = 0;
  s.swapping = false;
  return s.gotmatch;
}

}  // namespace meriwen
