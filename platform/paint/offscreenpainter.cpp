// A frame painted whole into a word buffer, then spread into RGBA bytes.
#include "platform/paint/offscreenpainter.h"

#include <algorithm>

namespace plat {

// The word buffer and the pixmap are kept between calls, so a frame of unchanged size reuses both;
// a negative size counts as 0.
void OffscreenPainter::draw(const DrawList& list, int pixelW, int pixelH, Color clear) {
  const int w = std::max(pixelW, 0), h = std::max(pixelH, 0);
  words_.resize(static_cast<size_t>(w) * h);
  const PixelTarget target{words_.data(), w, h, w};
  const PixelRect whole{0, 0, w, h};
  // The words still hold the last frame, and the painter blends onto what is there.
  PixelPainter::fill(target, whole, clear);
  // The end position is one past the last batch, so every batch is painted to its last index.
  painter_.paint(list, {}, {list.batches().size(), 0}, target, {&whole, 1});
  if (frame_.width != w || frame_.height != h) frame_ = Pixmap(w, h);
  uint8_t* out = frame_.rgba.data();
  for (const uint32_t p : words_) {
    // Shifts make the byte order independent of the machine's: 0xFF112233 becomes 11 22 33 FF.
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    out[3] = 255;
    out += 4;
  }
}

}  // namespace plat
