// The level chooser: a page of tiles with the stored progress, the page turns and the handlers.
#include "screens/levelchoose.h"

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "outreach/xad.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "platform/textfit.h"
#include "screens/choosemain.h"
#include "screens/mainscreen.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr plat::Color kYellow{1, 1, 0, 1};
constexpr plat::Color kWhite{1, 1, 1, 1};
constexpr plat::Color kRed{1, 0, 0, 1};
}  // namespace

LevelChoose::LevelChoose(Game& g) : game(g), tweens_(g.rt.tweens), keys_(g.rt.keyListeners) {}

LevelChoose::~LevelChoose() {
  tweens_.cancelAll();
  for (const auto& g : {slide_, header_}) {
    if (g) g->removeSelf();
  }
}

std::string LevelChoose::modeName(const std::string& levelmode) {
  static const char* const kNames[] = {"RELAXED", "EASY", "MEDIUM", "HARD", "EXPERT"};
  // The length is tested first, so an empty key never reaches [0]. "3" gives index 2, MEDIUM; "12"
  // or "6" gives an empty name.
  if (levelmode.size() != 1 || levelmode[0] < '1' || levelmode[0] > '5') return "";
  return kNames[levelmode[0] - '1'];
}

// Builds one page from scratch; an arrow comes through here again by way of leave(). Mode and page
// are stored first because buildTiles() and buildHeader() read them from the members.
void LevelChoose::show(const std::string& levelmode, int page, Side from) {
  game.xad->Prepare();
  free();
  levelmode_ = levelmode;
  // A page of 0 becomes 1 and 4 becomes 3, so the level numbers stay from 1 to 60.
  page_ = std::clamp(page, 1, kPages);
  keys_.set([this](const plat::KeyEvent& e) { return onKey(e); });

  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  auto strip = d.newImage(header_, "voicecaption.png", 300, 40);
  strip->x = 160;
  strip->y = 30;
  auto title =
      gc.bitmapText(header_, "FONT1", modeName(levelmode_) + " : CHOOSE GAME LEVEL", 160, 35, 0.46);
  // On the strip, clear of its fading ends.
  plat::fitTextInside(*title, plat::Bounds::of(25, 10, 295, 50));

  buildTiles();
  buildHeader();

  // Only the tiles' group slides; the header stands still. At rest the group is at -5, which
  // brings the panel's x of 165 to 160.
  slide_->x = from == Side::right ? 320 : -320;
  tweens_.add(game.rt.tweens.to(slide_, {.time = kSlideMs, .x = kRestX}));

  auto home = d.newImage(header_, "homebtn.png", 50, 50);
  home->x = 160;
  home->y = 355;
  home->type = "home";
  home->touchListener = listener(Control::home);
  // From here touches count, even while the page is still sliding in.
  ready_ = true;
  keys_.focusOn(game.rt.focus, {slide_, header_});

  Promotions& pr = *game.promotions;
  if (pr.showInEndlevelChoose()) {
    auto card = pr.parseObj(slide_, 170, 433, listener(Control::promotion));
    if (card) gc.popdot(tweens_, card);
  }
}

void LevelChoose::buildTiles() {
  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;
  const LevelProgress progress = gc.getGamelevels();
  const auto mode = progress.find(levelmode_);

  auto panel = d.newImage(slide_, "menubacklevel.png", 320, 310);
  panel->x = 165;
  panel->y = 205;
  for (int i = 0; i < kPerPage; ++i) {
    // On page 2, i = 7 gives level 20 + 7 + 1 = 28 in column 2 and row 1, so the tile is at x 54 +
    // 110 = 164 and y 103 + 55 = 158.
    const int level = (page_ - 1) * kPerPage + i + 1;
    const int c = i % kColumns, r = i / kColumns;
    const double x = 54 + 55.0 * c, y = 103 + 55.0 * r;
    // A level the file does not know is shown locked.
    ProgressEntry entry;
    if (mode != progress.end()) {
      if (auto e = mode->second.find(std::to_string(level)); e != mode->second.end()) {
        entry = e->second;
      }
    }
    const bool unlocked = entry.unlocked == "T";
    auto tile = d.newImage(slide_, unlocked ? "tile4.png" : "tile5.png", 53, 53);
    tile->x = x;
    tile->y = y;
    tile->type = "level";
    // The id and the `levelmode` field are what onTouch() reads back to start the level, so the id
    // must stay a plain number.
    tile->id = std::to_string(level);
    tile->fields.set("levelmode", levelmode_);
    if (unlocked) tile->touchListener = listener(Control::tile);
    gc.bitmapTextColor(slide_, "FONT1", unlocked ? std::to_string(level) : "", x, y - 5, 0.7,
                       kYellow);
    if (unlocked && entry.score > 0) {
      auto best = gc.bitmapTextColor(slide_, "FONT1",
                                     GameConfig::comma_value(static_cast<double>(entry.score)), x,
                                     y + 18, 0.3, kWhite);
      best->alpha = 0.8;
    }
  }
}

