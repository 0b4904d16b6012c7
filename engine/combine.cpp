// Special combinations: a swap that brings two specials together in certain pairings, or a
// colour bomb together with any piece, fires at once instead of looking for lines. Each
// combination marks its cells (directly or through the line and wrap blasts), sometimes after a
// short show, and hands the marks to a resolution pass that skips detection.
//
// Sections: [pairings] [pieces] [lines and crosses] [wraps] [colour bombs] [entry]
#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

// [pairings] -------------------------------------------------------------------------------------

bool hasCarrot(const Cell& c) { return !c.eng.empty() || c.ctypeid == "*"; }
bool isMystery(const Cell& c) {
  return c.ismystery == "m" || (c.candy && c.candy->ismystery == "m");
}
bool isKeyhole(const Cell& c) {
  return !c.iskeyhole.empty() || (c.candy && !c.candy->iskeyhole.empty());
}
bool isNetted(const Cell& c) { return c.candy && !c.candy->islock.empty(); }
bool isStar(const Cell& c) { return c.special == "4"; }

// [pieces] ---------------------------------------------------------------------------------------

double rnd(Level& lv, int a, int b) { return static_cast<double>(lv.rt.random.random(a, b)); }

plat::TweenId tween(Level& lv, const plat::DisplayRef& obj, plat::TweenSpec params) {
  return lv.boardTweens.add(lv.rt.tweens.to(obj, std::move(params)));
}

void scaleTo(Level& lv, const plat::DisplayRef& obj, double scale, double time) {
  plat::TweenSpec s;
  s.time = time;
  s.xScale = scale;
  s.yScale = scale;
  tween(lv, obj, s);
}

// A delayed call of the combination, kept in the board's timer list.
void later(Level& lv, double ms, std::function<void()> fn) {
  lv.boardTimers.add(lv.rt.timers.performWithDelay(ms, std::move(fn)));
}

// The colour bomb's show: it comes to the front in a burst; then (after `grow` ms) it stands
// 2.5 times its size, one turn further, and (after `back` ms more) at its size again, two turns
// further. `then` runs when the show has ended; it is timed on the board's timers, so the
// combination goes on even if the piece's tweens were dropped.
void bombshow(Level& lv, const CandyRef& bomb, double grow, double back,
              std::function<void()> then) {
  if (bomb) {
    bomb->toFront();
    lv.spawnburst(bomb, "star", 70);
    plat::TweenSpec up;
    up.time = grow;
    up.xScale = 2.5;
    up.yScale = 2.5;
    up.rotation = bomb->rotation + 360;
    std::weak_ptr<Candy> weak = bomb;
    up.onComplete = [&lv, weak, back] {
      CandyRef p = weak.lock();
      if (!p) return;
      plat::TweenSpec down;
      down.time = back;
      down.xScale = 1.0;
      down.yScale = 1.0;
      down.rotation = p->rotation + 360;
      tween(lv, p, down);
    };
    tween(lv, bomb, up);
  }
  later(lv, grow + back, std::move(then));
}

// The resolution pass that ends every combination, 500 ms after its marks are set.
void resolvesoon(Level& lv) {
  later(lv, 500, [&lv] {
    if (lv.loaded) lv.resolvematches(true);
  });
}

// The bomb's own cell goes with the combination: emptied, fired as "z" and marked.
void spendbomb(Level& lv, int n) {
  Cell& c = lv.cell(n);
  c.special.clear();
  c.ctypeid.clear();
  if (c.candy) {
    c.candy->special.clear();
    c.candy->ctypeid.clear();
    c.candy->wasspecial = "z";
  }
  lv.mark(n) = "x";
}

void triggerkeyhole(Level& lv) {
  const CandyRef& keyhole = lv.levelstatus.keyholeobj;
  if (keyhole && keyhole->showkey) keyhole->showkey();
}

// [lines and crosses] ----------------------------------------------------------------------------

