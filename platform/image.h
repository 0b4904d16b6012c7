// Images, image sheets and animated sprites.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/pixmap.h"

namespace plat {

// A texture drawn at a size in points (its natural size unless given one).
class Image : public DisplayObject {
 public:
  static std::shared_ptr<Image> create(TextureRef tex, double w, double h) {
    auto i = makeDisplay<Image>();
    i->texture = std::move(tex);
    i->width = w;
    i->height = h;
    return i;
  }
  TextureRef texture;
  double width = 0, height = 0;
  // Texture window, 0..1 (the whole texture by default).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;

  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  Image() = default;
};

// Frames cut from one texture, each a rectangle in the texture's pixels.
struct ImageSheet {
  struct Frame {
    int x, y, w, h;
  };
  TextureRef texture;
  std::vector<Frame> frames;  // in the texture's pixels as they were when the sheet was made
  double pixelsPerPoint = 1;  // of the texture then (its art may be swapped for finer or coarser)
  // Equal frames side by side, row by row, of `frameW` by `frameH` pixels of the 1x file.
  static std::shared_ptr<ImageSheet> grid(TextureRef tex, int frameW, int frameH, int count);
};

// One named run of frames of a sheet.
struct SpriteSequence {
  std::string name;
  int start = 1;      // first frame, 1-based
  int count = 1;      // frames in the run
  double time = 0;    // ms for the whole run (0: one frame per display frame)
  int loopCount = 0;  // 0 loops for ever
};

class Sprite : public DisplayObject {
 public:
  static std::shared_ptr<Sprite> create(std::shared_ptr<ImageSheet> sheet,
                                        std::vector<SpriteSequence> seqs, double w, double h);
  std::shared_ptr<ImageSheet> sheet;
  std::vector<SpriteSequence> sequences;
  double width = 0, height = 0;

  void setSequence(const std::string& name);
  void play(double now);
  void pause();
  void setFrame(int frame);  // 1-based, within the current sequence
  int frame() const { return frame_; }
  bool isPlaying() const { return playing_; }
  // Advances the animation to `now`; called by the runtime every frame.
  void advance(double now);

  Bounds localBounds() const override;
  void emit(DrawContext& ctx, const Affine& world, float alpha) const override;

 protected:
  Sprite() = default;

 private:
  const SpriteSequence& seq() const;
  size_t seqIndex_ = 0;
  int frame_ = 1;
  bool playing_ = false;
  double playStart_ = 0;
  int startFrame_ = 1;
};

}  // namespace plat
