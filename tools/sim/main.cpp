// The simulator: plays a study of levels × modes × bots × games on the rules alone, one game per
// worker process at a time on every core asked for, checks a share of the games against the real
// game, and writes the study's files (tools/sim/study.h) and replays to the output folder.
//
//   meriwen_sim [--levels LIST] [--modes LIST] [--bots LIST] [--games N] [--seed S]
//               [--verify N] [--jobs J] [--shard K/N] [--max-moves M] [--think MS]
//               [--rollouts R] [--mcts-ms MS] [--depth D] [--replay-lost] [--catalogue FILE]
//               [--out DIR] [--quiet]
//   meriwen_sim merge DIR... --out DIR
//   meriwen_sim replay FILE... [--catalogue FILE]
//   meriwen_sim tune [--levels LIST] [--games N] [--seed S] [--jobs J] [--catalogue FILE]
//                    [--out DIR]
//
// LIST is numbers and ranges, "1,5,7-9"; bots are random, greedy, lookahead and mcts. --verify N
// plays one game in N (and the first of each level, mode and bot) in the real game too; 0 none.
// A shard plays every N-th game from the K-th; `merge` joins the shards' folders into the files
// one run writes. `tune` plays the greedy bot on every level and mode, and for the levels whose
// win rate lies outside its band (tools/sim/tune.h) tries tighter and looser limits; it writes
// the proposal as a catalogue of its own (catalogue.json, which --catalogue plays) with what it
// chose (tune.txt) and the band before (band.txt). Exit status 1 when a worker stopped
// abnormally or a game hit a fault, 2 on a bad command line.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/levelcatalogue.h"
#include "tools/sim/replay.h"
#include "tools/sim/study.h"
#include "tools/sim/tune.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  sim::Settings settings;
  int jobs = 8;
  bool replayLost = false;
  fs::path out = "build/sim";
  fs::path catalogue;  // the levels played; empty: the shipped catalogue
  bool verifyGiven = false;
  bool quiet = false;
};

// What the workers share with the parent, mapped before the fork.
struct Shared {
  std::atomic<long> next{0};
  std::atomic<long> done{0};
  std::atomic<long> won{0};
  std::atomic<long> faults{0};
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: meriwen_sim [--levels LIST] [--modes LIST] [--bots LIST] [--games N]"
               " [--seed S] [--verify N] [--jobs J] [--shard K/N] [--max-moves M] [--think MS]"
               " [--rollouts R] [--mcts-ms MS] [--depth D] [--replay-lost] [--catalogue FILE]"
               " [--out DIR] [--quiet]\n"
               "       meriwen_sim merge DIR... --out DIR\n"
               "       meriwen_sim replay FILE... [--catalogue FILE]\n"
               "       meriwen_sim tune [--levels LIST] [--games N] [--seed S] [--jobs J]"
               " [--catalogue FILE] [--out DIR]\n"
               "LIST: numbers and ranges as \"1,5,7-9\"; bots: random, greedy, lookahead, mcts\n");
}

