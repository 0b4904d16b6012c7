// A simulated game played through the real game and compared move by move.
#include "tools/sim/verify.h"

#include <cstdio>
#include <sstream>

#include "engine/quickplay.h"
#include "levelui/level.h"
#include "tools/scenario/replayfile.h"
#include "tools/soak/session.h"

namespace sim {

using meriwen::Status;

namespace {

constexpr int kMostWaits = 4;

// Plays one plan through a headless session and gathers the result in `out_`. play() starts the
// level and loops: it reads the status, asks the bot for a swipe and hands it to move(), which
// sends it to the game, waits for the board to settle and has the rules alone play the same swipe.
// Inputs go through exec(), which builds the replay as they run. play() comes before result() is
// read.
class Check {
 public:
  explicit Check(const GamePlan& plan)
      : plan_(plan),
        session_(plan.seed, docs_.path()),
        player_(bot::makeBot(plan.bot, plan.options, botSeed(plan.seed))) {}

  void play();
  Verified& result() { return out_; }

 private:
  // Runs a driver command; an input is kept for the replay with the frame it came at (the
  // commands that only let time pass are not: the next input's frame says how long).
  std::string exec(const std::string& line) {
    const bool passes = line.rfind("wait ", 0) == 0 || line == "settle";
    if (!passes) {
      // The frame is read before the command runs, since running it may move the clock on.
      out_.replay.push_back("at " + std::to_string(session_.rt().clock.frame()));
      out_.replay.push_back(line);
    }
    return session_.run(line);
  }
  void note(const std::string& text) {
    // The first note stays and later ones are dropped; a text over 127 characters is cut to fit.
    if (out_.outcome.note[0] == '\0') {
      std::snprintf(out_.outcome.note, sizeof out_.outcome.note, "%s", text.c_str());
    }
  }
  bool fail(const std::string& why) {
    out_.outcome.outcome = bot::Outcome::fault;
    // Emptied first so that the reason for stopping replaces a divergence noted earlier, which
    // note() would otherwise keep.
    out_.outcome.note[0] = '\0';
    note(why);
    return false;
  }
  // One move: false when the game stopped.
  bool move(const meriwen::Board::Swipe& s, std::vector<int>& refused);

