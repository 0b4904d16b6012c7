// The board's images, one part of the level's picture (the level owns it): the textures of the
// pieces, tiles and frames by name, as the display first gave them (it keeps them for good), so
// a picture made by the hundred finds its texture by a hash; a piece's main texture by the
// number that names its look; and new images made from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/displayfactory.h"
#include "platform/image.h"

namespace meriwen {

class PieceImages {
 public:
  explicit PieceImages(plat::Display& display) : display_(display) {}
  PieceImages(const PieceImages&) = delete;
  PieceImages& operator=(const PieceImages&) = delete;

  // The resource image `name`'s texture.
  const plat::TextureRef& texture(const std::string& name);
  // The texture a piece's look is drawn with: `key` names the look, `name` (called only the
  // first time) gives its file.
  template <class Name>
  const plat::TextureRef& piece(uint64_t key, Name&& name) {
    auto known = pieces_.find(key);
    if (known == pieces_.end()) known = pieces_.emplace(key, texture(name())).first;
    return known->second;
  }
  // A new image of `w` × `h` points (the texture's own size where either is not positive),
  // last in `parent`.
  std::shared_ptr<plat::Image> image(const plat::GroupRef& parent, const std::string& name,
                                     double w, double h);
  static std::shared_ptr<plat::Image> image(const plat::GroupRef& parent,
                                            const plat::TextureRef& tex, double w, double h);

 private:
  plat::Display& display_;
  std::unordered_map<std::string, plat::TextureRef> textures_;
  std::unordered_map<uint64_t, plat::TextureRef> pieces_;
};

}  // namespace meriwen
