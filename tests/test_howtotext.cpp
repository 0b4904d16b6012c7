// The how-to pages' texts (howto.json, drawn over the page pictures as system text): the
// shipped file gives every page its lines, every line fits the width the asset tools wrapped it
// to when the game's own rasterizer draws it at scale 1 and 2 (a fractional size only a little
// scaled down), and a file that is not what the
// tools write is refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headlesshost.h"
#include "platform/systemtext.h"
#include "screens/howto.h"
#include "screens/howtotext.h"
#include "scriptfile.h"
#include "support.h"

namespace {

using meriwen::HowToTexts;

HowToTexts shipped(plat::Runtime& rt) {
  HowToTexts t;
  std::string why;
  const auto text = rt.files.read(meriwen::kHowToTextsFile, plat::BaseDir::resource);
  EXPECT_TRUE(text.has_value());
  if (text) {
    EXPECT_TRUE(meriwen::readHowToTexts(*text, t, why)) << why;
  }
  return t;
}

TEST(HowToTexts, EveryLineOfEveryPageFitsItsWidthAtBothScales) {
  for (double scale : {1.0, 2.0}) {
    testing_support::TempDir docs;
    plat::HeadlessHost host(testing_support::scriptConfig(docs.path(), 1, scale));
    plat::Runtime& rt = host.runtime();
    const HowToTexts t = shipped(rt);
    ASSERT_EQ(t.pages.size(), static_cast<size_t>(meriwen::HowTo::kPages));
    for (size_t p = 0; p < t.pages.size(); ++p) {
      EXPECT_FALSE(t.pages[p].empty()) << "page " << p + 1 << " has no text";
      auto g = rt.display.newGroup();
      meriwen::drawHowToLines(rt.display, g, t.pages[p], t.ink, t.ascent);
      ASSERT_EQ(g->numChildren(), t.pages[p].size());
      for (size_t i = 0; i < g->numChildren(); ++i) {
        const auto* line = dynamic_cast<const plat::SystemText*>(g->children()[i].get());
        ASSERT_NE(line, nullptr);
        const meriwen::HowToLine& want = t.pages[p][i];
        EXPECT_GT(line->width(), 0) << want.text;
        // A point of slack: the tools measure with the same face at another rounding.
        const double drawn = line->width() * line->xScale;
        EXPECT_LE(drawn, want.width + 1)
            << "page " << p + 1 << " at scale " << scale << ": \"" << want.text << "\"";
        EXPECT_LE(want.x + drawn, 300 - 12) << "runs into the page's border";
        EXPECT_GT(line->xScale, 0.95) << "scaled down more than a rounding asks for";
      }
      g->removeSelf();
    }
  }
}

TEST(HowToTexts, AFileNotAsTheToolsWriteItIsRefusedWithTheReason) {
  const std::string line = R"({"text": "A", "x": 18, "baseline": 237, "size": 11, "width": 264})";
  const struct {
    std::string text, says;
  } cases[] = {
      {"not json", "not a JSON object"},
      {R"({"ink": "#3b2340", "pages": []})", "\"ascent\""},
      {R"({"ascent": 0.89, "ink": "purple", "pages": []})", "\"ink\""},
      {R"({"ascent": 0.89, "ink": "#3b2340"})", "\"pages\""},
      {R"({"ascent": 0.89, "ink": "#3b2340", "pages": [[)" + line + "], 3]}", "page 2 is not"},
      {R"({"ascent": 0.89, "ink": "#3b2340", "pages": [[{"x": 1}]]})", "page 1, line 1 has no"},
      {R"({"ascent": 0.89, "ink": "#3b2340", "pages": [[{"text": "A", "x": 18, "baseline": 900,
          "size": 11, "width": 264}]]})",
       "page 1, line 1 lies off the page"},
  };
  for (const auto& c : cases) {
    HowToTexts t;
    std::string why;
    EXPECT_FALSE(meriwen::readHowToTexts(c.text, t, why)) << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " said: " << why;
  }
  HowToTexts t;
  std::string why;
  ASSERT_TRUE(meriwen::readHowToTexts(
      R"({"ascent": 0.89, "ink": "#3b2340", "pages": [[)" + line + "]]}", t, why))
      << why;
  ASSERT_EQ(t.pages.size(), 1u);
  EXPECT_EQ(t.pages[0][0].text, "A");
  EXPECT_NEAR(t.ink.r, 0x3b / 255.0, 1e-6);
}

}  // namespace
