// The objectives of a board, and the look-ahead's measure of it.
#include "tools/bot/progress.h"

#include <algorithm>
#include <vector>

namespace bot {

using meriwen::Board;
using meriwen::Cell;
using meriwen::Special;
using meriwen::Status;

const char* objectiveName(Objective o) {
  static const char* const kNames[kObjectives] = {"score",  "pulp", "carrots", "nets",
                                                  "chicks", "star", "bunnies", "eggs"};
  return kNames[static_cast<int>(o)];
}

namespace {

std::string thousands(long v) {
  std::string s = std::to_string(v < 0 ? -v : v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
  return v < 0 ? "-" + s : s;
}

double part(long done, long total) {
  return total <= 0 ? 1.0
                    : std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

// What the cells hold, counted once.
struct Census {
  long pulp = 0;  // pulp units left: layers, and 4 for every twirl
  long nets = 0, chicks = 0, chickhits = 0, bunnies = 0, eggsshown = 0, eggshidden = 0;
  long keys = 0, keyholes = 0, icings = 0, boxes = 0;
  long lines = 0, wraps = 0, bombs = 0;
  // The carrots on their way down: each counts for more the nearer it stands to the bottom
  // row, and against the objective in a column whose bottom cell is a hole, where it can never
  // be collected until it is swapped out again.
  double carrotway = 0;
  long carrots = 0;
};

// A carrot in the column of `n` can never reach the bottom row: its bottom cell is a hole.
bool deadcolumn(const Board& b, int n) {
  const int bottom = b.cellAt(b.columnOf(n), 1);
  return b.validCell(bottom) && b.cell(bottom).isBlackhole;
}

Census census(const Board& b) {
  Census k;
  for (int n = 1; n <= b.cellCount() && n < static_cast<int>(b.cells.size()); ++n) {
    const Cell& c = b.cell(n);
    if (c.isBlackhole) continue;
    const meriwen::Piece& p = c.piece;
    k.pulp += std::max(0, c.pulp);
    if (p.istwirl) k.pulp += 4;
    if (c.eng) {
      ++k.carrots;
      if (deadcolumn(b, n)) {
        k.carrotway -= 0.5;
      } else {
        k.carrotway += 0.6 * (1.0 - static_cast<double>(b.rowOf(n) - 1) / std::max(1, b.rows - 1));
      }
    }
    k.nets += p.islock;
    if (p.isworm > 0) {
      ++k.chicks;
      k.chickhits += p.isworm;
    }
    k.bunnies += p.isbear;
    k.eggsshown += p.isegg;
    if (p.ismystery) {
      ++k.boxes;
      k.eggshidden += p.theitem == meriwen::Item::egg;
    }
    k.keys += p.iskey;
    k.keyholes += c.iskeyhole != meriwen::Kind::none;
    k.icings += p.isicing;
    k.lines += c.special == Special::line || c.special == Special::star;
    k.wraps += c.special == Special::wrap || c.special == Special::armed;
    k.bombs += c.special == Special::bomb;
  }
  return k;
}

Progress measureWith(const Board& b, const Census& k) {
  const meriwen::LevelStatus& s = b.levelstatus;
  Progress p;
  if (s.hasscorecap)
    p[Objective::score] = {true, std::min(s.scorebuffer, long{b.def.scorecap}), b.def.scorecap};
  if (s.jellynumber > 0) {
    p[Objective::pulp] = {true, std::max(0L, s.jellynumber - k.pulp), s.jellynumber};
  }
  if (!b.def.ing.empty()) {
    const long total = static_cast<long>(b.def.ing.size());
    p[Objective::carrots] = {true, std::min(total, total - k.carrots), total};
  }
  if (!b.def.lock.empty()) {
    p[Objective::nets] = {true, std::max(0L, b.def.netnumber - k.nets), b.def.netnumber};
  }
  if (s.wormnumber > 0) {
    p[Objective::chicks] = {true, std::max(0L, s.wormnumber - k.chicks), s.wormnumber};
  }
  if (!b.def.key.keys.empty()) p[Objective::star] = {true, s.keyholecount == 0 ? 1 : 0, 1};
  if (s.bearnumber > 0) {
    p[Objective::bunnies] = {true, std::max(0L, s.bearnumber - k.bunnies), s.bearnumber};
  }
  if (b.def.egg > 0) {
    const long total = b.def.egg;
    p[Objective::eggs] = {true, std::max(0L, total - k.eggsshown - k.eggshidden), total};
  }
  return p;
}

}  // namespace

double Progress::fraction() const {
  double sum = 0;
  int present = 0;
  for (const Count& c : of) {
    if (!c.present) continue;
    sum += part(c.done, c.total);
    ++present;
  }
  return present ? sum / present : 1.0;
}

std::string Progress::text() const {
  std::string out;
  for (int i = 0; i < kObjectives; ++i) {
    const Count& c = of[static_cast<size_t>(i)];
    if (!c.present) continue;
    if (!out.empty()) out += ", ";
    out += std::string(objectiveName(static_cast<Objective>(i))) + " " + thousands(c.done) + "/" +
           thousands(c.total);
  }
  return out.empty() ? "no objectives" : out;
}

Progress measure(const Board& board) { return measureWith(board, census(board)); }

namespace {

// What clearing each cell would bring, as a share of the objectives: its pulp layer, its net,
// its bunny, its shown egg, its key, a chick or twirl beside it hit, a carrot above it lowered.
std::vector<double> targets(const Board& b, const Progress& p, const Census& k) {
  std::vector<double> t(b.cells.size(), 0.0);
  const meriwen::LevelStatus& s = b.levelstatus;
  auto share = [](long total) { return total > 0 ? 1.0 / static_cast<double>(total) : 0.0; };
  const double pulp = p[Objective::pulp].present ? share(s.jellynumber) : 0;
  const double net = p[Objective::nets].present ? share(b.def.netnumber) : 0;
  const double bunny = p[Objective::bunnies].present ? share(s.bearnumber) : 0;
  const double egg = p[Objective::eggs].present ? share(b.def.egg) : 0;
  const double key =
      p[Objective::star].present ? 1.0 / (static_cast<double>(b.def.key.keys.size()) + 2.0) : 0;
  const double chick = p[Objective::chicks].present ? 0.5 * share(4L * s.wormnumber) : 0;
  const double carrot =
      p[Objective::carrots].present && k.carrots > 0
          ? 0.6 * share(static_cast<long>(b.def.ing.size())) / std::max(1, b.rows - 1)
          : 0;
  for (int n = 1; n <= b.cellCount() && n < static_cast<int>(b.cells.size()); ++n) {
    const Cell& c = b.cell(n);
    if (c.isBlackhole) continue;
    const meriwen::Piece& pc = c.piece;
    double v = 0;
    if (c.pulp > 0) v += pulp;
    if (pc.islock) v += net;
    if (pc.isbear) v += bunny;
    if (pc.isegg) v += egg;
    if (pc.iskey) v += key;
    if (pc.isworm > 0 || pc.istwirl) continue;  // hit from beside, below
    for (const meriwen::Dir d :
         {meriwen::Dir::left, meriwen::Dir::right, meriwen::Dir::down, meriwen::Dir::up}) {
      const int m = b.neighbour(n, d);
      if (!m) continue;
      const meriwen::Piece& q = b.cell(m).piece;
      if (q.isworm > 0) v += chick;
      if (q.istwirl) v += pulp;
    }
    // Every cleared cell under a carrot lets it sink one row.
    for (int m = n + 1;
         carrot > 0 && !deadcolumn(b, n) && b.columnOf(m) == b.columnOf(n) && m <= b.cellCount();
         ++m) {
      if (b.cell(m).eng) {
        v += carrot;
        break;
      }
    }
    t[static_cast<size_t>(n)] = v;
  }
  return t;
}

// What the special candies standing on the board would bring when they fire, in the same
// shares: a line candy its row or column, a wrap candy the cells around it, a star candy both
// lines and its neighbours, a colour bomb about a sixth of the board.
double readiness(const Board& b, const std::vector<double>& t) {
  double total = 0, all = 0;
  for (int n = 1; n < static_cast<int>(t.size()); ++n) all += t[static_cast<size_t>(n)];
  auto at = [&](int col, int row) {
    if (col < 1 || col > b.cols || row < 1 || row > b.rows) return 0.0;
    return t[static_cast<size_t>(b.cellAt(col, row))];
  };
  for (int n = 1; n <= b.cellCount() && n < static_cast<int>(b.cells.size()); ++n) {
    const Cell& c = b.cell(n);
    const int col = b.columnOf(n), row = b.rowOf(n);
    double r = 0;
    const bool across =
        c.special == Special::star ||
        (c.special == Special::line && c.piece.direction == meriwen::Axis::horizontal);
    const bool down =
        c.special == Special::star ||
        (c.special == Special::line && c.piece.direction != meriwen::Axis::horizontal);
    if (across) {
      for (int x = 1; x <= b.cols; ++x) r += at(x, row);
    }
    if (down) {
      for (int y = 1; y <= b.rows; ++y) r += at(col, y);
    }
    if (c.special == Special::wrap || c.special == Special::armed || c.special == Special::star) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          if ((dx || dy) && !(c.special == Special::star && (dx == 0 || dy == 0)))
            r += at(col + dx, row + dy);
        }
      }
    }
    if (c.special == Special::bomb) r += all / 6.0;
    total += r;
  }
  return std::min(total, all);
}

}  // namespace

