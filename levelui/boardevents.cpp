// What the player sees of the rules' events: the pictures of clearing a piece (its leaving
// animation, whose end finishes the clearing in the rules), a new special's pop, the blasts'
// flashes and the wrap's burst, a pulp layer flying off, and the HUD's answers. `present` takes
// the events the rules reported and shows each in turn; the rules steps with their names
// (`resolvematches`, `docascade`, `cascadeprogress`) run the step and present it.
//
// Sections: [steps] [dispatch] [clearing] [pop] [pulp]
#include <functional>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/xad.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

// [steps] ----------------------------------------------------------------------------------------

bool Level::resolvematches(bool skipdetection) {
  const bool matched = board.resolvematches(skipdetection);
  present();
  return matched;
}

void Level::cascadeprogress() {
  flow.report();
  present();
}

void Level::ended(Await what, int cell) {
  const std::optional<Await> next = flow.ended(what, cell);
  present();
  // What follows waits on the board's timers (a combination's pause before its pass).
  if (next) {
    boardTimers.add(rt.timers.performWithDelay(nominalms(*next), [this, then = *next] {
      if (loaded) ended(then);
    }));
  }
}

// [dispatch] -------------------------------------------------------------------------------------

void Level::present() {
  // A picture may run a rules step that presents its own events before this list is through,
  // so each depth of presenting has a list of its own; each keeps its room for the next time.
  if (presentDepth_ == presentLists_.size()) presentLists_.push_back(std::make_unique<Events>());
  Events& events = *presentLists_[presentDepth_];
  board.takeevents(events);
  struct Depth {
    size_t& depth;
    explicit Depth(size_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth(presentDepth_);
  KeySound& ks = *game.keysound;
  for (const Event& event : events) {
    std::visit(Overloaded{
                   [&](const ev::Placed& e) { showplaced(e.cell, e.what); },
                   [&](const ev::TwirlHit& e) { showtwirlhit(e.cell); },
                   [&](const ev::IcingHit&) {},  // it pops with its clearing
                   [&](const ev::ChickHit& e) { showchickhit(e); },
                   [&](const ev::ChickFreed& e) { freechick(e.cell); },
                   [&](const ev::CarrotCollected& e) { collectcarrot(e.cell); },
                   [&](const ev::BunnyFreed& e) { springbunny(e); },
                   [&](const ev::EggFound& e) { flyegg(e); },
                   [&](const ev::BunniesCounted&) { hud.showbunnycount(); },
                   [&](const ev::EggsCounted&) { hud.showeggcount(); },
                   [&](const ev::PulpHit& e) { showpulphit(e); },
                   [&](const ev::LineBlast& e) {
                     if (e.axis == Axis::horizontal) {
                       flashline(board.rowOf(e.cell), "lineh");
                     } else {
                       flashline(e.cell, "linev");
                     }
                   },
                   [&](const ev::WrapBlast& e) {
                     const CandyRef& piece = candy(e.cell);
                     if (e.first) {
                       ks.wrapper();
                       if (piece) {
                         spawnburst(piece, "star", 40);
                         plat::TweenSpec s;
                         s.time = 200;
                         s.rotation = 180.0;
                         s.xScale = 1.5;
                         s.yScale = 1.5;
                         boardTweens.add(rt.tweens.to(piece, std::move(s)));
                       }
                     }
                     if (e.flash) flashlink(piece, piece, "wrapone");
                   },
                   [&](const ev::StarFired&) { hud.showstarcount("1 / 1"); },
                   [&](const ev::NetOff&) { ks.netout(); },
                   [&](const ev::Cleared& e) { showclear(e); },
                   [&](const ev::Finished& e) {
                     if (const CandyRef piece = candy(e.cell)) {
                       if (piece->lightuptimer) rt.timers.cancel(piece->lightuptimer);
                       piece->lightuptimer = 0;
                       removeListener(*piece);
                       game.gameconfig->groupClean(piece);
                     }
                   },
                   [&](const ev::Formed& e) { showformed(e.cell); },
                   [&](const ev::Fell& e) { showfall(e.cell, e.from); },
                   [&](const ev::Dropped& e) { showfall(e.cell, 0); },
                   [&](const ev::Replaced& e) { showreplaced(e.cell); },
                   [&](const ev::Reshuffled& e) { showreshuffled(e.cell); },
                   [&](const ev::Combined& e) { showcombined(e); },
                   [&](const ev::Implodes& e) { showimplode(e.cell); },
                   [&](const ev::Flies& e) { showfly(e.cell, e.into); },
                   [&](const ev::Charged& e) { showcharged(e.cell); },
                   [&](const ev::Spent& e) {
                     if (const CandyRef& piece = candy(e.cell)) {
                       piece->xScale = piece->yScale = 1.5;
                       piece->toBack();
                     }
                   },
                   [&](const ev::Show& e) { showcombination(e); },
                   [&](const ev::BoxPlaced& e) { showmystery(e.cell); },
                   [&](const ev::BoxOpened& e) { showboxopened(e); },
                   [&](const ev::Renewed& e) { showrenewed(e.cell); },
                   [&](const ev::BombPlaced& e) {
                     showbomb(e.cell, e.counting && board.levelstatus.status == Status::playing);
                   },
                   [&](const ev::BombTick& e) { showbombtick(e); },
                   [&](const ev::BombOff& e) { showbomboff(e); },
                   [&](const ev::KeyTaken&) {
                     if (keyholeobj && keyholeobj->showkey) keyholeobj->showkey();
                   },
                   [&](const ev::KeyholeOpened& e) { showopened(e.cell); },
                   [&](const ev::MoveCounted&) { hud.showmovesleft(); },
                   [&](const ev::Counts&) {
                     if (board.levelstatus.wormnumber > 0) hud.showchickcount();
                     if (board.levelstatus.jellynumber > 0) hud.showpulpcount();
                     if (!board.def.lock.empty()) hud.shownetcount();
                   },
                   [&](const ev::Won&) { stopclocks(); },
                   [&](const ev::Encore& e) {
                     if (e.fired) {
                       boardTimers.add(rt.timers.performWithDelay(
                           nominalms(Await::encore), [this] { ended(Await::encore); }));
                     } else {
                       panels.showcompleted();
                       panels.praise();
                     }
                   },
                   [&](const ev::BonusCounted& e) { panels.showbonus(e); },
                   [&](const ev::Tallied& e) { panels.showtallied(e); },
                   [&](const ev::Lost& e) {
                     game.xad->Prepare();
                     stopclocks();
                     if (e.ended) panels.gameoverpanel(e.reason);
                   },
                   [&](const ev::Praise&) { panels.praise(); },
                   [&](const ev::Settled&) { checkmoves(); },
               },
               event);
  }
}

// [clearing] -------------------------------------------------------------------------------------

void Level::showclear(const ev::Cleared& e) {
  const int n = e.cell;
  const CandyRef piece = candy(n);
  if (!piece) return;
  if (piece->bombtimer) {
    rt.timers.cancel(piece->bombtimer);
    piece->bombtimer = 0;
  }
  // Removed at once (a new special takes its cell): its `Finished` follows.
  if (e.mark != Mark::clear) return;
  KeySound& ks = *game.keysound;
  if (e.loud) ks.match(e.matchpitch);
  const Piece& was = e.piece;
  // A bunny or an egg set free leaves at once (the rules have finished it): nothing to wait for.
  const std::optional<Await> wait = Flow::awaits(e);
  if (!wait) {
    piece->toBack();
    return;
  }
  const bool netted = *wait == Await::net;
  // Held until the finish; a released net also owes the refill's counting its report.
  const AnimationHold hold = flow.animations().take(netted);
  // The net is found by its tag, not by its place: a key or a bomb counter laid after it would
  // be the last child.
  plat::DisplayRef net;
  for (const plat::DisplayRef& child : piece->children()) {
    if (child->type == "net") net = child;
  }
  std::weak_ptr<Candy> weak = piece;

  // The end of the leaving animation finishes the clearing.
  auto finish = [this, weak, n, netted, net, hold, what = *wait] {
    CandyRef p = weak.lock();
    if (!p) return;
    if (netted) {
      if (p->lightuptimer) rt.timers.cancel(p->lightuptimer);
      p->lightuptimer = 0;
      addListener(p);
      if (net) game.gameconfig->groupClean(net);
    }
    ended(what, n);
    hold.release();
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
    tween(obj, std::move(fall));
  };

  if (was.wasspecial != Fired::none) {
    piece->toFront();
    spawnsparks(piece, "powerup", 5);
    ks.match(e.matchpitch);
    ks.straightflush();
    double scale = 1.5, time = 200;
    const Fired w = was.wasspecial;
    if (w == Fired::wrap) {
      scale = 3;
    } else if (w == Fired::wraps) {
      scale = 5;
      time = 300;
    } else if (w == Fired::bombs) {
      scale = 7;
      time = 300;
    } else if (w == Fired::bomb) {
      scale = 4;
      time = 300;
    }
    if (w == Fired::wrap || w == Fired::wraps || w == Fired::bombs || w == Fired::bomb) {
      ks.wrapper();
    }
    plat::TweenSpec grow;
    grow.time = time;
    grow.xScale = scale;
    grow.yScale = scale;
    grow.onComplete = [weak, finish, tween, rnd] {
      CandyRef p = weak.lock();
      if (!p) return;
      plat::TweenSpec out;
      out.time = 200 + rnd(100);
      out.xScale = 3.0;
      out.yScale = 3.0;
      out.rotation = 360.0;
      out.alpha = 0.5;
      out.onComplete = finish;
      tween(p, std::move(out));
    };
    tween(piece, std::move(grow));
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
        tween(p, std::move(back));
      };
      tween(net, std::move(turn));
    }
    plat::TweenSpec grow;
    grow.time = 200;
    grow.xScale = 2.0;
    grow.yScale = 2.0;
    tween(piece, std::move(grow));
    if (!net) finish();
  } else if (was.outtype == Outtype::twirl) {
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
    tween(piece, std::move(up));
  } else if (was.outtype == Outtype::balloonpop) {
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
    tween(piece, std::move(up));
  } else {
    piece->toBack();
    plat::TweenSpec shrink;
    shrink.time = 200;
    shrink.xScale = 0.7;
    shrink.yScale = 0.7;
    const Outtype out = was.outtype;
    shrink.onComplete = [this, weak, finish, tween, rnd, out] {
      CandyRef p = weak.lock();
      if (!p) return;
      if (isBlastOut(out)) {
        finish();
      } else if (out == Outtype::implode) {
        plat::TweenSpec in;
        in.time = rnd(100);
        in.xScale = 0.01;
        in.yScale = 0.01;
        in.y = p->y + 300;
        in.rotation = 360.0;
        in.onComplete = finish;
        tween(p, std::move(in));
        game.keysound->match(board.levelstatus.matchpitch);
      } else {
        p->toFront();
        plat::TweenSpec fade;
        fade.time = 100;
        fade.alpha = 0.01;
        fade.xScale = 0.01;
        fade.yScale = 0.01;
        fade.onComplete = finish;
        tween(p, std::move(fade));
      }
    };
    tween(piece, std::move(shrink));
  }
}

