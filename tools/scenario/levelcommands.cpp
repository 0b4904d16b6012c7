// Scenario commands that drive a level directly: starting it, laying a board, swiping a piece
// and waiting for the board to settle; and the level's part of `dump`.
#include "tools/scenario/levelcommands.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/gameconfig.h"
#include "app/levels.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "tools/scenario/boardtokens.h"
#include "tools/scenario/driver.h"
#include "tools/scenario/invariants.h"

namespace scenario {

using meriwen::Cell;
using meriwen::Level;

// The refill counters are compared, not tested for zero: with cascadecount 3 and cascadedone 2 one
// refill is still due, so the board is not settled even when the flow is idle. Both the wait in
// `settle` and the gate of `setboard` rest on this answer, so a condition added here makes the one
// wait longer and the other refuse more.
bool boardSettled(const Level& lv) {
  const auto& s = lv.board.levelstatus;
  // The encore of a won level fires the specials left, pass after pass, until the completed
  // panel comes: a pass is pending all along, even while the board looks idle between them.
  return lv.flow.idle() && !s.swapping && !s.gotmatch && !s.cascading &&
         s.cascadedone >= s.cascadecount && s.status != meriwen::Status::encore;
}

namespace {

// Answers in the convention of these commands, where "" means success and other text is the reason
// for failing. Callers test `loaded` themselves before returning this, so the "" branch does not
// reach them as a false success.
std::string needLevel(const Level& lv) {
  return lv.loaded ? "" : "no level is running (use start MODE LEVEL first)";
}

// Why the board is not settled, or "": a board laid over a move still running would leave
// the move's animations reporting to a board that no longer has it.
std::string unsettled(const Level& lv) {
  const auto& s = lv.board.levelstatus;
  if (boardSettled(lv)) return "";
  if (s.swapping) return "a swap is still running";
  // Asked before the general answer below, since the encore alone can keep an otherwise idle board
  // from being settled.
  if (s.status == meriwen::Status::encore) return "the won level's encore is still running";
  // The catch-all for what is left of boardSettled's conditions: a busy flow, a match, a cascade
  // or refills still due. It must stay unconditional, or an unsettled board could yield "" and
  // pass for a settled one.
  return "the board is still moving";
}

}  // namespace

// Polls the level between fixed steps of the runtime, so the wait is counted in frames of game
// time and not by the clock. With the frame run up front it takes at most 3601 frames. `loaded` is
// read again on each pass because a frame can end the level.
std::string settle(meriwen::Game& game, const std::function<bool()>& eachFrame) {
  const Level& lv = *game.level;
  if (!lv.loaded) return needLevel(lv);
  // One frame first: what the last command started begins to move.
  auto frame = [&] {
    game.rt.advance(plat::Runtime::kFrameMs);
    // An empty std::function throws when called, so its presence is tested first; without one the
    // wait runs on to its end.
    return !eachFrame || eachFrame();
  };
  if (!frame()) return "stopped";
  // The board is asked before a frame is run, so one that is settled after the first frame costs
  // no further frames.
  for (int i = 0; i < kSettleFrames && lv.loaded && !boardSettled(lv); ++i) {
    if (!frame()) return "stopped";
  }
  // A panel's button (the options panel's back key, say) may leave the level meanwhile.
  if (!lv.loaded) return "the level was left while its board settled";
  // The loop ends on a settled board or on a spent budget, so the board is asked once more: one
  // that came to rest in the very last frame still counts as settled.
  if (!boardSettled(lv)) return "the board did not settle within 60 s";
  return "";
}

namespace {

// Where a token stands: its row of the block (and line of the script), its cell and column.
std::string where(const std::vector<int>& lines, int row, int col, int rows) {
  // `lines` may be empty or shorter than the rows, as when applyBoard is called without it; the
  // line number is then left out of the message.
  const size_t r = static_cast<size_t>(row - 1);
  // Script rows count from the top, but cells are numbered up a column from its bottom, column
  // after column. On 9 rows, row 1 of column 2 is cell 1 * 9 + 9 = 18 and row 9 of that column is
  // cell 10.
  const int cell = (col - 1) * rows + (rows - row + 1);
  return "setboard row " + std::to_string(row) +
         (r < lines.size() ? " (line " + std::to_string(lines[r]) + ")" : "") + ", cell " +
         std::to_string(cell) + " (column " + std::to_string(col) + ")";
}

}  // namespace

// Works on the text and the given size alone, without a level, so `setboard` can use it before
// anything runs and applyBoard again on the live board. After an error `out` holds the cells read
// so far, so use it only when "" comes back.
std::string readBoard(const std::vector<std::string>& rowsText, const std::vector<int>& lines,
                      int cols, int rows, LaidBoard& out) {
  out.clear();
  // This must come first: the loop below indexes rowsText by row number and relies on there being
  // exactly `rows` of them.
  if (static_cast<int>(rowsText.size()) != rows) {
    return "setboard takes " + std::to_string(rows) + " rows, got " +
           std::to_string(rowsText.size());
  }
  for (int r = 1; r <= rows; ++r) {
    std::istringstream in(rowsText[static_cast<size_t>(r - 1)]);
    std::string tok;
    int c = 0;
    while (in >> tok) {
      ++c;
      // One token too many is enough to refuse the row, and it is not parsed. With 9 columns and
      // 12 tokens, c stops at 10 and the message says "more than 9"; a short row reports its exact
      // count instead.
      if (c > cols) break;
      meriwen::LaidCell laid;
      std::string why;
      if (!parseToken(tok, laid, why)) {
        return where(lines, r, c, rows) + ": " + Driver::quoted(tok) + ": " + why;
      }
      // The same numbering as in `where`, so the cell named in a message is the cell that would be
      // laid.
      out.push_back({(c - 1) * rows + (rows - r + 1), laid});
    }
    if (c != cols) {
      const size_t i = static_cast<size_t>(r - 1);
      return "setboard row " + std::to_string(r) +
             (i < lines.size() ? " (line " + std::to_string(lines[i]) + ")" : "") + " has " +
             (c > cols ? "more than " + std::to_string(cols) : std::to_string(c)) +
             " tokens, the board has " + std::to_string(cols) + " columns";
    }
  }
  return "";
}

// Works in two stages: the text is read against this level's own size, then the cells are checked
// against its holes and against each other. The level is touched by the one call at the end, so
// each refusal leaves it as it was. Whether the board is at rest is not asked here; a caller must
// see to that, as `setboard` does.
std::string applyBoard(Level& lv, const std::vector<std::string>& rowsText,
                       const std::vector<int>& lines) {
  if (!lv.loaded) return needLevel(lv);
  LaidBoard laid;
  if (std::string why = readBoard(rowsText, lines, lv.board.cols, lv.board.rows, laid);
      !why.empty()) {
    return why;
  }
  // Check every cell before changing any.
  auto at = [&](int n) {
    // Turns a cell number back into the script's row, which counts from the top: on 9 rows, board
    // row 1 is script row 9 and board row 9 is script row 1.
    return where(lines, lv.board.rows - lv.board.rowOf(n) + 1, lv.board.columnOf(n), lv.board.rows);
  };
  // Cell numbers start at 1, so 0 can stand for "none seen yet".
  int keyhole = 0, star = 0, key = 0;
  for (const auto& [n, l] : laid) {
    const bool hole = lv.board.cell(n).isBlackhole;
    const bool wantsHole = l.content.ctypeid == meriwen::Kind::hole;
    // Compared both ways, because the shape of the board belongs to the level: a script can
    // neither fill a hole nor make one.
    if (hole != wantsHole) {
      return at(n) +
             (hole ? ": the cell is a hole, write -" : ": the cell is no hole, - keeps holes only");
    }
    if (l.content.iskeyhole != meriwen::Kind::none) {
      if (keyhole)
        return at(n) + ": a second keyhole (the first is cell " + std::to_string(keyhole) +
               "); a level has one";
      keyhole = n;
    }
    if (l.content.special == meriwen::Special::star) {
      if (star)
        return at(n) + ": a second star candy (the first is cell " + std::to_string(star) +
               "); one keyhole gives one";
      star = n;
    }
    // Several keys are allowed; the first in reading order is kept just to have a cell to name in
    // the messages below.
    if (l.content.iskey && !key) key = n;
  }
  if (keyhole && star) {
    // Points at the higher cell number of the two: with the keyhole in cell 12 and the star in
    // cell 40, the message names cell 40.
    return at(std::max(keyhole, star)) + ": a keyhole (cell " + std::to_string(keyhole) +
           ") and a star candy (cell " + std::to_string(star) +
           "): the keyhole opens into the star candy, so a board holds one or the other";
  }
  // Must stand before the test for a missing keyhole. A star here implies that there is no
  // keyhole, so the later test would also fire and give the less exact reason.
  if (key && star) {
    return at(key) + ": a key beside the star candy (cell " + std::to_string(star) +
           "): the keyhole opened when its last key went";
  }
  if (key && !keyhole) return at(key) + ": a key (K) needs a keyhole (X) to go to";
  if (keyhole && !key) return at(keyhole) + ": the keyhole needs at least one key (K) to open";
  // The holes were needed for the comparison above and now match the level's own, so they are
  // dropped and layboard gets just the cells that hold something.
  std::erase_if(laid,
                [](const auto& c) { return c.second.content.ctypeid == meriwen::Kind::hole; });
  lv.layboard(laid);
  return "";
}

std::vector<std::string> layoutRows(const Level& lv) {
  std::vector<std::string> out;
  // Board rows count from the bottom, so going down from the highest gives the top row first, in
  // the row order and spacing that readBoard takes.
  for (int row = lv.board.rows; row >= 1; --row) {
    std::string line;
    for (int col = 1; col <= lv.board.cols; ++col) {
      if (col > 1) line += ' ';
      line += formatToken(lv.board.laidcell(lv.board.cellAt(col, row)));
    }
    out.push_back(line);
  }
  return out;
}

// Commands come with up to two functions: one that judges the arguments as text, and one that acts
// on the game. The acting ones hold the game and its level by reference, so both must outlive the
// driver's use of them, and the game must keep this same Level object. They share one Invariants
// with the caller, which is how a swipe, a settle and a check come to know of each other.
std::shared_ptr<Invariants> addLevelCommands(meriwen::Game& game, Driver& driver) {
  Level& lv = *game.level;
  auto checks = std::make_shared<Invariants>(game);
  driver.addCommand(
      "start",
      CommandSpec{2, 2, 0,
                  [](const Command& c) -> std::string {
                    // The length is tested first, so an empty argument is not indexed and "12" is
                    // not taken for mode 1. The mode stays text, as jumpstart takes it.
                    if (c.args[0].size() != 1 || c.args[0][0] < '1' || c.args[0][0] > '5') {
                      return "start needs a mode 1 to 5, not " + Driver::quoted(c.args[0]);
                    }
                    long id;
                    // Just the lower bound is judged here; the upper one depends on the catalogue
                    // and is left to the run below.
                    if (!Driver::toInt(c.args[1], id) || id < 1) {
                      return "start needs a level number, not " + Driver::quoted(c.args[1]);
                    }
                    return "";
                  },
                  [&game, &lv, checks](const Command& c) -> std::string {
                    long id = 0;
                    Driver::toInt(c.args[1], id);
                    // Compared as a long before the cast to int, so a huge number is refused here
                    // and cannot wrap round to some existing level.
                    if (id > static_cast<long>(game.levels->size()) ||
                        !game.levels->get(static_cast<int>(id))) {
                      return "there is no level " + Driver::quoted(c.args[1]) +
                             " (the catalogue has " + std::to_string(game.levels->size()) + ")";
                    }
                    game.skipSplash();
                    lv.jumpstart(c.args[0], static_cast<int>(id));
                    // Told before `loaded` is looked at, so the invariants hear of a start that
                    // failed as well.
                    checks->restarted();
                    return lv.loaded ? "" : "the level could not be started";
                  }});
  driver.addCommand("setboard", CommandSpec{0, 0, meriwen::kBoardRows,
                                            [](const Command& c) {
                                              // Every token is read before anything runs (the board
                                              // is the catalogue's).
                                              LaidBoard laid;
                                              // The cells read here are thrown away; this pass
                                              // serves to report a bad token or size early. What
                                              // needs the level, such as its holes, waits for
                                              // applyBoard, which reads the rows again.
                                              return readBoard(c.block, c.blockLine,
                                                               meriwen::kBoardCols,
                                                               meriwen::kBoardRows, laid);
                                            },
                                            [&lv](const Command& c) -> std::string {
                                              if (!lv.loaded) return needLevel(lv);
                                              if (std::string why = unsettled(lv); !why.empty()) {
                                                return "setboard needs a settled board: " + why +
                                                       " (settle first)";
                                              }
                                              return applyBoard(lv, c.block, c.blockLine);
                                            }});
  driver.addCommand(
      "swipe",
      CommandSpec{2, 2, 0,
                  [](const Command& c) -> std::string {
                    long n;
                    // Tests that the text is a number and no more, since the size of the board is
                    // known once a level runs.
                    if (!Driver::toInt(c.args[0], n)) {
                      return "swipe needs a cell number, not " + Driver::quoted(c.args[0]);
                    }
                    const std::string& d = c.args[1];
                    if (d != "left" && d != "right" && d != "up" && d != "down") {
                      return "swipe needs a direction left, right, up or down, not " +
                             Driver::quoted(d);
                    }
                    return "";
                  },
                  [&game, &lv, checks](const Command& c) -> std::string {
                    if (!lv.loaded) return needLevel(lv);
                    int n = 0;
                    // The range comes first, so validCell is asked just about numbers within the
                    // grid: on 9 by 9 cells, 82 stops at the range.
                    if (!Driver::toIntIn(c.args[0], 1, lv.board.rows * lv.board.cols, n) ||
                        !lv.board.validCell(n)) {
                      return "there is no cell " + Driver::quoted(c.args[0]);
                    }
                    if (game.beforePlay()) {
                      return "swipe before play: the objectives panel is still up (play first)";
                    }
                    const auto& piece = lv.candy(n);
                    if (!piece) return "cell " + c.args[0] + " holds no piece";
                    // The piece's own origin, converted to the content coordinates in which the
                    // touches are given.
                    const plat::Point p = piece->localToContent(0, 0);
                    const std::string& d = c.args[1];
                    const double dx = d == "left" ? -40 : d == "right" ? 40 : 0;
                    // y grows downwards, so "up" is negative: a piece at (100, 200) swiped up gets
                    // a touch that begins there and ends at (100, 160).
                    const double dy = d == "up" ? -40 : d == "down" ? 40 : 0;
                    // Read before the touches go in, because they may start a swap themselves;
                    // read afterwards, this swipe's own swap could pass for an earlier one.
                    const bool wasSwapping = lv.board.levelstatus.swapping;
                    game.rt.injectTouch(plat::TouchPhase::began, p.x, p.y);
                    game.rt.injectTouch(plat::TouchPhase::ended, p.x + dx, p.y + dy);
                    checks->swiped(wasSwapping);
                    // Success means that the touches were delivered, not that a swap came of them.
                    // No frame is run here; a `settle` after it does that.
                    return "";
                  }});
  driver.addCommand("settle", CommandSpec{0, 0, 0, nullptr, [&game, checks](const Command&) {
                                            checks->beginsettle();
                                            // The callback always answers true, so this command
                                            // ends on a settled board, a level left or the spent
                                            // budget, not with "stopped".
                                            const std::string why = settle(game, [&checks] {
                                              checks->frame();
                                              return true;
                                            });
                                            // Called on failure too, with false, so that a begun
                                            // settle is closed whatever its outcome.
                                            checks->endsettle(why.empty());
                                            return why;
                                          }});
  driver.addCommand(
      "play", CommandSpec{0, 0, 0, nullptr, [&game, &lv, checks](const Command&) -> std::string {
                            if (!lv.loaded) return needLevel(lv);
                            std::string why = game.playLevel();
                            // A refused `play` is not reported to the invariants.
                            if (why.empty()) checks->playing();
                            return why;
                          }});
  // The rules every settled board keeps; "quiet" once the board and its effects have come to
  // rest, when what the game holds must be back near a fresh board's.
  driver.addCommand("check", CommandSpec{0, 1, 0,
                                         [](const Command& c) -> std::string {
                                           if (!c.args.empty() && c.args[0] != "quiet") {
                                             return "check takes nothing or \"quiet\", not " +
                                                    Driver::quoted(c.args[0]);
                                           }
                                           return "";
                                         },
                                         [checks](const Command& c) -> std::string {
                                           // The argument check lets nothing but "quiet" through,
                                           // so the mere presence of an argument selects the quiet
                                           // check.
                                           const auto found = checks->check(!c.args.empty());
                                           if (found.empty()) return "";
                                           std::string why =
                                               "the board broke " + std::to_string(found.size()) +
                                               (found.size() == 1 ? " rule: " : " rules: ");
                                           // The message counts all broken rules but spells out
                                           // the first five: with 7 found it says "7 rules" and
                                           // lists 5.
                                           for (size_t i = 0; i < found.size() && i < 5; ++i) {
                                             why += (i ? "; " : "") + found[i].text();
                                           }
                                           return why;
                                         }});
  return checks;
}

namespace {

// Draws the board top row first with one character a cell and no separators, asking `at` for the
// character of a cell number.
std::vector<std::string> grid(const Level& lv, const std::function<char(int)>& at) {
  std::vector<std::string> out;
  for (int row = lv.board.rows; row >= 1; --row) {
    std::string line;
    for (int col = 1; col <= lv.board.cols; ++col) line.push_back(at(lv.board.cellAt(col, row)));
    out.push_back(line);
  }
  return out;
}

}  // namespace

// Leaves `j` untouched when no level is loaded, so a reader must allow for all these keys being
// absent. The status is gathered in an object of its own and then copied flat into `j`, beside the
// grids, the lists and the panels' part.
void dumpLevel(const Level& lv, nlohmann::json& j) {
  if (!lv.loaded) return;
  const auto& s = lv.board.levelstatus;
  nlohmann::json st;
  st["levelmode"] = s.levelmode;
  st["levelmodelabel"] = s.levelmodelabel;
  st["levelid"] = s.levelid;
  st["levelcaption"] = s.levelcaption;
  st["status"] = meriwen::text(s.status);
  st["swapping"] = s.swapping;
  // The count is optional: without a value the key is left out, which is not the same as 0.
  if (s.swapcount) st["swapcount"] = *s.swapcount;
  st["cascading"] = s.cascading;
  st["cascadecount"] = s.cascadecount;
  st["cascadedone"] = s.cascadedone;
  st["nocurrentmove"] = s.nocurrentmove;
  st["lastdirection"] = meriwen::text(s.lastdirection);
  st["animationcount"] = s.animationcount;
  st["cascaders"] = s.cascaders;
  st["moves"] = s.moves;
  st["score"] = s.score;
  st["scorebuffer"] = s.scorebuffer;
  st["endwatchscore"] = s.endwatchscore;
  st["hasmovesleft"] = s.hasmovesleft;
  st["hastimer"] = s.hastimer;
  st["hasscorecap"] = s.hasscorecap;
  st["ingdone"] = s.ingdone;
  st["jellynumber"] = s.jellynumber;
  st["jellycount"] = s.jellycount;
  st["netcount"] = s.netcount;
  st["wormnumber"] = s.wormnumber;
  st["wormcount"] = s.wormcount;
  st["keycount"] = s.keycount;
  st["keyholecount"] = s.keyholecount;
  st["bearnumber"] = s.bearnumber;
  st["bearcount"] = s.bearcount;
  st["eggcount"] = s.eggcount;
  st["wormmax"] = s.wormmax;
  // These keys are absent unless `complete` is set, so a reader must not take a missing one for
  // zero or false.
  if (s.complete) {
    st["gotmatch"] = s.gotmatch;
    st["cancascade"] = s.cancascade;
    st["matchpitch"] = s.matchpitch;
    st["elapsed"] = s.elapsed;
    st["currentkeyholeidx"] = s.currentkeyholeidx;
    st["wrapcount"] = s.wrapcount;
    st["wrapmax"] = s.wrapmax;
    st["matchsound"] = s.matchsound;
    st["matchsoundmax"] = s.matchsoundmax;
    st["jellysound"] = s.jellysound;
    st["jellysoundmax"] = s.jellysoundmax;
    st["pulpalpha"] = s.pulpalpha;
  }
  // The copy replaces keys of the same name already in `j`, and what is written after it can
  // replace these in turn.
  for (auto& [k, v] : st.items()) j[k] = v;
  j["movesleft"] = lv.board.def.movesleft;
  j["expires"] = lv.board.def.expires;
  j["scorecap"] = lv.board.def.scorecap;
  j["board"] = grid(lv, [&](int n) { return meriwen::letter(lv.board.cell(n).ctypeid); });
  j["specials"] = grid(lv, [&](int n) { return meriwen::letter(lv.board.cell(n).special); });
  j["cellmarks"] = grid(lv, [&](int n) {
    // The marks are indexed by the cell number itself and may be fewer than the cells; a cell
    // beyond them shows as '.'.
    if (n >= static_cast<int>(lv.board.cellmarks.size())) return '.';
    return meriwen::letter(lv.board.cellmarks[static_cast<size_t>(n)]);
  });
  j["layout"] = layoutRows(lv);
  // The items a box or a bomb may turn into, each box's item, each bomb's seconds (and whether
  // its countdown runs).
  nlohmann::json items = nlohmann::json::array();
  for (const meriwen::Item item : lv.board.layout.mysteryitems)
    items.push_back(std::string(text(item)));
  j["mysteryitems"] = items;
  nlohmann::json boxes = nlohmann::json::array(), bombs = nlohmann::json::array();
  // Cells are numbered from 1, so slot 0 of the vector is passed over. The second bound keeps the
  // index inside the vector: 81 cells need a size of 82 to be listed in full.
  for (int n = 1; n <= lv.board.cellCount() && n < static_cast<int>(lv.board.cells.size()); ++n) {
    const meriwen::Piece& p = lv.board.cell(n).piece;
    // There is no `continue` here, so a piece that is both a box and a bomb appears in both lists.
    if (p.ismystery) boxes.push_back({{"cell", n}, {"item", std::string(text(p.theitem))}});
    if (!p.bomb) continue;
    const meriwen::CandyRef& picture = lv.candy(n);
    const bool counting =
        picture && picture->bombtimer && !lv.rt.timers.isPaused(picture->bombtimer);
    bombs.push_back({{"cell", n}, {"seconds", p.bombvalue}, {"counting", counting}});
  }
  j["boxes"] = boxes;
  j["bombs"] = bombs;
  j["hint"] = lv.hint;
  j["checkpending"] = lv.checkPending;
  // Every box the level has: its label (third child) and its value text (second child).
  nlohmann::json hud = nlohmann::json::object();
  for (size_t b = 0; b < lv.hud.boxes().size(); ++b) {
    const plat::GroupRef& box = lv.hud.boxes()[b];
    // The position in boxes() is cast to the Box that names the value, so the two must keep the
    // same order, or labels would be paired with the wrong values.
    auto value = lv.hud.value(static_cast<meriwen::Hud::Box>(b));
    if (!value) continue;
    // The cast gives null when the third child is not a bitmap text, and the box is then left out.
    if (auto label = std::dynamic_pointer_cast<plat::BitmapText>(box->child(2))) {
      // The label is the key, so of two boxes with the same label the later one remains.
      hud[label->text()] = value->text();
    }
  }
  j["hud"] = hud;
  lv.panels.dump(j);
}

}  // namespace scenario
