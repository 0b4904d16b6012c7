// Walks the display tree in drawing order and lists the touchable controls of the given roots.
#include "tools/scenario/controls.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/bitmapfont.h"

namespace scenario {

namespace {

// True for one or more digits and nothing else, so "-1" and "1.5" do not count. The lambda takes
// unsigned char because isdigit is undefined for negative char values.
bool isNumber(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The first text a control shows: its own, or that of the first bitmap text inside it.
std::string labelOf(const plat::DisplayObject& o) {
  if (auto* t = dynamic_cast<const plat::BitmapText*>(&o)) return t->text();
  if (!o.isGroup()) return "";
  for (const auto& c : static_cast<const plat::Group&>(o).children()) {
    if (!c->isVisible) continue;
    const std::string inner = labelOf(*c);
    // A bitmap text that is empty does not end the search; the next child gets its turn.
    if (!inner.empty()) return inner;
  }
  return "";
}

nlohmann::json describe(const plat::DisplayObject& o) {
  const plat::Bounds b = o.contentBounds();
  nlohmann::json c;
  const bool numbered = isNumber(o.id);
  // A digit id gives way to the type where there is one: id "12" of type "level" is listed as
  // "level". With no type, "12" stays.
  c["id"] = (o.id.empty() || numbered) && !o.type.empty() ? o.type : o.id;
  c["label"] = labelOf(o);
  c["x"] = (b.xMin + b.xMax) / 2;
  c["y"] = (b.yMin + b.yMax) / 2;
  c["w"] = b.width();
  c["h"] = b.height();
  if (numbered && o.type == "level") c["level"] = std::stoi(o.id);
  if (numbered && o.type == "arrow") {
    c["kind"] = o.fields.getString("kind");
    c["page"] = std::stoi(o.id);
  }
  return c;
}

void walk(const plat::DisplayRef& o, double alpha, bool inside,
          const std::vector<plat::GroupRef>& roots, nlohmann::json& out) {
  if (!o || o->isRemoved() || !o->isVisible) return;
  // Alpha multiplies down the tree, so 0.5 inside 0.5 gives 0.25; a product of 0 drops the whole
  // subtree.
  const double a = alpha * o->alpha;
  if (a <= 0) return;
  // Once a root is met the flag holds for everything below it; passed by value, it does not leak
  // to siblings.
  inside = inside || std::any_of(roots.begin(), roots.end(),
                                 [&](const plat::GroupRef& r) { return r && r.get() == o.get(); });
  if (inside && o->touchListener && (!o->id.empty() || !o->type.empty())) {
    out.push_back(describe(*o));
  }
  if (o->isGroup()) {
    for (const auto& c : std::static_pointer_cast<plat::Group>(o)->children()) {
      walk(c, a, inside, roots, out);
    }
  }
}

// The object must not be null; visibleTexts checks its root first. Testing each object's own alpha
// is enough, as a zero ends the descent before the children.
void collectTexts(const plat::DisplayRef& o, nlohmann::json& out) {
  if (!o->isVisible || o->alpha <= 0) return;
  if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(o)) {
    if (!t->text().empty()) out.push_back(t->text());
    return;
  }
  if (o->isGroup()) {
    for (const auto& c : std::static_pointer_cast<plat::Group>(o)->children()) collectTexts(c, out);
  }
}

}  // namespace

nlohmann::json describeControl(const plat::DisplayObject& o) { return describe(o); }

nlohmann::json visibleTexts(const plat::DisplayRef& root) {
  // Starting as an array makes an empty result print as [] rather than null.
  nlohmann::json out = nlohmann::json::array();
  if (root) collectTexts(root, out);
  return out;
}

nlohmann::json listControls(const plat::GroupRef& stage, const std::vector<plat::GroupRef>& roots) {
  nlohmann::json out = nlohmann::json::array();
  walk(stage, 1.0, false, roots, out);
  return out;
}

}  // namespace scenario
