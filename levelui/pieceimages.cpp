// The board's images by name and by look, and new images made from them.
#include "levelui/pieceimages.h"

namespace meriwen {

// Asks the display only on a miss and keeps the answer; the returned reference survives later
// insertions, because unordered_map never moves its elements.
const plat::TextureRef& PieceImages::texture(const std::string& name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) it = textures_.emplace(name, display_.texture(name)).first;
  return it->second;
}

std::shared_ptr<plat::Image> PieceImages::image(const plat::GroupRef& parent,
                                                const std::string& name, double w, double h) {
  return image(parent, texture(name), w, h);
}

std::shared_ptr<plat::Image> PieceImages::image(const plat::GroupRef& parent,
                                                const plat::TextureRef& tex, double w, double h) {
  // One missing side replaces both: 40 × 0 gives the texture's full point size, not a width of 40
  // with a matching height.
  if (w <= 0 || h <= 0) {
    w = tex->pointWidth();
    h = tex->pointHeight();
  }
  auto img = plat::Image::create(tex, w, h);
  parent->insert(img);
  return img;
}

}  // namespace meriwen
