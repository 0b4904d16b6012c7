// Triangle batching and the antialiased shape helpers.
#include "platform/drawlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

void DrawList::add(const Texture* tex, BlendMode blend, const Vertex* v, size_t nv,
                   const uint32_t* idx, size_t ni) {
  if (nv == 0 || ni == 0) return;
  if (used_ == 0 || batches_[used_ - 1].texture != tex || batches_[used_ - 1].blend != blend ||
      batches_[used_ - 1].clip != clip_) {
    if (used_ == batches_.size()) batches_.emplace_back();
    DrawBatch& fresh = batches_[used_++];
    fresh.texture = tex;
    fresh.blend = blend;
    fresh.clip = clip_;
    fresh.vertices.clear();
    fresh.indices.clear();
  }
  DrawBatch& b = batches_[used_ - 1];
  const uint32_t base = static_cast<uint32_t>(b.vertices.size());
  b.vertices.insert(b.vertices.end(), v, v + nv);
  for (size_t i = 0; i < ni; ++i) b.indices.push_back(base + idx[i]);
}

bool DrawList::operator==(const DrawList& other) const {
  if (used_ != other.used_) return false;
  for (size_t i = 0; i < used_; ++i) {
    const DrawBatch& a = batches_[i];
    const DrawBatch& b = other.batches_[i];
    if (a.texture != b.texture || a.blend != b.blend || a.clip != b.clip ||
        a.vertices.size() != b.vertices.size() || a.indices.size() != b.indices.size()) {
      return false;
    }
    if (std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)) !=
            0 ||
        std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(uint32_t)) != 0) {
      return false;
    }
  }
  return true;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
  const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return PixelRect{};
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

bool PresentedFrame::differs(const DrawList& next, int pixelWidth, int pixelHeight) const {
  // The comparison of the lists comes last, so it is skipped when the size changed or nothing is
  // known.
  return !known_ || pixelWidth != width_ || pixelHeight != height_ || !(next == frame_);
}

namespace {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// The pixels merging two rectangles draws beyond what the two draw apart.
long mergeCost(const PixelRect& a, const PixelRect& b) {
  // Negative when the two overlap enough: two equal 10×10 rectangles give 100 - 200 = -100. Side
  // by side with a gap of 40 they give 600 - 200 = 400.
  return unite(a, b).area() - a.area() - b.area();
}

double boxArea(const Bounds& b) { return b.width() * b.height(); }

// What of `b` lies inside `clip` (all of it without one).
Bounds clipped(const Bounds& b, const std::optional<PixelRect>& clip) {
  if (!clip || b.empty) return b;
  const double x0 = std::max(b.xMin, static_cast<double>(clip->x));
  const double x1 = std::min(b.xMax, static_cast<double>(clip->x + clip->w));
  const double y0 = std::max(b.yMin, static_cast<double>(clip->y));
  const double y1 = std::min(b.yMax, static_cast<double>(clip->y + clip->h));
  if (!(x0 < x1 && y0 < y1)) return Bounds{};
  return Bounds::of(x0, y0, x1, y1);
}

}  // namespace

void Damage::add(const Bounds& b, int width, int height) {
  if (b.empty) return;
  // NaN or huge coordinates (a degenerate transform) count as the whole window.
  auto clampX = [&](double v) { return v >= 0 ? (v <= width ? v : width) : 0.0; };
  auto clampY = [&](double v) { return v >= 0 ? (v <= height ? v : height) : 0.0; };
  // Clamping alone would turn a NaN into 0 and could lose the box, so a value that is not finite
  // selects the whole window below. Finite values are clamped before the cast, since converting a
  // double too large for an int is undefined.
  const bool finite = std::isfinite(b.xMin) && std::isfinite(b.xMax) && std::isfinite(b.yMin) &&
                      std::isfinite(b.yMax);
  // Rounds outward after adding the extra pixel: x from 10.2 to 20.5 becomes 9.2 to 21.5, so x0 is
  // 9 and x1 is 22.
  const int x0 = finite ? static_cast<int>(std::floor(clampX(b.xMin - 1))) : 0;
  const int y0 = finite ? static_cast<int>(std::floor(clampY(b.yMin - 1))) : 0;
  const int x1 = finite ? static_cast<int>(std::ceil(clampX(b.xMax + 1))) : width;
  const int y1 = finite ? static_cast<int>(std::ceil(clampY(b.yMax + 1))) : height;
  if (x1 <= x0 || y1 <= y0) return;  // wholly outside the window
  put(PixelRect{x0, y0, x1 - x0, y1 - y0});
}

