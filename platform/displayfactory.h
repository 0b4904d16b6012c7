// Makes display objects and keeps the image cache. Images are found by file name in the
// resource (or documents) directory; when the device shows two or more pixels per point the
// "@2x" file is used in place of the plain one. A missing image draws as a visible
// placeholder and is logged once, never a crash.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/pixmap.h"
#include "platform/shapes.h"
#include "platform/systemtext.h"

namespace plat {

class Display {
 public:
  Display(Files& files, Log& log, std::shared_ptr<ImageDecoder> decoder,
          std::shared_ptr<TextRasterizer> raster, double contentScale);

  // The root of everything drawn, and the overlay root drawn above it (platform alerts).
  const GroupRef& stage() const { return stage_; }
  const GroupRef& overlay() const { return overlay_; }
  double contentScale() const { return contentScale_; }
  // "@2x" art once a content point covers more than one and a half device pixels.
  bool uses2x() const { return contentScale_ > 1.5; }
  // The device's pixels per content point changed (a window resized, made fullscreen, moved to
  // another screen): when that crosses 1.5 every cached image takes its other file, and system
  // texts are drawn again for the new pixels when their own scale is far from it.
  void setContentScale(double scale);

  // Objects are inserted into `parent`, or into the stage when it is null.
  GroupRef newGroup(const GroupRef& parent = nullptr);
  // `w`, `h` 0 use the image's natural size in points.
  std::shared_ptr<Image> newImage(const GroupRef& parent, const std::string& name, double w = 0,
                                  double h = 0, BaseDir dir = BaseDir::resource);
  std::shared_ptr<RectShape> newRect(const GroupRef& parent, double x, double y, double w,
                                     double h);
  std::shared_ptr<RoundedRectShape> newRoundedRect(const GroupRef& parent, double x, double y,
                                                   double w, double h, double radius);
  std::shared_ptr<CircleShape> newCircle(const GroupRef& parent, double x, double y, double r);
  std::shared_ptr<LineShape> newLine(const GroupRef& parent, double x1, double y1, double x2,
                                     double y2);
  // System text in the bundled font; `align` -1 left, 0 centre, 1 right.
  std::shared_ptr<SystemText> newText(const GroupRef& parent, const std::string& text, double x,
                                      double y, double fontSize, int align = 0,
                                      double wrapWidth = 0);
  // Equal frames of `frameW` by `frameH` points of the 1x image, side by side.
  std::shared_ptr<ImageSheet> newImageSheet(const std::string& name, int frameW, int frameH,
                                            int count);
  std::shared_ptr<Sprite> newSprite(const GroupRef& parent, std::shared_ptr<ImageSheet> sheet,
                                    std::vector<SpriteSequence> seqs, double w, double h);

  // A cached texture; a placeholder when the file is missing or broken.
  TextureRef texture(const std::string& name, BaseDir dir = BaseDir::resource);
  // Has the decoder start on these images in the background (the files `texture` would read),
  // so that asking for them later finds them decoded or under way.
  void prefetch(const std::vector<std::string>& names, BaseDir dir = BaseDir::resource);
  // A texture made from pixels (not cached).
  TextureRef textureFromPixels(Pixmap px, double pointW, double pointH, const std::string& name);
  // Whether `bytes` are a whole PNG or JPEG image of at most `maxSide` pixels a side, within the
  // image limits, that the decoder reads (a file from outside is checked so before it is kept).
  // Safe from any thread.
  bool decodesAsImage(const std::string& bytes, int maxSide, std::string* why = nullptr) const;
  // Forgets a cached image (after a download replaced it, for example).
  void forget(const std::string& name, BaseDir dir);
  // Names that were asked for and not found.
  const std::vector<std::string>& missing() const { return missing_; }

  // Moves every playing sprite to `now`.
  void advanceSprites(double now);
  // Some sprite is playing (or has gone and waits to be forgotten): frames move it.
  bool spritesMoving() const;

  std::shared_ptr<TextRasterizer> rasterizer() const { return raster_; }
  std::string systemFontPath() const;

 private:
  void place(const GroupRef& parent, DisplayRef obj);
  TextureRef placeholder(const std::string& name);
  // Every cached image from the file that fits the current scale (plain or "@2x").
  void reloadArt();

  Files& files_;
  Log& log_;
  std::shared_ptr<ImageDecoder> decoder_;
  std::shared_ptr<TextRasterizer> raster_;
  double contentScale_;
  GroupRef stage_, overlay_;
  // By file name, one map a directory (looked up without building a key).
  // One per BaseDir: the same name may be a resource and a download.
  std::map<std::string, TextureRef, std::less<>> cache_[4];
  std::vector<std::string> missing_;
  std::vector<std::weak_ptr<Sprite>> sprites_;
  std::vector<std::weak_ptr<SystemText>> texts_;
  bool fontChecked_ = false;
};

}  // namespace plat
