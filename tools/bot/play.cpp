// One game of the bot through the scenario driver.
#include "tools/bot/play.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/quickplay.h"
#include "levelui/level.h"
#include "tools/soak/session.h"

namespace bot {

using meriwen::Status;

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::won:
      return "won";
    case Outcome::outofswaps:
      return "out of swaps";
    case Outcome::outoftime:
      return "out of time";
    case Outcome::gaveup:
      return "gave up";
    case Outcome::stuck:
      return "stuck";
    case Outcome::fault:
      return "fault";
  }
  // The switch has no default, so a compiler can warn when an Outcome is added without a name;
  // only a value outside the enum gets this far.
  return "?";
}

// The score is compared first, then the cells in rising number from 1, and the first mismatch ends
// the search. Index 0 is never read, and the loop stops at the shorter of the two cell lists.
std::string difference(const meriwen::Board& game, const meriwen::Board& rules) {
  if (game.levelstatus.scorebuffer != rules.levelstatus.scorebuffer) {
    return "the score is " + std::to_string(game.levelstatus.scorebuffer) + ", the rules alone " +
           std::to_string(rules.levelstatus.scorebuffer);
  }
  for (int n = 1; n <= game.cellCount() && n < static_cast<int>(game.cells.size()) &&
                  n < static_cast<int>(rules.cells.size());
       ++n) {
    const meriwen::Cell &a = game.cell(n), &b = rules.cell(n);
    // The order of the tests decides which word is reported: a cell that differs in both its pulp
    // and its egg is reported as "pulp".
    const char* what = a.ctypeid != b.ctypeid                   ? "kind"
                       : a.special != b.special                 ? "power"
                       : a.pulp != b.pulp                       ? "pulp"
                       : a.eng != b.eng                         ? "carrot"
                       : a.piece.istwirl != b.piece.istwirl     ? "twirl"
                       : a.piece.isicing != b.piece.isicing     ? "icing"
                       : a.piece.islock != b.piece.islock       ? "net"
                       : a.piece.isworm != b.piece.isworm       ? "chick"
                       : a.piece.ismystery != b.piece.ismystery ? "mystery box"
                       : a.piece.iskey != b.piece.iskey         ? "key"
                       : a.iskeyhole != b.iskeyhole             ? "keyhole"
                       : a.piece.isbear != b.piece.isbear       ? "bunny"
                       : a.piece.isegg != b.piece.isegg         ? "egg"
                                                                : nullptr;
    if (what) return "cell " + std::to_string(n) + " differs in its " + what;
  }
  return "";
}

namespace {

// Reshuffles the game may need in a row before the bot calls the board stuck.
constexpr int kMostWaits = 4;

// Holds one playthrough: begin() starts the level, play() loops over choosing, predicting, swiping
// and settling, and end() fills in the closing figures. All three write into played_.
class Game {
 public:
  // The chooser's seed comes from the plan's seed alone, wrapping at 64 bits, so the same plan
  // gives it the same start. The multiplier is odd, so different seeds stay different; seed 0
  // gives 7.
  explicit Game(const GamePlan& plan)
      : plan_(plan),
        session_(plan.seed, docs_.path()),
        chooser_(plan.chooser, plan.seed * 0x2545F4914F6CDD1DULL + 7) {}

  Played play();

 private:
  // Runs one command and keeps it in the script; "" or the driver's reason.
  std::string exec(const std::string& line) {
    // Kept before it runs, so that a command that fails is in the script too.
    played_.script.push_back(line);
    return session_.run(line);
  }
  void note(const std::string& text) {
    // Replaces any earlier note and cuts the text at 159 characters. The "%s" keeps a percent sign
    // in the text from being read as a format.
    std::snprintf(played_.result.note, sizeof played_.result.note, "%s", text.c_str());
  }
  void look() {
    const Progress p = measure(session_.level().board);
    // On a tie the later board wins.
    if (p.fraction() >= played_.result.best.fraction()) played_.result.best = p;
  }
  bool fail(const std::string& why) {
    played_.result.outcome = Outcome::fault;
    note(why);
    return false;
  }
  bool begin();
  void end(double start);