double worth(const Board& b) {
  const Status st = b.levelstatus.status;
  if (st == Status::encore || st == Status::completed) return kWonWorth;
  const Census k = census(b);
  const Progress p = measureWith(b, k);
  // Each objective's share done, with the steps towards it a player sees: a carrot nearer the
  // bottom, a chick hit, a key taken or the keyhole open, an egg shown, a box opened.
  double sum = 0, met = 0;
  int present = 0;
  for (int i = 0; i < kObjectives; ++i) {
    const Count& c = p.of[static_cast<size_t>(i)];
    if (!c.present) continue;
    ++present;
    met += c.met();
    double f = part(c.done, c.total);
    switch (static_cast<Objective>(i)) {
      case Objective::carrots:
        f = part(c.done, c.total) + k.carrotway / static_cast<double>(c.total);
        break;
      case Objective::chicks: {
        const double hits = 4.0 * static_cast<double>(c.total);
        f = 0.5 * f + 0.5 * (1.0 - static_cast<double>(k.chickhits) / hits);
        break;
      }
      case Objective::star: {
        const double keys = static_cast<double>(b.def.key.keys.size());
        const double taken = keys - static_cast<double>(k.keys);
        f = c.met() ? 1.0 : (taken + (k.keyholes == 0 ? 1.5 : 0.0)) / (keys + 2.0);
        break;
      }
      case Objective::eggs:
        f = (static_cast<double>(c.done) + 0.5 * static_cast<double>(k.eggsshown)) /
            static_cast<double>(c.total);
        f -= 0.02 * static_cast<double>(k.eggshidden > 0 ? k.boxes : 0);
        break;
      default:
        break;
    }
    sum += std::clamp(f, -1.0, 1.0);
  }
  // Special candies standing ready count for part of what they would clear, and a little
  // whatever they stand by; icings stand in the way.
  const double ready = 0.4 * readiness(b, targets(b, p, k));
  double v = present ? (sum + 0.25 * met + ready) / present : 1.0;
  v += std::min(0.03, 0.003 * static_cast<double>(k.lines + k.wraps) + 0.006 * k.bombs);
  v -= 0.004 * static_cast<double>(k.icings);
  // Points break ties.
  v += 1e-8 * static_cast<double>(b.levelstatus.scorebuffer);
  if (st == Status::gameover) v += kLostWorth;
  return v;
}

}  // namespace bot
