// Praise captions and voices: which row speaks for which move, the caption setting, the clock
// reseed that makes praises of one second say the same words, the one-second swing of the strip,
// and captions that arrive while another is still on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/gameconfig.h"
#include "game/splash.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/headless/virtualmixer.h"
#include "platform/runtime.h"
#include "sound/keysound.h"
#include "support.h"

using testing_support::makeRuntimeWithMixer;

using meriwen::Level;
using Row = meriwen::PraiseRow;

class Praise : public ::testing::Test {
 protected:
  Praise() {
    rt = makeRuntimeWithMixer(dir.path(), 1, mixer);
    game = std::make_unique<meriwen::Game>(*rt, meriwen::GameOptions{});
    game->splash->load();
    lv = game->level.get();
    lv->jumpstart("3", 1);
    game->playLevel();
    rt->advance(1000);
  }

  // The caption texts now on screen, bottom first.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& c : lv->panels.captions()->children()) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) out.push_back(t->text());
    }
    return out;
  }
  // The voice last started on the voice channel ("" for none since `from`).
  std::string voiceSince(size_t from) const {
    const auto& h = mixer->history();
    for (size_t i = h.size(); i > from; --i) {
      if (h[i - 1].channel == meriwen::sounds::kVoiceChannel) {
        return game->keysound->fileOf(h[i - 1].sound);
      }
    }
    return "";
  }
  // Which of the row's four lines a caption is (0 when none).
  static int lineOf(Row row, const std::string& caption) {
    for (int n = 1; n <= 4; ++n) {
      if (meriwen::sounds::upperCased(meriwen::EndPanels::praiseline(row, n).caption) == caption)
        return n;
    }
    return 0;
  }
  // Praises a move of `cascaders` and answers the row it spoke from, checking that the caption
  // and the voice agree; waits until the caption has gone.
  Row praiseMove(int cascaders) {
    lv->board.levelstatus.cascaders = cascaders;
    const size_t from = mixer->history().size();
    lv->panels.praise();
    const std::vector<std::string> shown = captions();
    const std::string voice = voiceSince(from);
    rt->advance(1100);
    if (shown.empty()) {
      EXPECT_EQ(voice, "");
      return Row::none;
    }
    for (Row row : {Row::reshuffle, Row::completion, Row::goodmove, Row::greatmove}) {
      if (const int n = lineOf(row, shown[0])) {
        EXPECT_EQ(voice, "voices/" + meriwen::EndPanels::praiseline(row, n).voice + ".ogg")
            << shown[0];
        return row;
      }
    }
    ADD_FAILURE() << "unknown caption " << shown[0];
    return Row::none;
  }

  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt;
  plat::VirtualMixer* mixer = nullptr;
  std::unique_ptr<meriwen::Game> game;
  Level* lv = nullptr;
};

TEST_F(Praise, LongerChainsEarnBiggerWords) {
  const std::pair<int, Row> cases[] = {{0, Row::none},      {2, Row::none},
                                       {3, Row::goodmove},  {4, Row::goodmove},
                                       {5, Row::greatmove}, {12, Row::greatmove}};
  for (const auto& [cascaders, row] : cases) {
    EXPECT_EQ(praiseMove(cascaders), row) << cascaders << " cascaders";
  }
  // Over many seconds every line of a row turns up.
  std::set<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    lv->board.levelstatus.cascaders = 3;
    lv->panels.praise();
    if (!captions().empty()) lines.insert(captions()[0]);
    rt->advance(1100);
  }
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(Praise, TheCaptionSettingSilencesMovesOnly) {
  game->gameconfig->getAppConfig().bannerstate = meriwen::Switch::off;
  EXPECT_EQ(praiseMove(7), Row::none);
  const size_t from = mixer->history().size();
  lv->panels.praise(meriwen::Praising::reshuffle);
  EXPECT_EQ(captions(), (std::vector<std::string>{"RESHUFFLING"}));
  EXPECT_EQ(voiceSince(from), "reshuffle.ogg");
  rt->advance(1100);
  lv->board.levelstatus.status = meriwen::Status::completed;
  EXPECT_EQ(praiseMove(0), Row::completion);

  struct Case {
    bool reshuffling;
    meriwen::Status status;
    meriwen::Switch banner;
    int cascaders;
    Row row;
  };
  using S = meriwen::Status;
  constexpr meriwen::Switch on = meriwen::Switch::on, off = meriwen::Switch::off;
  for (const Case& c : {Case{true, S::playing, off, 0, Row::reshuffle},
                        Case{false, S::completed, off, 0, Row::completion},
                        Case{false, S::completed, on, 9, Row::completion},
                        Case{false, S::playing, off, 9, Row::none},
                        Case{false, S::playing, on, 3, Row::goodmove}}) {
    EXPECT_EQ(meriwen::Board::praiserow(c.reshuffling, c.status, c.banner == meriwen::Switch::on,
                                        c.cascaders),
              c.row)
        << meriwen::text(c.status) << " " << meriwen::textof(c.banner) << " " << c.cascaders;
  }
}

TEST_F(Praise, PraisesWithinOneSecondSayTheSameWordsAndShareTheStrip) {
  // Draw something between the two: the reseed, not luck, makes them equal.
  rt->advance(1000 - std::fmod(rt->now(), 1000) + 100);
  lv->board.levelstatus.cascaders = 6;
  lv->panels.praise();
  rt->advance(500);
  rt->random.random(1, 1000);
  lv->panels.praise();
  const std::vector<std::string> shown = captions();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], shown[1]);

  // Both go when the first one's second is up.
  const plat::GroupRef strip = lv->panels.captions();
  rt->advance(500 + plat::Runtime::kFrameMs);
  EXPECT_TRUE(strip->isRemoved());
  EXPECT_TRUE(captions().empty());
  EXPECT_EQ(lv->panels.captionTweens().size(), 0u);
}

TEST_F(Praise, TheStripSwingsThroughTheMiddleInOneSecond) {
  lv->panels.praise(meriwen::Praising::reshuffle);
  const plat::GroupRef strip = lv->panels.captions();
  EXPECT_EQ(strip->x, 160);
  EXPECT_EQ(strip->y, -50);
  EXPECT_LE(std::abs(strip->rotation), 9);
  ASSERT_EQ(strip->numChildren(), 3u);  // the strip, its shade and the words
  rt->advance(300);
  EXPECT_NEAR(strip->y, 240, 1e-6);
  rt->advance(500);
  EXPECT_NEAR(strip->y, 230, 1e-6);
  rt->advance(200 - plat::Runtime::kFrameMs / 2);
  EXPECT_FALSE(strip->isRemoved());
  rt->advance(plat::Runtime::kFrameMs);
  EXPECT_TRUE(strip->isRemoved());
  // A new empty strip waits on top of everything.
  EXPECT_EQ(lv->panels.captions()->numChildren(), 0u);
  EXPECT_EQ(rt->stage()->children().back(), lv->panels.captions());
}
