// The objectives of a board, and the look-ahead's measure of it.
#include "tools/bot/progress.h"

#include <algorithm>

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
  double carrotheight = 0;  // the carrots' rows above the bottom, as a share of the column
  long carrots = 0;
};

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
      k.carrotheight += static_cast<double>(b.rowOf(n) - 1) / std::max(1, b.rows - 1);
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
        f = part(c.done, c.total) +
            0.6 * (static_cast<double>(k.carrots) - k.carrotheight) / static_cast<double>(c.total);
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
  double v = present ? (sum + 0.25 * met) / present : 1.0;
  // Special candies standing ready help any objective; icings stand in the way.
  v += std::min(0.06, 0.006 * static_cast<double>(k.lines + k.wraps) + 0.012 * k.bombs);
  v -= 0.004 * static_cast<double>(k.icings);
  // Points break ties.
  v += 1e-8 * static_cast<double>(b.levelstatus.scorebuffer);
  if (st == Status::gameover) v += kLostWorth;
  return v;
}

}  // namespace bot
