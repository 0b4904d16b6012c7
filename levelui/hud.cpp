// The level HUD: the header with the mode and level, the settings button, the counter boxes on
// their running cursor (which also decide whether the level has a timer, a swap limit and a score
// cap), the counter refreshes, the score ticker and the level timer, and the level's handler of
// the "back" and "menu" keys.
//
// A counter box is a group of three children: its frame, its value text (the one every writer
// replaces) and its label. Boxes a level does not have stay empty groups and are never written.
//
// Sections: [groups] [boxes] [values] [clocks]
#include "levelui/hud.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/gameconfig.h"
#include "levelui/endpanels.h"
#include "modules/game.h"
#include "platform/textfit.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr double kBoxPitchY = 25;     // one box below the other
constexpr double kBoxPitchX = 80;     // box width 78 plus 2
constexpr double kColumnBottom = 80;  // the cursor never goes lower: columns of three
constexpr plat::Color kLabelGrey{0.8f, 0.8f, 0.8f, 1};
// A box's two lines inside its 78 × 25 tile (its rim is 2 points): the label in the upper
// half, the value in the lower, each at most as wide as the tile's inside; a longer one
// ("EXPIRED", a big score) is scaled down to fit, never up.
constexpr double kLabelY = -5.5, kLabelScale = 0.24;
constexpr double kValueY = 5, kValueScale = 0.32;
constexpr double kTextRoom = 70;
constexpr double kTickerMs = 20;
constexpr double kSecondMs = 1000;
// The device keys the level takes.
constexpr std::string_view kBackKey = "back", kMenuKey = "menu";

// The width of `text` in `t`'s charset at scale 1, by its glyphs' advances: no layout, so the
// value a box shows many times a second is measured at no cost.
double advances(const plat::BitmapText& t, const std::string& text) {
  const std::shared_ptr<const plat::Charset>& cs = t.charset();
  if (!cs) return 0;
  plat::Charset::Entry scratch;
  double w = 0;
  for (char32_t c : plat::utf8ToCodepoints(text)) {
    if (c == U' ') {
      w += cs->spaceWidth;
    } else if (const plat::Charset::Entry* e = cs->lookup(c, scratch)) {
      w += e->glyph.xadvance;
    }
  }
  return w * cs->scale;
}

// A glyph may reach past its advance: texts measured this close to the room are laid out.
constexpr double kAdvanceSlack = 6;
// No text of this many characters, however wide its glyphs, is wider than the room.
constexpr size_t kAlwaysFits = 5;

// A value at the box's own size, or scaled down to fit it: a shorter value grows back to the
// box's size. Most values are far narrower than the box and need no layout to tell.
void fitvalue(plat::BitmapText& value) {
  value.scale = value.xScale = value.yScale = kValueScale;
  const std::string& text = value.text();
  if (text.size() <= kAlwaysFits ||
      advances(value, text) * kValueScale <= kTextRoom - kAdvanceSlack) {
    return;
  }
  plat::fitText(value, kTextRoom);
}

std::string counter(long done, long total) {
  return std::to_string(done) + " / " + std::to_string(total);
}

}  // namespace

// [SECTION] groups

Hud::Hud(Game& game, const Board& board, Flow& flow, BoardGroups boardGroups, Calls calls)
    : game_(game),
      rt_(game.rt),
      board_(board),
      flow_(flow),
      boardGroups_(boardGroups),
      calls_(std::move(calls)),
      tweens_(game.rt.tweens) {}

void Hud::creategroups() {
  auto& d = rt_.display;
  headerGroup_ = d.newGroup();
  objectivesGroup_ = d.newGroup();
  for (auto& box : boxes_) box = d.newGroup();
  settingsGroup_ = d.newGroup();
  hudGroup_ = d.newGroup();
  tweens_.clear();
}

void Hud::free() {
  tweens_.cancelAll();
  stoptimers();
}

bool Hud::onkey(const plat::KeyEvent& e) {
  if (e.keyName != kBackKey && e.keyName != kMenuKey) return false;
  if (e.phase != plat::KeyPhase::up) return false;
  // Taken whatever the status, so the platform never acts on it while a level runs.
  if (board_.levelstatus.status == Status::playing) {
    game_.go(Destination::leveloptions, settingsGroup_);
  }
  return true;
}

// [SECTION] boxes