bool parse(int argc, char** argv, Options& o) {
  sim::Settings& s = o.settings;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    auto number = [&](long lo, long hi, long& out) {
      if (!more) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || end == argv[i] || v < lo || v > hi) return false;
      out = v;
      return true;
    };
    long v = 0;
    if (a == "--levels" && more) {
      if (!bot::parseList(argv[++i], 1, meriwen::kCatalogueLevels, s.levels)) {
        std::fprintf(stderr, "meriwen_sim: --levels takes levels 1 to 60, as \"1,5,7-9\"\n");
        return false;
      }
    } else if (a == "--modes" && more) {
      if (!bot::parseList(argv[++i], 1, 5, s.modes)) {
        std::fprintf(stderr, "meriwen_sim: --modes takes modes 1 to 5, as \"1,3-5\"\n");
        return false;
      }
    } else if (a == "--bots" && more) {
      if (!sim::parseBots(argv[++i], s.bots)) {
        std::fprintf(stderr,
                     "meriwen_sim: --bots takes random, greedy, lookahead and mcts, as "
                     "\"random,greedy,mcts\"\n");
        return false;
      }
    } else if (a == "--games" && number(1, 1000000, v)) {
      s.games = static_cast<int>(v);
    } else if (a == "--seed" && number(0, 1L << 40, v)) {
      s.seed = static_cast<uint64_t>(v);
    } else if (a == "--verify" && number(0, 1000000, v)) {
      s.verify = static_cast<int>(v);
      o.verifyGiven = true;
    } else if (a == "--jobs" && number(1, 256, v)) {
      o.jobs = static_cast<int>(v);
    } else if (a == "--shard" && more) {
      const std::string t = argv[++i];
      int k = 0, n = 0;
      char tail = 0;
      if (std::sscanf(t.c_str(), "%d/%d%c", &k, &n, &tail) != 2 || n < 1 || k < 1 || k > n) {
        std::fprintf(stderr, "meriwen_sim: --shard takes K/N with 1 <= K <= N, as \"2/8\"\n");
        return false;
      }
      s.shard = k;
      s.shards = n;
    } else if (a == "--max-moves" && number(1, 10000, v)) {
      s.maxMoves = static_cast<int>(v);
    } else if (a == "--think" && number(0, 60000, v)) {
      s.thinkMs = static_cast<int>(v);
    } else if (a == "--rollouts" && number(1, 1000000, v)) {
      s.options.rollouts = static_cast<int>(v);
    } else if (a == "--mcts-ms" && number(0, 600000, v)) {
      s.options.millis = static_cast<int>(v);
    } else if (a == "--depth" && number(0, 50, v)) {
      s.options.depth = static_cast<int>(v);
    } else if (a == "--replay-lost") {
      o.replayLost = true;
    } else if (a == "--out" && more) {
      o.out = argv[++i];
    } else if (a == "--catalogue" && more) {
      o.catalogue = argv[++i];
      s.catalogue = o.catalogue.string();
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      std::fprintf(stderr, "meriwen_sim: \"%s\" is not an option or lacks a good value\n",
                   a.c_str());
      return false;
    }
  }
  if (s.levels.empty()) {
    for (int l = 1; l <= meriwen::kCatalogueLevels; ++l) s.levels.push_back(l);
  }
  if (s.modes.empty()) s.modes = {1, 2, 3, 4, 5};
  if (s.bots.empty()) s.bots = {bot::BotKind::random, bot::BotKind::greedy, bot::BotKind::mcts};
  if (!o.catalogue.empty()) {
    // The real game plays its own catalogue: a study of another one is played on the rules.
    if (o.verifyGiven && s.verify != 0) {
      std::fprintf(stderr,
                   "meriwen_sim: --catalogue plays on the rules alone; the real game checks only"
                   " the shipped levels (leave out --verify, or give --verify 0)\n");
      return false;
    }
    s.verify = 0;
  }
  return true;
}

fs::path assetsDir() {
  const char* env = std::getenv("MERIWEN_ASSETS");
  return env ? fs::path(env) : fs::path(MERIWEN_ASSETS_DIR);
}

// The levels of a catalogue file (the shipped one when `file` is empty), checked as the game
// checks them; `text` is the file's text.
bool loadLevels(const fs::path& file, std::vector<meriwen::LevelDef>& out, std::string* text) {
  const fs::path path = file.empty() ? assetsDir() / "catalogue.json" : file;
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  if (in) read << in.rdbuf();
  if (!in || fs::is_directory(path)) {
    std::fprintf(stderr, "meriwen_sim: cannot read the catalogue %s\n", path.c_str());
    return false;
  }
  meriwen::CatalogueResult r = meriwen::loadCatalogue(read.str(), path.filename().string());
  for (const std::string& e : r.errors) std::fprintf(stderr, "meriwen_sim: %s\n", e.c_str());
  if (!r.ok) return false;
  out = std::move(r.levels);
  if (text) *text = read.str();
  return true;
}

