// The how-to pages' texts, drawn over the page pictures as system text so that they stay sharp
// at any scale (the pictures hold only the title banner and the drawings). howto.json, written
// by the asset tools with the pictures, gives every page's lines already broken as the page is
// laid out, each with its left edge, baseline and size in the page's points.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/displayfactory.h"

namespace meriwen {

struct HowToLine {
  std::string text;
  double x = 0, baseline = 0, size = 11, width = 0;  // width: what the line was wrapped to
};

struct HowToTexts {
  double ascent = 0.89;  // the face's ascent as a share of its size
  plat::Color ink{0, 0, 0, 1};
  std::vector<std::vector<HowToLine>> pages;
};

inline constexpr const char* kHowToTextsFile = "howto.json";

// The texts read from howto.json's text; false with `error` naming what is wrong when it is
// not what the asset tools write (the pages are then shown without their texts).
bool readHowToTexts(const std::string& text, HowToTexts& out, std::string& error);

// Draws `lines` into `parent`, whose origin is the centre of the 300 × 400 page picture.
void drawHowToLines(plat::Display& display, const plat::GroupRef& parent,
                    const std::vector<HowToLine>& lines, const plat::Color& ink, double ascent);

}  // namespace meriwen
