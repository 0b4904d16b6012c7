// Fuzz target: image file headers, read before any picture is decoded. Any bytes give a size
// or nothing, and the size check answers either way.
#include "fuzz/fuzz.h"
#include "platform/imageinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto header = plat::readImageHeader(fuzz::text(data, size));
  if (header) {
    const std::string why = plat::imageTooLarge(*header);
    fuzz::require(why.empty() == (header->width > 0 && header->height > 0 &&
                                  header->width <= plat::ImageLimits::kMaxSide &&
                                  header->height <= plat::ImageLimits::kMaxSide &&
                                  static_cast<long>(header->width) * header->height <=
                                      plat::ImageLimits::kMaxPixels),
                  "the size check follows the limits");
  }
  return 0;
}
