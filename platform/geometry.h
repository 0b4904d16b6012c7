// Small value types of the 2D engine: colours, points, axis-aligned bounds and 2D affine
// transforms. Everything is in content points unless a name says pixels.
#pragma once

#include <algorithm>
#include <cmath>

namespace plat {

// Holds plain values with no shared state. Bounds grows from points or from other boxes, and its
// `empty` flag, not its coordinates, says whether it holds anything. Affine chains steps by
// multiplication, carries points and boxes through them, and leads back through its inverse.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

inline bool operator==(const Color& p, const Color& q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

struct Point {
  double x = 0, y = 0;
};

// Axis-aligned bounds; `empty` bounds contain nothing and are neutral in unions.
struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;

  // The corners may come in either order. The result is never empty, even with zero width or
  // height.
  static Bounds of(double x0, double y0, double x1, double y1) {
    return Bounds{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), false};
  }
  void add(double x, double y) {
    // The first point replaces the stored zeros; merging with them would stretch the box to the
    // origin.
    if (empty) {
      xMin = xMax = x;
      yMin = yMax = y;
      empty = false;
    } else {
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
      yMin = std::min(yMin, y);
      yMax = std::max(yMax, y);
    }
  }
  void add(const Bounds& o) {
    if (o.empty) return;
    add(o.xMin, o.yMin);
    add(o.xMax, o.yMax);
  }
  bool contains(double x, double y) const {
    // All four edges count as inside, so a point on the common edge of two touching boxes is in
    // both.
    return !empty && x >= xMin && x <= xMax && y >= yMin && y <= yMax;
  }
  double width() const { return empty ? 0 : xMax - xMin; }
  double height() const { return empty ? 0 : yMax - yMin; }
  double centerX() const { return (xMin + xMax) / 2; }
  double centerY() const { return (yMin + yMax) / 2; }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translate(double x, double y) { return Affine{1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
  static Affine rotateDegrees(double deg) {
    if (deg == 0) return Affine{};
    const double r = deg * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return Affine{cs, sn, -sn, cs, 0, 0};
  }
  // (this * o)(p) = this(o(p))
  Affine operator*(const Affine& o) const {
    // The right operand acts first: translate(10, 0) * scale(2, 2) takes x = 3 to 16, the reverse
    // order to 26.
    return Affine{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                  b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(double x, double y) const { return Point{a * x + c * y + tx, b * x + d * y + ty}; }
  Affine inverse() const {
    const double det = a * d - b * c;
    // A flattening transform has no inverse; the all-zero result sends every point to (0, 0)
    // instead of dividing by zero.
    if (det == 0) return Affine{0, 0, 0, 0, 0, 0};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  Bounds applyBounds(const Bounds& bb) const {
    Bounds out;
    if (bb.empty) return out;
    if (b == 0 && c == 0) {
      // No turn: two opposite corners are enough.
      const Point p = apply(bb.xMin, bb.yMin), q = apply(bb.xMax, bb.yMax);
      // A negative scale swaps the corners, and Bounds::of puts them back in order.
      return Bounds::of(p.x, p.y, q.x, q.y);
    }
    const Point p[4] = {apply(bb.xMin, bb.yMin), apply(bb.xMax, bb.yMin), apply(bb.xMin, bb.yMax),
                        apply(bb.xMax, bb.yMax)};
    // The result encloses the turned box: a 10 by 10 square at 45 degrees becomes about 14.14
    // wide.
    for (const Point& q : p) out.add(q.x, q.y);
    return out;
  }
};

enum class BlendMode { normal, add, multiply, screen };

}  // namespace plat
