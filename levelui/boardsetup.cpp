// Starting a level on screen: freeing the last one, the rules' board, a picture for every piece,
// the backdrop tiles and lace frames, the HUD, the holes' and pulp's looks, the layers, and the
// objectives panel. `createcandy` builds every piece's picture.
#include <cmath>
#include <string>
#include <string_view>

#include "app/gameconfig.h"
#include "app/levels.h"
#include "engine/scaling.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "sound/keysound.h"

namespace meriwen {

void Level::addListener(const CandyRef& candy) {
  // The handler lives in the piece itself and the dispatch holds the piece while it runs, so
  // the piece it names is alive whenever it is called (two pointers: no allocation).
  Candy* self = candy.get();
  candy->touchListener = [this, self](const plat::TouchEvent& e) {
    return candytouch(std::static_pointer_cast<Candy>(self->shared_from_this()), e);
  };
  candy->hasbutton = true;
}

plat::TimerId Level::sway(const CandyRef& piece, const plat::DisplayRef& image) {
  std::weak_ptr<plat::DisplayObject> weak = image;
  return rt.timers.performWithDelay(
      200,
      [this, weak] {
        if (auto img = weak.lock()) img->rotation = 12 * std::sin(rt.now() / 400.0);
      },
      0, piece);
}

namespace {
// "candy" kind box bunny code ".png" and its kin, built in place (every name is short).
std::string imagename(std::string_view head, std::string_view kind, std::string_view box = {},
                      std::string_view bunny = {}, std::string_view code = {}) {
  std::string name;
  name.reserve(head.size() + kind.size() + box.size() + bunny.size() + code.size() + 4);
  name.append(head).append(kind).append(box).append(bunny).append(code).append(".png");
  return name;
}
}  // namespace

namespace {
// The kinds of main image a piece may show, in the order `createcandy` tries them.
enum class Look : uint8_t { carrot, twirl, icing, chick, line, star, box, bunny, egg, plain, bomb };

// The main image's file name for a piece's look and what it names.
std::string lookname(Look look, const Cell& c) {
  const std::string_view kind = text(c.ctypeid);
  const std::string_view box = c.ismystery ? "m" : "";
  const std::string_view bunny = c.isbear ? "b" : "";
  const std::string_view code = text(c.piece.special);
  switch (look) {
    case Look::carrot:
      return "ing.png";
    case Look::twirl:
      return "twirl2.png";
    case Look::icing:
      return "icing.png";
    case Look::chick:
      return "worm" + std::to_string(c.piece.isworm) + ".png";
    case Look::star:
      return imagename("candy", kind);  // the star candy: its frame comes with `dresskeys`
    case Look::bunny:
      return imagename("candy", kind, box, bunny, code);
    case Look::egg:
      return imagename("egg", kind);
    case Look::bomb:
      return "candyz.png";
    case Look::line:   // the line candy
    case Look::box:    // a candy in a mystery box
    case Look::plain:  // a plain candy, a wrap candy
      break;
  }
  return imagename("candy", kind, box, {}, code);
}
}  // namespace

CandyRef Level::createcandy(int n, double indent) {
  const Cell& c = board.cell(n);
  const Piece& p = c.piece;
  // The main image, by what the piece is (first match wins).
  Look look = Look::plain;
  double w = board.layout.cwidth, h = board.layout.cheight;
  bool sways = false;
  double turn = 0;
  if (p.ctypeid == Kind::carrot) {
    look = Look::carrot;
    sways = true;
  } else if (p.istwirl) {
    look = Look::twirl;
    w = board.layout.width + 2;
    h = board.layout.height;
  } else if (p.isicing) {
    look = Look::icing;
    w = board.layout.width;
    h = board.layout.height;
    const int64_t a = rt.random.random(1, 120);
    const int64_t b = rt.random.random(1, 120);
    turn = static_cast<double>(a - b);
  } else if (p.isworm > 0) {
    look = Look::chick;
    w = board.layout.width;
    h = board.layout.height;
  } else if (p.special == Special::line) {
    look = Look::line;
  } else if (p.special == Special::star) {
    look = Look::star;
  } else if (p.special != Special::bomb && c.ismystery) {
    look = Look::box;
    w = board.layout.width;
    h = board.layout.height;
  } else if (p.special != Special::bomb && c.isbear) {
    look = Look::bunny;
    w = board.layout.width + 2;
    h = board.layout.height + 2;
  } else if (p.special != Special::bomb && c.isegg) {
    look = Look::egg;
    w = board.layout.width;
    h = board.layout.height;
    sways = true;
  } else if (p.special != Special::bomb) {
    look = Look::plain;
  } else {
    look = Look::bomb;
    w = board.layout.cwidth + 5;
    h = board.layout.cheight + 5;
    sways = true;
  }
  // Everything the file name is made of, as one number: the name is made once a level.
  const uint64_t key = static_cast<uint64_t>(look) | static_cast<uint64_t>(c.ctypeid) << 8 |
                       static_cast<uint64_t>(p.special) << 16 |
                       static_cast<uint64_t>(c.ismystery) << 24 |
                       static_cast<uint64_t>(c.isbear) << 25 |
                       static_cast<uint64_t>(static_cast<uint32_t>(p.isworm)) << 32;
  const plat::TextureRef& tex = images_.piece(key, [&] { return lookname(look, c); });
  CandyRef piece = Candy::create();
  auto img = PieceImages::image(piece, tex, w, h);
  img->rotation = turn;
  piece->x = c.x;
  piece->y = c.y - indent;
  piece->index = n;
  piece->origx = c.x;
  piece->origy = c.y;
  // Into the candy layer, touchable.
  candyLayer->insert(piece);
  if (sways) piece->lightuptimer = sway(piece, img);
  addListener(piece);
  dresskeys(piece, n);
  return piece;
}

namespace {

// A hole's piece, tile and frame all but vanish; its piece cannot be touched.
void hidehole(Level& lv, int n) {
  const CandyRef& piece = lv.candy(n);
  if (piece) {
    if (auto img = piece->image()) {
      img->setFillColor(0, 0, 0);
      img->alpha = 0.01;
    }
    lv.removeListener(*piece);
  }
  if (auto tile = lv.pulpLayer->child(static_cast<size_t>(n - 1))) tile->alpha = 0.01;
  if (auto lace = lv.laceLayer->child(static_cast<size_t>(n - 1))) lace->alpha = 0.01;
}

// The candy layer centred 50 points below the screen's centre, the pulp and lace layers under
// it, and the pieces shown only inside the board's frame (its cells and the lace round them):
// new ones drop in from its top edge, not over the title and the HUD.
void placelayers(Level& lv) {
  const Board& board = lv.board;
  plat::Group& candyLayer = *lv.candyLayer;
  const plat::Bounds b = candyLayer.contentBounds();
  candyLayer.x = 160 - (b.centerX() - candyLayer.x);
  candyLayer.y = 240 + board.layout.ytopindent - (b.centerY() - candyLayer.y);
  lv.pulpLayer->x = candyLayer.x;
  lv.pulpLayer->y = candyLayer.y - 1;
  lv.laceLayer->x = candyLayer.x;
  lv.laceLayer->y = candyLayer.y - 2;
  plat::Bounds frame;
  for (int n = 1; n <= board.cellCount(); ++n) frame.add(board.cell(n).x, board.cell(n).y);
  const double rim = (board.layout.width + 10) / 2.0;
  candyLayer.clip =
      plat::Bounds::of(frame.xMin - rim, frame.yMin - rim, frame.xMax + rim, frame.yMax + rim);
  lv.pulpLayer->toBack();
  lv.laceLayer->toBack();
}

}  // namespace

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
  keyListener_ = rt.keyListeners.add([this](const plat::KeyEvent& e) { return hud.onkey(e); });
  // The keys move a cursor over the board, and walk the objectives panel's and the end
  // panels' buttons while one is up (the panels' scope is the newer one).
  startcursor();
  panelFocus_.emplace(rt.focus);
  panelFocus_->follow({hud.objectives(), panels.group()});
  rt.frameListeners.remove(frameListener_);
  frameListener_ = rt.frameListeners.add([this](const plat::FrameEvent&) { cascadetrigger(); });
  rt.frameListeners.setQuiet(frameListener_, [this] {
    return flow.animations().lostReports() == 0 && !flow.cascadetriggerdue();
  });
  // 4. music follows the setting while a level is played
  if (game.gameconfig->getAppConfig().musicstate == Switch::on) {
    game.keysound->ambienceOn();
  } else {
    game.keysound->ambienceOff();
  }
  // 5. to 10. the rules' board: status, patterns, the scaled copy, the cells and their kinds
  board.startlevel(levelmode, levelid, *record);
  // 8. the freed chicks' sheet
  if (board.levelstatus.wormnumber > 0) {
    angelsheet =
        rt.display.newImageSheet("angelsprite.png", board.layout.cwidth, board.layout.cheight, 4);
  }
  // Each cell's piece, its backdrop tile with its flash overlay, and its lace frame.
  candies.assign(static_cast<size_t>(board.cellCount()) + 1, nullptr);
  for (int n = 1; n <= board.cellCount(); ++n) {
    const Cell& c = board.cell(n);
    candies[static_cast<size_t>(n)] = createcandy(n, 0);
    auto back = rt.display.newGroup(pulpLayer);
    auto tile = images_.image(back, "jelly2.png", board.layout.width + 4, board.layout.height + 4);
    tile->x = c.x;
    tile->y = c.y;
    bool hasPulp = false;
    for (const PulpCell& p : board.def.jelly) hasPulp = hasPulp || p.cell == n;
    tile->alpha = hasPulp ? 1.0 : board.levelstatus.pulpalpha;
    auto flash = images_.image(back, "pulp.png", board.layout.width, board.layout.height);
    flash->x = c.x - 1;
    flash->y = c.y - 1;
    flash->setFillColor(1, 1, 0);
    flash->alpha = 0.01;
    auto lace =
        images_.image(laceLayer, "lacebox.png", board.layout.width + 10, board.layout.height + 10);
    lace->x = c.x - 1;
    lace->y = c.y;
  }
  // 11.
  hud.build();
  // 12. holes: their pieces, tiles and frames all but vanish; the pulp's shades
  for (int n : board.placeblackholes()) hidehole(*this, n);
  for (const PulpCell& p : board.def.jelly) {
    if (board.validCell(p.cell)) shadepulp(p.cell);
  }
  // 13.
  board.computeedges();
  // 14. the layers: the candy layer centred 50 points below the screen's centre
  placelayers(*this);
  // 15. to 17. the content items, each shown as it is placed
  board.placeitems();
  present();
  // 18.
  board.updateswipeflags();
  // 19., 20.
  hud.showobjectives();
  if (board.levelstatus.jellynumber > 0) hud.showpulpcount();
}

}  // namespace meriwen
