// Triangle rasterization with a top-left fill rule, so shared edges are drawn exactly once.
#include "platform/headless/softrenderer.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Turns batches of indexed triangles into an 8-bit image. A draw fills a float buffer with the
// clear colour, blends the batches into it in list order, then converts the result into the frame.
// Colours stay multiplied by their alpha until that last step. Each texture carries its own
// converted float copy between draws, marked with this tag's address.
const void* kOwnerTag = &kOwnerTag;

// Multiplying before filtering keeps the hidden colour of fully transparent texels from bleeding
// into their neighbours when samples are mixed.
std::shared_ptr<void> premultiplied(const Texture& t) {
  auto p = std::make_shared<std::vector<float>>();
  const Pixmap& src = t.pixels();
  p->resize(static_cast<size_t>(src.width) * src.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(src.width) * src.height; ++i) {
    const float a = src.rgba[i * 4 + 3] / 255.0f;
    (*p)[i * 4 + 0] = src.rgba[i * 4 + 0] / 255.0f * a;
    (*p)[i * 4 + 1] = src.rgba[i * 4 + 1] / 255.0f * a;
    (*p)[i * 4 + 2] = src.rgba[i * 4 + 2] / 255.0f * a;
    (*p)[i * 4 + 3] = a;
  }
  return p;
}

struct Sampler {
  const float* px = nullptr;
  int w = 0, h = 0;
  void sample(float u, float v, float out[4]) const {
    // Texel centres lie at half steps: with w = 4, u = 0.5 gives fx = 1.5, an even mix of texels 1
    // and 2. At u = 0, fx is -0.5, and clamping makes both neighbours texel 0.
    const float fx = u * w - 0.5f, fy = v * h - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return px + (static_cast<size_t>(y) * w + x) * 4;
    };
    const float* a = at(x0, y0);
    const float* b = at(x0 + 1, y0);
    const float* c = at(x0, y0 + 1);
    const float* d = at(x0 + 1, y0 + 1);
    for (int k = 0; k < 4; ++k) {
      const float top = a[k] + (b[k] - a[k]) * tx;
      const float bot = c[k] + (d[k] - c[k]) * tx;
      out[k] = top + (bot - top) * ty;
    }
  }
};

// Edge function of (a, b) at p; positive inside for the orientation used below.
inline float edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

inline bool topLeft(float ax, float ay, float bx, float by) {
  // With y down and clockwise-positive orientation: a top edge is horizontal going right,
  // a left edge goes up.
  return (ay == by && bx > ax) || (by < ay);
}

}  // namespace

