// Starting a level: freeing the last one, scaling the record for the mode, building a board
// with no line of three, holes and pulp, the backdrop tiles and lace frames, and letting the
// content rules place their items. `createcandy` is the one routine that builds a piece.
#include <cmath>

#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "engine/levels.h"
#include "engine/scaling.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
const char* const kKinds[6] = {"a", "b", "c", "d", "e", "f"};
}

// The listener is stored in the candy itself, so it holds the candy weakly; a strong reference
// would form a cycle and the candy would never be freed. A touch arriving after the candy is gone
// returns true without reaching candytouch. The raw `this` means the Level must outlive the
// listener.
void Level::addListener(const CandyRef& candy) {
  std::weak_ptr<Candy> weak = candy;
  candy->touchListener = [this, weak](const plat::TouchEvent& e) {
    CandyRef c = weak.lock();
    if (!c) return true;
    return candytouch(c, e);
  };
  candy->hasbutton = true;
}

// The angle is computed from the clock rather than added up tick by tick, so a late tick causes no
// drift and all swaying images move in step, between -12 and 12. The image is held weakly: once it
// is gone, a tick does nothing.
plat::TimerId Level::sway(const CandyRef& piece, const plat::DisplayRef& image) {
  std::weak_ptr<plat::DisplayObject> weak = image;
  return rt.timers.performWithDelay(
      200,
      [this, weak] {
        if (auto img = weak.lock()) img->rotation = 12 * std::sin(rt.now() / 400.0);
      },
      0, piece);
}

