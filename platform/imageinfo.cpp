// PNG and JPEG headers.
#include "platform/imageinfo.h"

#include <cstring>

namespace plat {

namespace {

// Finds a picture's format and size from its leading bytes without decoding it, and judges that
// size against the limits. The signature picks the PNG or JPEG reader, and the header it returns
// is what the size check takes. The byte helpers do no bounds check, so each reader tests the
// length before it reads.
unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned long be32(std::string_view b, size_t i) {
  return (static_cast<unsigned long>(byteAt(b, i)) << 24) | (byteAt(b, i + 1) << 16) |
         (byteAt(b, i + 2) << 8) | byteAt(b, i + 3);
}
unsigned be16(std::string_view b, size_t i) { return (byteAt(b, i) << 8) | byteAt(b, i + 1); }

std::optional<ImageHeader> png(std::string_view b) {
  // Signature, then the first chunk, which must be IHDR: length, type, width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  const unsigned long w = be32(b, 16), h = be32(b, 20);
  // Larger values would not fit an int; the clamped size is still refused by imageTooLarge.
  if (w > 0x7fffffffUL || h > 0x7fffffffUL) return ImageHeader{"PNG", 0x7fffffff, 0x7fffffff};
  return ImageHeader{"PNG", static_cast<int>(w), static_cast<int>(h)};
}

// The scans of a JPEG from the segment at `i` on: each start-of-scan segment begins one, and its
// entropy-coded data runs to the next marker that is neither a stuffed 0xFF00 nor a restart.
int countScans(std::string_view b, size_t i) {
  int scans = 0;
  while (i + 4 <= b.size()) {
    if (byteAt(b, i) != 0xFF) return scans;
    const unsigned marker = byteAt(b, i + 1);
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9) return scans;
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const unsigned len = be16(b, i + 2);
    if (len < 2) return scans;
    i += 2 + len;
    if (marker != 0xDA) continue;
    ++scans;
    while (i + 1 < b.size()) {
      const void* ff = std::memchr(b.data() + i, 0xFF, b.size() - i - 1);
      if (!ff) return scans;
      i = static_cast<size_t>(static_cast<const char*>(ff) - b.data());
      const unsigned next = byteAt(b, i + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        i += 2;
      } else if (next == 0xFF) {
        ++i;
      } else {
        break;
      }
    }
  }
  return scans;
}

std::optional<ImageHeader> jpeg(std::string_view b) {
  size_t i = 2;  // after SOI
  while (i + 4 <= b.size()) {
    if (byteAt(b, i) != 0xFF) return std::nullopt;
    const unsigned marker = byteAt(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
    const unsigned len = be16(b, i + 2);
    if (len < 2) return std::nullopt;
    // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (i + 9 > b.size()) return std::nullopt;
      return ImageHeader{"JPEG", static_cast<int>(be16(b, i + 7)), static_cast<int>(be16(b, i + 5)),
                         countScans(b, i + 2 + len)};
    }
    i += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return png(b);
  if (b.size() >= 3 && byteAt(b, 0) == 0xFF && byteAt(b, 1) == 0xD8 && byteAt(b, 2) == 0xFF) {
    return jpeg(b);
  }
  return std::nullopt;
}

std::string imageTooLarge(const ImageHeader& h) {
  const std::string size = std::to_string(h.width) + " × " + std::to_string(h.height);
  if (h.width <= 0 || h.height <= 0) return "its " + h.format + " header gives no size";
  if (h.width > ImageLimits::kMaxSide || h.height > ImageLimits::kMaxSide ||
      static_cast<long>(h.width) * h.height > ImageLimits::kMaxPixels) {
    return "it claims " + size + " pixels, more than the " + std::to_string(ImageLimits::kMaxSide) +
           " × " + std::to_string(ImageLimits::kMaxSide) + " the game takes";
  }
  if (h.scans > ImageLimits::kMaxJpegScans) {
    return "it is a JPEG of " + std::to_string(h.scans) + " scans, more than the " +
           std::to_string(ImageLimits::kMaxJpegScans) + " the game decodes";
  }
  return "";
}

}  // namespace plat
