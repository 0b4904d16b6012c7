// The level HUD: the header with the mode and level, the settings button, the counter boxes on
// their running cursor (which also decide whether the level has a timer, a swap limit and a score
// cap), the counter refreshes, the score ticker, stopping the level's clocks, and the level's
// handler of the "back" and "menu" keys.
//
// A counter box is a group of three children: its frame, its value text (the one every writer
// replaces) and its label. Boxes a level does not have stay empty groups and are never written.
#include <string>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

constexpr double kBoxPitchY = 25;     // one box below the other
constexpr double kBoxPitchX = 80;     // box width 78 plus 2
constexpr double kColumnBottom = 80;  // the cursor never goes lower: columns of three
constexpr plat::Color kLabelGrey{0.8f, 0.8f, 0.8f, 1};

std::string counter(long done, long total) {
  return std::to_string(done) + " / " + std::to_string(total);
}

}  // namespace

plat::BitmapText* Level::hudtext(HudBox box) const {
  const plat::GroupRef& g = hudBoxes[box];
  if (!g || g->numChildren() < 3) return nullptr;
  return texts_(*g->children()[1]);
}

std::shared_ptr<plat::BitmapText> Level::hudvalue(HudBox box) const {
  plat::BitmapText* t = hudtext(box);
  return t ? std::shared_ptr<plat::BitmapText>(hudBoxes[box]->child(1), t) : nullptr;
}

void Level::sethudvalue(HudBox box, const std::string& text) {
  if (auto* value = hudtext(box)) value->setText(text);
}

bool Level::onkey(const plat::KeyEvent& e) {
  if (e.keyName != "back" && e.keyName != "menu") return false;
  if (e.phase != plat::KeyPhase::up) return false;
  // Taken whatever the status, so the platform never acts on it while a level runs.
  if (levelstatus.status == Status::playing) game.go(Destination::leveloptions, settingsGroup);
  return true;
}

void Level::buildhud() {
  GameConfig& gc = *game.gameconfig;
  const LevelStatus& s = levelstatus;

  // The settings button, first in the HUD group so that a fourth column of boxes lies above it.
  rt.display.newImage(settingsGroup, "btnsettings.png", 45, 45);
  settingsGroup->x = 283;
  settingsGroup->y = 69;
  settingsGroup->id = "settings";
  settingsGroup->touchListener = [this](const plat::TouchEvent& e) { return onpanelbutton(e); };
  hudGroup->insert(settingsGroup);

  // The header.
  auto strip = rt.display.newImage(levelCaptionGroup, "voicecaption.png", 320, 20);
  strip->x = 160;
  strip->y = 7;
  gc.bitmapTextColor(levelCaptionGroup, "FONT1", s.levelmodelabel + " - LEVEL " + s.levelcaption,
                     160, 9, 0.4, plat::Color{1, 1, 1, 1});
  hudGroup->insert(levelCaptionGroup);

  buildhudboxes();
}

namespace {

struct HudRow {
  Level::HudBox box;
  const char* label;
  bool present;
  std::string value;  // what the box shows when the level starts
};

// The boxes in the order they are laid out, each present only when the level has it (the rules
// know which challenges it has).
std::vector<HudRow> hudrows(const Level& lv) {
  const LevelStatus& s = lv.levelstatus;
  const LevelDef& def = lv.def;
  return {
      {Level::kScoreBox, "SCORE", true, "0"},
      {Level::kTimeBox, "TIME LEFT", s.hastimer, "00:00"},
      {Level::kMovesBox, "MOVES LEFT", s.hasmovesleft, std::to_string(def.movesleft)},
      {Level::kScoreCapBox, "SCORE CAP", s.hasscorecap, GameConfig::comma_value(def.scorecap)},
      {Level::kPulpBox, "DARK PULP", !def.jelly.empty() || !def.twirl.empty(),
       "0 / " + std::to_string(s.jellynumber)},
      {Level::kCarrotBox, "CARROT", !def.ing.empty(),
       counter(0, static_cast<long>(def.ing.size()))},
      {Level::kNetBox, "NET", !def.lock.empty(), counter(0, static_cast<long>(def.lock.size()))},
      {Level::kChickBox, "CHICK", !def.worm.empty(),
       counter(0, static_cast<long>(def.worm.size()))},
      {Level::kStarBox, "STAR CANDY", !def.key.keys.empty(), "0 / 1"},
      {Level::kBunnyBox, "BUNNY", s.bearnumber > 0, counter(0, s.bearnumber)},
      {Level::kEggBox, "EASTER EGG", def.egg > 0, counter(0, def.egg)},
  };
}

}  // namespace

