// Images decoded ahead on the decoder's threads: whatever order they are then asked for in,
// each gives the pixels and the error a decode of its own gives; the display picks the same
// file ("@2x" or not) as it would have read; a decoder destroyed with work under way or
// queued goes cleanly.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless/headlesshost.h"
#include "platform/sdl/imageio.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = MERIWEN_ASSETS_DIR;

struct Decoded {
  int w, h;
  std::vector<uint8_t> rgba;
  std::string error;
  bool operator==(const Decoded&) const = default;
};

Decoded decodeWith(plat::ImageDecoder& d, const std::string& path) {
  std::string error;
  plat::Pixmap px = d.decode(path, &error);
  return {px.width, px.height, std::move(px.rgba), std::move(error)};
}

}  // namespace

TEST(ImagesAhead, GiveWhatADecodeOfTheirOwnGivesInAnyOrder) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "fake.png") << "not a picture at all";
  std::vector<std::string> paths;
  for (const char* name : {"candya.png", "bg3@2x.jpg", "candyz.png", "logo@2x.png",
                           "font_Small3_White.png", "spark.png", "worm1.png", "key.png"}) {
    paths.push_back((kAssets / name).string());
  }
  paths.push_back((dir.path() / "fake.png").string());
  paths.push_back((dir.path() / "missing.png").string());
  auto plain = plat::sdl::makeImageDecoder();
  std::map<std::string, Decoded> expected;
  for (const std::string& p : paths) expected[p] = decodeWith(*plain, p);
  EXPECT_GT(expected[paths[1]].w, 0);
  EXPECT_NE(expected[paths[8]].error, "");
  EXPECT_NE(expected[paths[9]].error, "");

  // Forwards (mostly done or under way), backwards (mostly still queued) and one at a time.
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    auto ahead = plat::sdl::makeImageDecoder();
    std::vector<std::string> asked = paths;
    if (order == 1) std::reverse(asked.begin(), asked.end());
    if (order < 2) ahead->prefetch(paths);
    for (const std::string& p : asked) {
      if (order == 2) ahead->prefetch({p});
      EXPECT_TRUE(decodeWith(*ahead, p) == expected[p]) << p;
      EXPECT_TRUE(decodeWith(*ahead, p) == expected[p]) << p << ", asked again";
    }
  }
}

TEST(ImagesAhead, ADecoderGoneWithWorkQueuedLeavesNothingBehind) {
  for (int i = 0; i < 3; ++i) {
    auto d = plat::sdl::makeImageDecoder();
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(kAssets)) {
      if (e.path().extension() == ".png") paths.push_back(e.path().string());
    }
    d->prefetch(paths);
    if (i == 1) decodeWith(*d, paths.back());
  }
}

TEST(ImagesAhead, TheDisplayFetchesTheFileItWouldHaveRead) {
  testing_support::TempDir docs;
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    plat::RuntimeConfig cfg;
    cfg.resources = kAssets;
    cfg.documents = docs.path();
    cfg.quietLog = true;
    cfg.contentScale = scale;
    plat::HeadlessHost fetched(cfg), plain(cfg);
    const std::vector<std::string> names = {"candya.png", "bg3.jpg", "nothing.png", "../x.png"};
    fetched.runtime().display.prefetch(names);
    for (const std::string& name : names) {
      const plat::TextureRef a = fetched.runtime().display.texture(name);
      const plat::TextureRef b = plain.runtime().display.texture(name);
      EXPECT_EQ(a->pointWidth(), b->pointWidth()) << name;
      EXPECT_EQ(a->pixelWidth(), b->pixelWidth()) << name;
      EXPECT_EQ(a->pixels().rgba, b->pixels().rgba) << name;
      EXPECT_EQ(a->isPlaceholder(), b->isPlaceholder()) << name;
    }
    EXPECT_EQ(fetched.runtime().log.lines(), plain.runtime().log.lines());
  }
}