std::string clockText(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

// The progress bar on a terminal, a plain line now and then otherwise.
class Progress {
 public:
  Progress(long total, bool quiet) : total_(total), quiet_(quiet), tty_(isatty(STDERR_FILENO)) {}
  void show(long done, long won, bool last) {
    if (quiet_) return;
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = t > 0 ? static_cast<double>(done) / t : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    if (tty_) {
      constexpr int kWidth = 30;
      const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
      std::string bar(static_cast<size_t>(filled), '#');
      bar.resize(kWidth, '.');
      std::fprintf(stderr, "\r[%s] %ld/%ld games, %ld won, %s, %.1f games/s, %s left   ",
                   bar.c_str(), done, total_, won, clockText(t).c_str(), rate,
                   clockText(left).c_str());
      if (last) std::fprintf(stderr, "\n");
    } else {
      if (!last && t - lastLine_ < 10) return;
      lastLine_ = t;
      std::fprintf(stderr, "sim: %ld/%ld games, %ld won, %s elapsed, %.1f games/s, %s left\n", done,
                   total_, won, clockText(t).c_str(), rate, clockText(left).c_str());
    }
    std::fflush(stderr);
  }

 private:
  long total_;
  bool quiet_, tty_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double lastLine_ = 0;
};

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// One game in a worker: on the rules, and in the real game when the plan says so.
void playOne(const Options& o, const std::vector<meriwen::LevelDef>& levels, const sim::Planned& p,
             sim::GameRecord& slot) {
  const sim::GamePlan plan = sim::planOf(o.settings, p);
  sim::GameRecord g;
  g.plan = p;
  g.rules = sim::playRules(levels[static_cast<size_t>(p.level - 1)], plan).outcome;
  if (p.verify) {
    const sim::Verified v = sim::verifyGame(plan);
    g.real = v.outcome;
    // The first game of each level, mode and bot as the real game played it.
    if (p.game == 0) {
      std::ofstream(o.out / "replays" / sim::replayName(p, "first"))
          << sim::verifiedReplay(plan, v);
    }
  }
  g.done = true;
  slot = g;
}

// Plays this shard's games on the workers; false when a worker stopped abnormally.
bool playAll(const Options& o, const std::vector<meriwen::LevelDef>& levels,
             const std::vector<sim::Planned>& games, std::vector<sim::GameRecord>& results,
             std::vector<long>& workerKb) {
  results.clear();
  if (games.empty()) return true;
  // The longest games go first, so the workers end together: those checked in the real game,
  // then the bots by the work they put into a move.
  auto cost = [](const sim::Planned& p) {
    constexpr int kBotCost[bot::kBotKinds] = {0, 1, 2, 3};
    return (p.verify ? 10 : 0) + kBotCost[static_cast<int>(p.bot)];
  };
  std::vector<size_t> order(games.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return cost(games[a]) > cost(games[b]); });
  const int n = std::min<int>(o.jobs, static_cast<int>(games.size()));
  const size_t bytes = sizeof(Shared) + sizeof(sim::GameRecord) * games.size() +
                       sizeof(long) * static_cast<size_t>(n);
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    std::perror("meriwen_sim: mmap");
    return false;
  }
  auto* sh = new (mem) Shared();
  auto* slots = reinterpret_cast<sim::GameRecord*>(static_cast<char*>(mem) + sizeof(Shared));
  for (size_t i = 0; i < games.size(); ++i) new (&slots[i]) sim::GameRecord();
  auto* peaks = reinterpret_cast<long*>(slots + games.size());
  std::vector<pid_t> workers;
  for (int w = 0; w < n; ++w) {
    peaks[w] = 0;
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("meriwen_sim: fork");
      break;
    }
    if (pid == 0) {
      for (long i = sh->next.fetch_add(1); i < static_cast<long>(games.size());
           i = sh->next.fetch_add(1)) {
        const size_t at = order[static_cast<size_t>(i)];
        playOne(o, levels, games[at], slots[at]);
        if (slots[at].rules.outcome == bot::Outcome::won) sh->won.fetch_add(1);
        if (slots[at].rules.outcome == bot::Outcome::fault ||
            (games[at].verify && slots[at].real.outcome == bot::Outcome::fault)) {
          sh->faults.fetch_add(1);
        }
        sh->done.fetch_add(1);
        peaks[w] = peakKb();
      }
      std::_Exit(0);
    }
    workers.push_back(pid);
  }
  Progress bar(static_cast<long>(games.size()), o.quiet);
  bool crashed = workers.empty();
  size_t left = workers.size();
  while (left > 0) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      --left;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        crashed = true;
        std::fprintf(stderr, "\nmeriwen_sim: a worker stopped abnormally (status %d)\n", status);
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bar.show(sh->done.load(), sh->won.load(), false);
  }
  bar.show(sh->done.load(), sh->won.load(), true);
  for (size_t i = 0; i < games.size(); ++i) {
    if (slots[i].done) results.push_back(slots[i]);
  }
  workerKb.assign(peaks, peaks + workers.size());
  const long faults = sh->faults.load();
  munmap(mem, bytes);
  if (faults > 0) std::fprintf(stderr, "meriwen_sim: %ld games hit a fault\n", faults);
  return !crashed && results.size() == games.size();
}