// [pop] ------------------------------------------------------------------------------------------

void Level::showformed(int n) {
  game.keysound->newpowerup();
  const Piece& p = board.cell(n).piece;
  CandyRef piece = createcandy(n, 0);
  candies[static_cast<size_t>(n)] = piece;
  spawnburst(piece, "star", 70);
  piece->addrotation = p.special == Special::line && p.direction == Axis::horizontal ? 90 : 0;
  if (p.special == Special::line) game.keysound->shakepill();
  piece->toFront();
  popandreport(piece, flow.animations().take(true), 720 + piece->addrotation);
}

void Level::popandreport(const CandyRef& piece, AnimationHold hold,
                         std::optional<double> rotation) {
  std::weak_ptr<Candy> weak = piece;
  plat::TweenSpec grow;
  grow.time = 300;
  grow.xScale = 2.5;
  grow.yScale = 2.5;
  grow.rotation = rotation;
  grow.onComplete = [this, weak, hold] {
    CandyRef p = weak.lock();
    if (!p) return;
    plat::TweenSpec back;
    back.time = 300;
    back.xScale = 1.0;
    back.yScale = 1.0;
    back.onComplete = [this, hold] {
      hold.release();
      ended(Await::pop);
    };
    boardTweens.add(rt.tweens.to(p, std::move(back)));
  };
  boardTweens.add(rt.tweens.to(piece, std::move(grow)));
}

