// The soak program: plays runs of real moves over every level and mode, one game per worker
// process (one a core by default), with a progress line, and writes a cut-down reproduction
// script for every failure it finds.
//
//   meriwen_soak [--moves N] [--jobs J] [--moves-per-run M] [--seed S] [--out DIR] [--quiet]
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tools/soak/soak.h"

namespace {

// These values hold where no option overrides them. A jobs of 0 means one worker a core and is
// settled in main(); it cannot be asked for, as --jobs takes 1 to 1024.
struct Options {
  long moves = 1000000;
  int jobs = 0;
  int movesPerRun = 250;
  uint64_t seed = 1;
  std::filesystem::path out = "build/soak";
  bool quiet = false;
};

// What the workers share with the parent: counters in memory mapped before the fork.
struct Shared {
  // The next run to hand out. It ends above the number of runs, since each worker draws one index
  // too many before it stops.
  std::atomic<long> nextRun{0};
  std::atomic<long> runsDone{0};
  std::atomic<long> moves{0};
  std::atomic<long> swipes{0};
  std::atomic<long> restarts{0};
  std::atomic<long> violations{0};
  std::atomic<long> longestSettleMs{0};
  std::atomic<long> longestSettleRun{-1};
  std::atomic<long> longestWaitMs{0};
  std::atomic<long> longestSettlePasses{0};
  std::atomic<long> mostPasses{0};
};

// Lifts v to x unless it is that high already. A failed exchange loads the current value into cur,
// so the loop tests again against what another process has just stored: raising 40 to 70 while a
// second worker stores 90 leaves 90.
void raise(std::atomic<long>& v, long x) {
  long cur = v.load();
  while (x > cur && !v.compare_exchange_weak(cur, x)) {
  }
}

void usage() {
  std::fprintf(stderr,
               "usage: meriwen_soak [--moves N] [--jobs J] [--moves-per-run M] [--seed S]"
               " [--out DIR] [--quiet]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Reads the value after the option and moves i onto it. A missing value, trailing characters
    // as in 12x, or a number outside lo to hi gives false. The name in a matches no other option,
    // so parse() then falls to the error branch, which prints the name and not the value.
    auto number = [&](long lo, long hi, long& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < lo || v > hi) return false;
      out = v;
      return true;
    };
    long v = 0;
    if (a == "--moves" && number(1, 1000000000, v)) {
      o.moves = v;
    } else if (a == "--jobs" && number(1, 1024, v)) {
      o.jobs = static_cast<int>(v);
    } else if (a == "--moves-per-run" && number(1, 100000, v)) {
      o.movesPerRun = static_cast<int>(v);
    } else if (a == "--seed" && number(0, 1L << 62, v)) {
      o.seed = static_cast<uint64_t>(v);
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      std::fprintf(stderr, "meriwen_soak: \"%s\" is not an option or lacks a good value\n",
                   a.c_str());
      return false;
    }
  }
  return true;
}

// One worker: takes runs until none are left.
void work(const Options& o, long runs, Shared& sh, int worker) {
  // fetch_add gives each index to one worker, and the plan follows from the index, the seed and
  // the moves per run alone, so the number of workers does not change which runs are planned.
  for (long i = sh.nextRun.fetch_add(1); i < runs; i = sh.nextRun.fetch_add(1)) {
    const soak::RunPlan plan = soak::runPlan(i, o.seed, o.movesPerRun);
    const soak::RunResult r = soak::playRun(plan, [&sh] { sh.moves.fetch_add(1); });
    sh.swipes.fetch_add(r.swipes);
    sh.restarts.fetch_add(r.restarts);
    if (static_cast<long>(r.longestSettleMs) > sh.longestSettleMs.load()) {
      raise(sh.longestSettleMs, static_cast<long>(r.longestSettleMs));
      sh.longestSettleRun.store(i);
      sh.longestSettlePasses.store(r.longestSettlePasses);
      std::ofstream(o.out / "longest-settle.txt")
          << "# the longest settle so far: " << static_cast<long>(r.longestSettleMs) << " ms, run "
          << i << ", seed " << plan.seed << "\n"
          << soak::scriptText(r.longestSettle) << "dump\n";
    }
    raise(sh.longestWaitMs, static_cast<long>(r.longestWaitMs));
    raise(sh.mostPasses, r.mostPasses);
    if (r.failure) {
      sh.violations.fetch_add(1);
      // The replays made here do not add to sh.moves, because replay() has no callback.
      const soak::Failure cut = soak::minimise(plan.seed, *r.failure);
      const auto file = o.out / ("violation-run" + std::to_string(i) + ".txt");
      std::ofstream(file) << soak::reproduction(plan, cut);
      std::fprintf(stderr, "\nmeriwen_soak: run %ld (worker %d): %s\n  reproduction: %s\n", i,
                   worker, cut.what.c_str(), file.c_str());
    }
    // Counted last, so a run whose worker dies stays uncounted and main() ends with 1.
    sh.runsDone.fetch_add(1);
  }
}

