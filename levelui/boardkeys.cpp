// Keys, the keyhole and the star candy on screen: the key on its candy, the keyhole with its
// hidden frame and key, the key animation the keyhole plays for every key that reaches it (one
// at a time; keys that come while it runs only flash their key), the keyhole opening into the
// star candy, and the star candy's sway inside its frame. The rules decide what each piece is;
// these only draw it, and every picture can be built again from the rules' cell (a new level,
// a laid board).
//
// Sections: [pictures] [key animation] [opening]
#include <cmath>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr const char* kKey = "key";          // the key on a candy ("key2.png")
constexpr const char* kFrame = "frame";      // the keyhole's, then the star candy's bone frame
constexpr const char* kKeyhole = "keyhole";  // the keyhole image
constexpr const char* kHoleKey = "holekey";  // the key that turns in the keyhole ("key.png")

plat::DisplayRef childnamed(const Candy& piece, const std::string& id) {
  for (size_t i = 0; i < piece.numChildren(); ++i) {
    if (piece.child(i) && piece.child(i)->type == id) return piece.child(i);
  }
  return nullptr;
}

}  // namespace

// [pictures] -------------------------------------------------------------------------------------

void Level::dresskeys(const CandyRef& piece, int n) {
  if (!piece || !board.validCell(n)) return;
  const Piece& p = board.cell(n).piece;
  const double w = board.layout.width, h = board.layout.height;  // the tile size
  if (p.iskey && !childnamed(*piece, kKey)) {
    auto key = rt.display.newImage(piece, "key2.png", w, h);
    key->type = kKey;
    key->y = 2;
    if (auto img = piece->image()) {
      img->xScale = img->yScale = 0.9;
      img->y = -4;
    }
  }
  if (p.iskeyhole != Kind::none && !childnamed(*piece, kKeyhole)) {
    auto frame = rt.display.newImage(piece, "boneframe.png", w + 10, h + 10);
    frame->type = kFrame;
    frame->isVisible = false;
    auto hole = rt.display.newImage(piece, "keyhole.png", w, h);
    hole->type = kKeyhole;
    auto key = rt.display.newImage(piece, "key.png", w - 10, h - 10);
    key->type = kHoleKey;
    key->isVisible = false;
    removeListener(*piece);
    keyholeobj = piece;
    std::weak_ptr<Candy> weak = piece;
    piece->showkey = [this, weak] { keyarrives(weak); };
  }
  if (p.special == Special::star && !childnamed(*piece, kFrame)) {
    auto frame = rt.display.newImage(piece, "boneframe.png", w + 10, h + 10);
    frame->type = kFrame;
    if (auto img = piece->image()) img->xScale = img->yScale = 0.7;
    startwobble(piece);
  }
}

void Level::showkeycandy(int n) { dresskeys(candy(n), n); }
void Level::showkeyhole(int n) { dresskeys(candy(n), n); }
void Level::showstar(int n) { dresskeys(candy(n), n); }

void Level::startwobble(const CandyRef& piece) {
  if (!piece) return;
  if (piece->lightuptimer) rt.timers.cancel(piece->lightuptimer);
  std::weak_ptr<Candy> weak = piece;
  piece->lightuptimer = rt.timers.performWithDelay(
      100,
      [this, weak] {
        CandyRef p = weak.lock();
        if (!p) return;
        if (auto img = p->image()) img->rotation = 12 * std::sin(rt.now() / 400.0);
      },
      0, piece);
}

// [key animation] --------------------------------------------------------------------------------