// [pulp] -----------------------------------------------------------------------------------------

namespace {
// The backdrop group of a cell: its tile (first child) and flash overlay (second).
plat::GroupRef backdrop(const Level& lv, int n) {
  if (!lv.pulpLayer || n < 1) return nullptr;
  return std::dynamic_pointer_cast<plat::Group>(lv.pulpLayer->child(static_cast<size_t>(n - 1)));
}
}  // namespace

void Level::shadepulp(int n) {
  auto group = backdrop(*this, n);
  if (!group || !board.validCell(n)) return;
  auto tile = group->child(0);
  auto overlay = group->child(1);
  if (!tile) return;
  const int set = board.cell(n).pulp;
  float tint = 1;
  switch (set) {
    case 3:
      tint = 0.1f;
      break;
    case 2:
      tint = 0.3f;
      break;
    case 1:
      tint = 0.55f;
      break;
    default:
      if (set > 0) return;  // 4: a broken twirl's pulp keeps its look
      tile->setFillColor(1, 1, 1);
      tile->alpha = board.levelstatus.pulpalpha;
      if (overlay) overlay->alpha = 0;
      return;
  }
  tile->setFillColor(tint, tint, tint);
  tile->alpha = 1;
  if (overlay) overlay->alpha = 0.2;
}

