// Images, sheets and sprite animation.
#include "platform/image.h"

#include <algorithm>
#include <cmath>

namespace plat {

// Turns images and sprites into textured quads, and works out which sheet frame a sprite shows. A
// sheet is cut into pixel rectangles once; a sprite keeps a 1-based frame within its current
// sequence, which `advance` derives from the time since `play`. Drawing then maps that frame to a
// rectangle of the sheet and to texture coordinates. Both kinds place their quad by the anchor, so
// a box's origin shifts with its size.
Bounds Image::localBounds() const {
  const double x0 = -anchorX * width, y0 = -anchorY * height;
  return Bounds::of(x0, y0, x0 + width, y0 + height);
}

void Image::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  if (!texture) return;
  const Bounds b = localBounds();
  Color c{fill.r, fill.g, fill.b, fill.a * alpha};
  texturedQuad(ctx, world, texture.get(), b.xMin, b.yMin, b.xMax, b.yMax, u0, v0, u1, v1, c,
               blendMode);
}

std::shared_ptr<ImageSheet> ImageSheet::grid(TextureRef tex, int frameW, int frameH, int count) {
  auto s = std::make_shared<ImageSheet>();
  s->texture = tex;
  // Bad input gives a sheet without frames, never null; `Sprite::emit` draws nothing for it.
  if (!tex || frameW <= 0 || frameH <= 0) return s;
  // Frame sizes are given for the 1x file; an "@2x" texture has twice the pixels.
  const double k = tex->pointWidth() > 0 ? tex->pixelWidth() / tex->pointWidth() : 1.0;
  const int fw = static_cast<int>(std::lround(frameW * k)),
            fh = static_cast<int>(std::lround(frameH * k));
  s->pixelsPerPoint = k;
  const int perRow = std::max(1, tex->pixelWidth() / std::max(fw, 1));
  for (int i = 0; i < count; ++i) {
    // With 4 frames per row, i = 5 lands in column 1, row 1.
    s->frames.push_back(ImageSheet::Frame{(i % perRow) * fw, (i / perRow) * fh, fw, fh});
  }
  return s;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<ImageSheet> sheet,
                                       std::vector<SpriteSequence> seqs, double w, double h) {
  auto s = makeDisplay<Sprite>();
  s->sheet = std::move(sheet);
  if (seqs.empty()) {
    const int n = s->sheet ? static_cast<int>(s->sheet->frames.size()) : 1;
    seqs.push_back(SpriteSequence{"default", 1, std::max(n, 1), 0, 0});
  }
  s->sequences = std::move(seqs);
  s->width = w;
  s->height = h;
  s->frame_ = 1;
  return s;
}

// `create` ensures at least one sequence; code that shortens the public list must keep `seqIndex_`
// within it.
const SpriteSequence& Sprite::seq() const { return sequences[seqIndex_]; }

// An unknown name changes nothing; a known one, even the current one, rewinds and stops until
// `play`.
void Sprite::setSequence(const std::string& name) {
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (sequences[i].name == name) {
      seqIndex_ = i;
      frame_ = 1;
      playing_ = false;
      return;
    }
  }
}

void Sprite::play(double now) {
  if (isRemoved()) return;
  playing_ = true;
  playStart_ = now;
  // Playing resumes from the frame shown, so a pause loses no position.
  startFrame_ = frame_;
}

void Sprite::pause() { playing_ = false; }

void Sprite::setFrame(int f) { frame_ = std::clamp(f, 1, std::max(1, seq().count)); }

void Sprite::advance(double now) {
  if (!playing_) return;
  const SpriteSequence& s = seq();
  if (s.count <= 1) return;
  const double perFrame = s.time > 0 ? s.time / s.count : 1000.0 / 60.0;
  // Counted from the start rather than per call, so late frames skip ahead without drift; the tiny
  // addend keeps rounding from losing a step on an exact boundary.
  const long steps = static_cast<long>(std::floor((now - playStart_) / perFrame + 1e-9));
  const long total = steps + (startFrame_ - 1);
  // The starting offset counts towards the loops: 4 frames in 400 ms, resumed at frame 3, reach
  // total 4 after 200 ms, so a single loop ends there on frame 4.
  if (s.loopCount > 0 && total >= static_cast<long>(s.count) * s.loopCount) {
    frame_ = s.count;
    playing_ = false;
    return;
  }
  frame_ = static_cast<int>(total % s.count) + 1;
}

Bounds Sprite::localBounds() const {
  const double x0 = -anchorX * width, y0 = -anchorY * height;
  return Bounds::of(x0, y0, x0 + width, y0 + height);
}

void Sprite::emit(DrawContext& ctx, const Affine& world, float alpha) const {
  if (!sheet || !sheet->texture || sheet->frames.empty()) return;
  // Both numbers are 1-based: start 5 with frame 3 gives index 6.
  const int idx = std::clamp(seq().start - 1 + frame_ - 1, 0, int(sheet->frames.size()) - 1);
  const ImageSheet::Frame& f = sheet->frames[static_cast<size_t>(idx)];
  const Texture& t = *sheet->texture;
  // The frames in the texture's pixels of the sheet's making: as a share of its size then.
  const double k = t.pointWidth() > 0 ? t.pixelWidth() / t.pointWidth() : 1.0;
  // A sheet cut at 2 pixels per point whose texture now has 1 gives r = 0.5, so a 256-pixel width
  // counts as 512, matching the stored frames.
  const double r = sheet->pixelsPerPoint > 0 ? k / sheet->pixelsPerPoint : 1.0;
  const float tw = static_cast<float>(t.pixelWidth() / r);
  const float th = static_cast<float>(t.pixelHeight() / r);
  const Bounds b = localBounds();
  Color c{fill.r, fill.g, fill.b, fill.a * alpha};
  texturedQuad(ctx, world, &t, b.xMin, b.yMin, b.xMax, b.yMax, f.x / tw, f.y / th, (f.x + f.w) / tw,
               (f.y + f.h) / th, c, blendMode);
}

}  // namespace plat
