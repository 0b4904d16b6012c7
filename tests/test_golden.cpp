// The golden games: whole scripted games (tests/golden/NAME.txt) played headless as the program
// plays them, compared with their record (tests/golden/NAME.golden): every `dump` line the
// script prints (the level's state, the HUD, the texts and sounds, the panels and the progress)
// and one hash of the final state — the dump, every triangle of the last frame and its clip, and
// every file the game wrote. A change of behaviour shows here first; when it is meant, record it
// again:
//
//     MERIWEN_GOLDEN_RECORD=1 build/asan/meriwen_tests --gtest_filter='*Golden*'
//
// A script's "# seed N" line gives its seed. Besides the driver's commands a golden script may
// use `playmove K`: the K-th (modulo their number) of the swipes that would line up three or
// combine two specials, found from the board as `dump` shows it, in cell order and for each cell
// right, down, left, up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "modules/game.h"
#include "platform/headless/headlesshost.h"
#include "scriptfile.h"
#include "support.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/gamecommands.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(MERIWEN_SOURCE_DIR) / "tests" / "golden";

// The parts of `dump` a golden record keeps: the level and what the player sees and hears of it.
// Keys other subsystems add later do not disturb the record.
const char* const kRecordedKeys[] = {
    "screen",        "time",          "modaled",        "modaledwindow",
    "numchannels",   "texts",         "sounds",         "alert",
    "panel",         "progress",      "levelmode",      "levelmodelabel",
    "levelid",       "levelcaption",  "status",         "swapping",
    "swapcount",     "cascading",     "cascadecount",   "cascadedone",
    "nocurrentmove", "lastdirection", "animationcount", "cascaders",
    "moves",         "score",         "scorebuffer",    "endwatchscore",
    "hasmovesleft",  "hastimer",      "hasscorecap",    "ingdone",
    "jellynumber",   "jellycount",    "netcount",       "wormnumber",
    "wormcount",     "keycount",      "bearnumber",     "bearcount",
    "eggcount",      "wormmax",       "gotmatch",       "cancascade",
    "matchpitch",    "elapsed",       "keyholecount",   "currentkeyholeidx",
    "wrapcount",     "wrapmax",       "matchsound",     "matchsoundmax",
    "jellysound",    "jellysoundmax", "pulpalpha",      "movesleft",
    "expires",       "scorecap",      "board",          "specials",
    "cellmarks",     "hint",          "checkpending",   "hud"};

nlohmann::json recorded(const nlohmann::json& dump) {
  nlohmann::json out = nlohmann::json::object();
  for (const char* k : kRecordedKeys) {
    if (dump.contains(k)) out[k] = dump[k];
  }
  return out;
}

// FNV-1a, 64 bits.
struct Hash {
  uint64_t h = 1469598103934665603ULL;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ULL;
    }
  }
  void text(const std::string& s) {
    bytes(s.data(), s.size());
    bytes("\0", 1);
  }
  // Rounded, so that arithmetic done in another order does not count as a change.
  void number(double v, double unit) {
    const int64_t q = std::llround(v / unit);
    bytes(&q, sizeof q);
  }
};

std::string hex(uint64_t v) {
  std::ostringstream o;
  o << std::hex;
  o.width(16);
  o.fill('0');
  o << v;
  return o.str();
}

// The swipes of a board as `dump` shows it (11 strings, top row first) that line up three or
// more, or bring two specials or a colour bomb together.
std::vector<std::pair<int, std::string>> movesOf(const nlohmann::json& dump) {
  const auto board = dump["board"].get<std::vector<std::string>>();
  const auto specials = dump["specials"].get<std::vector<std::string>>();
  const int rows = static_cast<int>(board.size());
  const int cols = rows ? static_cast<int>(board[0].size()) : 0;
  auto at = [&](const std::vector<std::string>& g, int col, int row) {
    return g[static_cast<size_t>(rows - row)][static_cast<size_t>(col - 1)];
  };
  std::vector<std::string> kinds = board;
  auto kind = [&](int col, int row) -> char& {
    return kinds[static_cast<size_t>(rows - row)][static_cast<size_t>(col - 1)];
  };
  auto plain = [](char k) { return k >= 'a' && k <= 'f'; };
  auto inLine = [&](int col, int row) {
    const char k = kind(col, row);
    if (!plain(k)) return false;
    auto same = [&](int c, int r) {
      return c >= 1 && c <= cols && r >= 1 && r <= rows && kind(c, r) == k;
    };
    int across = 1, up = 1;
    for (int c = col - 1; same(c, row); --c) ++across;
    for (int c = col + 1; same(c, row); ++c) ++across;
    for (int r = row - 1; same(col, r); --r) ++up;
    for (int r = row + 1; same(col, r); ++r) ++up;
    return across >= 3 || up >= 3;
  };
  std::vector<std::pair<int, std::string>> out;
  struct Dir {
    const char* name;
    int dc, dr;
  };
  const Dir dirs[4] = {{"right", 1, 0}, {"down", 0, -1}, {"left", -1, 0}, {"up", 0, 1}};
  for (int col = 1; col <= cols; ++col) {
    for (int row = 1; row <= rows; ++row) {
      const char k = at(board, col, row);
      if (!plain(k) && k != 'z') continue;
      for (const Dir& d : dirs) {
        const int c2 = col + d.dc, r2 = row + d.dr;
        if (c2 < 1 || c2 > cols || r2 < 1 || r2 > rows) continue;
        const char k2 = at(board, c2, r2);
        if (!plain(k2) && k2 != 'z') continue;
        const char s1 = at(specials, col, row), s2 = at(specials, c2, r2);
        bool good = (s1 != '.' && s2 != '.') || k == 'z' || k2 == 'z';
        if (!good) {
          std::swap(kind(col, row), kind(c2, r2));
          good = inLine(col, row) || inLine(c2, r2);
          std::swap(kind(col, row), kind(c2, r2));
        }
        if (good) out.emplace_back((col - 1) * rows + row, d.name);
      }
    }
  }
  return out;
}

