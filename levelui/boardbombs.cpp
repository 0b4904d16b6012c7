// Mystery boxes and bombs on screen: a box's picture, the pop of a box that opened into an
// obstacle or an egg (its end reports to the refill's counting), a bomb's dynamite with its
// three dots and seconds, the countdown timer that asks the rules for each second, the
// heartbeat and pulse of the last ten seconds, and the smoke and fade-in of a bomb that went
// off. The countdowns run only while the level is played: `setbombtimers` pauses and resumes
// them all (levelui/level.cpp).
//
// Sections: [pictures] [countdown] [events]
#include <string>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/bitmapfont.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

// The overlay's children: the dynamite, the red, green and yellow dots, the seconds.
constexpr size_t kDots = 1, kSeconds = 4;

}  // namespace

// [pictures] -------------------------------------------------------------------------------------

void Level::showrenewed(int n) {
  if (!board.validCell(n)) return;
  if (const CandyRef& old = candy(n)) game.gameconfig->groupClean(old);
  candies[static_cast<size_t>(n)] = createcandy(n, 0);
}

void Level::showmystery(int n) { showrenewed(n); }

void Level::showbomb(int n, bool counting) {
  const CandyRef piece = candy(n);
  if (!piece || !board.validCell(n)) return;
  // A bomb laid again on the same piece replaces the first.
  if (piece->bombtimer) rt.timers.cancel(piece->bombtimer);
  piece->bombtimer = 0;
  if (piece->bombgroup) game.gameconfig->groupClean(piece->bombgroup);

  auto group = rt.display.newGroup(piece);
  auto stick =
      rt.display.newImage(group, "dynamite2.png", board.layout.cwidth + 2, board.layout.cheight);
  stick->y = 4;
  const struct {
    double y;
    float r, g, b;
  } dots[3] = {{11, 1, 0, 0}, {14, 0, 1, 0}, {17, 1, 1, 0}};
  for (const auto& d : dots) {
    auto dot = rt.display.newCircle(group, -14, d.y, 1);
    dot->setFillColor(d.r, d.g, d.b);
    dot->alpha = 0.8;
  }
  auto seconds = game.gameconfig->bitmapText(
      group, "FONT1", std::to_string(board.cell(n).piece.bombvalue), 0, 14, 0.36);
  if (seconds) seconds->rotation = -piece->rotation;
  if (auto img = piece->image()) {
    img->xScale = img->yScale = 0.9;
    img->y = -4;
  }
  group->y = -2;
  piece->bombgroup = group;

  std::weak_ptr<Candy> weak = piece;
  piece->bombtimer = rt.timers.performWithDelay(
      1000,
      [this, weak] {
        if (CandyRef c = weak.lock()) tickbomb(c);
      },
      0, piece);
  if (!counting) rt.timers.pause(piece->bombtimer);
}

void Level::startbomb(int n) { showbomb(n, bombsrunning); }

// [countdown] ------------------------------------------------------------------------------------

void Level::tickbomb(const CandyRef& piece) {
  const int n = piece->index;
  if (!board.validCell(n) || candy(n) != piece) return;
  // The rules count only on an idle board while the level is being played.
  if (flow.tickbomb(n)) present();
}

void Level::showbombtick(const ev::BombTick& e) {
  const CandyRef piece = candy(e.cell);
  if (!piece || !piece->bombgroup) return;
  const plat::GroupRef group = piece->bombgroup;
  if (auto seconds = std::dynamic_pointer_cast<plat::BitmapText>(group->child(kSeconds))) {
    seconds->setText(std::to_string(e.value));
  }
  // One dot by the seconds left: 1 red, 2 green, 0 yellow.
  const size_t lit = kDots + static_cast<size_t>((e.value % 3 + 2) % 3);
  for (size_t d = kDots; d < kDots + 3; ++d) {
    if (auto dot = group->child(d)) dot->isVisible = d == lit;
  }
  if (e.value > 10) return;
  // The last ten seconds: a heartbeat and a pulse each.
  piece->toFront();
  game.keysound->heartbeat();
  std::weak_ptr<plat::Group> weak = group;
  // The pulse belongs to the overlay alone: a move's cancelling of the board's tweens never
  // leaves it enlarged.
  piece->trans =
      rt.tweens.to(group, {.time = 200, .xScale = 1.5, .yScale = 1.5, .onComplete = [weak] {
                             if (auto g = weak.lock()) g->xScale = g->yScale = 1;
                           }});
}

// [events] ---------------------------------------------------------------------------------------

void Level::showboxopened(const ev::BoxOpened& e) {
  KeySound& ks = *game.keysound;
  if (e.item == Item::egg) {
    ks.crack();
  } else {
    ks.obstacle();
  }
  // The pop holds the board and reports to the refill's counting, for the cell the pass
  // counted; a pop that never ends reports all the same.
  AnimationHold hold = flow.animations().take(true);
  const CandyRef piece = candy(e.cell);
  if (!piece) return;
  piece->toFront();
  popandreport(piece, std::move(hold));
}

void Level::showbomboff(const ev::BombOff& e) {
  game.keysound->wrapper();
  cancelhint();
  checkmoves();
  const CandyRef piece = candy(e.cell);
  if (!piece) return;
  spawnburst(piece, "smoke", 75, 1);
  // The obstacle fades in; the fade is its own, so a move that starts meanwhile cannot stop it
  // half seen.
  piece->alpha = 0.01;
  piece->fadein = rt.tweens.to(piece, {.time = 1000, .alpha = 1.0});
}

}  // namespace meriwen
