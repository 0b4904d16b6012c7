// Reading and drawing the how-to pages' texts.
#include "screens/howtotext.h"

#include <nlohmann/json.hpp>

#include "platform/systemtext.h"

namespace meriwen {

namespace {

constexpr double kPageW = 300, kPageH = 400;

// "#rrggbb" to a colour; false for anything else.
bool hexColour(const std::string& s, plat::Color& c) {
  if (s.size() != 7 || s[0] != '#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char ch = s[i];
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return false;
    }
    v = v * 16 + static_cast<unsigned>(d);
  }
  // For "#3b2340" the bytes are 59, 35 and 64, giving about 0.23, 0.14 and 0.25. `c` is written
  // only here, so a bad string leaves it as it was.
  c = plat::Color{static_cast<float>((v >> 16) & 255) / 255.0f,
                  static_cast<float>((v >> 8) & 255) / 255.0f, static_cast<float>(v & 255) / 255.0f,
                  1};
  return true;
}

// Both limits are included. `out` is written before the range is tested, so after a false return
// it may hold a refused value.
bool number(const nlohmann::json& j, const char* key, double lo, double hi, double& out) {
  if (!j.contains(key) || !j[key].is_number()) return false;
  out = j[key].get<double>();
  return out >= lo && out <= hi;
}

}  // namespace

// Fills a local `t` and moves it to `out` only at the end, so a failure on the last line of the
// last page still leaves `out` untouched.
bool readHowToTexts(const std::string& text, HowToTexts& out, std::string& error) {
  // With exceptions switched off, bad JSON comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  HowToTexts t;
  if (!number(j, "ascent", 0.1, 2, t.ascent)) {
    error = "\"ascent\" is missing or not a share from 0.1 to 2";
    return false;
  }
  // The order of the tests matters: `j` is const, where [] needs an existing key, and get() throws
  // for another type.
  if (!j.contains("ink") || !j["ink"].is_string() ||
      !hexColour(j["ink"].get<std::string>(), t.ink)) {
    error = "\"ink\" is missing or not a colour like \"#3b2340\"";
    return false;
  }
  if (!j.contains("pages") || !j["pages"].is_array()) {
    error = "\"pages\" is missing or not a list";
    return false;
  }
  for (size_t p = 0; p < j["pages"].size(); ++p) {
    const nlohmann::json& page = j["pages"][p];
    const std::string where = "page " + std::to_string(p + 1);
    if (!page.is_array()) {
      error = where + " is not a list of lines";
      return false;
    }
    std::vector<HowToLine> lines;
    for (size_t i = 0; i < page.size(); ++i) {
      const nlohmann::json& l = page[i];
      HowToLine line;
      const std::string at = where + ", line " + std::to_string(i + 1);
      if (!l.is_object() || !l.contains("text") || !l["text"].is_string()) {
        error = at + " has no text";
        return false;
      }
      line.text = l["text"].get<std::string>();
      if (!number(l, "x", 0, kPageW, line.x) || !number(l, "baseline", 0, kPageH, line.baseline) ||
          !number(l, "size", 4, 40, line.size) || !number(l, "width", 1, kPageW, line.width)) {
        error = at + " lies off the page or has no size";
        return false;
      }
      lines.push_back(std::move(line));
    }
    t.pages.push_back(std::move(lines));
  }
  out = std::move(t);
  return true;
}

void drawHowToLines(plat::Display& display, const plat::GroupRef& parent,
                    const std::vector<HowToLine>& lines, const plat::Color& ink, double ascent) {
  for (const HowToLine& l : lines) {
    // Moves the origin from the page's top left corner to its centre, and turns the baseline into
    // the text's top edge. With ascent 0.89, a line at x 30, baseline 100 and size 10 gets left 30
    // - 150 = -120 and top 100 - 8.9 - 200 = -108.9.
    auto t = display.newText(parent, l.text, l.x - kPageW / 2,
                             l.baseline - ascent * l.size - kPageH / 2, l.size, -1);
    // The position above is the text's top left corner, hence both anchors at 0.
    t->anchorX = 0;
    t->anchorY = 0;
    t->setFillColor(ink);
    // The rasterizer takes whole pixel sizes: a line of a fractional size drawn a little wider
    // than the tools measured it is scaled down to its width (never up).
    if (t->width() > l.width) t->xScale = t->yScale = l.width / t->width();
  }
}

}  // namespace meriwen
