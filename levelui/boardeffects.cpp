// The board's effects: bursts and sparks at its pieces, the line flash of a blast from edge to
// edge of its row or column, the disc of a wrap explosion.
#include <memory>
#include <optional>

#include "effects/bursts.h"
#include "effects/flashes.h"
#include "effects/particles.h"
#include "levelui/level.h"
#include "modules/game.h"

namespace meriwen {

namespace {

// The centre of a cell's backdrop tile on the screen (the cell's centre in the pulp layer when
// its tile is missing), or nothing for a cell that is not on the board.
std::optional<plat::Point> tilecentre(const Level& level, int n) {
  if (!level.board.validCell(n)) return std::nullopt;
  if (level.pulpLayer) {
    auto back = std::dynamic_pointer_cast<plat::Group>(level.pulpLayer->child(size_t(n - 1)));
    if (back && back->numChildren() > 0) return back->child(0)->localToContent(0, 0);
    const Cell& c = level.board.cell(n);
    return level.pulpLayer->localToContent(c.x, c.y);
  }
  return std::nullopt;
}

}  // namespace

void Level::spawnburst(const plat::DisplayRef& obj, const std::string& kind, double size,
                       int style) {
  meriwen::spawnburst(rt, obj, kind, size, style);
}

void Level::spawnsparks(const plat::DisplayRef& obj, const std::string& effect, int count) {
  if (!obj || obj->isRemoved()) return;
  const plat::Point at = obj->localToContent(0, 0);
  game.particles->spawnparticle(effect, count, at.x, at.y);
}

void Level::flashline(int index, const std::string& kind) {
  if (kind != "lineh" && kind != "linev") return;
  if (index < 1 || index >= static_cast<int>(board.layout.edges.size())) return;
  const EdgeRecord& e = board.layout.edges[static_cast<size_t>(index)];
  const bool across = kind == "lineh";
  const auto from = tilecentre(*this, across ? e.left : e.top);
  const auto to = tilecentre(*this, across ? e.right : e.bottom);
  if (!from || !to) return;  // a row or column of holes only
  const double h = board.layout.cheight / 2.0;
  plat::Point p = *from, q = *to;
  if (across) {
    p.x -= h;
    q.x += h;
  } else {
    p.y -= h;
    q.y += h;
  }
  flashbar(rt, p, q, board.layout.height);
}

void Level::flashlink(const plat::DisplayRef& from, const plat::DisplayRef&,
                      const std::string& kind) {
  if (kind != "wrapone" || !from || from->isRemoved()) return;
  flashdisc(rt, from->localToContent(0, 0), board.layout.cheight);
}

}  // namespace meriwen
