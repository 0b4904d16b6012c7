// The board played with the keys: a cursor over the board's cells (the focus ring round the
// cell, hidden until a key is used and again at the next touch), moved by the arrows over the
// playable cells (holes are stepped over); Enter or Space picks the piece under it, which grows
// a little to show it is held, and an arrow then swaps it that way through the same entry a
// swipe takes (`startswap`). Enter again, or the mouse, lets it go.
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/runtime.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
constexpr double kHeldScale = 1.18;
}  // namespace

void Level::startcursor() {
  cursorCell_ = 0;
  cursorHeld_.reset();
  boardFocus_.emplace(rt.focus);
  boardFocus_->setOwn({.key = [this](const plat::KeyEvent& e) { return cursorkey(e); },
                       .ring = [this] { return cursorring(); },
                       .shown =
                           [this](bool on) {
                             if (!on) letgo();
                             cursorJustShown_ = on;
                           }});
}

std::optional<plat::Bounds> Level::cursorring() const {
  if (board.levelstatus.status != Status::playing || !board.validCell(cursorCell_)) {
    return std::nullopt;
  }
  const CandyRef& piece = candy(cursorCell_);
  if (!piece || piece->isRemoved()) return std::nullopt;
  // The cell's own square round the piece's place (the piece may be moving or held).
  const plat::Bounds b = piece->contentBounds();
  const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
  const double scale = piece->xScale > 0 ? piece->xScale : 1;
  const double hw = b.width() / scale / 2, hh = b.height() / scale / 2;
  return plat::Bounds::of(cx - hw, cy - hh, cx + hw, cy + hh);
}

void Level::letgo() {
  if (const CandyRef held = cursorHeld_.lock()) {
    if (!held->isRemoved()) held->xScale = held->yScale = 1;
  }
  cursorHeld_.reset();
}

bool Level::cursorkey(const plat::KeyEvent& e) {
  if (board.levelstatus.status != Status::playing) return false;
  if (e.phase != plat::KeyPhase::down) return true;
  bool placed = false;
  if (!board.validCell(cursorCell_) || board.cell(cursorCell_).isBlackhole) {
    placed = true;
    // The first place: the middle of the board, or else the first playable cell.
    cursorCell_ = board.cellAt((board.cols + 1) / 2, (board.rows + 1) / 2);
    for (int n = 1; board.cell(cursorCell_).isBlackhole && n <= board.cellCount(); ++n) {
      cursorCell_ = n;
    }
  }
  if (placed || cursorJustShown_) {
    cursorJustShown_ = false;  // the first key on the board only shows where the cursor is
    return true;
  }
  const plat::FocusMove m = plat::focusMoveOf(e.keyName);
  if (plat::isActivateKey(e.keyName)) {
    const CandyRef held = cursorHeld_.lock();
    letgo();
    const CandyRef& piece = candy(cursorCell_);
    if (!held && piece && flow.ready() && flow.movable(cursorCell_)) {
      piece->xScale = piece->yScale = kHeldScale;
      cursorHeld_ = piece;
      game.keysound->select();
    }
    return true;
  }
  Dir dir;
  int dc = 0, dr = 0;
  switch (m) {
    case plat::FocusMove::up:
      dir = Dir::up;
      dr = 1;  // rows count from the bottom
      break;
    case plat::FocusMove::down:
      dir = Dir::down;
      dr = -1;
      break;
    case plat::FocusMove::left:
      dir = Dir::left;
      dc = -1;
      break;
    case plat::FocusMove::right:
      dir = Dir::right;
      dc = 1;
      break;
    default:
      return true;  // Tab has nothing to walk on the board
  }
  if (const CandyRef held = cursorHeld_.lock()) {
    letgo();
    if (held == candy(cursorCell_) && flow.ready() && flow.canswipe(cursorCell_, dir)) {
      const int from = cursorCell_;
      const int col = board.columnOf(from) + dc, row = board.rowOf(from) + dr;
      startswap(held, dir);
      cursorCell_ = board.cellAt(col, row);  // the cursor goes with the piece
    }
    return true;
  }
  // Over the holes to the next playable cell that way, if there is one.
  int col = board.columnOf(cursorCell_), row = board.rowOf(cursorCell_);
  while (true) {
    col += dc;
    row += dr;
    if (col < 1 || col > board.cols || row < 1 || row > board.rows) break;
    const int n = board.cellAt(col, row);
    if (!board.cell(n).isBlackhole) {
      cursorCell_ = n;
      break;
    }
  }
  return true;
}

}  // namespace meriwen
