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

// The leaving animations of a cleared piece (`Level::showclear`), one for each way a piece
// leaves; each calls `finish` at its end, unless its piece has gone meanwhile.
using Finish = std::function<void()>;

void tweenon(Level& lv, const plat::DisplayRef& obj, plat::TweenSpec s) {
  lv.boardTweens.add(lv.rt.tweens.to(obj, std::move(s)));
}

double rnd(Level& lv, int k) { return static_cast<double>(lv.rt.random.random(1, k)); }

// The last stage of a net or a twirl: a turn and a drop to y 420, fading to half.
void fallaway(Level& lv, const plat::DisplayRef& obj, Finish then) {
  tweenon(
      lv, obj,
      {.time = 400, .y = 420.0, .rotation = 360.0, .alpha = 0.5, .onComplete = std::move(then)});
}

// A special fired: it grows by its kind, then turns away at three times its size.
void leavespecial(Level& lv, const CandyRef& piece, int matchpitch, Fired w, const Finish& finish) {
  KeySound& ks = *lv.game.keysound;
  piece->toFront();
  lv.spawnsparks(piece, "powerup", 5);
  ks.match(matchpitch);
  ks.straightflush();
  double scale = 1.5, time = 200;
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
  std::weak_ptr<Candy> weak = piece;
  tweenon(lv, piece,
          {.time = time, .xScale = scale, .yScale = scale, .onComplete = [&lv, weak, finish] {
             CandyRef p = weak.lock();
             if (!p) return;
             tweenon(lv, p,
                     {.time = 200 + rnd(lv, 100),
                      .xScale = 3.0,
                      .yScale = 3.0,
                      .rotation = 360.0,
                      .alpha = 0.5,
                      .onComplete = finish});
           }});
}

// A net let go: the net turns, reddens and falls away while its candy grows and comes back.
void leavenetted(Level& lv, const CandyRef& piece, const plat::DisplayRef& net,
                 const Finish& finish) {
  piece->toFront();
  if (net) {
    const double r1 = rnd(lv, 50), r2 = rnd(lv, 50);
    std::weak_ptr<Candy> weak = piece;
    std::weak_ptr<plat::DisplayObject> wnet = net;
    tweenon(lv, net,
            {.time = 250,
             .xScale = 2.0,
             .yScale = 2.0,
             .rotation = r1 - r2,
             .onComplete = [&lv, weak, wnet, finish] {
               CandyRef p = weak.lock();
               auto nt = wnet.lock();
               if (!p || !nt) return;
               nt->setFillColor(1, 0, 0);
               fallaway(lv, nt, finish);
               tweenon(lv, p, {.time = 400, .xScale = 1.0, .yScale = 1.0});
             }});
  }
  tweenon(lv, piece, {.time = 200, .xScale = 2.0, .yScale = 2.0});
  if (!net) finish();
}

// A twirl's piece jumps up a little askew, then falls away.
void leavetwirl(Level& lv, const CandyRef& piece, const Finish& finish) {
  piece->toBack();
  piece->toFront();
  const double r1 = rnd(lv, 50), r2 = rnd(lv, 50);
  const double x1 = rnd(lv, 30), x2 = rnd(lv, 30);
  const double x = piece->x + x1 - x2;
  const double y = piece->y - (30 - rnd(lv, 20));
  std::weak_ptr<Candy> weak = piece;
  tweenon(lv, piece,
          {.time = 200,
           .x = x,
           .y = y,
           .xScale = 2.0,
           .yScale = 2.0,
           .rotation = r1 - r2,
           .onComplete = [&lv, weak, finish] {
             CandyRef p = weak.lock();
             if (!p) return;
             p->toFront();
             fallaway(lv, p, finish);
           }});
}

