// Line flashes of blasts and the discs of wrap explosions: yellow shapes on the stage, above
// everything, that fade and remove themselves. Like the bursts they stay out of the level's
// layers and work lists and refer to nothing of the level once drawn.
#include <memory>
#include <optional>

#include "engine/level.h"

namespace meriwen {

namespace {

// Fades `group` to 0.01 (scaling it to `scale` when given) and then removes it.
void fadeaway(plat::Tweens& tweens, const plat::GroupRef& group, double ms,
              std::optional<double> scale) {
  plat::TweenSpec s;
  s.time = ms;
  s.alpha = 0.01;
  if (scale) s.xScale = s.yScale = *scale;
  std::weak_ptr<plat::DisplayObject> weak = group;
  s.onComplete = [&tweens, weak] {
    if (auto o = weak.lock()) {
      tweens.cancelAll(o.get());
      o->removeSelf();
    }
  };
  tweens.to(group, s);
}

// The centre of a cell's backdrop tile on the screen (the cell's centre in the pulp layer when
// its tile is missing), or nothing for a cell that is not on the board.
std::optional<plat::Point> tilecentre(const Level& level, int n) {
  if (!level.validCell(n)) return std::nullopt;
  if (level.pulpLayer) {
    auto back = std::dynamic_pointer_cast<plat::Group>(level.pulpLayer->child(size_t(n - 1)));
    if (back && back->numChildren() > 0) return back->child(0)->localToContent(0, 0);
    const Cell& c = level.cell(n);
    return level.pulpLayer->localToContent(c.x, c.y);
  }
  return std::nullopt;
}

}  // namespace

void Level::flashline(int index, const std::string& kind) {
  if (kind != "lineh" && kind != "linev") return;
  if (index < 1 || index >= static_cast<int>(layout.edges.size())) return;
  const EdgeRecord& e = layout.edges[static_cast<size_t>(index)];
  const bool across = kind == "lineh";
  const auto from = tilecentre(*this, across ? e.left : e.top);
  const auto to = tilecentre(*this, across ? e.right : e.bottom);
  if (!from || !to) return;  // a row or column of holes only
  const double h = layout.cheight / 2.0;
  plat::Point p = *from, q = *to;
  if (across) {
    p.x -= h;
    q.x += h;
  } else {
    p.y -= h;
    q.y += h;
  }
  auto group = rt.display.newGroup();  // on top of everything
  auto bar = rt.display.newLine(group, p.x, p.y, q.x, q.y);
  bar->strokeWidth = layout.height;
  bar->setStrokeColor(1, 1, 0);
  fadeaway(rt.tweens, group, 500, std::nullopt);
}

void Level::flashlink(const plat::DisplayRef& from, const plat::DisplayRef&,
                      const std::string& kind) {
  if (kind != "wrapone" || !from || from->isRemoved()) return;
  const plat::Point at = from->localToContent(0, 0);
  auto group = rt.display.newGroup();  // on top of everything
  group->x = at.x;
  group->y = at.y;
  auto disc = rt.display.newCircle(group, 0, 0, layout.cheight);
  disc->setFillColor(1, 1, 0);
  fadeaway(rt.tweens, group, 250, 2.5);
}

}  // namespace meriwen