void LevelChoose::buildHeader() {
  plat::Display& d = game.rt.display;
  auto arrow = [&](const char* image, double x, const char* kind, Side from, int to) {
    auto a = d.newImage(header_, image, 50, 50);
    a->x = x;
    a->y = 355;
    a->type = "arrow";
    a->id = std::to_string(to);
    a->fields.set("kind", std::string(kind));
    a->fields.set("levelmode", levelmode_);
    // An arrow needs its own listener: listener() passes no side, and onTouch() would then fall
    // back to a page coming from the right.
    a->touchListener = [this, from](const plat::TouchEvent& e) {
      return onTouch(e, Control::arrow, from);
    };
  };
  // The id is the page to open: on page 2 the arrows carry 1 and 3, while the first and the last
  // page have just one arrow.
  if (page_ > 1) arrow("homebtn2.png", 30, "left", Side::left, page_ - 1);
  if (page_ < kPages) arrow("rightarrow.png", 290, "right", Side::right, page_ + 1);
  // The number follows the dots in the same steps of 15: on page 2 it stands at 153, above the dot
  // at 155.
  game.gameconfig->bitmapTextColor(header_, "FONT1", std::to_string(page_),
                                   138 + 15.0 * (page_ - 1), 308, 0.4, kWhite);
  for (int k = 1; k <= kPages; ++k) {
    auto dot = d.newCircle(header_, 125 + 15.0 * k, 318, 5);
    dot->setFillColor(k <= page_ ? kWhite : kRed);
  }
}

void LevelChoose::leave(Side next, std::function<void()> then) {
  // Touches are ignored until the slide is over, so a second tap cannot start another exit.
  ready_ = false;
  plat::Sequence(game.rt.tweens, slide_)
      .to({.time = kSlideMs, .x = next == Side::left ? 320.0 : -320.0})
      .call([this, then = std::move(then)] {
        slide_->x = 0;
        // Comes before `then`, which may be show() on this same object: freeing afterwards would
        // wipe the page just built.
        free();
        if (then) then();
        ready_ = true;
      })
      .start(tweens_);
}

void LevelChoose::free() {
  keys_.remove();
  GameConfig& gc = *game.gameconfig;
  gc.groupClean(slide_);
  gc.groupClean(header_);
  tweens_.cancelAll();
  slide_ = game.rt.display.newGroup();
  header_ = game.rt.display.newGroup();
}

plat::TouchListener LevelChoose::listener(Control what) {
  return [this, what](const plat::TouchEvent& e) { return onTouch(e, what); };
}

bool LevelChoose::onTouch(const plat::TouchEvent& e, Control what, Side from) {
  if (!ready_ || !e.target) return true;
  const plat::DisplayRef c = e.target;
  const bool tile = what == Control::tile;
  if (e.phase == plat::TouchPhase::began) {
    if (!tile) c->xScale = c->yScale = 1.2;
    game.rt.touch.setFocus(c, e.id);
    return true;
  }
  if (e.phase != plat::TouchPhase::ended && e.phase != plat::TouchPhase::cancelled) return true;
  c->xScale = c->yScale = 1;
  game.rt.touch.setFocus(nullptr, e.id);
  if (e.phase == plat::TouchPhase::cancelled) return true;
  KeySound& ks = *game.keysound;
  // Read now and captured by value below, since leave() frees the tile or arrow before its action
  // runs.
  const std::string mode = c->fields.getString("levelmode");
  ks.select();
  switch (what) {
    case Control::promotion:
      // Runs at once, without leaving the screen. The local copy keeps the function alive should
      // the call clear the card's `exec`.
      if (auto action = c->exec) action();
      break;
    case Control::tile: {
      const int level = std::stoi(c->id);
      leave(Side::right, [this, mode, level] { game.level->jumpstart(mode, level); });
      break;
    }
    case Control::arrow: {
      const int to = std::stoi(c->id);
      // One side serves both moves: with `from` right, the old page goes out to -320 and the new
      // one starts at 320.
      leave(from, [this, mode, to, from] { show(mode, to, from); });
      break;
    }
    case Control::home:
      leave(Side::right, [this] { game.mainscreen->show(); });
      break;
  }
  return true;
}

bool LevelChoose::onKey(const plat::KeyEvent& e) {
  if (!screenkit::isBackRelease(e)) return false;
  game.keysound->select();
  // Side::right sends the page out to the left, as the home button does.
  leave(Side::right, [this] { game.choosemain->show(); });
  return true;
}

}  // namespace meriwen