// Two line candies: the row and the column through B.
void firelines(Level& lv, int a, int b) {
  for (int n : {a, b}) {
    Cell& c = lv.cell(n);
    c.special.clear();
    if (c.candy) {
      c.candy->special.clear();
      c.candy->wasspecial = "1";
    }
  }
  lv.blastcolumn(b);
  lv.blastrow(b);
  lv.resolvematches(true);
}

// A line candy with a wrap candy, or the star candy with a line, wrap or colour bomb: three
// rows around A and three columns around B. The pieces lose their kind and power (so the
// blasts take them, colour bomb included); the Cells keep theirs until they are cleared.
void firecross(Level& lv, int a, int b) {
  const bool star = isStar(lv.cell(a)) || isStar(lv.cell(b));
  for (int n : {a, b}) {
    if (const CandyRef& p = lv.cell(n).candy) {
      p->special.clear();
      p->ctypeid.clear();
      p->wasspecial = "21";
    }
  }
  if (star) {
    lv.showstarcount("1 / 1");
    lv.levelstatus.keyholecount = 0;
  }
  const Cell& A = lv.cell(a);
  const Cell& B = lv.cell(b);
  const bool down = A.has_down, up = A.has_up, right = B.has_right, left = B.has_left;
  lv.blastcolumn(b);
  lv.blastrow(a);
  if (down) lv.blastrow(a - 1);
  if (up) lv.blastrow(a + 1);
  if (right) lv.blastcolumn(b + lv.rows);
  if (left) lv.blastcolumn(b - lv.rows);
  lv.resolvematches(true);
}

// [wraps] ----------------------------------------------------------------------------------------

// Two wrap candies: the square of up to 7 × 7 cells around A, clipped to the board, implodes.
void firewraps(Level& lv, int a, int b) {
  const int col = lv.columnOf(a), row = lv.rowOf(a);
  for (int c = std::max(1, col - 3); c <= std::min(lv.cols, col + 3); ++c) {
    for (int r = std::max(1, row - 3); r <= std::min(lv.rows, row + 3); ++r) {
      const int n = lv.cellAt(c, r);
      if (!lv.isblastable(n)) continue;
      lv.mark(n) = "x";
      Cell& cell = lv.cell(n);
      if (!cell.candy || isNetted(cell)) continue;
      cell.ctypeid.clear();
      scaleTo(lv, cell.candy, 2.0, 500);
      cell.candy->outtype = "implode";
    }
  }
  for (int n : {a, b}) {
    if (const CandyRef& p = lv.cell(n).candy) p->special.clear();
  }
  if (const CandyRef& p = lv.cell(a).candy) p->wasspecial = "22";
  resolvesoon(lv);
}

// [colour bombs] ---------------------------------------------------------------------------------

// Two colour bombs: every piece flies into A, then the whole board is marked.
void firebombs(Level& lv, int a, int b) {
  lv.game.keysound->vacuum();
  Cell& A = lv.cell(a);
  const CandyRef bomb = A.candy;
  A.special.clear();
  for (int n = 1; n <= lv.cellCount(); ++n) {
    const Cell& c = lv.cell(n);
    if (n == a || !c.candy || c.isBlackhole || hasCarrot(c) || isNetted(c) || isKeyhole(c)) {
      continue;
    }
    plat::TweenSpec fly;
    fly.time = 100 + rnd(lv, 1, 500);
    fly.x = A.x;
    fly.y = A.y;
    fly.xScale = 0.8;
    fly.yScale = 0.8;
    fly.rotation = c.candy->rotation + 360;
    tween(lv, c.candy, fly);
  }
  bombshow(lv, bomb, 400, 300, [&lv, a, b] {
    if (!lv.loaded) return;
    for (int n = 1; n <= lv.cellCount(); ++n) {
      Cell& c = lv.cell(n);
      if (c.isBlackhole || hasCarrot(c) || isKeyhole(c)) continue;
      lv.mark(n) = "x";
      if (isNetted(c)) continue;
      c.ctypeid.clear();
      c.special.clear();
      if (c.candy) {
        c.candy->ctypeid.clear();
        c.candy->special.clear();
        c.candy->outtype = "simple";
      }
    }
    for (int n : {a, b}) {
      if (const CandyRef& p = lv.cell(n).candy) p->wasspecial = "zz";
    }
    resolvesoon(lv);
  });
}