// Works from the right, so an insertion does not shift the places still to come: 1234567 gets a
// comma at 4 (1234,567), then at 1 (1,234,567).
std::string thousands(long v) {
  std::string s = std::to_string(v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage();
    return 2;
  }
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of one.
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  // Clears the reproductions an earlier soak left in this folder. It has to come before the fork,
  // or it could delete what a worker has just written.
  for (const auto& e : std::filesystem::directory_iterator(o.out, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("violation-run", 0) == 0) std::filesystem::remove(e.path(), ec);
  }
  // Rounds up: 1001 moves at 250 a run make 5 runs.
  const long runs = (o.moves + o.movesPerRun - 1) / o.movesPerRun;

  // MAP_SHARED lets parent and children see the same counters; ordinary memory would be copied at
  // the fork, and each worker would count for itself.
  void* mem =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    std::perror("meriwen_soak: mmap");
    return 2;
  }
  Shared& sh = *new (mem) Shared();
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> workers;
  for (int w = 0; w < o.jobs; ++w) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("meriwen_soak: fork");
      break;
    }
    if (pid == 0) {
      work(o, runs, sh, w);
      // The child must end here, or it would go on to fork workers of its own and run the parent's
      // loop.
      std::exit(0);
    }
    workers.push_back(pid);
  }

  const bool tty = isatty(STDERR_FILENO);
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto line = [&] {
    const double s = std::max(elapsed(), 1e-3);
    const long m = sh.moves.load();
    std::fprintf(stderr,
                 "%ssoak: %s moves, %ld/%ld runs, %.0f moves/s (%.0f a core), longest settle %s "
                 "ms, %ld violations%s",
                 tty ? "\r" : "", thousands(m).c_str(), sh.runsDone.load(), runs, m / s,
                 m / s / o.jobs, thousands(sh.longestSettleMs.load()).c_str(), sh.violations.load(),
                 tty ? "   " : "\n");
    std::fflush(stderr);
  };
  size_t left = workers.size();
  bool crashed = false;
  int tick = 0;
  while (left > 0) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      --left;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        crashed = true;
        std::fprintf(stderr, "\nmeriwen_soak: a worker stopped abnormally (status %d)\n", status);
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A tick is 200 ms, so a terminal has its line rewritten about once a second and a log gets a
    // new one about every ten seconds.
    if (!o.quiet && (++tick % (tty ? 5 : 50)) == 0) line();
  }
  const double s = std::max(elapsed(), 1e-3);
  const long m = sh.moves.load();
  std::fprintf(stderr,
               "%ssoak finished in %.0f s: %s moves (%s swipes) in %ld runs with %s level starts "
               "on %d workers, %.0f moves/s (%.0f a core); longest settle %s ms of virtual time "
               "(run %ld, %ld passes), most passes in a move %ld, longest wait with nothing "
               "changing %s ms; %ld violations\n",
               tty && !o.quiet ? "\n" : "", s, thousands(m).c_str(),
               thousands(sh.swipes.load()).c_str(), sh.runsDone.load(),
               thousands(sh.restarts.load()).c_str(), o.jobs, m / s, m / s / o.jobs,
               thousands(sh.longestSettleMs.load()).c_str(), sh.longestSettleRun.load(),
               sh.longestSettlePasses.load(), sh.mostPasses.load(),
               thousands(sh.longestWaitMs.load()).c_str(), sh.violations.load());
  // Violations, a crashed worker or runs left undone give 1; the 2 returned above means bad
  // options or a failed mapping.
  if (sh.violations.load() > 0) {
    std::fprintf(stderr, "reproductions in %s\n", o.out.c_str());
    return 1;
  }
  return crashed || sh.runsDone.load() < runs ? 1 : 0;
}
