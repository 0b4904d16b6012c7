// The refill: pieces above each gap fall into it, new random pieces drop in from above for the
// cells that stay empty, and when every awaited animation has reported the next resolution pass
// runs, so chains go on until a pass finds nothing.
#include "app/game.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

void Level::cascadetrigger() {
  LevelStatus& s = levelstatus;
  // What animations that lost their piece still owed the counting.
  for (int lost = animations.takeLostReports(); lost > 0 && loaded; --lost) cascadeprogress();
  if (s.cascading && s.cascadedone >= s.cascadecount) s.cascading = false;
  if (s.gotmatch && s.cancascade && isidle()) {
    s.cascading = true;
    docascade();
    setbombtimers(true);
    s.gotmatch = false;
  }
}

void Level::docascade() {
  levelstatus.cascading = true;
  dropPlayed = false;
  auto rnd = [this](int a, int b) { return static_cast<double>(rt.random.random(a, b)); };
  for (int n = 1; n <= cellCount(); ++n) {
    Cell& gap = cell(n);
    if (!gap.ctypeid.empty() || gap.isBlackhole || !gap.eng.empty()) continue;
    const int col = columnOf(n);
    int source = 0;
    for (int row = rowOf(n) + 1; row <= rows; ++row) {
      const int i = cellAt(col, row);
      if (!cell(i).ctypeid.empty() && !cell(i).isBlackhole) {
        source = i;
        break;
      }
    }
    CandyRef piece;
    double below = 0;
    bool isNew = false;
    if (source) {
      // The first piece above falls into the gap.
      Cell& from = cell(source);
      piece = from.candy;
      gap.copyContentFrom(*piece);
      gap.candy = piece;
      from.clearContent();
      from.candy.reset();
      below = 10 + rnd(1, 10);
    } else {
      // A new piece enters from above the board.
      piece = createcandy(n, gap.x, gap.y, 400, "", true);
      gap.special.clear();
      gap.ctypeid = piece->ctypeid;
      gap.candy = piece;
      below = 10 + rnd(1, 5);
      isNew = true;
    }
    piece->index = n;
    piece->origy = gap.y;
    // A pass may clear a falling piece before it lands (falls do not report): its tweens then
    // go with it, and so does its hold.
    AnimationHoldRef hold = animations.take(isNew);
    std::weak_ptr<Candy> weak = piece;
    plat::TweenSpec fall;
    fall.time = 150 + rnd(1, 100);
    fall.y = gap.y + below;
    fall.onComplete = [this, weak, isNew, hold] {
      CandyRef p = weak.lock();
      if (!p) return;
      plat::TweenSpec settle;
      settle.time = 100;
      settle.y = p->origy;
      settle.onComplete = [this, isNew, hold] {
        if (isNew && !dropPlayed) {
          dropPlayed = true;
          game.keysound->drop();
        }
        hold->release();
        if (isNew) cascadeprogress();
      };
      boardTweens.add(rt.tweens.to(p, settle));
    };
    boardTweens.add(rt.tweens.to(piece, fall));
  }
}

void Level::cascadeprogress() {
  LevelStatus& s = levelstatus;
  s.cascadedone += 1;
  if (s.cascadecount > 0 && s.cascadedone >= s.cascadecount) {
    for (auto& m : cellmarks) m.clear();
    s.cascadecount = 0;
    s.cascadedone = 0;
    resolvematches(false);
  }
}

}  // namespace meriwen