struct GoldenRun {
  std::vector<std::string> lines;  // the recorded dumps, then "hash …"
  std::string error;               // the driver's reason when the script failed
  long frames = 0, skipped = 0;    // frames in all, and those skipped as idle
};

// `disturbLooks` draws from the runtime's generator (the looks' stream) before the script runs;
// `skipIdle` lets the clock jump over idle frames, as the program's headless runs do.
GoldenRun play(const fs::path& script, bool disturbLooks = false, bool skipIdle = false) {
  GoldenRun result;
  const testing_support::ScriptFile file = testing_support::readScript(script);
  testing_support::TempDir docs;
  plat::RuntimeConfig cfg = testing_support::scriptConfig(docs.path(), file.seed);
  cfg.skipIdleFrames = skipIdle;
  plat::HeadlessHost host(cfg);
  plat::Runtime& rt = host.runtime();
  std::ostringstream out, ignored;
  {
    meriwen::Game game(rt, meriwen::GameOptions{});
    scenario::Driver driver(rt, nullptr, out);
    scenario::addGameCommands(game, driver, host.virtualMixer());
    // `playmove` swipes through a second driver, exactly as a script's `swipe` does.
    scenario::Driver helper(rt, nullptr, ignored);
    scenario::addGameCommands(game, helper, host.virtualMixer());
    driver.addCommand(
        "playmove",
        scenario::CommandSpec{1, 1, 0, nullptr, [&](const scenario::Command& c) -> std::string {
                                nlohmann::json d;
                                scenario::dumpGame(game, host.virtualMixer(), d);
                                if (!d.contains("board")) return "no level is running";
                                const auto moves = movesOf(d);
                                if (moves.empty()) return "";
                                const size_t k = std::stoul(c.args[0]) % moves.size();
                                std::istringstream swipe("swipe " + std::to_string(moves[k].first) +
                                                         " " + moves[k].second + "\n");
                                std::string why;
                                return helper.run(swipe, "playmove", &why) == 0 ? "" : why;
                              }});
    if (disturbLooks) {
      for (int i = 0; i < 1000; ++i) rt.random.random(1, 1000);
    }
    game.main();
    std::istringstream in(file.text);
    if (driver.run(in, script.filename().string(), &result.error) != 0) return result;

    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);) {
      result.lines.push_back(recorded(nlohmann::json::parse(line)).dump());
    }
    // The final state: the dump, the frame's triangles, the files written.
    Hash h;
    nlohmann::json d;
    scenario::dumpGame(game, host.virtualMixer(), d);
    h.text(recorded(d).dump());
    plat::DrawList list;
    rt.buildFrame(list, plat::Viewport::letterbox(320, 480, 320, 480));
    for (const plat::DrawBatch& b : list.batches()) {
      h.number(b.texture ? 1 : 0, 1);
      h.number(static_cast<double>(b.blend), 1);
      if (b.clip) {
        h.number(b.clip->x, 1);
        h.number(b.clip->y, 1);
        h.number(b.clip->w, 1);
        h.number(b.clip->h, 1);
      }
      for (const plat::Vertex& v : b.vertices) {
        h.number(v.x, 1.0 / 16);
        h.number(v.y, 1.0 / 16);
        h.number(v.u, 1.0 / 4096);
        h.number(v.v, 1.0 / 4096);
        h.number(v.color.r, 1.0 / 512);
        h.number(v.color.g, 1.0 / 512);
        h.number(v.color.b, 1.0 / 512);
        h.number(v.color.a, 1.0 / 512);
      }
      for (uint32_t i : b.indices) h.number(i, 1);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(docs.path())) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::ifstream fin(f, std::ios::binary);
      std::stringstream content;
      content << fin.rdbuf();
      h.text(fs::relative(f, docs.path()).string());
      h.text(content.str());
    }
    result.lines.push_back("hash " + hex(h.h));
    result.frames = rt.clock.frame();
    result.skipped = rt.skippedFrames();
  }
  return result;
}

