// Keeping texts inside their boxes: a bitmap text scaled down (never up) until it and its
// button background fit a width and a height, and a text broken into lines at its spaces so no
// line is wider than a box. Screens, panels and dialogs fit their texts with these; the layout
// test checks that every shown text stays inside the box it stands in.
#pragma once

#include <functional>
#include <string>

#include "platform/geometry.h"

namespace plat {

class BitmapText;

// The largest scale, at most `scale`, at which a block of `width` × `height` (at scale 1) fits
// `maxWidth` × `maxHeight`; a limit of 0 or less does not count.
double fitScale(double width, double height, double maxWidth, double maxHeight, double scale);

// Scales `t` down about its anchor point (which stays where it is), so that its drawn bounds (the
// text with its background) are at most `maxWidth` × `maxHeight` points in its parent; the
// text's `scale` field follows, so a touch that enlarges it and lets go returns to the fitted
// size. Returns the scale it now has.
double fitText(BitmapText& t, double maxWidth, double maxHeight = 0);

// Scales `t` down about its anchor point (which stays where it is) until its drawn bounds lie
// inside `room`, a rectangle in its parent's coordinates (`t` itself unrotated). Returns the
// scale it now has.
double fitTextInside(BitmapText& t, const Bounds& room);

// `text` with "|" line breaks put in at spaces, so no line measures more than `maxWidth` by
// `measure` (lines already broken by "|" stay broken; a single word wider than the room is
// left whole, for fitText to scale down).
std::string wrapText(const std::string& text, double maxWidth,
                     const std::function<double(const std::string&)>& measure);

// wrapText with the width of a line as `t`'s charset lays it out at `scale`.
std::string wrapText(const BitmapText& t, const std::string& text, double maxWidth, double scale);

}  // namespace plat