void Hud::build() {
  GameConfig& gc = *game_.gameconfig;
  const LevelStatus& s = board_.levelstatus;

  // The settings button, first in the HUD group so that a fourth column of boxes lies above it.
  rt_.display.newImage(settingsGroup_, "btnsettings.png", 45, 45);
  settingsGroup_->x = 283;
  settingsGroup_->y = 69;
  settingsGroup_->id = std::string(buttonid(PanelButton::settings));
  settingsGroup_->touchListener = calls_.button;
  hudGroup_->insert(settingsGroup_);

  // The header.
  auto strip = rt_.display.newImage(headerGroup_, "voicecaption.png", 320, 20);
  strip->x = 160;
  strip->y = 7;
  gc.bitmapTextColor(headerGroup_, "FONT1", s.levelmodelabel + " - LEVEL " + s.levelcaption, 160, 9,
                     0.4, plat::Color{1, 1, 1, 1});
  hudGroup_->insert(headerGroup_);

  buildboxes();
}

namespace {

struct HudRow {
  Hud::Box box;
  const char* label;
  bool present;
  std::string value;  // what the box shows when the level starts
};

// The boxes in the order they are laid out, each present only when the level has it (the rules
// know which challenges it has).
std::vector<HudRow> hudrows(const Board& board) {
  const LevelStatus& s = board.levelstatus;
  const LevelDef& def = board.def;
  return {
      {Hud::kScoreBox, "SCORE", true, "0"},
      {Hud::kTimeBox, "TIME LEFT", s.hastimer, "00:00"},
      {Hud::kMovesBox, "MOVES LEFT", s.hasmovesleft, std::to_string(def.movesleft)},
      {Hud::kScoreCapBox, "SCORE CAP", s.hasscorecap, GameConfig::comma_value(def.scorecap)},
      {Hud::kPulpBox, "DARK PULP", !def.jelly.empty() || !def.twirl.empty(),
       "0 / " + std::to_string(s.jellynumber)},
      {Hud::kCarrotBox, "CARROT", !def.ing.empty(), counter(0, static_cast<long>(def.ing.size()))},
      {Hud::kNetBox, "NET", !def.lock.empty(), counter(0, static_cast<long>(def.lock.size()))},
      {Hud::kChickBox, "CHICK", !def.worm.empty(), counter(0, static_cast<long>(def.worm.size()))},
      {Hud::kStarBox, "STAR CANDY", !def.key.keys.empty(), "0 / 1"},
      {Hud::kBunnyBox, "BUNNY", s.bearnumber > 0, counter(0, s.bearnumber)},
      {Hud::kEggBox, "EASTER EGG", def.egg > 0, counter(0, def.egg)},
  };
}

}  // namespace

void Hud::buildboxes() {
  GameConfig& gc = *game_.gameconfig;
  double x = board_.layout.xscore, y = 5;
  for (const HudRow& r : hudrows(board_)) {
    const plat::GroupRef& box = boxes_[r.box];
    // What a box showed before it is built again (a board laid during play) stays.
    const auto shown = value(r.box);
    const std::string value = shown && r.box <= kScoreCapBox ? shown->text() : r.value;
    while (box->numChildren() > 0) gc.groupClean(box->child(0));
    if (!r.present) continue;
    y += kBoxPitchY;
    if (y > kColumnBottom) {
      y = board_.layout.yscore;
      x += kBoxPitchX;
    }
    box->x = x;
    box->y = y;
    rt_.display.newImage(box, "hudbox1.png", 78, 25);
    fitvalue(*gc.bitmapText(box, "FONT1", value, 0, kValueY, kValueScale));
    // (every label fits at its size)
    gc.bitmapTextColor(box, "FONT1", r.label, 0, kLabelY, kLabelScale, kLabelGrey);
    if (box->parent() != hudGroup_) hudGroup_->insert(box);
  }
}

Hud::Counts Hud::counts() const {
  const LevelStatus& s = board_.levelstatus;
  const LevelDef& def = board_.def;
  return {s.jellycount,  s.jellynumber, s.ingdone,   static_cast<int>(def.ing.size()),
          s.netcount,    def.netnumber, s.wormcount, s.wormnumber,
          s.bearcount,   s.bearnumber,  s.eggcount,  def.egg,
          s.keyholecount};
}