  GamePlan plan_;
  // Declared ahead of `session_`: the folder must exist before the session is built on it, and is
  // removed only after the session is gone.
  soak::ScratchDir docs_{"meriwen-sim-"};
  soak::Session session_;
  std::unique_ptr<bot::Bot> player_;
  Verified out_;
};

bool Check::move(const meriwen::Board::Swipe& s, std::vector<int>& refused) {
  VerifyOutcome& r = out_.outcome;
  const meriwen::Level& lv = session_.level();
  meriwen::Board before = lv.board;
  bool bombs = false;
  for (const meriwen::Cell& cell : lv.board.cells) bombs = bombs || cell.piece.bomb;
  const std::string swipe =
      "swipe " + std::to_string(s.cell) + " " + std::string(meriwen::text(s.dir));
  if (std::string why = exec(swipe); !why.empty()) return fail(why);
  // No swap began. The swipe is kept as one number for the bot's next choice: cell 7 with
  // direction value 2 gives 7 * 4 + 2 = 30.
  if (!lv.board.levelstatus.swapping) {
    refused.push_back(s.cell * 4 + static_cast<int>(s.dir));
    return true;
  }
  refused.clear();
  ++r.swaps;
  const double start = session_.rt().now();
  if (std::string why = exec("settle"); !why.empty()) {
    return fail("move " + std::to_string(r.swaps) + " (" + swipe + "): " + why);
  }
  r.longestSettleMs = std::max(r.longestSettleMs, static_cast<long>(session_.rt().now() - start));
  // The rules alone from the same board, reading the second the game's praise read. A level
  // that ended has its encore timed by the picture, and a bomb counts on the game's clock.
  meriwen::QuickPlay q(before);
  q.clock = [&lv] { return lv.board.lastpraise; };
  // From here on `before` is read as the rules' result, no longer as the board before the move.
  q.move(s.cell, s.dir);
  if (lv.board.levelstatus.status != Status::playing ||
      before.levelstatus.status != Status::playing || bombs) {
    return true;
  }
  ++r.compared;
  const std::string d = bot::difference(lv.board, before);
  if (d.empty()) {
    ++r.agreed;
  } else if (r.firstDivergence == 0) {
    // Moves count from 1, which leaves 0 to mean none. Play goes on after a divergence: the next
    // move copies the real board afresh, so the difference is not carried into later comparisons.
    r.firstDivergence = r.swaps;
    note("move " + std::to_string(r.swaps) + " (" + swipe + "): " + d);
  }
  return true;
}

void Check::play() {
  VerifyOutcome& r = out_.outcome;
  const std::string level = std::to_string(plan_.mode) + " " + std::to_string(plan_.level);
  if (std::string why = exec("start " + level); !why.empty()) {
    fail(why);
    return;
  }
  if (std::string why = exec("play"); !why.empty()) {
    fail(why);
    return;
  }
  const meriwen::Level& lv = session_.level();
  if (!lv.loaded) {
    fail("the level did not start");
    return;
  }
  const double start = session_.rt().now();
  std::vector<int> refused;
  int waits = 0;
  for (;;) {
    const Status st = lv.board.levelstatus.status;
    // An encore is already a win, so the loop does not wait for it to finish.
    if (st == Status::encore || st == Status::completed) {
      r.outcome = bot::Outcome::won;
      break;
    }
    if (st == Status::gameover) {
      // A level limited by swaps that has none left ended for that reason; any other game over is
      // put down to time.
      const bool swaps = lv.board.levelstatus.hasmovesleft && lv.board.def.movesleft <= 0;
      r.outcome = swaps ? bot::Outcome::outofswaps : bot::Outcome::outoftime;
      break;
    }
    if (st != Status::playing) {
      // A reshuffle runs: it ends by itself within about a second.
      if (++waits > 40) {
        fail("the level stayed \"" + std::string(meriwen::text(st)) + "\"");
        return;
      }
      if (std::string why = exec("wait 250"); !why.empty()) {
        fail(why);
        return;
      }
      continue;
    }
    if (r.swaps >= plan_.maxMoves) {
      r.outcome = bot::Outcome::gaveup;
      break;
    }
    const auto now = static_cast<uint64_t>(session_.rt().now() / 1000);
    const meriwen::Board::Swipe s = player_->choose(lv.board, now, refused);
    // Cell 0 means the bot found nothing; 16 refusals in a row count the same. The long wait gives
    // the game time to reshuffle, and the old refusals are forgotten with it.
    if (!s.cell || refused.size() >= 16) {
      if (++waits > kMostWaits) {
        r.outcome = bot::Outcome::stuck;
        break;
      }
      refused.clear();
      if (std::string why = exec("wait 6000"); !why.empty()) {
        fail(why);
        return;
      }
      if (std::string why = exec("settle"); !why.empty()) {
        fail(why);
        return;
      }
      continue;
    }
    if (plan_.thinkMs > 0) {
      if (std::string why = exec("wait " + std::to_string(plan_.thinkMs)); !why.empty()) {
        {
          fail(why);
          return;
        }
      }
      // The clock ran while the bot thought and the level may have ended, so the chosen swipe is
      // dropped and the head of the loop sorts out the ending.
      if (lv.board.levelstatus.status != Status::playing) continue;
    }
    waits = 0;
    if (!move(s, refused)) return;
  }
  r.playMs = static_cast<long>(session_.rt().now() - start);
  // The end panel comes in (a won level's tally with it); the replay ends on it.
  exec("wait 3000");
  r.score = lv.board.levelstatus.scorebuffer;
  out_.replay.push_back("at " + std::to_string(session_.rt().clock.frame()));
  // printed() holds every dump of the session, so only what comes after the old length is taken.
  // The dump goes past exec() to stay out of the replay.
  const size_t before = session_.printed().size();
  session_.run("dump");
  out_.dump = session_.printed().substr(before);
}

}  // namespace

Verified verifyGame(const GamePlan& plan) {
  Check check(plan);
  check.play();
  return std::move(check.result());
}

std::string verifiedReplay(const GamePlan& plan, const Verified& v) {
  const VerifyOutcome& r = v.outcome;
  std::ostringstream out;
  out << scenario::kReplayMagic << plan.seed << "\n"
      << "# MERIWEN simulator: level " << plan.level << " in mode " << plan.mode << ", bot "
      << bot::botName(plan.bot) << ": " << bot::outcomeName(r.outcome) << " after " << r.swaps
      << " moves, score " << r.score << "; " << r.agreed << " of " << r.compared
      << " moves as the rules alone play them"
      << (r.note[0] ? std::string("; ") + r.note : std::string()) << "\n"
      << "# meriwen --replay THIS_FILE (in the window), or headless:\n"
      << "# meriwen --headless --replay THIS_FILE --script - (then more commands, e.g. dump)\n";
  // Each input already follows its `at` line, so the list is written in the order it was kept.
  for (const std::string& line : v.replay) out << line << "\n";
  return out.str();
}

}  // namespace sim