// A balloon grows and pops in a rose spark.
void leaveballoon(Level& lv, const CandyRef& piece, const Finish& finish) {
  piece->toBack();
  piece->toFront();
  std::weak_ptr<Candy> weak = piece;
  tweenon(lv, piece, {.time = 200, .xScale = 2.0, .yScale = 2.0, .onComplete = [&lv, weak, finish] {
                        CandyRef p = weak.lock();
                        if (!p) return;
                        lv.spawnsparks(p, "rosepop", 1);
                        finish();
                      }});
}

// Every other piece shrinks, then goes by its way out: a blast's at once, an implosion down
// into the board, a plain match fading to nothing.
void leaveplain(Level& lv, const CandyRef& piece, Outtype out, const Finish& finish) {
  piece->toBack();
  std::weak_ptr<Candy> weak = piece;
  auto then = [&lv, weak, finish, out] {
    CandyRef p = weak.lock();
    if (!p) return;
    if (isBlastOut(out)) {
      finish();
    } else if (out == Outtype::implode) {
      tweenon(lv, p,
              {.time = rnd(lv, 100),
               .y = p->y + 300,
               .xScale = 0.01,
               .yScale = 0.01,
               .rotation = 360.0,
               .onComplete = finish});
      lv.game.keysound->match(lv.board.levelstatus.matchpitch);
    } else {
      p->toFront();
      tweenon(lv, p,
              {.time = 100, .xScale = 0.01, .yScale = 0.01, .alpha = 0.01, .onComplete = finish});
    }
  };
  tweenon(lv, piece, {.time = 200, .xScale = 0.7, .yScale = 0.7, .onComplete = std::move(then)});
}
// The pictures of the events `Level::present` shows in a few lines of their own.
void showlineblast(Level& lv, const ev::LineBlast& e) {
  if (e.axis == Axis::horizontal) {
    lv.flashline(lv.board.rowOf(e.cell), "lineh");
  } else {
    lv.flashline(e.cell, "linev");
  }
}

void showwrapblast(Level& lv, const ev::WrapBlast& e) {
  const CandyRef& piece = lv.candy(e.cell);
  if (e.first) {
    lv.game.keysound->wrapper();
    if (piece) {
      lv.spawnburst(piece, "star", 40);
      tweenon(lv, piece, {.time = 200, .xScale = 1.5, .yScale = 1.5, .rotation = 180.0});
    }
  }
  if (e.flash) lv.flashlink(piece, piece, "wrapone");
}

void showfinished(Level& lv, int n) {
  if (const CandyRef piece = lv.candy(n)) {
    if (piece->lightuptimer) lv.rt.timers.cancel(piece->lightuptimer);
    piece->lightuptimer = 0;
    lv.removeListener(*piece);
    lv.game.gameconfig->groupClean(piece);
  }
}

void showspent(Level& lv, int n) {
  if (const CandyRef& piece = lv.candy(n)) {
    piece->xScale = piece->yScale = 1.5;
    piece->toBack();
  }
}

void showcounts(Level& lv) {
  if (lv.board.levelstatus.wormnumber > 0) lv.hud.showchickcount();
  if (lv.board.levelstatus.jellynumber > 0) lv.hud.showpulpcount();
  if (!lv.board.def.lock.empty()) lv.hud.shownetcount();
}

void showencore(Level& lv, const ev::Encore& e) {
  if (e.fired) {
    lv.boardTimers.add(lv.rt.timers.performWithDelay(nominalms(Await::encore),
                                                     [&lv] { lv.ended(Await::encore); }));
  } else {
    lv.panels.showcompleted();
    lv.panels.praise();
  }
}

void showlost(Level& lv, const ev::Lost& e) {
  lv.game.xad->Prepare();
  lv.stopclocks();
  if (e.ended) lv.panels.gameoverpanel(e.reason);
}
}  // namespace

// [steps] ----------------------------------------------------------------------------------------

