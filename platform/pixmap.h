// Decoded images and the textures made from them. A Texture keeps its pixels in memory
// (the painter draws from them) and lets a GPU backend hang its own copy on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Pixmap() = default;
  Pixmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  Texture(std::shared_ptr<const Pixmap> px, double pointWidth, double pointHeight, std::string name)
      : pixels_(std::move(px)),
        pointWidth_(pointWidth),
        pointHeight_(pointHeight),
        name_(std::move(name)) {}

  const Pixmap& pixels() const { return *pixels_; }
  int pixelWidth() const { return pixels_->width; }
  int pixelHeight() const { return pixels_->height; }
  // Natural size in content points (an "@2x" file is half its pixel size).
  double pointWidth() const { return pointWidth_; }
  double pointHeight() const { return pointHeight_; }
  const std::string& name() const { return name_; }
  bool isPlaceholder() const { return placeholder_; }
  // The same picture from a finer or coarser file (the window's scale changed): every object
  // drawing this texture draws the new pixels; a backend's copy is made again.
  void replacePixels(std::shared_ptr<const Pixmap> px) {
    pixels_ = std::move(px);
    backendData.reset();
    backendOwner = nullptr;
  }
  void markPlaceholder() { placeholder_ = true; }

  // A backend's own copy of the texture (for example a GPU texture), made on first use.
  mutable std::shared_ptr<void> backendData;
  mutable const void* backendOwner = nullptr;

 private:
  std::shared_ptr<const Pixmap> pixels_;
  double pointWidth_, pointHeight_;
  std::string name_;
  bool placeholder_ = false;
};

using TextureRef = std::shared_ptr<const Texture>;

// Decodes image files (PNG, JPEG). Implemented by a backend library.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Empty pixmap (width 0) when the file cannot be read or decoded, or is larger than the
  // game takes (see imageinfo.h); `error`, when given, says why.
  virtual Pixmap decode(const std::string& path, std::string* error = nullptr) = 0;
  // The same for a file's bytes held in memory (a download, before it is kept).
  virtual Pixmap decodeData(const std::string& bytes, std::string* error = nullptr) {
    if (error) *error = "this decoder reads files only";
    return Pixmap{};
  }
  // Starts decoding `paths` in the background; a later `decode` of one of them takes that
  // result (waiting for it if need be), the same pixels and the same error as a decode of its
  // own. A decoder without workers ignores it.
  virtual void prefetch(const std::vector<std::string>& paths) {}
};

// Rasterizes one line or block of system text with a TTF font file.
class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // `pixelSize` is the font size in pixels; white text with alpha coverage; "\n" breaks lines;
  // `wrapPixels` > 0 wraps words at that width.
  virtual Pixmap rasterize(const std::string& fontPath, int pixelSize, const std::string& text,
                           int align /* -1 left, 0 centre, 1 right */, int wrapPixels) = 0;
  // Why a font file cannot be used (missing, not a font), or "" when it can.
  virtual std::string fontProblem(const std::string& fontPath) { return ""; }
};

}  // namespace plat