// The replay of the game with the longest settle (the first in the plan's order among equals),
// played again on the rules.
void replayLongest(const fs::path& out, const sim::Settings& s,
                   const std::vector<sim::GameRecord>& games,
                   const std::vector<meriwen::LevelDef>& levels) {
  const sim::GameRecord* longest = nullptr;
  for (const sim::GameRecord& g : games) {
    if (!longest || g.rules.longestSettle > longest->rules.longestSettle ||
        (g.rules.longestSettle == longest->rules.longestSettle &&
         g.plan.index < longest->plan.index)) {
      longest = &g;
    }
  }
  if (longest) sim::writeRulesReplay(out / "replays", s, longest->plan, levels, "longest-settle");
}

bool prepare(const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out / "replays", ec);
  if (ec) {
    std::fprintf(stderr, "meriwen_sim: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return false;
  }
  // A folder reused for another study keeps none of the last one's replays.
  for (const auto& e : fs::directory_iterator(out / "replays", ec)) {
    if (e.path().extension() == ".txt") fs::remove(e.path(), ec);
  }
  return true;
}

int merge(int argc, char** argv) {
  std::vector<fs::path> dirs;
  fs::path out;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "meriwen_sim merge: \"%s\" is not an option\n", a.c_str());
      return 2;
    } else {
      dirs.emplace_back(a);
    }
  }
  if (dirs.empty() || out.empty()) {
    usage(stderr);
    return 2;
  }
  sim::Settings whole;
  std::vector<sim::GameRecord> games;
  std::vector<bool> shardSeen;
  for (size_t d = 0; d < dirs.size(); ++d) {
    sim::Settings s;
    std::string error;
    if (!sim::readSettings(dirs[d] / "settings.json", s, &error) ||
        !sim::readGames(dirs[d] / "games.csv", s, games, &error)) {
      std::fprintf(stderr, "meriwen_sim merge: %s\n", error.c_str());
      return 1;
    }
    sim::Settings same = s;
    same.shard = 1;
    same.shards = 1;
    if (d == 0) {
      whole = same;
      shardSeen.assign(static_cast<size_t>(s.shards), false);
    } else if (sim::settingsJson(same) != sim::settingsJson(whole) ||
               shardSeen.size() != static_cast<size_t>(s.shards)) {
      std::fprintf(stderr, "meriwen_sim merge: %s is a part of another study\n", dirs[d].c_str());
      return 1;
    }
    if (shardSeen[static_cast<size_t>(s.shard - 1)]) {
      std::fprintf(stderr, "meriwen_sim merge: shard %d/%d is given twice\n", s.shard, s.shards);
      return 1;
    }
    shardSeen[static_cast<size_t>(s.shard - 1)] = true;
  }
  // Every game of the study once.
  const std::vector<sim::Planned> all = sim::plan(whole, false);
  std::vector<int> seen(all.size(), 0);
  for (const sim::GameRecord& g : games) ++seen[static_cast<size_t>(g.plan.index)];
  long missing = 0, twice = 0;
  for (int c : seen) {
    missing += c == 0;
    twice += c > 1;
  }
  if (missing || twice) {
    std::fprintf(stderr, "meriwen_sim merge: %ld games of the study are missing, %ld given twice\n",
                 missing, twice);
    return 1;
  }
  if (!prepare(out)) return 1;
  for (const fs::path& d : dirs) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(d / "replays", ec)) {
      // Each shard kept its own longest settle: the study's is found again below.
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".txt" || name.find("-longest-settle") != std::string::npos) {
        continue;
      }
      fs::copy_file(e.path(), out / "replays" / e.path().filename(),
                    fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "meriwen_sim merge: cannot copy %s: %s\n", e.path().c_str(),
                     ec.message().c_str());
        return 1;
      }
    }
  }
  std::string error;
  if (!sim::writeStudy(out, whole, games, &error)) {
    std::fprintf(stderr, "meriwen_sim merge: %s\n", error.c_str());
    return 1;
  }
  std::vector<meriwen::LevelDef> levels;
  if (!loadLevels(whole.catalogue, levels, nullptr)) return 1;
  replayLongest(out, whole, games, levels);
  std::printf("merged %zu parts, %zu games: %s\n", dirs.size(), games.size(), out.c_str());
  return 0;
}