// A colour bomb with a line or wrap candy (`code` "1" or "2"): every eligible piece of the
// other candy's kind becomes a candy of that power and fires with the bomb.
void firebombspecial(Level& lv, int a, int b, const std::string& code) {
  lv.game.keysound->vacuum();
  const int bomb = lv.cell(a).special == "z" ? a : b;
  const int other = bomb == a ? b : a;
  const std::string kind = lv.cell(other).ctypeid;
  const std::string direction = lv.cell(other).candy ? lv.cell(other).candy->direction : "";
  const bool line = code == "1";
  const CandyRef bombpiece = lv.cell(bomb).candy;
  if (bombpiece) {
    bombpiece->toFront();
    lv.spawnburst(bombpiece, "star", 70);
  }
  // At once: the new pieces, each of the kind of the cell it stands in.
  std::vector<int> taken;  // cells whose key went with their old piece
  for (int n = 1; n <= lv.cellCount(); ++n) {
    Cell& c = lv.cell(n);
    if (c.ctypeid != kind || c.isBlackhole || hasCarrot(c) || isNetted(c) || isMystery(c) ||
        isKeyhole(c) || isStar(c) || !c.isbear.empty() || !c.isegg.empty()) {
      continue;
    }
    if (c.candy) lv.game.gameconfig->groupClean(c.candy);
    if (!c.iskey.empty()) {
      c.iskey.clear();
      taken.push_back(n);
    }
    CandyRef p = lv.createcandy(n, c.x, c.y, 0, code, true);
    p->index = n;
    p->ctypeid = kind;
    p->special = code;
    c.special = code;
    p->origx = c.x;
    p->origy = c.y;
    if (line) {
      p->direction = direction;
      p->addrotation = direction == "horizontal" ? 90 : 0;
      p->rotation = p->addrotation;
    }
    c.candy = p;
    scaleTo(lv, p, 1.3, 500);
  }
  lv.game.keysound->tesla();
  bombshow(lv, bombpiece, 300, 300, [&lv, bomb, kind, direction, line, code, taken] {
    if (!lv.loaded) return;
    // The cells of the kind as they stand now; the blasts below empty some of them.
    std::vector<int> targets;
    for (int n = 1; n <= lv.cellCount(); ++n) {
      const Cell& c = lv.cell(n);
      if (c.ctypeid == kind && !c.isBlackhole && !hasCarrot(c) && !isKeyhole(c) && !isStar(c) &&
          c.isbear.empty() && c.isegg.empty()) {
        targets.push_back(n);
      }
    }
    for (int n : targets) {
      Cell& c = lv.cell(n);
      const CandyRef piece = c.candy;
      lv.mark(n) = "x";
      const bool carrieskey = (piece && !piece->iskey.empty()) ||
                              std::find(taken.begin(), taken.end(), n) != taken.end();
      if (!isNetted(c) && !isMystery(c)) {
        if (line) {
          if (direction == "vertical") {
            lv.blastcolumn(n);
          } else {
            lv.blastrow(n);
          }
          if (piece) {
            piece->special.clear();
            piece->wasspecial = "1";
            piece->xScale = piece->yScale = 1.5;
            piece->toBack();
          }
          c.ctypeid.clear();
        } else {
          c.special = code;
          if (piece) piece->special = code;
        }
      }
      if (carrieskey) triggerkeyhole(lv);
    }
    spendbomb(lv, bomb);
    resolvesoon(lv);
  });
}

