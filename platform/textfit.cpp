// Fitting texts into their boxes: scaling down and breaking lines at spaces.
#include "platform/textfit.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/bitmapfont.h"

namespace plat {

// Shrinks texts to a given room and breaks long ones into lines separated by '|'. The fitting
// functions start from the text's current scale and only ever lower it, so a text fitted once does
// not grow back on a later call. They measure unscaled local bounds, then store the result in the
// scale and both axis scales. Wrapping changes no object: it returns a new string, using a width
// function the caller gives or one built from the font's advances.
double fitScale(double width, double height, double maxWidth, double maxHeight, double scale) {
  double s = scale;
  if (maxWidth > 0 && width * s > maxWidth) s = maxWidth / width;
  if (maxHeight > 0 && height * s > maxHeight) s = std::min(s, maxHeight / height);
  return s;
}

double fitText(BitmapText& t, double maxWidth, double maxHeight) {
  const Bounds b = t.localBounds();
  const double s = fitScale(b.width(), b.height(), maxWidth, maxHeight, t.scale);
  t.scale = s;
  t.xScale = t.yScale = s;
  return s;
}

double fitTextInside(BitmapText& t, const Bounds& room) {
  const Bounds b = t.localBounds();
  double s = t.scale;
  // Each side of the text moves towards the anchor as it shrinks: the tightest side decides.
  auto limit = [&s](double reach, double room) {
    // With the anchor 30 points from the room's edge and the text reaching 40 past it, the scale
    // drops to 0.75. An anchor outside the room gives 0.
    if (reach > 0 && reach * s > room) s = std::max(0.0, room / reach);
  };
  limit(-b.xMin, t.x - room.xMin);
  limit(b.xMax, room.xMax - t.x);
  limit(-b.yMin, t.y - room.yMin);
  limit(b.yMax, room.yMax - t.y);
  t.scale = s;
  t.xScale = t.yScale = s;
  return s;
}

namespace {

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  // getline yields no empty part after a final separator, so "a|" would lose its last, empty line
  // without this.
  if (!text.empty() && text.back() == by) parts.emplace_back();
  if (text.empty()) parts.emplace_back();
  return parts;
}

}  // namespace

std::string wrapText(const std::string& text, double maxWidth,
                     const std::function<double(const std::string&)>& measure) {
  std::string out;
  const std::vector<std::string> lines = split(text, '|');
  for (size_t li = 0; li < lines.size(); ++li) {
    if (li) out += '|';
    std::string line;
    for (const std::string& word : split(lines[li], ' ')) {
      const std::string longer = line.empty() ? word : line + " " + word;
      // A word too wide by itself still gets a line of its own, unbroken, since an empty line is
      // never flushed here.
      if (!line.empty() && measure(longer) > maxWidth) {
        out += line + '|';
        line = word;
      } else {
        line = longer;
      }
    }
    out += line;
  }
  return out;
}

std::string wrapText(const BitmapText& t, const std::string& text, double maxWidth, double scale) {
  const std::shared_ptr<const Charset>& cs = t.charset();
  // Nothing can be measured without a charset or a positive scale, so the text comes back
  // unwrapped.
  if (!cs || scale <= 0) return text;
  auto measure = [&cs, scale](const std::string& line) {
    Charset::Entry scratch;
    double w = 0;
    for (char32_t c : utf8ToCodepoints(line)) {
      if (c == U' ') {
        w += cs->spaceWidth;
      } else if (const Charset::Entry* e = cs->lookup(c, scratch)) {
        w += e->glyph.xadvance;
      }
    }
    return w * cs->scale * scale;
  };
  return wrapText(text, maxWidth, measure);
}

}  // namespace plat