  GamePlan plan_;
  // Must stay declared above session_: members are built in this order, and session_ takes its
  // path. The directory also outlives the session on the way out.
  soak::ScratchDir docs_{"meriwen-bot-"};
  soak::Session session_;
  Chooser chooser_;
  Played played_;
};

bool Game::begin() {
  const std::string level = std::to_string(plan_.mode) + " " + std::to_string(plan_.level);
  if (std::string why = exec("start " + level); !why.empty()) return fail(why);
  if (std::string why = exec("play"); !why.empty()) return fail(why);
  const meriwen::Level& lv = session_.level();
  if (!lv.loaded) return fail("the level did not start");
  GameResult& r = played_.result;
  r.movelimit = lv.board.levelstatus.hasmovesleft ? lv.board.def.movesleft : -1;
  r.timelimit = lv.board.levelstatus.hastimer ? lv.board.def.expires : -1;
  // An empty Progress has a fraction of 1, so without this first measure look() would turn down
  // every unfinished board.
  r.best = measure(lv.board);
  return true;
}

// Reads the score and what is left of the limits before the closing wait, so nothing that happens
// during it reaches the result. It is skipped when begin() fails.
void Game::end(double start) {
  const meriwen::Level& lv = session_.level();
  GameResult& r = played_.result;
  r.seconds = (session_.rt().now() - start) / 1000.0;
  r.movesleft = lv.board.levelstatus.hasmovesleft ? lv.board.def.movesleft : -1;
  r.timeleft = lv.board.levelstatus.hastimer ? lv.board.def.expires : -1;
  r.score = lv.board.levelstatus.scorebuffer;
  look();
  // The end panel comes in; the script ends on it.
  exec("wait 3000");
}

Played Game::play() {
  GameResult& r = played_.result;
  r.mode = plan_.mode;
  r.level = plan_.level;
  r.seed = plan_.seed;
  r.foresight = plan_.chooser.foresight;
  if (!begin()) return played_;
  const double start = session_.rt().now();
  const meriwen::Level& lv = session_.level();
  std::vector<int> refused;  // moves the game did not take on this board
  // Only a swipe that starts sets this back to zero.
  int waits = 0;
  for (;;) {
    const Status st = lv.board.levelstatus.status;
    if (st == Status::encore || st == Status::completed) {
      r.outcome = Outcome::won;
      break;
    }
    if (st == Status::gameover) {
      // A lost level with swaps still left, or with no swap limit, counts as out of time.
      const bool swaps = lv.board.levelstatus.hasmovesleft && lv.board.def.movesleft <= 0;
      r.outcome = swaps ? Outcome::outofswaps : Outcome::outoftime;
      break;
    }
    // Forty waits of 250 ms give the level 10 s of game time before this becomes a fault.
    if (st != Status::playing) {
      // A reshuffle runs: it ends by itself within about a second.
      if (++waits > 40) {
        fail("the level stayed \"" + std::string(meriwen::text(st)) + "\"");
        break;
      }
      if (std::string why = exec("wait 250"); !why.empty()) {
        fail(why);
        break;
      }
      continue;
    }
    // Tested after the end states, so a level won on the last permitted move is still won. Refused
    // swipes do not count towards the limit.
    if (r.moves >= plan_.maxMoves) {
      r.outcome = Outcome::gaveup;
      break;
    }
    const auto now = static_cast<uint64_t>(session_.rt().now() / 1000);
    const Chooser::Choice c = chooser_.choose(lv.board, now, refused);
    // Cells are numbered from 1, so 0 means no choice.
    if (!c.cell) {
      // No move: the game's possible-move check reshuffles the board after its delay.
      if (++waits > kMostWaits) {
        r.outcome = Outcome::stuck;
        note("no move on the board after " + std::to_string(kMostWaits) + " reshuffles");
        break;
      }
      if (std::string why = exec("wait 6000"); !why.empty()) {
        fail(why);
        break;
      }
      if (std::string why = exec("settle"); !why.empty()) {
        fail(why);
        break;
      }
      continue;
    }
    if (plan_.thinkMs > 0) {
      if (std::string why = exec("wait " + std::to_string(plan_.thinkMs)); !why.empty()) {
        fail(why);
        break;
      }
      // Game time ran on during the wait, so the level may have ended; the top of the loop then
      // sorts out how.
      if (lv.board.levelstatus.status != Status::playing) continue;
    }
    // What the rules alone make of the move from the board as it stands (its own random stream,
    // which the game's refills of this move draw from too).
    meriwen::Board predicted = lv.board;
    // Looked for before the swipe, since the move itself may clear a bomb.
    bool bombs = false;
    for (const meriwen::Cell& cell : lv.board.cells) bombs = bombs || cell.piece.bomb;
    {
      // Plays the move on the copy, before the swipe changes the real board. The clock stands
      // still at the second the chooser was given.
      meriwen::QuickPlay q(predicted);
      q.clock = [now] { return now; };
      q.move(c.cell, c.dir);
    }
    const std::string swipe =
        "swipe " + std::to_string(c.cell) + " " + std::string(meriwen::text(c.dir));
    if (std::string why = exec(swipe); !why.empty()) {
      fail(why);
      break;
    }
    if (!lv.board.levelstatus.swapping) {
      // The rules alone let the move stand but the game's touch did not start it.
      ++r.refused;
      // One number per cell and direction: cell 12 with direction value 2 gives 50. It stays
      // unique only while direction values run from 0 to 3.
      refused.push_back(c.cell * 4 + static_cast<int>(c.dir));
      continue;
    }
    refused.clear();
    waits = 0;
    // Counted before settling, so a failure message names the move that caused it.
    ++r.moves;
    if (std::string why = exec("settle"); !why.empty()) {
      fail("move " + std::to_string(r.moves) + " (" + swipe + "): " + why);
      break;
    }
    look();
    // The board the game settled on is the one the rules alone reach, unless the level ended
    // or a bomb, which counts on the game's clock, stood on the board.
    if (lv.board.levelstatus.status == Status::playing &&
        predicted.levelstatus.status == Status::playing && !bombs && r.divergence[0] == '\0') {
      // A difference is recorded but does not stop the game. Only the first is kept, and each
      // prediction starts afresh from the game's own board.
      const std::string d = difference(lv.board, predicted);
      if (!d.empty()) {
        std::snprintf(r.divergence, sizeof r.divergence, "move %d (%s): %s", r.moves, swipe.c_str(),
                      d.c_str());
      }
    }
  }
  // A reason already noted, such as a fault, takes precedence over this count.
  if (r.refused > 0 && r.note[0] == '\0') {
    note(std::to_string(r.refused) + " chosen swipes did not start in the game");
  }
  end(start);
  return played_;
}

}  // namespace

Played playgame(const GamePlan& plan) {
  Game game(plan);
  return game.play();
}

// The heading lines start with "#", and the seconds lose their fraction: 93.7 is written as 93.
std::string scriptFile(const GamePlan& plan, const Played& played) {
  const GameResult& r = played.result;
  std::ostringstream out;
  out << "# MERIWEN bot: level " << r.level << " in mode " << r.mode << ", seed " << r.seed
      << (r.foresight ? " (with foresight)" : "") << ": " << outcomeName(r.outcome) << " after "
      << r.moves << " moves, " << static_cast<long>(r.seconds) << " s of play; " << r.best.text()
      << (r.note[0] ? std::string("; ") + r.note : std::string()) << "\n"
      << "# meriwen --headless --seed " << plan.seed
      << " --documents \"$(mktemp -d)\" --script THIS_FILE\n";
  for (const std::string& line : played.script) out << line << "\n";
  // Added to the file only; played.script does not hold it.
  out << "dump\n";
  return out.str();
}

}  // namespace bot
