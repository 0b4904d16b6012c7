// Clearing a cell: the piece's leaving animation, the points that belong to the piece itself,
// the hand-over of keys, bunnies and eggs, a net falling off its candy (the candy stays), and
// one layer of pulp taken from the cell.
#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
bool isBlastOut(const std::string& o) {
  static const char* const kOut[] = {"popn", "pops", "popw", "pope", "nw", "ne",
                                     "sw",   "se",   "e",    "w",    "n",  "s"};
  for (const char* k : kOut) {
    if (o == k) return true;
  }
  return false;
}
}  // namespace

void Level::clearcell(const CandyRef& given, const std::string& m) {
  if (!given || !validCell(given->index)) return;
  const int n = given->index;
  const CandyRef piece = cell(n).candy;
  if (!piece || piece->procdel) return;
  // 1., 2.
  piece->procdel = true;
  const bool netted = piece->outtype == "lock";
  // Held until the finish; a released net also owes the refill's counting its report.
  const AnimationHoldRef hold = animations.take(netted);
  if (piece->bombtimer) {
    rt.timers.cancel(piece->bombtimer);
    piece->bombtimer = 0;
  }
  const plat::DisplayRef net =
      piece->numChildren() > 0 ? piece->child(piece->numChildren() - 1) : nullptr;
  std::weak_ptr<Candy> weak = piece;

  // The end of a clearing (after the leaving animation, or at once).
  auto finish = [this, weak, n, netted, net, hold] {
    CandyRef p = weak.lock();
    if (!p) return;
    if (p->lightuptimer) rt.timers.cancel(p->lightuptimer);
    p->lightuptimer = 0;
    if (!netted) {
      handover(p);
      removeListener(*p);
      game.gameconfig->groupClean(p);
    } else {
      addListener(p);
      if (net) game.gameconfig->groupClean(net);
      p->outtype.clear();
      p->procdel = false;
      levelstatus.scorebuffer += 150;
      cascadeprogress();
    }
    if (validCell(n) && static_cast<size_t>(n) < cellmarks.size()) mark(n).clear();
    hold->release();
  };

  auto tween = [this](const plat::DisplayRef& obj, plat::TweenSpec s) {
    return boardTweens.add(rt.tweens.to(obj, std::move(s)));
  };
  auto rnd = [this](int k) { return static_cast<double>(rt.random.random(1, k)); };
  // The last stage of a net or a twirl: a turn and a drop to y 420, fading to half.
  auto fallAway = [tween](const plat::DisplayRef& obj, std::function<void()> then) {
    plat::TweenSpec fall;
    fall.time = 400;
    fall.rotation = 360.0;
    fall.y = 420.0;
    fall.alpha = 0.5;
    fall.onComplete = std::move(then);
    tween(obj, fall);
  };

  if (m != "x") {
    // 4. removed at once: a new special forms here, or a box or bomb is being replaced.
    if (piece->lightuptimer) rt.timers.cancel(piece->lightuptimer);
    piece->lightuptimer = 0;
    handover(piece);
    game.gameconfig->groupClean(piece);
    hold->release();
    hitpulp(n);
    return;
  }

  // 3. the leaving animation
  levelstatus.matchsound += 1;
  if (levelstatus.matchsound <= levelstatus.matchsoundmax) game.keysound->match();
  cell(n).special.clear();

  if (!piece->wasspecial.empty()) {
    piece->toFront();
    spawnsparks(piece, "powerup", 5);
    game.keysound->match();
    levelstatus.scorebuffer += 1000;
    game.keysound->straightflush();
    double scale = 1.5, time = 200;
    const std::string& w = piece->wasspecial;
    if (w == "2") {
      scale = 3;
    } else if (w == "22") {
      scale = 5;
      time = 300;
    } else if (w == "zz") {
      scale = 7;
      time = 300;
    } else if (w == "z") {
      scale = 4;
      time = 300;
    }
    if (w == "2" || w == "22" || w == "zz" || w == "z") game.keysound->wrapper();
    plat::TweenSpec grow;
    grow.time = time;
    grow.xScale = scale;
    grow.yScale = scale;
    grow.onComplete = [this, weak, finish, tween, rnd] {
      CandyRef p = weak.lock();
      if (!p) return;
      plat::TweenSpec out;
      out.time = 200 + rnd(100);
      out.xScale = 3.0;
      out.yScale = 3.0;
      out.rotation = 360.0;
      out.alpha = 0.5;
      out.onComplete = finish;
      tween(p, out);
    };
    tween(piece, grow);
  } else if (netted) {
    piece->toFront();
    if (net) {
      plat::TweenSpec turn;
      turn.time = 250;
      turn.xScale = 2.0;
      turn.yScale = 2.0;
      const double r1 = rnd(50), r2 = rnd(50);
      turn.rotation = r1 - r2;
      std::weak_ptr<plat::DisplayObject> wnet = net;
      turn.onComplete = [weak, wnet, finish, tween, fallAway] {
        CandyRef p = weak.lock();
        auto nt = wnet.lock();
        if (!p || !nt) return;
        nt->setFillColor(1, 0, 0);
        fallAway(nt, finish);
        plat::TweenSpec back;
        back.time = 400;
        back.xScale = 1.0;
        back.yScale = 1.0;
        tween(p, back);
      };
      tween(net, turn);
    }
    plat::TweenSpec grow;
    grow.time = 200;
    grow.xScale = 2.0;
    grow.yScale = 2.0;
    tween(piece, grow);
    if (!net) finish();
  } else if (piece->outtype == "twirl") {
    piece->toBack();
    piece->toFront();
    plat::TweenSpec up;
    up.time = 200;
    up.xScale = 2.0;
    up.yScale = 2.0;
    const double r1 = rnd(50), r2 = rnd(50);
    up.rotation = r1 - r2;
    const double x1 = rnd(30), x2 = rnd(30);
    up.x = piece->x + x1 - x2;
    up.y = piece->y - (30 - rnd(20));
    up.onComplete = [weak, finish, fallAway] {
      CandyRef p = weak.lock();
      if (!p) return;
      p->toFront();
      fallAway(p, finish);
    };
    tween(piece, up);
  } else if (piece->outtype == "balloonpop") {
    piece->toBack();
    piece->toFront();
    plat::TweenSpec up;
    up.time = 200;
    up.xScale = 2.0;
    up.yScale = 2.0;
    up.onComplete = [this, weak, finish] {
      CandyRef p = weak.lock();
      if (!p) return;
      spawnsparks(p, "rosepop", 1);
      finish();
    };
    tween(piece, up);
  } else if ((!piece->isbear.empty() && piece->islock.empty() && piece->iskey.empty()) ||
             !piece->isegg.empty()) {
    piece->toBack();
    finish();
  } else {
    piece->toBack();
    plat::TweenSpec shrink;
    shrink.time = 200;
    shrink.xScale = 0.7;
    shrink.yScale = 0.7;
    const std::string out = piece->outtype;
    shrink.onComplete = [this, weak, finish, tween, rnd, out] {
      CandyRef p = weak.lock();
      if (!p) return;
      if (isBlastOut(out)) {
        finish();
      } else if (out == "implode") {
        plat::TweenSpec in;
        in.time = rnd(100);
        in.xScale = 0.01;
        in.yScale = 0.01;
        in.y = p->y + 300;
        in.rotation = 360.0;
        in.onComplete = finish;
        tween(p, in);
        game.keysound->match();
      } else {
        p->toFront();
        plat::TweenSpec fade;
        fade.time = 100;
        fade.alpha = 0.01;
        fade.xScale = 0.01;
        fade.yScale = 0.01;
        fade.onComplete = finish;
        tween(p, fade);
      }
    };
    tween(piece, shrink);
  }
  // 5. the pulp under the piece goes at once
  hitpulp(n);
}

void Level::handover(const CandyRef& p) {
  if (!p->iskey.empty()) {
    p->iskey.clear();
    if (levelstatus.keyholeobj && levelstatus.keyholeobj->showkey)
      levelstatus.keyholeobj->showkey();
  }
  if (!p->isbear.empty()) {
    p->isbear.clear();
    springbunny(p);
    levelstatus.scorebuffer += 50;
    recountbunnies();
  }
  if (!p->isegg.empty()) {
    p->isegg.clear();
    flyegg(p);
    levelstatus.scorebuffer += 100;
    recounteggs();
  }
}

}  // namespace meriwen