// Works from the cell as well as the arguments: a kind already in the cell is kept, an empty one
// is drawn and written back to the cell. `special` and the blocker arguments choose only the
// picture; the piece comes back with those fields cleared, so the caller must set them, along with
// index, and store the piece in the cell.
CandyRef Level::createcandy(int n, double x, double y, double indent, const std::string& special,
                            bool ignorerule, const std::string& ising, const std::string& istwirl,
                            const std::string& isicing, int isworm) {
  Cell& c = cell(n);
  // 1. Kinds that would complete a line of three here.
  std::string excluded[6];
  auto kindOf = [&](int i) -> const std::string& { return cell(i).ctypeid; };
  // The look flags and has_* flags keep each index on the board and in the same row or column. An
  // empty neighbour kind can only exclude the empty string, which no draw produces, so cells not
  // yet filled have no effect.
  if (c.canlookdown && kindOf(n - 1) == kindOf(n - 2)) excluded[0] = kindOf(n - 1);
  if (c.has_up && cell(n + 1).has_up && kindOf(n + 1) == kindOf(n + 2)) excluded[1] = kindOf(n + 1);
  // This is the gap case: equal kinds directly above and below would be joined by the same kind
  // here.
  if (c.has_up && c.has_down && kindOf(n + 1) == kindOf(n - 1)) excluded[2] = kindOf(n + 1);
  if (c.canlookleft && kindOf(n - rows) == kindOf(n - 2 * rows)) excluded[3] = kindOf(n - rows);
  if (c.has_right && cell(n + rows).has_right && kindOf(n + rows) == kindOf(n + 2 * rows)) {
    excluded[4] = kindOf(n + rows);
  }
  if (c.has_right && c.has_left && kindOf(n + rows) == kindOf(n - rows)) {
    excluded[5] = kindOf(n + rows);
  }
  // 2. Draw a kind (a carrot keeps its code).
  while (c.ctypeid.empty() && ising.empty()) {
    // The draw repeats until a kind is allowed. The six tests take their kinds from just four
    // direct neighbours, so at most four kinds are excluded and at least two of the six always
    // remain. With ignorerule the first draw is accepted.
    const std::string k = kKinds[rulesRandom.random(1, 6) - 1];
    bool ok = ignorerule;
    if (!ok) {
      ok = true;
      for (const auto& e : excluded) ok = ok && e != k;
    }
    if (ok) c.ctypeid = k;
  }
  // 3. The main image.
  const std::string& kind = c.ctypeid;
  // The mystery, bunny and egg marks are read from the cell, not from arguments, so they must be
  // set on the cell before the call.
  const std::string& box = c.ismystery;
  const std::string& bunny = c.isbear;
  std::string name;
  double w = layout.cwidth, h = layout.cheight;
  bool sways = false;
  double turn = 0;
  // The order of the branches decides which picture wins when several conditions hold: a carrot
  // comes before a twirl, and a line candy before a mystery box. Special "z" is kept out of the
  // later branches so that it reaches the last one.
  if (!ising.empty()) {
    name = "ing.png";
    sways = true;
  } else if (!istwirl.empty()) {
    name = "twirl2.png";
    w = layout.width + 2;
    h = layout.height;
  } else if (!isicing.empty()) {
    name = "icing.png";
    w = layout.width;
    h = layout.height;
    // The two draws are separate statements because the order of two calls inside one subtraction
    // is not fixed in C++. The turn lies between -119 and 119, for example 100 - 30 = 70. It uses
    // rt.random, while kinds are drawn from rulesRandom.
    const int64_t a = rt.random.random(1, 120);
    const int64_t b = rt.random.random(1, 120);
    turn = static_cast<double>(a - b);
  } else if (isworm > 0) {
    name = "worm" + std::to_string(isworm) + ".png";
    w = layout.width;
    h = layout.height;
  } else if (special == "1") {
    name = "candy" + kind + box + special + ".png";  // the line candy
  } else if (special != "z" && box == "m") {
    name = "candy" + kind + box + special + ".png";
    w = layout.width;
    h = layout.height;
  } else if (special != "z" && bunny == "b") {
    // The name is joined from the cell's codes: kind "c" with bunny "b", no box and no special
    // gives "candycb.png".
    name = "candy" + kind + box + bunny + special + ".png";
    w = layout.width + 2;
    h = layout.height + 2;
  } else if (special != "z" && !c.isegg.empty()) {
    name = "egg" + kind + ".png";
    w = layout.width;
    h = layout.height;
    sways = true;
  } else if (special != "z") {
    name = "candy" + kind + box + special + ".png";
  } else {
    name = "candyz.png";
    w = layout.cwidth + 5;
    h = layout.cheight + 5;
    sways = true;
  }
  CandyRef piece = Candy::create();
  auto img = rt.display.newImage(piece, name, w, h);
  img->rotation = turn;
  // 4. Place it and give it its fields.
  piece->x = x;
  // y grows downwards, so a positive indent places the piece above its cell.
  piece->y = y - indent;
  piece->ctypeid = c.ctypeid;
  piece->wastypeid = c.ctypeid;
  // Cleared even when `special` was passed in: that argument has done its work in the picture
  // name.
  piece->special.clear();
  piece->eng.clear();
  piece->wasspecial.clear();
  piece->istwirl.clear();
  piece->isicing.clear();
  piece->islock.clear();
  piece->ismystery.clear();
  piece->iskey.clear();
  piece->iskeyhole.clear();
  piece->isbear.clear();
  piece->isegg.clear();
  piece->isworm = 0;
  piece->isimmune = false;
  piece->procdel = false;
  // 5. Into the candy layer, touchable.
  candyLayer->insert(piece);
  if (sways) piece->lightuptimer = sway(piece, img);
  addListener(piece);
  return piece;
}

// Finds tiles and frames by position: child n - 1 belongs to cell n. This holds only because
// jumpstart adds one group and one lace per cell in number order, so both layers must be empty
// when its loop begins.
void Level::placeblackholes() {
  const std::vector<int> holes = holesForMode(levelstatus.levelmode, def.blackhole);
  for (int n : holes) {
    if (!validCell(n)) continue;
    Cell& c = cell(n);
    if (c.candy) {
      if (auto img = c.candy->image()) {
        img->setFillColor(0, 0, 0);
        img->alpha = 0.01;
      }
      removeListener(*c.candy);
      // Piece and cell both take "-", which is not among the kinds createcandy draws, so a hole
      // can't match a drawn piece.
      c.candy->ctypeid = "-";
    }
    c.ctypeid = "-";
    c.isBlackhole = true;
    if (auto tile = pulpLayer->child(static_cast<size_t>(n - 1))) tile->alpha = 0.01;
    if (auto lace = laceLayer->child(static_cast<size_t>(n - 1))) lace->alpha = 0.01;
  }
  for (const PulpCell& p : def.jelly) {
    if (!validCell(p.cell)) continue;
    auto group =
        std::dynamic_pointer_cast<plat::Group>(pulpLayer->child(static_cast<size_t>(p.cell - 1)));
    if (!group) continue;
    if (auto tile = group->child(0)) tile->fields.set("set", static_cast<int64_t>(p.layers));
    // Counts layers, not cells: two cells with 2 and 1 layers add 3. The sum is added to the
    // present value, which must therefore start at 0.
    levelstatus.jellynumber += p.layers;
    shadepulp(p.cell);
  }
}