// Keeps at most `kMaxRects` rectangles on return. The array has one slot more, which holds the
// newcomer until the cheapest pair is merged.
void Damage::put(PixelRect r) {
  // Take in every rectangle that is cheaper drawn together with this one; a grown rectangle
  // may now take in others, so look again until none is.
  for (size_t i = 0; i < count_;) {
    if (mergeCost(r, rects_[i]) <= kRectCost) {
      r = unite(r, rects_[i]);
      // The last rectangle fills the gap, so order is not kept. The scan restarts because the
      // grown `r` may now be near rectangles it already passed.
      rects_[i] = rects_[--count_];
      i = 0;
    } else {
      ++i;
    }
  }
  rects_[count_++] = r;
  if (count_ <= kMaxRects) return;
  // One too many: the pair that costs least together becomes one.
  size_t bi = 0, bj = 1;
  long best = mergeCost(rects_[0], rects_[1]);
  for (size_t i = 0; i < count_; ++i) {
    for (size_t j = i + 1; j < count_; ++j) {
      const long c = mergeCost(rects_[i], rects_[j]);
      if (c < best) {
        best = c;
        bi = i;
        bj = j;
      }
    }
  }
  const PixelRect merged = unite(rects_[bi], rects_[bj]);
  // `bj` is removed first because it is the larger index: if the last rectangle is moved, it lands
  // in a slot that is still valid when `bi` is filled. Going the other way could copy a rectangle
  // already removed.
  rects_[bj] = rects_[--count_];
  rects_[bi] = rects_[--count_];
  // Goes through `put` again, as the merged rectangle may now be cheap to join with others. Five
  // are left at this point, so the count cannot pass the limit a second time.
  put(merged);
}

long Damage::area() const {
  long a = 0;
  for (const PixelRect& r : rects()) a += r.area();
  return a;
}

