// The size an image file says it has, read from its header before anything is decoded, and
// the limits the game holds every image to (a file that claims 20,000 × 20,000 pixels would
// otherwise take gigabytes to decode). PNG and JPEG only: the formats the game reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct ImageLimits {
  static constexpr int kMaxSide = 4096;                  // pixels, either way
  static constexpr long kMaxPixels = 16L * 1024 * 1024;  // width × height
  static constexpr size_t kMaxFileBytes = 32u << 20;
  // A progressive JPEG is drawn in scans; a baseline one has one a colour component, a usual
  // progressive one ten or so. Each scan costs a pass over the whole image: a file of thousands
  // takes a minute to decode.
  static constexpr int kMaxJpegScans = 40;
};

struct ImageHeader {
  std::string format;  // "PNG" or "JPEG"
  int width = 0, height = 0;
  int scans = 0;  // JPEG: the scans in the bytes given (all of them, given the whole file)
};

// The format and size of a PNG or JPEG from its first bytes (all of them, for a JPEG whose
// size comes after its metadata); nothing when the bytes are neither or are cut short.
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

// Empty when an image of this header may be decoded, else why not.
std::string imageTooLarge(const ImageHeader& h);

}  // namespace plat
