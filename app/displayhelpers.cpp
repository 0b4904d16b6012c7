// The display toolkit of `gameconfig`: bitmap text constructors, the clean-up routine through
// which every display object of the game is freed, the stock pop-in and drop-in animations,
// the jumpers' pause switch and the number formatters.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/disposable.h"
#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"
#include "platform/sequence.h"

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

// The clean-up every freed object gets before it goes: a piece (a group) loses its touch
// handler, its bomb timer and its sway timer, so nothing it scheduled outlives it; a bitmap
// text made by the helpers loses its mark (it is deleted as a text).
void GameConfig::cleanOne(plat::DisplayObject& obj) {
  if (obj.isGroup()) {
    if (auto* d = disposables_(obj)) d->dispose(game.rt.timers);
  } else if (auto* t = texts_(obj)) {
    t->isBitmapText = false;
  }
}

// The clean-up of everything below `g`, child by child in stacking order, deepest first.
// (Every level of the tree gets its clean-up, however deep; a child a clean-up took away has
// had its own.)
void GameConfig::cleanBelow(const plat::Group& g) {
  for (size_t i = 0; i < g.numChildren(); ++i) {
    const plat::DisplayRef child = g.child(i);
    if (child->isGroup()) cleanBelow(static_cast<const plat::Group&>(*child));
    cleanOne(*child);
  }
}

// Frees `obj` and its whole tree: every object gets its clean-up, then the root leaves its
// parent, which marks the whole tree removed and lets go of it in one step.
void GameConfig::groupClean(const plat::DisplayRef& obj) {
  if (!obj) return;
  if (obj->isGroup()) cleanBelow(static_cast<const plat::Group&>(*obj));
  cleanOne(*obj);
  obj->removeSelf();
}

// [SECTION] stock animations
// Sequences of the caller's list, which the caller cancels before the list itself goes away.

void GameConfig::popdot(plat::TweenList& list, const plat::DisplayRef& obj) {
  if (!obj) return;
  obj->xScale = obj->yScale = 0.01;
  obj->alpha = 1;
  plat::Sequence(game.rt.tweens, obj)
      .to({.time = 200, .xScale = 1.5, .yScale = 1.5})
      .to({.time = 200, .xScale = 1.0, .yScale = 1.0})
      .start(list);
}

void GameConfig::popdown(plat::TweenList& list, const plat::DisplayRef& obj) {
  if (!obj) return;
  const double rest = obj->y;
  obj->fields.set("origy", rest);
  if (auto* d = dynamic_cast<Disposable*>(obj.get())) d->setresting(rest);
  obj->y = -400;
  plat::Sequence(game.rt.tweens, obj)
      .to({.time = 300, .y = rest + 30})
      .to({.time = 100, .y = rest - 30})
      .to({.time = 150, .y = rest})
      .start(list);
}

void GameConfig::togglejumpers(Switch state) {
  for (const auto& g : jumpers_) {
    if (!g) continue;
    if (state == Switch::on) {
      game.rt.tweens.resumeAll(g.get());
    } else {
      game.rt.tweens.pauseAll(g.get());
    }
  }
}

// [SECTION] number formatting

std::string GameConfig::comma_value(const std::string& decimalText) {
  // At the start: an optional minus and a run of digits; a comma goes before the run's last
  // three digits, again and again until the run before the first comma is three or shorter.
  std::string s = decimalText;
  for (;;) {
    const size_t from = (!s.empty() && s[0] == '-') ? 1 : 0;
    size_t end = from;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end - from < 4) return s;
    s.insert(end - 3, ",");
  }
}

std::string GameConfig::comma_value(double value) {
  if (value == 0) return "0";  // also -0
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return comma_whole(static_cast<long long>(value));  // every score
  }
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  return comma_value(std::string(buf, r.ptr));
}

std::string GameConfig::comma_whole(long long value) {
  // Beyond 15 digits the number is written as its nearest double is.
  constexpr long long kExact = 1'000'000'000'000'000;
  if (value <= -kExact || value >= kExact) return comma_value(static_cast<double>(value));
  if (value == 0) return "0";
  // Its digits from the right, three at a time, a comma before each group but the first.
  unsigned long long n = static_cast<unsigned long long>(value < 0 ? -value : value);
  char buf[32];
  char* at = buf + sizeof buf;
  while (n >= 1000) {
    const auto group = static_cast<unsigned>(n % 1000);
    n /= 1000;
    at -= 4;
    at[0] = ',';
    at[1] = static_cast<char>('0' + group / 100);
    at[2] = static_cast<char>('0' + group / 10 % 10);
    at[3] = static_cast<char>('0' + group % 10);
  }
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  if (value < 0) *--at = '-';
  return std::string(at, buf + sizeof buf);
}

std::string GameConfig::FormatTime(long seconds) {
  // Hours, minutes and seconds, each rounded down and cut to its last two digits (so 100
  // hours show as "00"); division rounds down and the modulo keeps the divisor's sign.
  auto floorDiv = [](long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  auto floorMod = [&](long a, long b) { return a - floorDiv(a, b) * b; };
  auto two = [](long n) {
    const std::string t = "0" + std::to_string(n);
    return t.substr(t.size() - 2);
  };
  const long h = floorDiv(seconds, 3600);
  const long m = floorMod(floorDiv(seconds, 60), 60);
  const long s = floorMod(seconds, 60);
  return two(h) + ":" + two(m) + ":" + two(s);
}

}  // namespace meriwen