// Earlier rectangles stay whole and later ones lose what is already covered. With 10×10 squares at
// (0,0) and (5,5), the second becomes a 10×5 strip at (5,10) and a 5×5 piece at (10,5): 75 pixels,
// the 25 shared ones left out. `rects` must not view `out`, which is emptied first.
void disjoint(std::span<const PixelRect> rects, std::vector<PixelRect>& out) {
  out.clear();
  std::vector<PixelRect> pieces;
  for (const PixelRect& r : rects) {
    // What of `r` no earlier rectangle holds: cut each piece of it by each of them in turn.
    pieces.assign(1, r);
    for (size_t k = 0; k < out.size() && !pieces.empty(); ++k) {
      const PixelRect& o = out[k];
      std::vector<PixelRect> left;
      for (const PixelRect& p : pieces) {
        const int x0 = std::max(p.x, o.x), x1 = std::min(p.x + p.w, o.x + o.w);
        const int y0 = std::max(p.y, o.y), y1 = std::min(p.y + p.h, o.y + o.h);
        // Touching edges give x0 == x1 and count as no overlap, so the piece passes through uncut.
        if (x0 >= x1 || y0 >= y1) {
          left.push_back(p);
          continue;
        }
        // Above and below the overlap across the piece, and left and right of it between.
        if (p.y < y0) left.push_back({p.x, p.y, p.w, y0 - p.y});
        if (y1 < p.y + p.h) left.push_back({p.x, y1, p.w, p.y + p.h - y1});
        if (p.x < x0) left.push_back({p.x, y0, x0 - p.x, y1 - y0});
        if (x1 < p.x + p.w) left.push_back({x1, y0, p.x + p.w - x1, y1 - y0});
      }
      pieces.swap(left);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
}

bool PresentedFrame::changedArea(const DrawList& next, int pixelWidth, int pixelHeight,
                                 Damage& damage) const {
  damage.clear();
  if (!known_ || pixelWidth != width_ || pixelHeight != height_) return false;
  bool changed = false;
  const auto was = frame_.batches(), now = next.batches();
  if (was.size() != now.size()) return false;
  auto same = [](const Vertex& p, const Vertex& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  for (size_t i = 0; i < now.size(); ++i) {
    const DrawBatch& o = was[i];
    const DrawBatch& n = now[i];
    if (o.texture != n.texture || o.blend != n.blend || o.vertices.size() != n.vertices.size() ||
        o.indices.size() != n.indices.size()) {
      return false;
    }
    // A batch clipped otherwise than before changes wherever its triangles show, before or now.
    const bool reclipped = o.clip != n.clip;
    // Most batches of a frame are as they were: two compares of their arrays tell.
    if (!reclipped &&
        std::memcmp(o.vertices.data(), n.vertices.data(), n.vertices.size() * sizeof(Vertex)) ==
            0 &&
        std::memcmp(o.indices.data(), n.indices.data(), n.indices.size() * sizeof(uint32_t)) == 0) {
      continue;
    }
    // Neighbouring changed triangles (the two of a quad, a shape's rim) go in as one box.
    Bounds run;
    for (size_t t = 0; t + 2 < n.indices.size(); t += 3) {
      bool moved = reclipped;
      for (size_t k = t; k < t + 3; ++k) {
        const uint32_t a = o.indices[k], b = n.indices[k];
        if (a >= o.vertices.size() || b >= n.vertices.size()) return false;
        moved = moved || a != b || !same(o.vertices[a], n.vertices[b]);
      }
      if (!moved) {
        damage.add(run, pixelWidth, pixelHeight);
        run = Bounds{};
        continue;
      }
      if (!changed) damage.setFirstChange(DrawPos{i, t});
      changed = true;
      // Where it was and where it is, each only as far as its clip let it show.
      Bounds was, is;
      for (size_t k = t; k < t + 3; ++k) {
        const Vertex& p = o.vertices[o.indices[k]];
        const Vertex& q = n.vertices[n.indices[k]];
        was.add(p.x, p.y);
        is.add(q.x, q.y);
      }
      Bounds tri = clipped(was, o.clip);
      tri.add(clipped(is, n.clip));
      if (tri.empty) continue;  // clipped away before and now: no pixel changes
      Bounds both = run;
      both.add(tri);
      if (!run.empty && boxArea(both) - boxArea(run) - boxArea(tri) > Damage::kRectCost) {
        damage.add(run, pixelWidth, pixelHeight);  // far from the run: a box of its own
        run = tri;
      } else {
        run = both;
      }
    }
    damage.add(run, pixelWidth, pixelHeight);
  }
  if (!changed) damage.setFirstChange(DrawPos{now.size(), 0});
  return true;
}

// Counts frames while tracking the earliest change among them. If first changes are {3, 0}, {2, 6}
// and then nothing earlier, the 30th frame answers `make` with {2, 6}; later frames answer `use`
// as long as they change nothing before that place.
StillPart::Plan StillPart::next(bool linedUp, DrawPos first) {
  if (!linedUp) {
    lost();
    return {};
  }
  if (kept_) {
    if (upTo_ <= first) return {Step::use, upTo_};
    // Falls through, so this frame already counts as the first of the new watch.
    lost();  // the kept part changed
  }
  // A count of 0 means `upTo_` is left over from an earlier watch and has to be replaced, not
  // lowered.
  upTo_ = settled_ == 0 ? first : std::min(upTo_, first);
  if (++settled_ < kSettleFrames) return {};
  settled_ = 0;  // watch afresh from here, whatever this watch found
  // The very first triangle changed during the watch, so there is nothing still to keep; the next
  // frame starts another watch.
  if (upTo_ == DrawPos{}) return {};
  kept_ = true;
  return {Step::make, upTo_};
}

// `upTo_` can stay as it is, because `next` overwrites it when `settled_` is 0.
void StillPart::lost() {
  kept_ = false;
  settled_ = 0;
}

void PresentedFrame::presented(DrawList& frame, int pixelWidth, int pixelHeight) {
  // After this the caller's list holds the old frame's triangles and has to be cleared before the
  // next frame is built in it.
  std::swap(frame_, frame);
  width_ = pixelWidth;
  height_ = pixelHeight;
  textures_.clear();
  known_ = true;
  for (const DrawBatch& b : frame_.batches()) {
    if (!b.texture) continue;
    auto keep = b.texture->weak_from_this().lock();
    // A texture nobody shares cannot be kept: such a frame always counts as new.
    if (!keep) known_ = false;
    textures_.push_back(std::move(keep));
  }
}

namespace {

Vertex vtx(Point p, Color c) { return Vertex{float(p.x), float(p.y), 0, 0, c}; }

Color transparent(Color c) { return Color{c.r, c.g, c.b, 0}; }

// Outward unit normals at each vertex of a closed polygon in pixel space (average of the two
// adjacent edge normals), oriented away from the centroid.
std::vector<Point> vertexNormals(const std::vector<Point>& p, bool closed) {
  // Both callers pass at least two points; `n - 1` below relies on it.
  const size_t n = p.size();
  std::vector<Point> edgeN(n, Point{0, 0});
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // The sign of the doubled area tells the winding, so normals point outward whichever way the
  // points run. For an open line it merely picks a side, and the stroke is symmetric.
  const double orient = area >= 0 ? 1.0 : -1.0;
  const size_t edges = closed ? n : n - 1;
  for (size_t i = 0; i < edges; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
      dx /= len;
      dy /= len;
    }
    edgeN[i] = Point{dy * orient, -dx * orient};
  }
  std::vector<Point> out(n);
  for (size_t i = 0; i < n; ++i) {
    // The ends of an open line have one edge, so both normals are taken from it and the end is cut
    // square.
    Point e1 = closed ? edgeN[(i + n - 1) % n] : (i > 0 ? edgeN[i - 1] : edgeN[i]);
    Point e2 = (closed || i < edges) ? edgeN[i] : edgeN[i - 1];
    double nx = e1.x + e2.x, ny = e1.y + e2.y;
    double len = std::sqrt(nx * nx + ny * ny);
    // The line folds straight back on itself and the two normals cancel; dividing by `len` would
    // blow up, so one edge's normal is used.
    if (len < 1e-9) {
      out[i] = e2;
      continue;
    }
    nx /= len;
    ny /= len;
    // Lengthen at corners so the rim keeps its width, within reason.
    const double cosHalf = nx * e2.x + ny * e2.y;
    // At a right angle `cosHalf` is about 0.707, so the normal grows to 1.414 and moves the corner
    // by one along both axes. Sharp corners stop at 4, or they would grow into long spikes.
    const double k = cosHalf > 0.25 ? 1.0 / cosHalf : 4.0;
    out[i] = Point{nx * k, ny * k};
  }
  return out;
}

}  // namespace

// The points must be convex, as the inside is a fan from the first one. `colors` needs one entry
// or one for each point; it is not checked.
void fillConvexAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                  const std::vector<Color>& colors, BlendMode blend) {
  const size_t n = pts.size();
  if (n < 3) return;
  std::vector<Point> px(n);
  // Points are mapped before the normals are computed, which keeps the rim one device pixel wide
  // at any scale.
  for (size_t i = 0; i < n; ++i) px[i] = world.apply(pts[i].x, pts[i].y);
  const std::vector<Point> nrm = vertexNormals(px, true);
  auto colorAt = [&](size_t i) { return colors.size() == 1 ? colors[0] : colors[i]; };
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  v.reserve(2 * n);
  // The fan takes 3(n - 2) indices and the rim 6n: a square has 8 vertices and 30 indices.
  idx.reserve(9 * n);
  const double h = 0.5;  // half a pixel inside, half outside
  for (size_t i = 0; i < n; ++i) {
    v.push_back(vtx(Point{px[i].x - nrm[i].x * h, px[i].y - nrm[i].y * h}, colorAt(i)));
  }
  for (size_t i = 0; i < n; ++i) {
    v.push_back(
        vtx(Point{px[i].x + nrm[i].x * h, px[i].y + nrm[i].y * h}, transparent(colorAt(i))));
  }
  for (uint32_t i = 1; i + 1 < n; ++i) {
    idx.insert(idx.end(), {0u, i, i + 1});
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = static_cast<uint32_t>((i + 1) % n);
    // Vertices 0 to n - 1 are the solid inner ring and n to 2n - 1 the transparent outer one, so
    // `n + i` is the outer partner of `i`. Colour fades between them.
    const uint32_t oi = static_cast<uint32_t>(n) + i, oj = static_cast<uint32_t>(n) + j;
    idx.insert(idx.end(), {i, j, oj, i, oj, oi});
  }
  ctx.out.add(nullptr, blend, v.data(), v.size(), idx.data(), idx.size());
}

static void strokeImpl(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                       double width, Color color, BlendMode blend, bool closed) {
  const size_t n = pts.size();
  if (n < 2 || width <= 0) return;
  std::vector<Point> px(n);
  for (size_t i = 0; i < n; ++i) px[i] = world.apply(pts[i].x, pts[i].y);
  // Width in pixels: scale by the transform's mean axis length.
  const double sx = std::sqrt(world.a * world.a + world.b * world.b);
  const double sy = std::sqrt(world.c * world.c + world.d * world.d);
  // Half the width times the mean of the two scales, hence the 4. Width 3 at scale 2 gives 3
  // pixels a side.
  double half = width * (sx + sy) / 4.0;
  double coreAlpha = 1.0;
  if (half < 0.5) {  // thinner than a pixel: keep one pixel and fade instead
    coreAlpha = half * 2;
    half = 0.5;
  }
  const std::vector<Point> nrm = vertexNormals(px, closed);
  // Four offsets across the line: faded edge, core, core, faded edge. A `half` of 3 gives 3.5,
  // 2.5, -2.5, -3.5; the clamp to 0 keeps the core edges from crossing on thin lines.
  const double rings[4] = {half + 0.5, half - 0.5 > 0 ? half - 0.5 : 0,
                           -(half - 0.5 > 0 ? half - 0.5 : 0), -(half + 0.5)};
  Color core = color;
  core.a *= static_cast<float>(coreAlpha);
  const Color cols[4] = {transparent(color), core, core, transparent(color)};
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  for (size_t i = 0; i < n; ++i) {
    for (int r = 0; r < 4; ++r) {
      v.push_back(
          vtx(Point{px[i].x + nrm[i].x * rings[r], px[i].y + nrm[i].y * rings[r]}, cols[r]));
    }
  }
  const size_t segs = closed ? n : n - 1;
  for (size_t s = 0; s < segs; ++s) {
    // The remainder joins the last point of a closed outline back to the first; on an open line it
    // never wraps.
    const uint32_t a = static_cast<uint32_t>(s * 4), b = static_cast<uint32_t>(((s + 1) % n) * 4);
    for (uint32_t r = 0; r < 3; ++r) {
      idx.insert(idx.end(), {a + r, b + r, b + r + 1, a + r, b + r + 1, a + r + 1});
    }
  }
  ctx.out.add(nullptr, blend, v.data(), v.size(), idx.data(), idx.size());
}

void strokeClosedAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                    double width, Color color, BlendMode blend) {
  strokeImpl(ctx, world, pts, width, color, blend, true);
}

void strokeOpenAA(DrawContext& ctx, const Affine& world, const std::vector<Point>& pts,
                  double width, Color color, BlendMode blend) {
  strokeImpl(ctx, world, pts, width, color, blend, false);
}

void texturedQuad(DrawContext& ctx, const Affine& world, const Texture* tex, double x0, double y0,
                  double x1, double y1, float u0, float v0, float u1, float v1, Color color,
                  BlendMode blend) {
  // All four corners are mapped, so a rotated or skewed quad keeps its shape. Its edges get no
  // feathered rim.
  const Point p0 = world.apply(x0, y0), p1 = world.apply(x1, y0), p2 = world.apply(x1, y1),
              p3 = world.apply(x0, y1);
  const Vertex v[4] = {{float(p0.x), float(p0.y), u0, v0, color},
                       {float(p1.x), float(p1.y), u1, v0, color},
                       {float(p2.x), float(p2.y), u1, v1, color},
                       {float(p3.x), float(p3.y), u0, v1, color}};
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  ctx.out.add(tex, blend, v, 4, idx, 6);
}

}  // namespace plat
