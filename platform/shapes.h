// Vector shapes: rectangles, rounded rectangles, circles and lines, with solid or gradient
// fills and strokes. Edges are smoothed (antialiased).
#pragma once

#include <optional>
#include <vector>

#include "platform/display.h"

namespace plat {

// A two-colour linear gradient across the shape's box.
struct Gradient {
  Color from, to;
  enum class Direction { down, up, right, left } direction = Direction::down;
};

class Shape : public DisplayObject {
 public:
  std::optional<Gradient> gradient;  // replaces the solid fill when set
  Color strokeColor{0, 0, 0, 1};
  double strokeWidth = 0;

  void setStrokeColor(float r, float g, float b, float a = 1) { strokeColor = Color{r, g, b, a}; }
  void setFillGradient(Color from, Color to, Gradient::Direction d = Gradient::Direction::down) {
    gradient = Gradient{from, to, d};
  }

 protected:
  // The outline in local points (anchor applied) for fills and strokes.
  virtual std::vector<Point> outline(double pixelsPerPoint) const = 0;
  void emitShape(DrawContext& ctx, const Affine& world, float alpha) const;
};

class RectShape : public Shape {
 public:
  static std::shared_ptr<RectShape> create(double w, double h) {
    auto r = makeDisplay<RectShape>();
    r->width = w;
    r->height = h;
    return r;
  }
  double width = 0, height = 0;
  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override {
    emitShape(ctx, world, alpha);
  }

 protected:
  RectShape() = default;
  std::vector<Point> outline(double ppp) const override;
};

class RoundedRectShape : public RectShape {
 public:
  static std::shared_ptr<RoundedRectShape> create(double w, double h, double radius) {
    auto r = makeDisplay<RoundedRectShape>();
    r->width = w;
    r->height = h;
    r->cornerRadius = radius;
    return r;
  }
  double cornerRadius = 0;

 protected:
  RoundedRectShape() = default;
  std::vector<Point> outline(double ppp) const override;
};

class CircleShape : public Shape {
 public:
  static std::shared_ptr<CircleShape> create(double r) {
    auto c = makeDisplay<CircleShape>();
    c->radius = r;
    return c;
  }
  double radius = 0;
  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override {
    emitShape(ctx, world, alpha);
  }

 protected:
  CircleShape() = default;
  std::vector<Point> outline(double ppp) const override;
};

// An open polyline; its points are relative to the object's position. Drawn with
// `strokeColor` and `strokeWidth` (width 1 by default).
class LineShape : public DisplayObject {
 public:
  static std::shared_ptr<LineShape> create(std::vector<Point> pts) {
    auto l = makeDisplay<LineShape>();
    l->points = std::move(pts);
    return l;
  }
  std::vector<Point> points;
  Color strokeColor{1, 1, 1, 1};
  double strokeWidth = 1;
  void setStrokeColor(float r, float g, float b, float a = 1) { strokeColor = Color{r, g, b, a}; }
  void append(double px, double py) { points.push_back(Point{px, py}); }
  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  LineShape() = default;
};

}  // namespace plat
