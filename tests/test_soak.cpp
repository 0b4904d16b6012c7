// The soak's parts: each rule of `check` sees its fault, a failing script is cut down to what
// still fails, a soak's script plays the same in the program, scripts that once raised false
// alarms pass, the driver refuses what comes too early, and `settle` waits through a won level's
// encore.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "level_fixture.h"
#include "levelui/level.h"
#include "run_binary.h"
#include "tools/soak/moves.h"
#include "tools/soak/session.h"
#include "tools/soak/soak.h"

namespace {

using meriwen::Level;

// A fault done to a settled board, and the kind of rule that must see it.
struct Fault {
  const char* name;
  const char* kind;
  std::function<void(soak::Session&)> cause;
};
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class CheckSees : public ::testing::TestWithParam<Fault> {};

TEST_P(CheckSees, ItsFault) {
  soak::ScratchDir docs;
  soak::Session s(3, docs.path());
  ASSERT_EQ(s.run("start 3 2\nplay\ncheck"), "");
  GetParam().cause(s);
  const std::string why = s.run("check");
  EXPECT_NE(why.find(std::string("[") + GetParam().kind + "]"), std::string::npos) << why;
}

// A cell of the board that is no hole, near its middle.
int middle(soak::Session& s) {
  int n = 50;
  while (s.level().board.cell(n).isBlackhole) ++n;
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    Soak, CheckSees,
    ::testing::Values(
        Fault{"a_cell_and_its_piece_disagree", "board",
              [](soak::Session& s) {
                auto& c = s.level().board.cell(middle(s));
                c.ctypeid = c.ctypeid == meriwen::Kind::a ? meriwen::Kind::b : meriwen::Kind::a;
              }},
        Fault{"a_piece_off_its_cell", "board",
              [](soak::Session& s) { s.level().candy(middle(s))->y += 5; }},
        Fault{"a_piece_that_cannot_be_touched", "board",
              [](soak::Session& s) { s.level().removeListener(*s.level().candy(middle(s))); }},
        Fault{"a_piece_no_cell_holds", "board",
              [](soak::Session& s) { s.level().candyLayer->insert(s.rt().display.newGroup()); }},
        Fault{"a_cell_never_refilled", "board",
              [](soak::Session& s) {
                s.level().board.cell(middle(s)).ctypeid = meriwen::Kind::none;
                s.level().board.cell(middle(s)).piece.ctypeid = meriwen::Kind::none;
              }},
        Fault{"a_chick_flag_left_on_a_candy", "board",
              [](soak::Session& s) {
                auto& c = s.level().board.cell(middle(s));
                c.isworm = c.piece.isworm = 2;
              }},
        Fault{"a_mark_left", "marks",
              [](soak::Session& s) { s.level().board.mark(middle(s)) = meriwen::Mark::clear; }},
        Fault{"the_counter_left_raised", "counters",
              [](soak::Session& s) { s.level().flow.addanimation(1); }},
        Fault{"a_report_missing", "counters",
              [](soak::Session& s) { s.level().board.levelstatus.cascadecount = 3; }},
        Fault{"the_score_falling", "score",
              [](soak::Session& s) { s.level().board.levelstatus.scorebuffer -= 50; }},
        Fault{"display_objects_piling_up", "resources",
              [](soak::Session& s) {
                for (int i = 0; i < 300; ++i) s.rt().display.newGroup();
              }},
        Fault{"timers_piling_up", "resources",
              [](soak::Session& s) {
                for (int i = 0; i < 200; ++i) s.rt().timers.performWithDelay(1e9, [] {});
              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Soak, AFailingScriptIsCutDownToTheStepsThatStillFail) {
  // Five real moves, then a check before the sixth has settled: only the first start and the
  // last step are needed to fail that way.
  std::vector<soak::Step> steps{{{"start 3 2", "play", "check"}, true}};
  {
    soak::ScratchDir docs;
    soak::Session s(5, docs.path());
    ASSERT_EQ(s.run("start 3 2\nplay"), "");
    for (int i = 0; i < 5; ++i) {
      const auto moves = soak::legalMoves(s.level());
      ASSERT_FALSE(moves.empty());
      soak::Step st{
          {"swipe " + std::to_string(moves[0].cell) + " " + moves[0].dir, "settle", "check"}};
      for (const auto& l : st.lines) ASSERT_EQ(s.run(l), "");
      steps.push_back(st);
    }
  }
  steps.push_back({{"swipe 50 up", "check"}});
  const auto failed = soak::replay(5, steps);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->step, steps.size() - 1);
  const soak::Failure cut =
      soak::minimise(5, soak::Failure{soak::failureKind(failed->why), failed->why, steps});
  ASSERT_EQ(cut.kind, "counters");
  EXPECT_EQ(cut.steps.size(), 2u) << soak::scriptText(cut.steps);
  EXPECT_NE(cut.what.find("[counters]"), std::string::npos) << cut.what;
}

TEST(Soak, AScriptPlaysTheSameInTheSoakAndInTheProgram) {
  const std::string script = "start 4 7\nplay\nswipe 40 up\nsettle\nswipe 41 left\nsettle\ndump\n";
  soak::ScratchDir docs;
  soak::Session s(11, docs.path());
  ASSERT_EQ(s.run(script), "");
  const auto inSoak = nlohmann::json::parse(s.printed());
  soak::ScratchDir docs2;
  const auto file = docs2.path() / "s.txt";
  std::ofstream(file) << script;
  const auto r = testing_support::runMeriwen("--headless --quiet --seed 11 --documents " +
                                             docs2.path().string() + " --script " + file.string());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto inProgram = nlohmann::json::parse(r.out);
  for (const char* key : {"time", "board", "specials", "scorebuffer", "moves"}) {
    EXPECT_EQ(inSoak[key], inProgram[key]) << key;
  }
}

// Scripts that once made `check` cry wolf, or locked the driver: each now runs to its end with
// every check passing, or stops at the command that came too early, with why.
struct Repro {
  const char* file;  // in tests/checkrepro/
  uint64_t seed;
  const char* refusal;  // "" when the whole script must pass
};
void PrintTo(const Repro& r, std::ostream* os) { *os << r.file; }

class CheckRepro : public ::testing::TestWithParam<Repro> {};

TEST_P(CheckRepro, PassesOrStopsWithWhy) {
  const Repro& r = GetParam();
  std::ifstream in(std::filesystem::path(MERIWEN_SOURCE_DIR) / "tests" / "checkrepro" / r.file);
  ASSERT_TRUE(in) << r.file;
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  soak::ScratchDir docs;
  soak::Session s(r.seed, docs.path());
  const std::string why = s.run(script);
  if (std::string(r.refusal).empty()) {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(r.refusal), std::string::npos) << why;
    // The board is not left locked: it settles, and a later board can be laid.
    EXPECT_EQ(s.run("settle\ncheck"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Soak, CheckRepro,
    ::testing::Values(
        // Counters the rules count at the next end check, looked at right after a bomb went off.
        Repro{"checker-jellynumber-bomb-seed200163.txt", 200163, ""},
        Repro{"checker-netcount-bomb-seed200062.txt", 200062, ""},
        // An obstacle a bomb left, fading into view.
        Repro{"checker-fadein-seed50.txt", 50, ""},
        // A settle that comes when the move is well under way.
        Repro{"checker-movestarted-seed190.txt", 190, ""},
        // Resources of another level than the first one played.
        Repro{"checker-baseline-other-level.txt", 1, ""},
        // The options panel's restart puts the score back to 0.
        Repro{"checker-score-menu-restart.txt", 1, ""},
        // The title screen's jumpers hop behind the level.
        Repro{"checker-quiet-tweens-hint.txt", 200406, ""},
        // A quiet board under the options panel (found by the random scripts).
        Repro{"checker-quiet-options-panel.txt", 1100005, ""},
        // The objectives panel back over the board after the options panel's restart (found by
        // the random scripts: seed 31, script 807).
        Repro{"checker-quiet-restart-objectives.txt", 1, ""},
        Repro{"setboard-midswap-lock.txt", 1, ":8: setboard needs a settled board"}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The driver refuses what a player could not do yet, and keys the game does not know, with the
// line and why; what was refused can be done once its time has come.
TEST(Soak, CommandsThatComeTooEarlySayWhy) {
  struct Case {
    const char* script;
    const char* why;
    const char* then;  // runs cleanly afterwards
  };
  const Case cases[] = {
      {"start 3 24\nswipe 68 left", ":2: swipe before play: the objectives panel is still up",
       "play\nswipe 68 left\nsettle\ncheck"},
      {"key pause",
       ":1: key knows no key \"pause\" (known: back, menu, up, down, left, right, tab, backtab, "
       "enter, space)",
       "key back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    soak::ScratchDir docs;
    soak::Session s(1, docs.path());
    const std::string why = s.run(c.script);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(s.run(c.then), "");
  }
}

class Encore : public testing_support::LevelFixture {};

// A won level fires its specials pass after pass; the board is not settled until that is over,
// though it looks idle between the passes.
TEST_F(Encore, SettleWaitsForTheEncoreToEnd) {
  open();  // level 1: a score cap of 10,000 and nothing else to do
  lay({{{1, 1}, "a"}, {{2, 1}, "a"}, {{3, 2}, "a"}, {{3, 1}, "b"}, {{6, 6}, "cH"}, {{8, 8}, "dW"}});
  lv.board.levelstatus.scorebuffer = 9950;
  swipe(at(3, 2), "down");
  settle();
  EXPECT_EQ(lv.board.levelstatus.status, meriwen::Status::completed);
  EXPECT_EQ(lv.board.cell(at(6, 6)).special, meriwen::Special::none);
  EXPECT_EQ(lv.board.cell(at(8, 8)).special, meriwen::Special::none);
}

}  // namespace
