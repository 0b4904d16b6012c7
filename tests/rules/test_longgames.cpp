// Long games on the rules alone end where they always ended: every level of the shipped
// catalogue in every mode, played for a while by a player who mostly takes the first possible
// move and sometimes swipes at random (swaps back, refusals, combinations), with the level timer
// and the bombs ticking between moves. Everything the rules keep (every Cell and its piece, the
// marks, the status, the working copy's limits, the random stream) is folded into one hash per
// mode after every move. A change to how the rules run must leave these hashes as they are; a
// change to what the rules do records them again, and says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/board.h"
#include "engine/levelcatalogue.h"
#include "engine/quickplay.h"

using namespace meriwen;

namespace {

// FNV-1a over whole numbers.
struct Hash {
  uint64_t h = 0xcbf29ce484222325ULL;
  void add(int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ULL;
    }
  }
  template <class E>
  void code(E e) {
    add(static_cast<int64_t>(e));
  }
  void content(const CellContent& c) {
    code(c.ctypeid);
    code(c.special);
    add(c.eng);
    add(c.istwirl);
    add(c.isicing);
    add(c.islock);
    add(c.ismystery);
    add(c.isworm);
    add(c.isimmune);
    add(c.iskey);
    code(c.iskeyhole);
    add(c.isbear);
    add(c.isegg);
  }
  void board(const Board& b) {
    for (int n = 1; n <= b.cellCount(); ++n) {
      const Cell& c = b.cell(n);
      content(c);
      add(c.index);
      add(c.pulp);
      add(c.isBlackhole);
      add(c.has_left + 2 * c.has_right + 4 * c.has_down + 8 * c.has_up);
      add(c.canswipe_left + 2 * c.canswipe_right + 4 * c.canswipe_down + 8 * c.canswipe_up);
      add(c.currentmove);
      const Piece& p = c.piece;
      content(p);
      code(p.wastypeid);
      code(p.wasspecial);
      code(p.direction);
      add(p.index);
      code(p.outtype);
      add(p.procdel);
      add(p.bomb);
      add(p.bombvalue);
      code(p.theitem);
      code(b.mark(n));
    }
    const LevelStatus& s = b.levelstatus;
    code(s.status);
    add(s.swapping);
    add(s.swapcount.value_or(-1));
    add(s.cascading);
    add(s.cascadecount);
    add(s.cascadedone);
    add(s.gotmatch);
    add(s.cancascade);
    add(s.nocurrentmove);
    code(s.lastdirection);
    add(s.animationcount);
    add(s.cascaders);
    add(s.matchpitch);
    add(s.moves);
    add(s.elapsed);
    add(s.score);
    add(s.scorebuffer);
    add(s.endwatchscore);
    add(s.ingdone);
    add(s.jellynumber);
    add(s.jellycount);
    add(s.netcount);
    add(s.wormnumber);
    add(s.wormcount);
    add(s.keycount);
    add(s.keyholecount);
    add(s.currentkeyholeidx);
    add(s.bearnumber);
    add(s.bearcount);
    add(s.eggcount);
    add(s.wrapcount);
    add(s.matchsound);
    add(s.jellysound);
    add(b.def.movesleft);
    add(b.def.expires);
    add(b.def.netnumber);
    plat::Random stream = b.random;  // the stream's state, without drawing from the board's own
    add(static_cast<int64_t>(stream.next()));
  }
};

std::vector<LevelDef> shipped() {
  std::ifstream in(MERIWEN_ASSETS_DIR "/catalogue.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return loadCatalogue(text.str(), "catalogue.json").levels;
}

// Every level in `mode`, up to `moves` swipes each; the hash of every move's end.
uint64_t playMode(const std::vector<LevelDef>& levels, int mode, int moves) {
  Hash hash;
  for (size_t i = 0; i < levels.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    Board board(static_cast<uint64_t>(mode * 1000 + level));
    board.setup(std::to_string(mode), level, levels[i]);
    QuickPlay play(board);
    uint64_t second = 0;
    play.clock = [&second] { return second; };
    plat::Random player(static_cast<uint64_t>(level * 7 + mode));
    for (int m = 0; m < moves && board.levelstatus.status == Status::playing; ++m) {
      ++second;
      if (board.levelstatus.hastimer) board.ticktimer();
      for (int n = 1; n <= board.cellCount(); ++n) {
        if (board.cell(n).piece.bomb) board.tickbomb(n);
      }
      board.events.clear();
      if (board.levelstatus.status != Status::playing) break;
      QuickPlay::Result r = QuickPlay::Result::refused;
      if (player.random(1, 4) == 1) {
        const int n = static_cast<int>(player.random(1, board.cellCount()));
        r = play.move(n, static_cast<Dir>(player.random(0, 3)));
        hash.code(r);
      }
      if (r == QuickPlay::Result::refused) {
        const Board::Swipe s = board.findswipe();
        if (s.cell) {
          hash.code(play.move(s.cell, s.dir));
        } else {
          hash.add(play.check());
        }
      }
      hash.board(board);
    }
  }
  return hash.h;
}

TEST(LongGames, EndOnTheirRecordedBoards) {
  const std::vector<LevelDef> levels = shipped();
  ASSERT_EQ(levels.size(), 60u);
  const uint64_t recorded[5] = {14330951602386420066ULL, 5200893040043272815ULL,
                                14431753227401041840ULL, 7322212143755200324ULL,
                                477401160454009689ULL};
  for (int mode = 1; mode <= 5; ++mode) {
    EXPECT_EQ(playMode(levels, mode, 60), recorded[mode - 1]) << "mode " << mode;
  }
}

}  // namespace
