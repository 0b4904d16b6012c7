// The bot program: plays every level of the catalogue in every mode (or those asked for), one
// game per worker process at a time, each with a few seeds until one is won, and writes the wins
// table (wins.txt, wins.json) and every game's script (scripts/LEVEL-MODE.txt) to the output
// folder. The levels it wins in no mode are played again with foresight for a second opinion.
//
//   meriwen_bot [--levels LIST] [--modes LIST] [--seeds N] [--seed S] [--jobs J] [--plies P]
//               [--breadth B] [--samples K] [--max-moves M] [--think MS] [--foresight]
//               [--no-second-opinion]
//               [--repeat] [--require-win] [--out DIR] [--quiet]
//
// LIST is numbers and ranges, "1,5,7-9". Exit status 1 when a worker stopped abnormally, when
// --repeat found a game that did not play the same twice, or, with --require-win, when a level
// asked for was won in no mode.
#include <sys/mman.h>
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
#include "tools/bot/bots.h"
#include "tools/bot/play.h"
#include "tools/bot/report.h"

namespace {

// The settings of a run without arguments. Empty `levels` and `modes` stand for all of them until
// parse fills them in, so the code after a successful parse can count on both lists having
// entries.
struct Options {
  std::vector<int> levels, modes;
  int seeds = 3;
  uint64_t seed = 1;
  int jobs = 8;
  bot::ChooserOptions chooser;
  int maxMoves = 200;
  int thinkMs = 0;
  bool secondOpinion = true;
  bool repeat = false;
  bool requireWin = false;
  std::filesystem::path out = "build/wins";
  bool quiet = false;
};

// One entry of the work list: a level in a mode, tried with several seeds. Its `foresight` adds to
// the setting in Options and cannot switch that off.
struct Job {
  int level = 0, mode = 0;
  bool foresight = false;
};

// What the workers share with the parent: counters and the results, mapped before the fork.
struct Shared {
  // The index of the next job nobody has taken; playAll sets it back to 0 for each pass.
  std::atomic<long> next{0};
  std::atomic<long> done{0};
  std::atomic<long> won{0};
  // Not reset between passes, so the check at the end of main also covers the second-opinion
  // games.
  std::atomic<long> unrepeatable{0};
};

void usage(FILE* to) {
  std::fprintf(
      to,
      "usage: meriwen_bot [--levels LIST] [--modes LIST] [--seeds N] [--seed S] [--jobs J]"
      " [--plies 1|2] [--breadth B] [--samples K] [--max-moves M] [--think MS] [--foresight]"
      " [--no-second-opinion] [--repeat] [--require-win] [--out DIR] [--quiet]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    // Reads the argument after the option and moves `i` past it. It must stand after the name test
    // in each `&&`, so that only the matching option uses up a value. On failure the chain runs on
    // to the final else, which reports the option's name from `a`.
    auto number = [&](long lo, long hi, long& out) {
      if (!more) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      // Trailing text is refused, as in "12x", and a number too big for long comes back clamped to
      // its limit, which the range test then turns down.
      if (*end != '\0' || v < lo || v > hi) return false;
      out = v;
      return true;
    };
    long v = 0;
    if (a == "--levels" && more) {
      if (!bot::parseList(argv[++i], 1, meriwen::kCatalogueLevels, o.levels)) {
        std::fprintf(stderr, "meriwen_bot: --levels takes levels 1 to 60, as \"1,5,7-9\"\n");
        return false;
      }
    } else if (a == "--modes" && more) {
      if (!bot::parseList(argv[++i], 1, 5, o.modes)) {
        std::fprintf(stderr, "meriwen_bot: --modes takes modes 1 to 5, as \"1,3-5\"\n");
        return false;
      }
    } else if (a == "--seeds" && number(1, 100, v)) {
      o.seeds = static_cast<int>(v);
    } else if (a == "--seed" && number(0, 1L << 40, v)) {
      o.seed = static_cast<uint64_t>(v);
    } else if (a == "--jobs" && number(1, 64, v)) {
      o.jobs = static_cast<int>(v);
    } else if (a == "--plies" && number(1, 2, v)) {
      o.chooser.plies = static_cast<int>(v);
    } else if (a == "--breadth" && number(1, 400, v)) {
      o.chooser.breadth = static_cast<int>(v);
    } else if (a == "--samples" && number(1, 16, v)) {
      o.chooser.samples = static_cast<int>(v);
    } else if (a == "--max-moves" && number(1, 10000, v)) {
      o.maxMoves = static_cast<int>(v);
    } else if (a == "--think" && number(0, 60000, v)) {
      o.thinkMs = static_cast<int>(v);
    } else if (a == "--foresight") {
      o.chooser.foresight = true;
    } else if (a == "--no-second-opinion") {
      o.secondOpinion = false;
    } else if (a == "--repeat") {
      o.repeat = true;
    } else if (a == "--require-win") {
      o.requireWin = true;
    } else if (a == "--out" && more) {
      o.out = argv[++i];
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      // Reached by an unknown name, by an option standing last without its value, and by a value
      // that is out of range.
      std::fprintf(stderr, "meriwen_bot: \"%s\" is not an option or lacks a good value\n",
                   a.c_str());
      return false;
    }
  }
  if (o.levels.empty()) {
    for (int l = 1; l <= meriwen::kCatalogueLevels; ++l) o.levels.push_back(l);
  }
  if (o.modes.empty()) o.modes = {1, 2, 3, 4, 5};
  return true;
}

std::filesystem::path assetsDir() {
  const char* env = std::getenv("MERIWEN_ASSETS");
  return env ? std::filesystem::path(env) : std::filesystem::path(MERIWEN_ASSETS_DIR);
}

std::vector<meriwen::LevelDef> catalogue() {
  std::ifstream in(assetsDir() / "catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return meriwen::loadCatalogue(text.str(), "catalogue.json").levels;
}

// The test behind --repeat. The script must match move for move, along with the outcome, score and
// move count; the note is left out, since runJob writes into it only after comparing.
bool sameGame(const bot::Played& a, const bot::Played& b) {
  return a.script == b.script && a.result.outcome == b.result.outcome &&
         a.result.score == b.result.score && a.result.moves == b.result.moves;
}

// One job: seeds in turn until a game is won; the won game, or the one that came nearest.
bot::GameResult runJob(const Options& o, const Job& job, Shared& sh) {
  bot::GameResult best;
  bool have = false;
  bot::GamePlan keptPlan;
  bot::Played kept;
  int played = 0;
  for (int s = 0; s < o.seeds; ++s) {
    bot::GamePlan plan;
    plan.mode = job.mode;
    plan.level = job.level;
    // Seeds run upwards from the base: with --seed 1 and --seeds 3 a job tries 1, 2 and 3.
    plan.seed = o.seed + static_cast<uint64_t>(s);
    plan.chooser = o.chooser;
    plan.chooser.foresight = o.chooser.foresight || job.foresight;
    plan.maxMoves = o.maxMoves;
    plan.thinkMs = o.thinkMs;
    bot::Played p = bot::playgame(plan);
    // The second game is played from the very same plan and used only for the comparison. The
    // counter records a mismatch even if this seed is not kept, while the note reaches the table
    // only with the kept result.
    if (o.repeat && !sameGame(p, bot::playgame(plan))) {
      sh.unrepeatable.fetch_add(1);
      std::snprintf(p.result.note, sizeof p.result.note, "%s",
                    "NOT REPEATABLE: the same seed played a different game");
    }
    ++played;
    // The first game is always kept, a win replaces whatever came before, and otherwise only a
    // strictly higher fraction does. With 0.6, 0.6 and 0.7 the first is kept, then the third.
    const bool better = !have || p.result.outcome == bot::Outcome::won ||
                        p.result.best.fraction() > best.best.fraction();
    if (better) {
      best = p.result;
      // The plan is kept with its game because the script file is written from both, and they must
      // belong to the same seed.
      keptPlan = plan;
      kept = std::move(p);
      have = true;
    }
    if (best.outcome == bot::Outcome::won || best.outcome == bot::Outcome::fault) break;
  }
  // How many seeds were tried, not which one was kept: two losses and then a win give 3.
  best.seeds = played;
  // Level 12 in mode 3 goes to 12-3.txt, its second opinion to 12-3-foresight.txt, so the second
  // pass does not overwrite the first. Parsed lists hold no repeats, so no two workers in a pass
  // write the same file.
  const std::string name = std::to_string(job.level) + "-" + std::to_string(job.mode) +
                           (job.foresight ? "-foresight" : "") + ".txt";
  std::ofstream(o.out / "scripts" / name) << bot::scriptFile(keptPlan, kept);
  return best;
}

// Plays `jobs` on `o.jobs` worker processes; false when a worker stopped abnormally.
bool playAll(const Options& o, const std::vector<Job>& jobs, std::vector<bot::GameResult>& results,
             Shared& sh) {
  results.clear();
  if (jobs.empty()) return true;
  const size_t bytes = sizeof(bot::GameResult) * jobs.size();
  // The mapping must exist before the fork, so that what the workers write reaches the parent.
  // GameResult has to stay free of heap-owned members such as std::string: a pointer stored by a
  // worker would mean nothing in the parent.
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    std::perror("meriwen_bot: mmap");
    return false;
  }
  auto* slots = static_cast<bot::GameResult*>(mem);
  for (size_t i = 0; i < jobs.size(); ++i) new (&slots[i]) bot::GameResult();
  sh.next = 0;
  sh.done = 0;
  std::vector<pid_t> workers;
  const int n = std::min<int>(o.jobs, static_cast<int>(jobs.size()));
  for (int w = 0; w < n; ++w) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("meriwen_bot: fork");
      // The workers already started share one queue, so they still get through all the jobs, only
      // more slowly. With none started, `crashed` begins as true below.
      break;
    }
    if (pid == 0) {
      // fetch_add hands back the old value, so each index goes to exactly one worker and each slot
      // has one writer. With five jobs the workers draw 0 to 4 between them, and whoever draws 5
      // or more stops.
      for (long i = sh.next.fetch_add(1); i < static_cast<long>(jobs.size());
           i = sh.next.fetch_add(1)) {
        slots[i] = runJob(o, jobs[static_cast<size_t>(i)], sh);
        if (slots[i].outcome == bot::Outcome::won) sh.won.fetch_add(1);
        sh.done.fetch_add(1);
      }
      // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
      // which could otherwise print the same text twice.
      std::_Exit(0);
    }
    workers.push_back(pid);
  }
  const bool tty = isatty(STDERR_FILENO);
  bool crashed = workers.empty();
  size_t left = workers.size();
  int tick = 0;
  while (left > 0) {
    int status = 0;
    // Does not block: 0 means no worker has ended since the last look, and the loop goes on to
    // sleep and report progress. After a worker is collected, `continue` looks for another at
    // once.
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      --left;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        crashed = true;
        std::fprintf(stderr, "\nmeriwen_bot: a worker stopped abnormally (status %d)\n", status);
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A tick is about 100 ms, so a terminal gets its line rewritten every half second and a log
    // file gets a new line about every ten seconds.
    if (!o.quiet && (++tick % (tty ? 5 : 100)) == 0) {
      std::fprintf(stderr, "%sbot: %ld/%zu games, %ld won%s", tty ? "\r" : "", sh.done.load(),
                   jobs.size(), sh.won.load(), tty ? "   " : "\n");
      std::fflush(stderr);
    }
  }
  if (!o.quiet && tty) std::fprintf(stderr, "\n");
  for (size_t i = 0; i < jobs.size(); ++i) {
    // Level 0 marks a slot that no worker filled. Leaving it out makes `results` shorter than
    // `jobs`, which the return value reports as a failure; the others keep the order of the jobs.
    if (slots[i].level != 0) results.push_back(slots[i]);
  }
  munmap(mem, bytes);
  return !crashed && results.size() == jobs.size();
}