// The level id and mode are checked before anything is freed, so a bad request is logged and
// leaves the current level as it was. `record` is read again after onLevelStart and free(), so it
// must stay valid through both.
void Level::jumpstart(const std::string& levelmode, int levelid) {
  const LevelDef* record = game.levels->get(levelid);
  if (!record || !findMode(levelmode)) {
    rt.log.error("cannot start level " + std::to_string(levelid) + " in mode \"" + levelmode +
                 "\"");
    return;
  }
  // 1. an ad, when one is due
  if (onLevelStart) onLevelStart();
  // 2.
  free();
  loaded = true;
  // 3. key handler and per-frame trigger, each once
  rt.keyListeners.remove(keyListener_);
  // The old listener is removed before a new one is added; otherwise each restart would add
  // another, and one frame would call cascadetrigger several times.
  keyListener_ = rt.keyListeners.add([this](const plat::KeyEvent& e) { return onkey(e); });
  rt.frameListeners.remove(frameListener_);
  frameListener_ = rt.frameListeners.add([this](const plat::FrameEvent&) { cascadetrigger(); });
  // 4. music follows the setting while a level is played
  if (game.gameconfig->getAppConfig().musicstate == "on") {
    game.keysound->ambienceOn();
  } else {
    game.keysound->ambienceOff();
  }
  // 5. mode, label, level, caption
  const ModeInfo mode = *findMode(levelmode);
  levelstatus.levelmode = levelmode;
  levelstatus.levelmodelabel = std::string(mode.label);
  levelstatus.levelid = levelid;
  levelstatus.levelcaption = record->id;
  levelstatus.status = "playing";
  levelstatus.moves = 0;
  levelstatus.endwatchscore = false;
  // 6.
  buildpatterns();
  // 7. the working copy, scaled, and the tile geometry
  def = workingCopy(levelmode, *record);
  // The present range is passed in because the easy modes hand it back unchanged.
  BombRange br = bombRangeFor(levelmode, BombRange{layout.bombrange[0], layout.bombrange[1]});
  layout.bombrange[0] = br.low;
  layout.bombrange[1] = br.high;
  levelstatus.bearnumber = static_cast<int>(def.bear.size());
  levelstatus.wormnumber = static_cast<int>(def.worm.size());
  layout.width = def.tilesize[0];
  layout.height = def.tilesize[1];
  // Sizes follow from the tile: a tile of 34 gives a candy of 32 and a pitch of 35, leaving 1
  // between tiles.
  layout.cwidth = layout.width - 2;
  layout.cheight = layout.height - 2;
  layout.xindent = layout.width + 1;
  layout.yindent = layout.height + 1;
  // 8. (the chick's departure sheet is prepared by the chick rules)
  // 9. the cells
  cols = def.boardsize[0];
  rows = def.boardsize[1];
  // One slot more than there are cells, since numbering starts at 1: a 9 x 11 board needs 100.
  cells.assign(static_cast<size_t>(cellCount()) + 1, Cell{});
  cellmarks.assign(static_cast<size_t>(cellCount()) + 1, "");
  // 10. pieces, tiles and frames, column by column from the bottom
  for (int col = 1; col <= cols; ++col) layout.bottom.push_back(cellAt(col, 1));
  // Ascending order is what keeps lines of three out. When a cell is drawn, those below it and to
  // its left already have kinds, and the last cell of any possible line sees the other two.
  for (int n = 1; n <= cellCount(); ++n) {
    Cell& c = cell(n);
    const int col = columnOf(n), row = rowOf(n);
    c.x = col * layout.xindent - 2;
    c.y = (rows - row + 1) * layout.yindent - 2;
    // Set before createcandy, which relies on them: from row 3 up, n - 1 and n - 2 are in the same
    // column, and from column 3 on, n - 2 * rows is still a cell.
    c.canlookdown = row > 2;
    c.canlookleft = col > 2;
    c.ismystery.clear();
    c.isbear.clear();
    c.isegg.clear();
    CandyRef piece = createcandy(n, c.x, c.y, 0, "", false);
    piece->index = n;
    c.index = n;
    c.isBlackhole = false;
    c.candy = piece;
    c.currentmove = false;
    c.special.clear();
    c.eng.clear();
    c.istwirl.clear();
    c.isicing.clear();
    c.iskey.clear();
    c.iskeyhole.clear();
    c.isworm = 0;
    c.islock.clear();
    c.ctypeid = piece->ctypeid;
    piece->direction.clear();
    piece->special.clear();
    piece->wasspecial.clear();
    piece->origx = piece->x;
    piece->origy = piece->y;
    // The cell's backdrop tile with its flash overlay, and its lace frame.
    auto back = rt.display.newGroup(pulpLayer);
    // The tile must go into the group before the flash, because placeblackholes takes child 0 as
    // the tile.
    auto tile = rt.display.newImage(back, "jelly2.png", layout.width + 4, layout.height + 4);
    tile->x = c.x;
    tile->y = c.y;
    bool hasPulp = false;
    for (const PulpCell& p : def.jelly) hasPulp = hasPulp || p.cell == n;
    tile->alpha = hasPulp ? 1.0 : levelstatus.pulpalpha;
    // Starts at 0 for every cell; placeblackholes later writes the layer count for cells with
    // pulp.
    tile->fields.set("set", static_cast<int64_t>(0));
    auto flash = rt.display.newImage(back, "pulp.png", layout.width, layout.height);
    flash->x = c.x - 1;
    flash->y = c.y - 1;
    flash->setFillColor(1, 1, 0);
    flash->alpha = 0.01;
    auto lace =
        rt.display.newImage(laceLayer, "lacebox.png", layout.width + 10, layout.height + 10);
    lace->x = c.x - 1;
    lace->y = c.y;
  }
  // 11.
  buildhud();
  // 12., 13.
  placeblackholes();
  // Runs after placeblackholes, so isBlackhole is already set on the holes.
  computeedges();
  // 14. the layers: the candy layer centred 50 points below the screen's centre
  const plat::Bounds b = candyLayer->contentBounds();
  // The bracket is the distance from the layer's origin to the centre of its contents, so the
  // result doesn't depend on where the layer stood. With a distance of 175, x becomes -15 and the
  // centre lands on 160.
  candyLayer->x = 160 - (b.centerX() - candyLayer->x);
  candyLayer->y = 240 + layout.ytopindent - (b.centerY() - candyLayer->y);
  // Tiles and frames were placed with the same cell coordinates as the pieces, so their layers
  // must follow the candy layer to stay aligned.
  pulpLayer->x = candyLayer->x;
  pulpLayer->y = candyLayer->y - 1;
  laceLayer->x = candyLayer->x;
  laceLayer->y = candyLayer->y - 2;
  pulpLayer->toBack();
  // Sent back after pulpLayer, so that the lace lies behind the pulp tiles.
  laceLayer->toBack();
  // 15. carrots, icings, twirls
  placecarrots();
  placeicings();
  placetwirls();
  // 16.
  layout.mysteryitems = mysteryItemsFor(levelmode, def);
  // 17. the other items, each placement over the earlier ones
  placemysteries();
  placechicks();
  placebombs();
  placebunnies();
  placenets();
  placekeys();
  // 18.
  updateswipeflags();
  // 19., 20.
  showobjectives();
  // The total was summed in placeblackholes, so this test has to come after it.
  if (levelstatus.jellynumber > 0) showpulpcount();
}

}  // namespace meriwen
