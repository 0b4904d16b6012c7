// Image decoding (PNG, JPEG), PNG writing and TTF text rasterization through SDL_image and
// SDL_ttf. Used by both the window and the headless backend; needs no video device.
#pragma once

#include <memory>
#include <string>

#include "platform/pixmap.h"

namespace plat::sdl {

std::shared_ptr<ImageDecoder> makeImageDecoder();
std::shared_ptr<TextRasterizer> makeTextRasterizer();
// Writes straight-alpha RGBA as a PNG file; false on failure.
bool savePng(const Pixmap& px, const std::string& path, std::string* error = nullptr);

}  // namespace plat::sdl