// A colour bomb with any other piece: every piece of that piece's kind goes.
void firebombpiece(Level& lv, int a, int b) {
  lv.game.keysound->vacuum();
  const int bomb = lv.cell(a).special == "z" ? a : b;
  const int other = bomb == a ? b : a;
  const std::string kind = lv.cell(other).ctypeid;
  const CandyRef bombpiece = lv.cell(bomb).candy;
  if (bombpiece) {
    bombpiece->toFront();
    lv.spawnburst(bombpiece, "star", 70);
  }
  for (int n = 1; n <= lv.cellCount(); ++n) {
    const Cell& c = lv.cell(n);
    if (c.ctypeid != kind || !c.special.empty() || c.isBlackhole || hasCarrot(c) || isNetted(c) ||
        isMystery(c) || isKeyhole(c)) {
      continue;
    }
    lv.hitpulp(n);
    if (!c.candy) continue;
    scaleTo(lv, c.candy, 1.3, 100 + rnd(lv, 1, 500));
    if (auto img = c.candy->image()) img->setFillColor(0.4f, 0.4f, 0.4f);
  }
  lv.game.keysound->tesla();
  bombshow(lv, bombpiece, 300, 300, [&lv, bomb, kind] {
    if (!lv.loaded) return;
    for (int n = 1; n <= lv.cellCount(); ++n) {
      Cell& c = lv.cell(n);
      if (c.ctypeid != kind || c.isBlackhole || hasCarrot(c) || isKeyhole(c)) continue;
      lv.mark(n) = "x";
      if (!isNetted(c) && !isMystery(c)) c.ctypeid.clear();
    }
    spendbomb(lv, bomb);
    resolvesoon(lv);
  });
}

}  // namespace

// [entry] ----------------------------------------------------------------------------------------

Level::Combination Level::combinationof(const Cell& a, const Cell& b) {
  const std::string& sa = a.special;
  const std::string& sb = b.special;
  auto pair = [&](const char* x, const char* y) {
    return (sa == x && sb == y) || (sa == y && sb == x);
  };
  if (sa == "1" && sb == "1") return Combination::lines;
  if (pair("1", "2") || pair("4", "1") || pair("4", "2") || pair("4", "z")) {
    return Combination::cross;
  }
  if (sa == "2" && sb == "2") return Combination::wraps;
  if (sa == "z" && sb == "z") return Combination::bombs;
  if (pair("z", "1")) return Combination::bombline;
  if (pair("z", "2")) return Combination::bombwrap;
  if (sa == "z" || sb == "z") {
    for (const Cell* c : {&a, &b}) {
      if (hasCarrot(*c) || c->ismystery == "m" || !c->iskeyhole.empty()) return Combination::none;
    }
    return Combination::bombpiece;
  }
  return Combination::none;
}

bool Level::combinespecials(int a, int b) {
  if (!validCell(a) || !validCell(b)) return false;
  const Combination kind = combinationof(cell(a), cell(b));
  if (kind == Combination::none) return false;
  for (auto& m : cellmarks) m.clear();
  // The combination is activity of the move before its first pass runs (carrots collect on it).
  levelstatus.cascaders += 1;
  setbombtimers(false);
  switch (kind) {
    case Combination::lines:
      firelines(*this, a, b);
      break;
    case Combination::cross:
      firecross(*this, a, b);
      break;
    case Combination::wraps:
      firewraps(*this, a, b);
      break;
    case Combination::bombs:
      firebombs(*this, a, b);
      break;
    case Combination::bombline:
      firebombspecial(*this, a, b, "1");
      break;
    case Combination::bombwrap:
      firebombspecial(*this, a, b, "2");
      break;
    case Combination::bombpiece:
      firebombpiece(*this, a, b);
      break;
    case Combination::none:
      break;
  }
  return true;
}

}  // namespace meriwen
