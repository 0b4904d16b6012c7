// Tuning proposals: the band falls from RELAX's first page to EXPERT's last; a level is tuned
// only when a factor brings it nearer its bands than noise would; the proposal's file is the
// shipped text with only the chosen limits changed and loads as a catalogue; the game plays a
// catalogue given with --catalogue and refuses a bad one whole, touching nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/levelcatalogue.h"
#include "run_binary.h"
#include "support.h"
#include "tools/sim/tune.h"

namespace {

std::string shippedText() {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Tune, TheBandFallsGentlyFromTheEasiestPageAndModeToTheHardest) {
  double last = 2;
  for (int mode = 1; mode <= 5; ++mode) {
    for (int page = 1; page <= 3; ++page) {
      const sim::Band b = sim::bandOf(mode, page);
      EXPECT_LE(b.low, b.high);
      EXPECT_GE(b.low, 0);
      EXPECT_LE(b.high, 1);
      if (page > 1) {
        EXPECT_LT(b.low, sim::bandOf(mode, page - 1).low) << mode << " " << page;
        // Gently: the next page's band overlaps this one's.
        EXPECT_GT(b.high, sim::bandOf(mode, page - 1).low) << mode << " " << page;
      }
      if (mode > 1) {
        EXPECT_LT(b.low, sim::bandOf(mode - 1, page).low) << mode << " " << page;
      }
      last = std::min(last, b.low);
    }
  }
  EXPECT_GT(last, 0.4) << "EXPERT's last page still wants a greedy player to win often";
  const sim::Band band{0.6, 0.8};
  EXPECT_NEAR(band.miss(0.5), 0.1, 1e-12);
  EXPECT_EQ(band.miss(0.7), 0);
  EXPECT_EQ(band.miss(-1), 0) << "a mode not played misses nothing";
}

TEST(Tune, AFactorTightensOrEasesEveryLimitTheLevelHasAndNothingElse) {
  meriwen::LevelDef d;
  d.movesleft = 40;
  d.expires = 200;
  d.scorecap = 30000;
  d.jelly = {{5, 2}};
  const meriwen::LevelDef hard = sim::withFactor(d, 0.8), easy = sim::withFactor(d, 1.25);
  EXPECT_EQ(hard.movesleft, 32);
  EXPECT_EQ(hard.expires, 160);
  EXPECT_EQ(hard.scorecap, 37500);
  EXPECT_EQ(easy.movesleft, 50);
  EXPECT_EQ(easy.expires, 250);
  EXPECT_EQ(easy.scorecap, 24000);
  EXPECT_EQ(hard.jelly, d.jelly);
  meriwen::LevelDef none;  // no limit at all: nothing to lose, nothing to tune
  none.scorecap = 10000;
  EXPECT_FALSE(sim::tunable(none));
  EXPECT_EQ(sim::withFactor(none, 0.5).movesleft, -1);
  EXPECT_EQ(sim::withFactor(d, 0.1).movesleft, 5) << "a floor keeps the level playable";
}

TEST(Tune, ALevelIsTunedOnlyWhenAFactorBringsItClearlyNearer) {
  // Level 45 (page 3): greedy wins everything, far above the bands of HARD and EXPERT.
  const std::vector<double> now = {1, 1, 1, 1, 1};
  const std::vector<double> factors = {0.9, 0.8};
  struct Case {
    std::vector<std::vector<double>> tried;
    double k;
  } cases[] = {
      {{{1, 1, 1, 1, 0.99}, {1, 0.95, 0.85, 0.75, 0.7}}, 0.8},      // 0.8 lands in the bands
      {{{1, 1, 1, 1, 0.98}, {1, 1, 1, 0.99, 0.99}}, 1},             // no better than noise
      {{{1, 0.9, 0.8, 0.75, 0.7}, {1, 0.9, 0.8, 0.75, 0.7}}, 0.9},  // ties: nearest 1
  };
  for (const Case& c : cases) {
    const sim::Choice got = sim::choose(45, now, factors, c.tried);
    EXPECT_EQ(got.k, c.k);
    EXPECT_LE(got.missAfter, got.missBefore);
    EXPECT_EQ(got.changed(), c.k != 1);
  }
}

TEST(Tune, TheProposalIsTheShippedTextWithOnlyTheChosenLimitsChanged) {
  const std::string text = shippedText();
  std::vector<meriwen::LevelDef> levels = meriwen::loadCatalogue(text, "catalogue.json").levels;
  ASSERT_EQ(levels.size(), 60u);
  levels[4] = sim::withFactor(levels[4], 0.8);
  std::string out, error;
  ASSERT_TRUE(sim::rewriteLimits(text, levels, out, &error)) << error;
  const meriwen::CatalogueResult back = meriwen::loadCatalogue(out, "proposal");
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.levels[4].movesleft, levels[4].movesleft);
  EXPECT_EQ(back.levels[4].scorecap, levels[4].scorecap);
  EXPECT_EQ(back.levels[5].movesleft, levels[5].movesleft);
  // Line for line the same file but for level 5's limits.
  std::istringstream a(text), b(out);
  int differ = 0;
  for (std::string x, y; std::getline(a, x) && std::getline(b, y);) differ += x != y;
  EXPECT_GE(differ, 1);
  EXPECT_LE(differ, 3);
  // Not a catalogue, too few levels, or limits the game refuses: nothing is written.
  std::vector<meriwen::LevelDef> bad = levels;
  bad[7].movesleft = -7;
  for (const auto& [t, ls] :
       {std::pair<std::string, std::vector<meriwen::LevelDef>>{"[]", levels},
        {text, std::vector<meriwen::LevelDef>(levels.begin(), levels.end() - 1)},
        {text, bad}}) {
    EXPECT_FALSE(sim::rewriteLimits(t, ls, out, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Tune, TheGamePlaysAGivenCatalogueAndRefusesABadOneTouchingNothing) {
  testing_support::TempDir dir;
  std::vector<meriwen::LevelDef> levels =
      meriwen::loadCatalogue(shippedText(), "catalogue.json").levels;
  levels[1].movesleft = 20;  // level 2: 35 swaps shipped
  std::string proposal, error;
  ASSERT_TRUE(sim::rewriteLimits(shippedText(), levels, proposal, &error)) << error;
  std::ofstream(dir.path() / "proposal.json") << proposal;
  std::ofstream(dir.path() / "script.txt") << "start 3 2\ndump\n";
  const auto run = testing_support::runMeriwen("--headless --quiet --catalogue " +
                                               (dir.path() / "proposal.json").string() +
                                               " --script " + (dir.path() / "script.txt").string());
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(nlohmann::json::parse(run.out.substr(run.out.find('{'))).at("movesleft"), 20);

  // A broken catalogue: the message names the level and the field, the player's files stay.
  std::string broken = proposal;
  broken.replace(broken.find("\"movesleft\": 20"), 15, "\"movesleft\": -9");
  std::ofstream(dir.path() / "broken.json") << broken;
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs);
  std::ofstream(docs / "levels.json") << "{\"kept\": true}";
  for (const std::string& file :
       {std::string("broken.json"), std::string("missing.json"), std::string("docs")}) {
    const auto bad = testing_support::runMeriwen(
        "--headless --documents " + docs.string() + " --catalogue " + (dir.path() / file).string() +
        " --script " + (dir.path() / "script.txt").string());
    EXPECT_EQ(bad.exitCode, 2) << file << ": " << bad.out;
    EXPECT_NE(bad.out.find("catalogue"), std::string::npos) << bad.out;
    if (file == "broken.json") {
      EXPECT_NE(bad.out.find("movesleft"), std::string::npos) << bad.out;
    }
    EXPECT_EQ(slurp(docs / "levels.json"), "{\"kept\": true}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(docs), {}), 1);
  }
}

}  // namespace