bool Level::resolvematches(bool skipdetection) {
  // The result is kept before presenting, because a picture shown by `present` may itself run
  // further rules steps. The caller gets the answer of this pass.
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
                   [&](const ev::LineBlast& e) { showlineblast(*this, e); },
                   [&](const ev::WrapBlast& e) { showwrapblast(*this, e); },
                   [&](const ev::StarFired&) { hud.showstarcount("1 / 1"); },
                   [&](const ev::NetOff&) { ks.netout(); },
                   [&](const ev::Cleared& e) { showclear(e); },
                   [&](const ev::Finished& e) { showfinished(*this, e.cell); },
                   [&](const ev::Formed& e) { showformed(e.cell); },
                   [&](const ev::Fell& e) { showfall(e.cell, e.from); },
                   [&](const ev::Dropped& e) { showfall(e.cell, 0); },
                   [&](const ev::Replaced& e) { showreplaced(e.cell); },
                   [&](const ev::Reshuffled& e) { showreshuffled(e.cell); },
                   [&](const ev::Combined& e) { showcombined(e); },
                   [&](const ev::Implodes& e) { showimplode(e.cell); },
                   [&](const ev::Flies& e) { showfly(e.cell, e.into); },
                   [&](const ev::Charged& e) { showcharged(e.cell); },
                   [&](const ev::Spent& e) { showspent(*this, e.cell); },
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
                   [&](const ev::Counts&) { showcounts(*this); },
                   [&](const ev::Won&) { stopclocks(); },
                   [&](const ev::Encore& e) { showencore(*this, e); },
                   [&](const ev::BonusCounted& e) { panels.showbonus(e); },
                   [&](const ev::Tallied& e) { panels.showtallied(e); },
                   [&](const ev::Lost& e) { showlost(*this, e); },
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
    if (child->type == kNetTag) net = child;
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

  if (was.wasspecial != Fired::none) {
    leavespecial(*this, piece, e.matchpitch, was.wasspecial, finish);
  } else if (netted) {
    leavenetted(*this, piece, net, finish);
  } else if (was.outtype == Outtype::twirl) {
    leavetwirl(*this, piece, finish);
  } else if (was.outtype == Outtype::balloonpop) {
    leaveballoon(*this, piece, finish);
  } else {
    leaveplain(*this, piece, was.outtype, finish);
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
  auto back = [this, weak, hold] {
    CandyRef p = weak.lock();
    if (!p) return;
    boardTweens.add(
        rt.tweens.to(p, {.time = 300, .xScale = 1.0, .yScale = 1.0, .onComplete = [this, hold] {
                           hold.release();
                           ended(Await::pop);
                         }}));
  };
  boardTweens.add(rt.tweens.to(piece, {.time = 300,
                                       .xScale = 2.5,
                                       .yScale = 2.5,
                                       .rotation = rotation,
                                       .onComplete = std::move(back)}));
}

// [pulp] -----------------------------------------------------------------------------------------

namespace {
// The backdrop group of a cell: its tile (first child) and flash overlay (second).
plat::GroupRef backdrop(const Level& lv, int n) {
  // Cells count from 1 and children from 0, so cell 1 is child 0. The result is also null when
  // that child is not a group.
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
  const double turn = rnd(50);
  const double dx1 = rnd(50), dx2 = rnd(50), dy1 = rnd(50), dy2 = rnd(50);
  plat::TweenSpec fly{.time = 300,
                      .x = at.x + dx1 - dx2,
                      .y = at.y + dy1 - dy2,
                      .xScale = 1.2,
                      .yScale = 1.2,
                      .rotation = turn,
                      .alpha = 0.5};
  plat::TweenSpec drop{.time = 500, .y = 600.0, .xScale = 1.0, .yScale = 1.0};
  // The flight belongs to the square alone: it may outlive the level and the game, and ends by
  // removing the square.
  plat::Sequence(rt.tweens, square).to(std::move(fly)).to(std::move(drop)).thenRemove().start();
  shadepulp(e.cell);
}

}  // namespace meriwen
