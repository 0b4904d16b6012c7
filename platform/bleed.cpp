// Alpha bleeding for straight-alpha textures.
#include <vector>

#include "platform/renderer.h"

namespace plat {

// Gives fully transparent pixels close to visible ones a colour, so that filtering across an edge
// does not mix in whatever colour lay under alpha 0. Only red, green and blue are written: alpha
// stays 0.
void bleedTransparentEdges(Pixmap& px) {
  const int w = px.width, h = px.height;
  if (w <= 0 || h <= 0) return;
  std::vector<uint8_t> known(static_cast<size_t>(w) * h, 0);
  std::vector<int> frontier;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px.at(x, y)[3] > 0) known[static_cast<size_t>(y) * w + x] = 1;
    }
  }
  // Two passes of growth are enough for bilinear sampling at any scale we use.
  for (int pass = 0; pass < 2; ++pass) {
    frontier.clear();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (known[static_cast<size_t>(y) * w + x]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (!known[static_cast<size_t>(ny) * w + nx]) continue;
            const uint8_t* q = px.at(nx, ny);
            r += q[0];
            g += q[1];
            b += q[2];
            ++n;
          }
        }
        // Integer mean of the known neighbours, at most eight as the pixel itself is not known:
        // reds of 200 and 101 give 301 / 2 = 150. With none known, the pixel keeps its colour in
        // this pass.
        if (n > 0) {
          uint8_t* p = px.at(x, y);
          p[0] = static_cast<uint8_t>(r / n);
          p[1] = static_cast<uint8_t>(g / n);
          p[2] = static_cast<uint8_t>(b / n);
          frontier.push_back(y * w + x);
        }
      }
    }
    // Marked only after the whole scan, so each pass grows by one pixel; marking at once would
    // smear colours along the scan order.
    for (int i : frontier) known[static_cast<size_t>(i)] = 1;
  }
}

}  // namespace plat