void Level::buildhudboxes() {
  GameConfig& gc = *game.gameconfig;
  double x = layout.xscore, y = 5;
  for (const HudRow& r : hudrows(*this)) {
    const plat::GroupRef& box = hudBoxes[r.box];
    // What a box showed before it is built again (a board laid during play) stays.
    const auto shown = hudvalue(r.box);
    const std::string value = shown && r.box <= kScoreCapBox ? shown->text() : r.value;
    while (box->numChildren() > 0) gc.groupClean(box->child(0));
    if (!r.present) continue;
    y += kBoxPitchY;
    if (y > kColumnBottom) {
      y = layout.yscore;
      x += kBoxPitchX;
    }
    box->x = x;
    box->y = y;
    rt.display.newImage(box, "hudbox1.png", 78, 25);
    gc.bitmapText(box, "FONT1", value, 0, 6, 0.4);
    gc.bitmapTextColor(box, "FONT1", r.label, 0, -6, 0.3, kLabelGrey);
    if (box->parent() != hudGroup) hudGroup->insert(box);
  }
}

Level::HudCounts Level::hudcounts() const {
  const LevelStatus& s = levelstatus;
  return {s.jellycount,  s.jellynumber, s.ingdone,   static_cast<int>(def.ing.size()),
          s.netcount,    def.netnumber, s.wormcount, s.wormnumber,
          s.bearcount,   s.bearnumber,  s.eggcount,  def.egg,
          s.keyholecount};
}

void Level::relaidhud(const HudCounts& before) {
  bool same = true;
  for (const HudRow& r : hudrows(*this)) same = same && r.present == (hudvalue(r.box) != nullptr);
  // Before the first end-of-level check the boxes show what the level start shows.
  if (!same || !board.counted) buildhudboxes();
  if (!board.counted) return;
  // Once counted, a box shows its counter as the rules write it, where the laid board changed
  // it (or every box, when the boxes were laid out again).
  const HudCounts now = hudcounts();
  auto changed = [&](int HudCounts::*a, int HudCounts::*b) {
    return !same || now.*a != before.*a || now.*b != before.*b;
  };
  if (changed(&HudCounts::jellycount, &HudCounts::jellynumber)) showpulpcount();
  if (changed(&HudCounts::ingdone, &HudCounts::carrots)) showcarrotcount();
  if (changed(&HudCounts::netcount, &HudCounts::netnumber)) shownetcount();
  if (changed(&HudCounts::wormcount, &HudCounts::wormnumber)) showchickcount();
  if (changed(&HudCounts::bearcount, &HudCounts::bearnumber)) showbunnycount();
  if (changed(&HudCounts::eggcount, &HudCounts::egg)) showeggcount();
  if (changed(&HudCounts::keyholecount, &HudCounts::keyholecount)) {
    showstarcount(levelstatus.keyholecount > 0 ? "0 / 1" : "1 / 1");
  }
}

void Level::tickscore(const std::shared_ptr<plat::BitmapText>& big) {
  // The flow moves the shown score a fifth of its gap (at least one point a step).
  const Flow::Ticked ticked = flow.tickscore();
  if (ticked == Flow::Ticked::none) return;
  if (ticked == Flow::Ticked::reached) {
    game.keysound->chaching();
    stopclocks();
  }
  const std::string shown = GameConfig::comma_whole(levelstatus.score);
  sethudvalue(kScoreBox, shown);
  if (big) big->setText(shown + " PTS.");
}

void Level::stopclocks() {
  cancelhint();
  if (levelTimer) rt.timers.cancel(levelTimer);
  levelTimer = 0;
  if (scoreTicker) rt.timers.cancel(scoreTicker);
  scoreTicker = 0;
  // The bombs stand still too: a bomb going off behind an end panel, or in the encore, would
  // change a board that is done.
  setbombtimers(false);
}

void Level::showpulpcount() {
  sethudvalue(kPulpBox, counter(levelstatus.jellycount, levelstatus.jellynumber));
}
void Level::showchickcount() {
  sethudvalue(kChickBox, counter(levelstatus.wormcount, levelstatus.wormnumber));
}
void Level::shownetcount() { sethudvalue(kNetBox, counter(levelstatus.netcount, def.netnumber)); }
void Level::showbunnycount() {
  const LevelStatus& s = levelstatus;
  sethudvalue(kBunnyBox, counter(s.bearnumber - s.bearcount, s.bearnumber));
}
void Level::showeggcount() {
  sethudvalue(kEggBox, counter(def.egg - levelstatus.eggcount, def.egg));
}
void Level::showmovesleft() { sethudvalue(kMovesBox, std::to_string(def.movesleft)); }
void Level::showcarrotcount() {
  sethudvalue(kCarrotBox, counter(levelstatus.ingdone, static_cast<long>(def.ing.size())));
}
void Level::showstarcount(const std::string& text) { sethudvalue(kStarBox, text); }
void Level::showtimeleft(const std::string& text) { sethudvalue(kTimeBox, text); }

}  // namespace meriwen
