// Shape outlines and their drawing.
#include "platform/shapes.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Turns shapes into lists of points for the antialiased fill and stroke calls. `emitShape` asks
// the subclass for its outline, works out the colours, fills, and then strokes on top. Curves are
// cut into straight pieces by their size in pixels, so a denser screen can get more points for the
// same shape. Lines have no outline step and are stroked directly as open paths.
constexpr double kPi = 3.14159265358979323846;

Color mul(Color c, float alpha) { return Color{c.r, c.g, c.b, c.a * alpha}; }

Color lerp(Color a, Color b, double t) {
  const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
               a.a + (b.a - a.a) * f};
}

// The count grows with the square root of the pixel radius and in proportion to the sweep: 50
// pixels gives 22 pieces for a full circle and 6 for a quarter.
int arcSegments(double radiusPoints, double ppp, double sweep) {
  const double px = radiusPoints * ppp;
  const int n = static_cast<int>(std::ceil(std::sqrt(std::max(px, 1.0)) * 3 * sweep / (2 * kPi)));
  return std::clamp(n, 2, 64);
}

}  // namespace

void Shape::emitShape(DrawContext& ctx, const Affine& world, float alpha) const {
  const std::vector<Point> pts = outline(ctx.pixelsPerPoint);
  if (pts.size() < 3) return;
  const Bounds lb = localBounds();
  std::vector<Color> cols;
  if (gradient) {
    cols.reserve(pts.size());
    for (const Point& p : pts) {
      double t = 0;
      switch (gradient->direction) {
        case Gradient::Direction::down:
          // The tiny minimum avoids dividing by zero on a flat box. With y from -50 to 50, a point
          // at y = 0 gets t = 0.5.
          t = (p.y - lb.yMin) / std::max(lb.height(), 1e-9);
          break;
        case Gradient::Direction::up:
          t = (lb.yMax - p.y) / std::max(lb.height(), 1e-9);
          break;
        case Gradient::Direction::right:
          t = (p.x - lb.xMin) / std::max(lb.width(), 1e-9);
          break;
        case Gradient::Direction::left:
          t = (lb.xMax - p.x) / std::max(lb.width(), 1e-9);
          break;
      }
      Color c = lerp(gradient->from, gradient->to, t);
      // `fill` tints the gradient channel by channel, so opaque white leaves it unchanged.
      c = Color{c.r * fill.r, c.g * fill.g, c.b * fill.b, c.a * fill.a};
      cols.push_back(mul(c, alpha));
    }
  } else {
    cols.push_back(mul(fill, alpha));
  }
  const bool hasFill = gradient || fill.a > 0;
  if (hasFill) fillConvexAA(ctx, world, pts, cols, blendMode);
  if (strokeWidth > 0 && strokeColor.a > 0) {
    strokeClosedAA(ctx, world, pts, strokeWidth, mul(strokeColor, alpha), blendMode);
  }
}

Bounds RectShape::localBounds() const {
  const double x0 = -anchorX * width, y0 = -anchorY * height;
  return Bounds::of(x0, y0, x0 + width, y0 + height);
}

std::vector<Point> RectShape::outline(double) const {
  const Bounds b = localBounds();
  return {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
}

std::vector<Point> RoundedRectShape::outline(double ppp) const {
  const Bounds b = localBounds();
  // Held to half the shorter side so the corners cannot overlap: 100 by 40 with radius 30 uses 20.
  const double r = std::clamp(cornerRadius, 0.0, std::min(width, height) / 2);
  if (r <= 0) return RectShape::outline(ppp);
  const int n = arcSegments(r, ppp, kPi / 2);
  std::vector<Point> pts;
  pts.reserve(4 * (n + 1));
  const Point centres[4] = {{b.xMax - r, b.yMin + r},
                            {b.xMax - r, b.yMax - r},
                            {b.xMin + r, b.yMax - r},
                            {b.xMin + r, b.yMin + r}};
  for (int corner = 0; corner < 4; ++corner) {
    // Each quarter arc starts where the previous one's angle ended, in the order of `centres`; the
    // straight sides are the joins between one arc's last point and the next one's first.
    const double start = -kPi / 2 + corner * kPi / 2;
    for (int i = 0; i <= n; ++i) {
      const double a = start + (kPi / 2) * i / n;
      pts.push_back(
          Point{centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return pts;
}

Bounds CircleShape::localBounds() const { return Bounds::of(-radius, -radius, radius, radius); }

std::vector<Point> CircleShape::outline(double ppp) const {
  // Small circles still get 12 points: a radius of 5 pixels alone would give 7.
  const int n = std::max(12, arcSegments(radius, ppp, 2 * kPi));
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    pts.push_back(Point{radius * std::cos(a), radius * std::sin(a)});
  }
  return pts;
}

Bounds LineShape::localBounds() const {
  Bounds b;
  for (const Point& p : points) b.add(p.x, p.y);
  if (!b.empty) {
    // Half the stroke lies on each side: (0,0) to (100,0) at width 4 spans x -2 to 102 and y -2 to
    // 2.
    const double h = strokeWidth / 2;
    b = Bounds::of(b.xMin - h, b.yMin - h, b.xMax + h, b.yMax + h);
  }
  return b;
}

void LineShape::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  if (points.size() < 2) return;
  // The fill's alpha fades the line too, although it has no fill.
  strokeOpenAA(ctx, world, points, strokeWidth, mul(strokeColor, alpha * fill.a), blendMode);
}

}  // namespace plat