void SoftRenderer::draw(const DrawList& list, int W, int H, Color clear) {
  acc_.assign(static_cast<size_t>(W) * H * 4, 0.0f);
  for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
    acc_[i * 4 + 0] = clear.r * clear.a;
    acc_[i * 4 + 1] = clear.g * clear.a;
    acc_[i * 4 + 2] = clear.b * clear.a;
    acc_[i * 4 + 3] = clear.a;
  }
  for (const DrawBatch& b : list.batches()) {
    Sampler smp;
    if (b.texture) {
      const Texture& t = *b.texture;
      // The slot's type is erased, so the cast below is valid only under our own tag. The copy is
      // reused until the slot is emptied or tagged by another owner.
      if (t.backendOwner != kOwnerTag || !t.backendData) {
        t.backendData = premultiplied(t);
        t.backendOwner = kOwnerTag;
      }
      smp.px = static_cast<std::vector<float>*>(t.backendData.get())->data();
      smp.w = t.pixelWidth();
      smp.h = t.pixelHeight();
      // An empty texture has no texel to clamp to.
      if (smp.w <= 0 || smp.h <= 0) continue;
    }
    for (size_t k = 0; k + 2 < b.indices.size(); k += 3) {
      Vertex v0 = b.vertices[b.indices[k]];
      Vertex v1 = b.vertices[b.indices[k + 1]];
      Vertex v2 = b.vertices[b.indices[k + 2]];
      float area = edge(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
      // A triangle without area covers nothing and would make `inv` a division by zero.
      if (area == 0) continue;
      if (area < 0) {
        // Both windings are drawn. Swapping whole vertices keeps colours and texture coordinates
        // with their corners and makes the inside positive for the tests below.
        std::swap(v1, v2);
        area = -area;
      }
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({v0.x, v1.x, v2.x}))));
      const int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({v0.x, v1.x, v2.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({v0.y, v1.y, v2.y}))));
      const int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({v0.y, v1.y, v2.y}))));
      if (x0 > x1 || y0 > y1) continue;
      // Each flag belongs to the edge opposite its vertex, matching w0, w1 and w2.
      const bool tl0 = topLeft(v1.x, v1.y, v2.x, v2.y);
      const bool tl1 = topLeft(v2.x, v2.y, v0.x, v0.y);
      const bool tl2 = topLeft(v0.x, v0.y, v1.x, v1.y);
      const float inv = 1.0f / area;
      for (int y = y0; y <= y1; ++y) {
        const float py = y + 0.5f;
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f;
          const float w0 = edge(v1.x, v1.y, v2.x, v2.y, px, py);
          const float w1 = edge(v2.x, v2.y, v0.x, v0.y, px, py);
          const float w2 = edge(v0.x, v0.y, v1.x, v1.y, px, py);
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          // A pixel centre exactly on an edge goes to one side: if two rectangles meet at x =
          // 10.5, pixel column 10 belongs to the right one, whose left edge it is.
          if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
          // The three edge values add up to the area, so these weights add up to 1.
          const float b0 = w0 * inv, b1 = w1 * inv, b2 = w2 * inv;
          float cr = v0.color.r * b0 + v1.color.r * b1 + v2.color.r * b2;
          float cg = v0.color.g * b0 + v1.color.g * b1 + v2.color.g * b2;
          float cb = v0.color.b * b0 + v1.color.b * b1 + v2.color.b * b2;
          float ca = v0.color.a * b0 + v1.color.a * b1 + v2.color.a * b2;
          // Source colour, premultiplied.
          float s[4] = {cr * ca, cg * ca, cb * ca, ca};
          if (smp.px) {
            float t[4];
            smp.sample(v0.u * b0 + v1.u * b1 + v2.u * b2, v0.v * b0 + v1.v * b1 + v2.v * b2, t);
            // The texel already contains its own alpha, so only the vertex colour and vertex alpha
            // are multiplied in.
            s[0] = t[0] * cr * ca;
            s[1] = t[1] * cg * ca;
            s[2] = t[2] * cb * ca;
            s[3] = t[3] * ca;
          }
          if (s[3] <= 0 && b.blend != BlendMode::add) continue;
          float* d = &acc_[(static_cast<size_t>(y) * W + x) * 4];
          switch (b.blend) {
            case BlendMode::normal:
              for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * (1 - s[3]);
              break;
            case BlendMode::add:
              // Adding, like the two modes after it, leaves the destination's alpha alone.
              for (int c = 0; c < 3; ++c) d[c] = std::min(1.0f, d[c] + s[c]);
              break;
            case BlendMode::multiply:
              // Alpha fades the effect: 0.8 under colour 0.5 at alpha 0.5 has s = 0.25 and gives
              // 0.2 + 0.4 = 0.6, halfway between 0.8 and the full product 0.4.
              for (int c = 0; c < 3; ++c) d[c] = s[c] * d[c] + d[c] * (1 - s[3]);
              break;
            case BlendMode::screen:
              // Equals 1 - (1 - s)(1 - d), so it never darkens for values from 0 to 1: 0.5 on 0.5
              // gives 0.75.
              for (int c = 0; c < 3; ++c) d[c] = s[c] + d[c] * (1 - s[c]);
              break;
          }
        }
      }
    }
  }
  frame_ = Pixmap(W, H);
  for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i) {
    const float a = std::clamp(acc_[i * 4 + 3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) {
      // Divides the alpha back out, since the frame stores plain colours: 0.25 at alpha 0.5
      // becomes 0.5, stored as 128. Zero alpha gives black. Added light can exceed the alpha,
      // hence the clamp before the narrowing cast.
      const float v = a > 0 ? acc_[i * 4 + c] / a : 0;
      frame_.rgba[i * 4 + c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    frame_.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
  }
}

}  // namespace plat
