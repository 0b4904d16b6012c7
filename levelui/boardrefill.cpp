// The refill on screen: the per-frame trigger (the flow's) that starts it once the board is idle,
// pieces falling into the gaps and new ones dropping in, each new piece reporting to the refill's
// counting when it has landed.
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

void Level::cascadetrigger() {
  // What animations that lost their piece still owed the counting.
  for (int lost = flow.animations().takeLostReports(); lost > 0 && loaded; --lost)
    cascadeprogress();
  if (flow.cascadetrigger()) {
    dropPlayed = false;
    present();
    setbombtimers(true);
  }
}

void Level::docascade() {
  dropPlayed = false;
  board.docascade();
  present();
}

void Level::showfall(int n, int from) {
  auto rnd = [this](int a, int b) { return static_cast<double>(rt.random.random(a, b)); };
  const Cell& gap = board.cell(n);
  const bool isNew = from == 0;
  CandyRef piece;
  double below = 0;
  if (!isNew) {
    // The first piece above falls into the gap.
    piece = candies[static_cast<size_t>(from)];
    candies[static_cast<size_t>(from)].reset();
    below = 10 + rnd(1, 10);
  } else {
    // A new piece enters from above the board.
    piece = createcandy(n, 400);
    below = 10 + rnd(1, 5);
  }
  candies[static_cast<size_t>(n)] = piece;
  if (!piece) return;
  piece->index = n;
  piece->origy = gap.y;
  // A pass may clear a falling piece before it lands (falls do not report): its tweens then
  // go with it, and so does its hold.
  AnimationHold hold = flow.animations().take(isNew);
  std::weak_ptr<Candy> weak = piece;
  auto settle = [this, weak, isNew, hold] {
    CandyRef p = weak.lock();
    if (!p) return;
    boardTweens.add(rt.tweens.to(p, {.time = 100, .y = p->origy, .onComplete = [this, isNew, hold] {
                                       if (isNew && !dropPlayed) {
                                         dropPlayed = true;
                                         game.keysound->drop();
                                       }
                                       hold.release();
                                       if (isNew) ended(Await::drop);
                                     }}));
  };
  boardTweens.add(rt.tweens.to(
      piece, {.time = 150 + rnd(1, 100), .y = gap.y + below, .onComplete = std::move(settle)}));
}

}  // namespace meriwen