std::string settingsText(const Options& o) {
  std::ostringstream s;
  s << o.levels.size() << " levels in " << o.modes.size() << " modes, seeds " << o.seed;
  // The last seed is included: seed 1 with three seeds reads "seeds 1 to 3".
  if (o.seeds > 1) s << " to " << o.seed + static_cast<uint64_t>(o.seeds) - 1;
  s << ", look-ahead " << o.chooser.plies << (o.chooser.plies == 1 ? " ply" : " plies");
  if (o.chooser.plies > 1) s << " (the best " << o.chooser.breadth << " further)";
  s << (o.chooser.foresight ? ", with foresight"
                            : ", coming pieces unseen (" + std::to_string(o.chooser.samples) +
                                  (o.chooser.samples == 1 ? " sample)" : " samples)"))
    << ", at most " << o.maxMoves << " moves";
  if (o.thinkMs > 0) s << ", " << o.thinkMs << " ms before each swipe";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    usage(stdout);
    return 0;
  }
  if (!parse(argc, argv, o)) {
    usage(stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out / "scripts", ec);
  if (ec) {
    std::fprintf(stderr, "meriwen_bot: cannot make %s: %s\n", o.out.c_str(), ec.message().c_str());
    return 2;
  }
  // Scripts of an earlier run are cleared first; a run over fewer levels would otherwise leave old
  // games beside the new ones. Only .txt files are removed.
  for (const auto& e : std::filesystem::directory_iterator(o.out / "scripts", ec)) {
    if (e.path().extension() == ".txt") std::filesystem::remove(e.path(), ec);
  }
  const std::vector<meriwen::LevelDef> levels = catalogue();
  // The longest games first (no swap limit, then the most swaps), so the workers end together.
  auto swaps = [&](int level) {
    // A level beyond the loaded catalogue counts as 0 swaps and sorts last instead of reading past
    // the end.
    if (levels.size() < static_cast<size_t>(level)) return 0;
    const int m = levels[static_cast<size_t>(level - 1)].movesleft;
    return m < 0 ? o.maxMoves : std::min(m, o.maxMoves);
  };
  std::vector<Job> jobs;
  for (int level : o.levels) {
    for (int mode : o.modes) jobs.push_back(Job{level, mode, false});
  }
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) {
    // Modes 1 and 2 weigh 6 against 5 for the rest: 30 swaps count 180 in mode 1 and 150 in mode
    // 3. Only the starting order depends on this, and equal jobs stay in the order asked for.
    return swaps(a.level) * (a.mode <= 2 ? 6 : 5) > swaps(b.level) * (b.mode <= 2 ? 6 : 5);
  });

  // Mapped before playAll forks, so that every worker of both passes counts in the same memory.
  void* mem =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    std::perror("meriwen_bot: mmap");
    return 2;
  }
  Shared& sh = *new (mem) Shared();
  const auto start = std::chrono::steady_clock::now();
  bot::TableRun run;
  run.workers = o.jobs;
  run.settings = settingsText(o);
  bool ok = playAll(o, jobs, run.games, sh);

  // Taken from the first pass only. A win with foresight does not take a level off this list, so
  // --require-win still counts it as not won.
  const std::vector<int> none = bot::wonInNoMode(run.games);
  // When the whole run already had foresight, a second pass would only repeat the same plans.
  if (o.secondOpinion && !o.chooser.foresight && !none.empty()) {
    std::vector<Job> again;
    for (int level : none) {
      for (int mode : o.modes) again.push_back(Job{level, mode, true});
    }
    // playAll stands before `&& ok` so that the second pass is played even if the first one
    // failed, and a failure in either is kept.
    ok = playAll(o, again, run.foresight, sh) && ok;
  }
  for (int level : none) {
    if (levels.size() < static_cast<size_t>(level)) continue;
    for (int mode : o.modes) {
      const std::string m = std::to_string(mode);
      // Each problem found becomes its own line under the level, headed by the label of the mode
      // it concerns.
      for (const std::string& why :
           meriwen::winnabilityProblems(levels[static_cast<size_t>(level - 1)], m)) {
        run.doubts[level].push_back(std::string(bot::modeLabel(mode)) + ": " + why);
      }
    }
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::ofstream(o.out / "wins.txt") << bot::tableText(run);
  std::ofstream(o.out / "wins.json") << bot::tableJson(run);
  std::printf("%s", bot::summaryText(run).c_str());
  std::printf("table: %s, %s (%.0f s on %d workers)\n", (o.out / "wins.txt").c_str(),
              (o.out / "wins.json").c_str(), run.wallSeconds, o.jobs);
  if (sh.unrepeatable.load() > 0) {
    std::fprintf(stderr, "meriwen_bot: %ld games did not play the same with the same seed\n",
                 sh.unrepeatable.load());
    ok = false;
  }
  if (o.requireWin && !none.empty()) {
    std::fprintf(stderr, "meriwen_bot: %zu levels were won in no mode\n", none.size());
    ok = false;
  }
  // Status 1 means the games were run but something above failed; bad arguments and failed
  // preparations have already returned 2.
  return ok ? 0 : 1;
}