std::vector<std::string> readLines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// What differs between two recorded dump lines, key by key.
std::string difference(const std::string& want, const std::string& got) {
  if (want.rfind("hash ", 0) == 0 || got.rfind("hash ", 0) == 0) {
    return "want " + want + "\n got " + got;
  }
  const auto a = nlohmann::json::parse(want), b = nlohmann::json::parse(got);
  std::ostringstream o;
  for (auto it = a.begin(); it != a.end(); ++it) {
    if (!b.contains(it.key())) {
      o << "  " << it.key() << ": missing now\n";
    } else if (b[it.key()] != it.value()) {
      o << "  " << it.key() << ": want " << it.value().dump() << "\n"
        << std::string(it.key().size() + 5, ' ') << "got " << b[it.key()].dump() << "\n";
    }
  }
  for (auto it = b.begin(); it != b.end(); ++it) {
    if (!a.contains(it.key())) o << "  " << it.key() << ": new " << it.value().dump() << "\n";
  }
  return o.str();
}

std::vector<std::string> scripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kGoldenDir)) {
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

// Every frame stepped, and again with the idle frames skipped: both games are the record.
TEST_P(Golden, GameIsAsRecorded) {
  const fs::path script = kGoldenDir / (GetParam() + ".txt");
  const fs::path record = kGoldenDir / (GetParam() + ".golden");
  for (const bool skipIdle : {false, true}) {
    SCOPED_TRACE(skipIdle ? "idle frames skipped" : "every frame stepped");
    const GoldenRun run = play(script, false, skipIdle);
    ASSERT_EQ(run.error, "");
    const char* rec = std::getenv("MERIWEN_GOLDEN_RECORD");
    if (rec && std::string(rec) == "1") {
      std::ofstream o(record);
      for (const std::string& l : run.lines) o << l << "\n";
      GTEST_SKIP() << "recorded " << record;
    }
    ASSERT_TRUE(fs::exists(record))
        << "no record " << record << " (record with MERIWEN_GOLDEN_RECORD=1)";
    const std::vector<std::string> want = readLines(record);
    for (size_t i = 0; i < std::min(want.size(), run.lines.size()); ++i) {
      ASSERT_TRUE(want[i] == run.lines[i]) << "line " << i + 1 << " of " << record << " differs:\n"
                                           << difference(want[i], run.lines[i]);
    }
    EXPECT_EQ(want.size(), run.lines.size()) << "the game printed another number of dumps";
  }
}

// Skipping is no empty promise: a game that waits out its level's clock skips most frames, and
// its frames still count (the clock stands where stepping every frame leaves it).
TEST(GoldenRepeat, AWaitedOutClockSkipsMostFrames) {
  const GoldenRun each = play(kGoldenDir / "timer.txt"),
                  skipping = play(kGoldenDir / "timer.txt", false, true);
  ASSERT_EQ(skipping.error, "");
  EXPECT_EQ(skipping.frames, each.frames);
  EXPECT_EQ(each.skipped, 0);
  EXPECT_GT(skipping.skipped * 2, skipping.frames) << skipping.skipped << " of " << skipping.frames;
}

// The same script twice in one process gives the same game: nothing is left over from the first
// run, and nothing depends on where things lie in memory.
TEST(GoldenRepeat, SameScriptSameGame) {
  const fs::path script = kGoldenDir / "combinations.txt";
  const GoldenRun a = play(script), b = play(script);
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.lines, b.lines);
}

// The board's kinds come from the rules' own random stream: drawing more for the looks
// (particles, tween jitter, sound pitches) changes how the level looks and sounds, never the
// board it is played on or what a move does to it until the move's praise reseeds the stream.
TEST(GoldenRepeat, TheBoardDoesNotDependOnTheLooks) {
  testing_support::TempDir dir;
  const fs::path script = dir.path() / "looks.txt";
  std::ofstream(script) << "# seed 5\nstart 3 8\nplay\ndump\nplaymove 3\nsettle\ndump\n";
  const GoldenRun a = play(script), b = play(script, true);
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  ASSERT_EQ(a.lines.size(), 3u);
  ASSERT_EQ(b.lines.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    const auto x = nlohmann::json::parse(a.lines[i]), y = nlohmann::json::parse(b.lines[i]);
    for (const char* k : {"board", "specials", "scorebuffer", "jellycount", "cascaders"}) {
      EXPECT_EQ(x[k], y[k]) << "dump " << i + 1 << " " << k;
    }
    EXPECT_NE(x["sounds"], y["sounds"]) << "the looks were not disturbed";
  }
}

INSTANTIATE_TEST_SUITE_P(Games, Golden, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
