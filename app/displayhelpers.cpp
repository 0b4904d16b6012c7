// The display toolkit of `gameconfig`: bitmap text constructors and the clean-up routine
// through which every display object of the game is freed.
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/gameconfig.h"
#include "engine/level.h"
#include "platform/runtime.h"

namespace meriwen {

std::shared_ptr<plat::BitmapText> GameConfig::bitmapText(const plat::GroupRef& parent,
                                                         const std::string& charset,
                                                         const std::string& text, double x,
                                                         double y, double scale) {
  auto t = game.rt.fonts.newText(parent, charset, text);
  t->x = x;
  t->y = y;
  t->xScale = t->yScale = scale;
  t->scale = scale;
  t->isBitmapText = true;
  return t;
}

std::shared_ptr<plat::BitmapText> GameConfig::bitmapTextColor(
    const plat::GroupRef& parent, const std::string& charset, const std::string& text, double x,
    double y, double scale, plat::Color color, const std::string& align) {
  auto t = bitmapText(parent, charset, text, x, y, scale);
  t->setFillColor(color);
  t->setAlign(align == "LEFT"    ? plat::BitmapText::Align::left
              : align == "RIGHT" ? plat::BitmapText::Align::right
                                 : plat::BitmapText::Align::center);
  return t;
}

namespace {

// The clean-up every freed object gets: a piece loses its touch handler, its bomb timer and
// its sway timer, so nothing it scheduled outlives it.
void cleanOne(Game& game, plat::DisplayObject& obj) {
  if (auto* c = dynamic_cast<Candy*>(&obj)) {
    if (c->hasbutton && game.level) game.level->removeListener(*c);
    if (c->bombtimer) {
      game.rt.timers.cancel(c->bombtimer);
      c->bombtimer = 0;
    }
    if (c->lightuptimer) {
      game.rt.timers.cancel(c->lightuptimer);
      c->lightuptimer = 0;
    }
  }
}

bool isBitmapText(const plat::DisplayObject& o) {
  auto* t = dynamic_cast<const plat::BitmapText*>(&o);
  return t && t->isBitmapText;
}

// Frees `obj` and its whole tree, always working on the current first child, deepest first.
// (Every level of the tree gets its clean-up, however deep.)
void cleanTree(Game& game, const plat::DisplayRef& obj) {
  if (obj->isGroup() && !isBitmapText(*obj)) {
    auto g = std::static_pointer_cast<plat::Group>(obj);
    while (g->numChildren() > 0) {
      plat::DisplayRef first = g->child(0);
      const size_t before = g->numChildren();
      cleanTree(game, first);
      if (g->numChildren() == before && g->child(0) == first) first->removeSelf();
    }
  }
  cleanOne(game, *obj);
  if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(obj); t && t->isBitmapText) {
    plat::BitmapFonts::deleteText(t);
  } else {
    obj->removeSelf();
  }
}

}  // namespace

void GameConfig::groupClean(const plat::DisplayRef& obj) {
  if (!obj) return;
  cleanTree(game, obj);
}

}  // namespace meriwen