void Level::showpulphit(const ev::PulpHit& e) {
  auto group = backdrop(*this, e.cell);
  if (!group) return;
  auto tile = group->child(0);
  if (!tile) return;
  if (e.loud) game.keysound->jelly();
  // A square of pulp flies off the cell and drops away.
  const plat::Point at = tile->localToContent(0, 0);
  auto square = rt.display.newRoundedRect(nullptr, at.x, at.y, 33, 33, 3);
  auto rnd = [this](int k) { return static_cast<double>(rt.random.random(1, k)); };
  plat::TweenSpec fly;
  fly.time = 300;
  fly.xScale = 1.2;
  fly.yScale = 1.2;
  fly.alpha = 0.5;
  fly.rotation = rnd(50);
  const double dx1 = rnd(50), dx2 = rnd(50), dy1 = rnd(50), dy2 = rnd(50);
  fly.x = at.x + dx1 - dx2;
  fly.y = at.y + dy1 - dy2;
  plat::TweenSpec drop;
  drop.time = 500;
  drop.xScale = 1.0;
  drop.yScale = 1.0;
  drop.y = 600.0;
  // The flight belongs to the square alone: it may outlive the level and the game, and ends by
  // removing the square.
  plat::Sequence(rt.tweens, square).to(std::move(fly)).to(std::move(drop)).thenRemove().start();
  shadepulp(e.cell);
}

}  // namespace meriwen