int replay(int argc, char** argv) {
  std::vector<meriwen::LevelDef> levels;
  std::vector<std::string> files;
  fs::path catalogue;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--catalogue" && i + 1 < argc) {
      catalogue = argv[++i];
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    usage(stderr);
    return 2;
  }
  if (!loadLevels(catalogue, levels, nullptr)) return 2;
  int bad = 0;
  for (const std::string& file : files) {
    const std::string why = sim::checkRulesReplay(file, levels);
    std::printf("%s: %s\n", file.c_str(), why.empty() ? "ends as recorded" : why.c_str());
    bad += !why.empty();
  }
  return bad ? 1 : 0;
}

// The greedy bot's rates of `levels` as `o` plays them (every level and mode of its settings).
bool greedyRates(const Options& o, const std::vector<meriwen::LevelDef>& levels, sim::Rates& out) {
  std::vector<sim::GameRecord> results;
  std::vector<long> kb;
  if (!playAll(o, levels, sim::plan(o.settings, true), results, kb)) return false;
  out = sim::greedyRates(results, static_cast<int>(levels.size()));
  return true;
}

bool writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (out.flush()) return true;
  std::fprintf(stderr, "meriwen_sim tune: cannot write %s\n", file.c_str());
  return false;
}

int tune(int argc, char** argv) {
  Options o;
  o.out = "build/tune";
  // The options after "tune" as a study takes them; the tune plays the greedy bot in every mode.
  if (!parse(argc - 1, argv + 1, o)) {
    usage(stderr);
    return 2;
  }
  sim::Settings& s = o.settings;
  s.bots = {bot::BotKind::greedy};
  s.modes = {1, 2, 3, 4, 5};
  s.verify = 0;
  std::vector<meriwen::LevelDef> levels;
  std::string text;
  if (!loadLevels(o.catalogue, levels, &text) || !prepare(o.out)) return 2;
  sim::Rates now;
  if (!greedyRates(o, levels, now)) return 1;
  // The same as the study of these levels writes (its greedy games are these).
  const std::string title =
      s.catalogue.empty() ? "The shipped catalogue" : "The catalogue " + s.catalogue;
  if (!writeText(o.out / "band.txt", sim::bandText(now, title))) return 1;
  // The levels outside their band that limits can move.
  std::vector<int> outside;
  for (int l : s.levels) {
    const auto& rates = now[static_cast<size_t>(l - 1)];
    bool out = false;
    for (int m = 1; m <= 5; ++m) {
      out = out || !sim::bandOf(m, sim::pageOf(l)).holds(rates[static_cast<size_t>(m - 1)]);
    }
    if (out && sim::tunable(levels[static_cast<size_t>(l - 1)])) outside.push_back(l);
  }
  // Every factor on all of them at once: a level's games depend on its own record alone.
  const std::vector<double>& factors = sim::tuneFactors();
  std::vector<std::vector<std::vector<double>>> tried(outside.size());
  Options t = o;
  t.settings.levels = outside;
  for (size_t f = 0; f < factors.size() && !outside.empty(); ++f) {
    std::vector<meriwen::LevelDef> trial = levels;
    for (int l : outside) {
      trial[static_cast<size_t>(l - 1)] =
          sim::withFactor(levels[static_cast<size_t>(l - 1)], factors[f]);
    }
    sim::Rates rates;
    if (!greedyRates(t, trial, rates)) return 1;
    for (size_t i = 0; i < outside.size(); ++i) {
      tried[i].push_back(rates[static_cast<size_t>(outside[i] - 1)]);
    }
  }
  std::vector<sim::Choice> choices;
  std::vector<meriwen::LevelDef> proposal = levels;
  for (size_t i = 0; i < outside.size(); ++i) {
    const auto at = static_cast<size_t>(outside[i] - 1);
    choices.push_back(sim::choose(outside[i], now[at], factors, tried[i]));
    proposal[at] = sim::withFactor(levels[at], choices.back().k);
  }
  std::string rewritten, error;
  if (!sim::rewriteLimits(text, proposal, rewritten, &error)) {
    std::fprintf(stderr, "meriwen_sim tune: the proposal cannot be written: %s\n", error.c_str());
    return 1;
  }
  if (!writeText(o.out / "catalogue.json", rewritten) ||
      !writeText(o.out / "tune.txt", sim::tuneText(choices, levels, proposal, s.games))) {
    return 1;
  }
  long changed = 0;
  for (const sim::Choice& c : choices) changed += c.changed();
  std::printf("%zu levels outside their band, %ld tuned: %s\n", outside.size(), changed,
              (o.out / "catalogue.json").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "merge") return merge(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "tune") return tune(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "replay") return replay(argc, argv);
  Options o;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    usage(stdout);
    return 0;
  }
  if (!parse(argc, argv, o)) {
    usage(stderr);
    return 2;
  }
  std::vector<meriwen::LevelDef> levels;
  if (!loadLevels(o.catalogue, levels, nullptr) || !prepare(o.out)) return 2;
  const std::vector<sim::Planned> games = sim::plan(o.settings, true);
  const auto start = std::chrono::steady_clock::now();
  std::vector<sim::GameRecord> results;
  std::vector<long> workerKb;
  bool ok = playAll(o, levels, games, results, workerKb);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (o.replayLost) {
    for (const sim::GameRecord& g : results) {
      if (g.rules.outcome != bot::Outcome::won) {
        sim::writeRulesReplay(o.out / "replays", o.settings, g.plan, levels, "lost");
      }
    }
  }
  replayLongest(o.out, o.settings, results, levels);
  std::string error;
  if (!sim::writeStudy(o.out, o.settings, results, &error)) {
    std::fprintf(stderr, "meriwen_sim: %s\n", error.c_str());
    return 1;
  }
  long peak = 0;
  for (long kb : workerKb) peak = std::max(peak, kb);
  std::ofstream(o.out / "run.txt")
      << results.size() << " games in " << wall << " s on " << workerKb.size() << " workers ("
      << (wall > 0 ? static_cast<double>(results.size()) / wall : 0)
      << " games/s); the largest worker peaked at " << peak / 1024 << " MB\n";
  if (!o.quiet) {
    std::printf("%s", sim::pagesText(o.settings, results).c_str());
    std::printf("%zu games in %.1f s on %zu workers (%.1f games/s), worker peak %ld MB\n",
                results.size(), wall, workerKb.size(),
                wall > 0 ? static_cast<double>(results.size()) / wall : 0, peak / 1024);
    std::printf("study: %s\n", (o.out / "study.csv").c_str());
  }
  for (const sim::GameRecord& g : results) {
    ok = ok && g.rules.outcome != bot::Outcome::fault &&
         (!g.plan.verify || g.real.outcome != bot::Outcome::fault);
  }
  return ok ? 0 : 1;
}