void Hud::relaid(const Counts& before) {
  bool same = true;
  for (const HudRow& r : hudrows(board_)) same = same && r.present == (value(r.box) != nullptr);
  // Before the first end-of-level check the boxes show what the level start shows.
  if (!same || !board_.counted) buildboxes();
  if (!board_.counted) return;
  // Once counted, a box shows its counter as the rules write it, where the laid board changed
  // it (or every box, when the boxes were laid out again).
  const Counts now = counts();
  auto changed = [&](int Counts::*a, int Counts::*b) {
    return !same || now.*a != before.*a || now.*b != before.*b;
  };
  if (changed(&Counts::jellycount, &Counts::jellynumber)) showpulpcount();
  if (changed(&Counts::ingdone, &Counts::carrots)) showcarrotcount();
  if (changed(&Counts::netcount, &Counts::netnumber)) shownetcount();
  if (changed(&Counts::wormcount, &Counts::wormnumber)) showchickcount();
  if (changed(&Counts::bearcount, &Counts::bearnumber)) showbunnycount();
  if (changed(&Counts::eggcount, &Counts::egg)) showeggcount();
  if (changed(&Counts::keyholecount, &Counts::keyholecount)) {
    showstarcount(board_.levelstatus.keyholecount > 0 ? "0 / 1" : "1 / 1");
  }
}

// [SECTION] values

plat::BitmapText* Hud::text(Box b) const {
  const plat::GroupRef& g = boxes_[b];
  if (!g || g->numChildren() < 3) return nullptr;
  return texts_(*g->children()[1]);
}

std::shared_ptr<plat::BitmapText> Hud::value(Box b) const {
  plat::BitmapText* t = text(b);
  return t ? std::shared_ptr<plat::BitmapText>(boxes_[b]->child(1), t) : nullptr;
}

void Hud::setvalue(Box b, const std::string& text) {
  plat::BitmapText* value = this->text(b);
  if (!value) return;
  value->setText(text);
  fitvalue(*value);
}

void Hud::showpulpcount() {
  const LevelStatus& s = board_.levelstatus;
  setvalue(kPulpBox, counter(s.jellycount, s.jellynumber));
}
void Hud::showchickcount() {
  const LevelStatus& s = board_.levelstatus;
  setvalue(kChickBox, counter(s.wormcount, s.wormnumber));
}
void Hud::shownetcount() {
  setvalue(kNetBox, counter(board_.levelstatus.netcount, board_.def.netnumber));
}
void Hud::showbunnycount() {
  const LevelStatus& s = board_.levelstatus;
  setvalue(kBunnyBox, counter(s.bearnumber - s.bearcount, s.bearnumber));
}
void Hud::showeggcount() {
  setvalue(kEggBox, counter(board_.def.egg - board_.levelstatus.eggcount, board_.def.egg));
}
void Hud::showmovesleft() { setvalue(kMovesBox, std::to_string(board_.def.movesleft)); }
void Hud::showcarrotcount() {
  setvalue(kCarrotBox,
           counter(board_.levelstatus.ingdone, static_cast<long>(board_.def.ing.size())));
}
void Hud::showstarcount(const std::string& text) { setvalue(kStarBox, text); }
void Hud::showtimeleft(const std::string& text) { setvalue(kTimeBox, text); }

// [SECTION] clocks

void Hud::startticker(const std::shared_ptr<plat::BitmapText>& big) {
  scoreTicker_.cancel();
  std::weak_ptr<plat::BitmapText> weakBig = big;
  scoreTicker_ = rt_.timers.after(
      kTickerMs, [this, weakBig] { tickscore(weakBig.lock()); }, 0);
  // Once the shown score has caught up, its steps do nothing until the score moves again.
  rt_.timers.setQuiet(scoreTicker_.id(), [this] { return !flow_.tickscoredue(); });
}

void Hud::tickscore(const std::shared_ptr<plat::BitmapText>& big) {
  // The flow moves the shown score a fifth of its gap (at least one point a step).
  const Flow::Ticked ticked = flow_.tickscore();
  if (ticked == Flow::Ticked::none) return;
  if (ticked == Flow::Ticked::reached) {
    game_.keysound->chaching();
    calls_.stopclocks();
  }
  const std::string shown = GameConfig::comma_whole(board_.levelstatus.score);
  setvalue(kScoreBox, shown);
  if (big) big->setText(shown + " PTS.");
}

void Hud::starttimer() {
  levelTimer_.cancel();
  levelTimer_ = rt_.timers.after(
      kSecondMs, [this] { calls_.second(); }, 0);
  // The options panel opened while the board was dropping in: the time waits for it.
  if (board_.levelstatus.status == Status::options) levelTimer_.pause();
}

void Hud::stoptimers() {
  levelTimer_.cancel();
  scoreTicker_.cancel();
}

}  // namespace meriwen