void Level::keyarrives(const std::weak_ptr<Candy>& weak) {
  const CandyRef hole = weak.lock();
  if (!hole || hole->isRemoved()) return;
  const plat::DisplayRef key = childnamed(*hole, kHoleKey);
  const plat::DisplayRef keyhole = childnamed(*hole, kKeyhole);
  if (!key || !keyhole) return;  // open already
  // 1. Every key shows itself in the keyhole.
  hole->toFront();
  game.keysound->key();
  key->isVisible = true;
  key->xScale = key->yScale = 0.1;
  key->rotation = 0;
  // 2. One animation at a time (the flow's): the keys that come while it runs are counted at
  // its end.
  if (!flow.keystart()) return;
  // Should the keyhole go mid-animation, its report to the refill's counting still comes.
  const AnimationHold hold = flow.animations().take(true);
  auto tween = [this](const plat::DisplayRef& obj, double time, auto&& set) {
    plat::TweenSpec s;
    s.time = time;
    set(s);
    return boardTweens.add(rt.tweens.to(obj, std::move(s)));
  };
  auto scale = [](double v) { return [v](plat::TweenSpec& s) { s.xScale = s.yScale = v; }; };
  auto turn = [](double v) { return [v](plat::TweenSpec& s) { s.rotation = v; }; };
  std::weak_ptr<plat::DisplayObject> wkey = key, wkeyhole = keyhole;
  // 3., 4., 5. the end: the key hides, the keys are counted, the keyhole may open.
  auto end = [this, weak, wkey, wkeyhole, hold] {
    const CandyRef h = weak.lock();
    if (!h) return;
    if (auto k = wkey.lock()) k->isVisible = false;
    if (auto kh = wkeyhole.lock()) kh->rotation = 0;
    hold.release();
    ended(Await::key);
  };
  // (c) the key turns home, the keyhole swings back, the piece returns to its size.
  auto stagec = [this, weak, wkey, wkeyhole, tween, turn, end] {
    const CandyRef h = weak.lock();
    auto k = wkey.lock();
    auto kh = wkeyhole.lock();
    if (!h || !k || !kh) return;
    tween(k, 250, [](plat::TweenSpec& s) {
      s.rotation = 360.0;
      s.xScale = s.yScale = 1.0;
    });
    tween(kh, 250, turn(-20.0));
    boardTweens.add(
        rt.tweens.to(h, {.time = 250, .xScale = 1.0, .yScale = 1.0, .onComplete = end}));
  };
  // (b) the key shrinks a little while the keyhole swings the other way.
  auto stageb = [this, weak, wkey, wkeyhole, tween, scale, stagec] {
    const CandyRef h = weak.lock();
    auto k = wkey.lock();
    auto kh = wkeyhole.lock();
    if (!h || !k || !kh) return;
    tween(k, 100, scale(1.5));
    boardTweens.add(rt.tweens.to(kh, {.time = 250, .rotation = 20.0, .onComplete = stagec}));
  };
  // (a) the key and the piece grow, the keyhole swings.
  tween(key, 250, scale(2.0));
  tween(keyhole, 250, turn(-20.0));
  boardTweens.add(
      rt.tweens.to(hole, {.time = 250, .xScale = 2.0, .yScale = 2.0, .onComplete = stageb}));
}

// [opening] --------------------------------------------------------------------------------------

void Level::showopened(int n) {
  const CandyRef& piece = candy(n);
  if (!piece) return;
  for (const char* id : {kHoleKey, kKeyhole}) {
    if (auto img = childnamed(*piece, id)) game.gameconfig->groupClean(img);
  }
  plat::DisplayRef frame = childnamed(*piece, kFrame);
  if (!frame) {
    frame = rt.display.newImage(piece, "boneframe.png", board.layout.width + 10,
                                board.layout.height + 10);
    frame->type = kFrame;
  }
  // The frame spins in from five times its size while the candy starts to sway inside it.
  const AnimationHold hold = flow.animations().take();
  frame->isVisible = true;
  frame->xScale = frame->yScale = 5;
  startwobble(piece);
  if (auto img = piece->image()) img->xScale = img->yScale = 0.7;
  game.keysound->newpowerup();
  boardTweens.add(rt.tweens.to(
      frame, {.time = 500, .xScale = 1.0, .yScale = 1.0, .rotation = 720.0, .onComplete = [hold] {
                hold.release();
              }}));
  addListener(piece);
  spawnburst(piece, "star", 70);
}

}  // namespace meriwen
