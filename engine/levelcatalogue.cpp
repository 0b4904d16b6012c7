// The level catalogue: JSON text to LevelDef records, then the checks that keep broken or
// unwinnable levels out of the game.
//
// [SECTION] Messages and board geometry
// [SECTION] Reading the JSON records
// [SECTION] Checking one record: fields, cells, lists
// [SECTION] Checking one record: items that share a cell
// [SECTION] Winnability as far as the data can tell
// [SECTION] The whole catalogue
#include "engine/levelcatalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "engine/scaling.h"

namespace meriwen {

namespace {

using nlohmann::json;

//-------------------------------------------------------------------------------------------------
// [SECTION] Messages and board geometry
//-------------------------------------------------------------------------------------------------

constexpr int kCells = kBoardCols * kBoardRows;

// Cells are numbered from 1, up one column and then on to the next, and row 1 is the bottom row.
// With 11 rows, cell 25 gives column 24 / 11 + 1 = 3 and row 24 % 11 + 1 = 3, and cellAt(3, 3) = 2
// * 11 + 3 leads back to 25. The formulas do no range check, so test a cell with onBoard first.
int columnOf(int cell) { return (cell - 1) / kBoardRows + 1; }
int rowOf(int cell) { return (cell - 1) % kBoardRows + 1; }
int cellAt(int column, int row) { return (column - 1) * kBoardRows + row; }
bool onBoard(int cell) { return cell >= 1 && cell <= kCells; }

// Text quoted and escaped for a message, cut to `limit` bytes; never throws on broken UTF-8.
std::string quoted(const std::string& text, size_t limit = 30) {
  // The limit counts bytes, so the cut can split a multi-byte character. The replace handler below
  // turns the broken rest into a replacement character, where the default handler would throw.
  std::string cut = text.size() > limit ? text.substr(0, limit) + "..." : text;
  return json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A null id means the record has no usable id and gives "(no id)". An id that is present but empty
// still counts as one and shows as a pair of quotes.
std::string levelPrefix(const std::string& fileName, int position, const std::string* id) {
  std::string prefix = fileName + ": level " + std::to_string(position);
  if (id) return prefix + " (" + quoted(*id) + "): ";
  return prefix + " (no id): ";
}

// Collects the messages of one record under its prefix.
struct Messages {
  // The prefix is a copy, but the two vectors are borrowed and must outlive this object. The
  // methods can be const because they change the vectors and not the pointers.
  std::string prefix;
  std::vector<std::string>* errors;
  std::vector<std::string>* warnings;
  void error(const std::string& text) const { errors->push_back(prefix + text); }
  void warning(const std::string& text) const { warnings->push_back(prefix + text); }
};

std::string indexed(const std::string& field, size_t i) {
  return field + "[" + std::to_string(i) + "]";
}

std::string pairText(const std::array<int, 2>& p) {
  return "[" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + "]";
}

// A short description of a JSON value for "expected ..., found ..." messages.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::string:
      return "the text " + quoted(v.get<std::string>(), 20);
    case json::value_t::number_float:
      return "the number " + v.dump();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "the number " + v.dump();
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::null:
      return "null";
    case json::value_t::array:
      return "a list of " + std::to_string(v.size());
    case json::value_t::object:
      return "an object";
    // Covers the library's remaining kinds, binary and discarded values, which parsed JSON text
    // does not produce.
    default:
      return "something else";
  }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading the JSON records
//-------------------------------------------------------------------------------------------------

// The record's fields in catalogue order.
const std::vector<std::string>& fieldNames() {
  // Built once and shared by later calls. readRecord uses it to tell known fields from unknown
  // ones, so a field read there but not listed here would be used and still be reported as
  // unknown.
  static const std::vector<std::string> names{
      "id",    "boardsize", "tilesize", "blackhole", "jelly",   "ing",
      "twirl", "icing",     "lock",     "mystery",   "worm",    "key",
      "bomb",  "bear",      "egg",      "movesleft", "expires", "scorecap"};
  return names;
}

// Reads one field after another; the first problem of a field is reported and the field is
// left at its default, so a record with any read error is never checked further.
class RecordReader {
 public:
  // Keeps references only, so both the record and the message collector have to outlive the
  // reader.
  RecordReader(const json& record, const Messages& out) : record_(record), out_(out) {}

  // Stays true after the first failed field. Later reads still run, so one pass reports a problem
  // for each bad field.
  bool failed() const { return failed_; }

  void text(const std::string& field, std::string& value) {
    const json* v = find(field);
    if (!v) return;
    if (!v->is_string()) return fail(field, "expected text, found " + describe(*v));
    value = v->get<std::string>();
  }

  void integer(const std::string& field, int& value) {
    const json* v = find(field);
    if (!v) return;
    // The value is assigned only after the conversion has succeeded, so a rejected number leaves
    // the caller's default in place.
    auto n = wholeNumber(*v);
    if (!n) return fail(field, "expected a whole number, found " + describe(*v));
    value = *n;
  }

  void pair(const std::string& field, std::array<int, 2>& value) {
    const json* v = find(field);
    if (!v) return;
    auto p = numberPair(*v);
    if (!p) return fail(field, "expected two whole numbers, found " + describe(*v));
    value = *p;
  }

  void cells(const std::string& field, std::vector<int>& value) {
    const json* v = find(field);
    if (!v) return;
    readCells(*v, field, value);
  }

  void pulp(const std::string& field, std::vector<PulpCell>& value) {
    const json* v = find(field);
    if (!v) return;
    if (!v->is_array())
      return fail(field, "expected a list of [cell, layers], found " + describe(*v));
    // Entries before a bad one are already in the list when the read stops. That partial list goes
    // no further, because readRecord returns nothing once a read has failed.
    for (size_t i = 0; i < v->size(); ++i) {
      auto p = numberPair((*v)[i]);
      if (!p) return fail(indexed(field, i), "expected [cell, layers], found " + describe((*v)[i]));
      value.push_back({(*p)[0], (*p)[1]});
    }
  }

  void keys(const std::string& field, KeyCells& value) {
    const json* v = find(field);
    if (!v) return;
    // The field has two inner lists, such as [[5], [7, 8]] for a keyhole at cell 5 and keys at
    // cells 7 and 8. Either list may be empty here; checkFields judges whether the two fit
    // together.
    if (!v->is_array() || v->size() != 2) {
      return fail(field, "expected [[keyhole], [key cells]], found " + describe(*v));
    }
    // Stops after a bad first list, so the field yields one message and not two.
    if (!readCells((*v)[0], indexed(field, 0), value.keyhole)) return;
    readCells((*v)[1], indexed(field, 1), value.keys);
  }

 private:
  // Returns a pointer into the record, or null after reporting the field as missing. A field that
  // is present with the value null is found, and then fails the type check of the calling method.
  const json* find(const std::string& field) {
    auto it = record_.find(field);
    if (it == record_.end()) {
      fail(field, "missing");
      return nullptr;
    }
    return &*it;
  }

  // Returns nothing, which lets the void readers above report and leave in a single return
  // statement.
  void fail(const std::string& field, const std::string& why) {
    out_.error(field + ": " + why);
    failed_ = true;
  }

  static std::optional<int> wholeNumber(const json& v) {
    // Accepts signed and unsigned integers but no floating-point values, so 3.0 is refused
    // although it is whole.
    if (!v.is_number_integer()) return std::nullopt;
    // Unsigned values are compared in their own type. Read as int64_t, a number above that type's
    // range would wrap and could pass for a small or negative one. 2147483648, one above the
    // largest 32-bit int, is refused here.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(u);
    }
    auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(s);
  }

  static std::optional<std::array<int, 2>> numberPair(const json& v) {
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    auto a = wholeNumber(v[0]);
    auto b = wholeNumber(v[1]);
    if (!a || !b) return std::nullopt;
    return std::array<int, 2>{*a, *b};
  }

  // Appends to the list and stops at the first entry that is no int. Whether a number lies on the
  // board is not checked here but in checkCellList, so 0 or 500 reads without complaint.
  bool readCells(const json& v, const std::string& field, std::vector<int>& value) {
    if (!v.is_array()) {
      fail(field, "expected a list of cells, found " + describe(v));
      return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      auto n = wholeNumber(v[i]);
      if (!n) {
        fail(indexed(field, i), "expected a cell number, found " + describe(v[i]));
        return false;
      }
      value.push_back(*n);
    }
    return true;
  }

  const json& record_;
  const Messages& out_;
  bool failed_ = false;
};

// Every field named below is required, because a missing one counts as a failed read. The record
// has to be a JSON object, which loadCatalogue makes sure of before the call.
std::optional<LevelDef> readRecord(const json& record, const Messages& out) {
  LevelDef def;
  RecordReader read(record, out);
  read.text("id", def.id);
  read.pair("boardsize", def.boardsize);
  read.pair("tilesize", def.tilesize);
  read.cells("blackhole", def.blackhole);
  read.pulp("jelly", def.jelly);
  read.cells("ing", def.ing);
  read.cells("twirl", def.twirl);
  read.cells("icing", def.icing);
  read.cells("lock", def.lock);
  read.cells("mystery", def.mystery);
  read.cells("worm", def.worm);
  read.keys("key", def.key);
  read.cells("bomb", def.bomb);
  read.cells("bear", def.bear);
  read.integer("egg", def.egg);
  read.integer("movesleft", def.movesleft);
  read.integer("expires", def.expires);
  read.integer("scorecap", def.scorecap);

  // Unknown fields are looked for even after a failed read, so their warnings appear beside the
  // errors of the same record.
  const auto& names = fieldNames();
  for (const auto& [name, value] : record.items()) {
    if (name == "netnumber") {
      out.warning("netnumber: counted when the level starts; the catalogue's value is ignored");
    } else if (std::find(names.begin(), names.end(), name) == names.end()) {
      // Short names of letters, digits and underscores are printed bare. Others, including the
      // empty name, go through quoted, so that control characters or very long names cannot garble
      // the message. The lambda takes unsigned char because isalnum is undefined for negative char
      // values.
      const bool plain = !name.empty() && name.size() <= 30 &&
                         std::all_of(name.begin(), name.end(),
                                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
      out.warning((plain ? name : quoted(name)) + ": unknown field, ignored");
    }
  }
  if (read.failed()) return std::nullopt;
  return def;
}

// "line 3, column 11: <what went wrong>" for a parse error at a byte position.
std::string parseErrorText(std::string_view text, const json::parse_error& e) {
  // The library counts bytes from 1 and reports an error at the end of the input one past the last
  // byte, hence the cap at size + 1. A position of 0 is treated like the start of the text.
  size_t byte = std::min<size_t>(e.byte, text.size() + 1);
  size_t consumed = byte > 0 ? byte - 1 : 0;
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < consumed && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  size_t column = consumed - lineStart + 1;
  std::string detail = e.what();
  // The library's text repeats the position before the reason; keep the reason only.
  if (auto at = detail.find("column "); at != std::string::npos) {
    if (auto colon = detail.find(": ", at); colon != std::string::npos) {
      detail = detail.substr(colon + 2);
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": not valid JSON: " + detail;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Checking one record: fields, cells, lists
//-------------------------------------------------------------------------------------------------

// The cell lists of a record, with their field names, in catalogue order.
std::vector<std::pair<std::string, const std::vector<int>*>> cellLists(const LevelDef& def) {
  // The pointers lead into the given record, so the result must not outlive it. The pulp list is
  // absent because its entries also carry layers; checkFields goes through it separately.
  return {{"blackhole", &def.blackhole},
          {"ing", &def.ing},
          {"twirl", &def.twirl},
          {"icing", &def.icing},
          {"lock", &def.lock},
          {"mystery", &def.mystery},
          {"worm", &def.worm},
          {"key[0]", &def.key.keyhole},
          {"key[1]", &def.key.keys},
          {"bomb", &def.bomb},
          {"bear", &def.bear}};
}

// Range and duplicates of one list of cells.
void checkCellList(const std::string& field, const std::vector<int>& cells, const Messages& out) {
  // Maps a cell to the index where it was first listed. As emplace keeps the existing entry, a
  // third copy also refers to the first: for [5, 7, 5, 5], entries 2 and 3 both name entry 0.
  std::map<int, size_t> seen;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int cell = cells[i];
    if (!onBoard(cell)) {
      out.error(indexed(field, i) + ": cell " + std::to_string(cell) + " outside 1…" +
                std::to_string(kCells));
      continue;
    }
    auto [it, fresh] = seen.emplace(cell, i);
    if (!fresh) {
      out.error(indexed(field, i) + ": cell " + std::to_string(cell) + " already listed as " +
                indexed(field, it->second));
    }
  }
}

void checkLimit(const std::string& field, int value, const Messages& out) {
  // -1 means no limit. 0 and anything below -1 are refused.
  if (value == -1 || value >= 1) return;
  out.error(field + ": " + std::to_string(value) + " is no limit; use -1 for none or 1 and more");
}

void checkFields(const LevelDef& def, int position, const Messages& out) {
  // Captions that are empty or out of step give warnings only. The id is compared as text, so "07"
  // at position 7 is reported as well.
  if (def.id.empty()) {
    out.warning("id: empty; the HUD title shows the caption");
  } else if (def.id != std::to_string(position)) {
    out.warning("id: " + quoted(def.id) + " differs from the level's position " +
                std::to_string(position));
  }
  if (def.boardsize != std::array<int, 2>{kBoardCols, kBoardRows}) {
    out.error("boardsize: " + pairText(def.boardsize) + " is not 9 × 11");
  }
  if (def.tilesize != std::array<int, 2>{kTileSize, kTileSize}) {
    out.error("tilesize: " + pairText(def.tilesize) + " is not 34 × 34");
  }
  for (const auto& [field, cells] : cellLists(def)) checkCellList(field, *cells, out);

  std::map<int, size_t> pulpSeen;
  for (size_t i = 0; i < def.jelly.size(); ++i) {
    const PulpCell& p = def.jelly[i];
    const std::string field = indexed("jelly", i);
    // A cell outside the board is not remembered, so it gets the range message but no duplicate
    // message. The layers are checked on their own afterwards, which means one entry can yield two
    // errors.
    if (!onBoard(p.cell)) {
      out.error(field + ": cell " + std::to_string(p.cell) + " outside 1…" +
                std::to_string(kCells));
    } else if (auto [it, fresh] = pulpSeen.emplace(p.cell, i); !fresh) {
      out.error(field + ": cell " + std::to_string(p.cell) + " already listed as " +
                indexed("jelly", it->second));
    }
    if (p.layers < 1 || p.layers > 3) {
      out.error(field + ": layers " + std::to_string(p.layers) + " outside 1…3");
    }
  }

  // Keyhole and keys may both be absent. Otherwise there has to be exactly one keyhole and at
  // least one key.
  if (def.key.keyhole.size() > 1) out.error("key[0]: more than one keyhole cell");
  if (!def.key.keyhole.empty() && def.key.keys.empty()) {
    out.error("key[0]: a keyhole without keys never opens");
  }
  if (def.key.keyhole.empty() && !def.key.keys.empty()) {
    out.error("key[1]: keys without a keyhole: the star candy could never appear");
  }

  if (def.egg < 0) out.error("egg: " + std::to_string(def.egg) + " is negative");
  // The size is cast to int because in a comparison with size_t a negative egg count would turn
  // into a huge number and set off this warning too.
  if (def.egg > static_cast<int>(def.mystery.size())) {
    out.warning("egg: " + std::to_string(def.egg) + " eggs but only " +
                std::to_string(def.mystery.size()) + " mystery boxes, so no box hides an egg");
  }
  checkLimit("movesleft", def.movesleft, out);
  checkLimit("expires", def.expires, out);
  checkLimit("scorecap", def.scorecap, out);
}

// Eggs are all or nothing: with 3 eggs and 2 boxes none is hidden, and the eggs then count neither
// as an objective nor as points or work. The checks below share this test so that they agree with
// each other.
bool eggsHidden(const LevelDef& def) {
  return def.egg > 0 && def.egg <= static_cast<int>(def.mystery.size());
}

// Icings and bombs are left out on purpose of the count of objectives: a level that has nothing
// else is reported by checkLevel as having no objective.
bool hasObjective(const LevelDef& def) {
  return def.scorecap > 0 || !def.jelly.empty() || !def.twirl.empty() || !def.ing.empty() ||
         !def.lock.empty() || !def.worm.empty() || !def.key.keys.empty() || !def.bear.empty() ||
         eggsHidden(def);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Checking one record: items that share a cell
//-------------------------------------------------------------------------------------------------

enum class Item {
  Hole,
  Pulp,
  Carrot,
  Twirl,
  Icing,
  Net,
  Mystery,
  Chick,
  Keyhole,
  Key,
  Bomb,
  Bunny
};

const char* itemName(Item item) {
  switch (item) {
    case Item::Hole:
      return "a hole";
    case Item::Pulp:
      return "dark pulp";
    case Item::Carrot:
      return "a carrot";
    case Item::Twirl:
      return "a twirl";
    case Item::Icing:
      return "an icing";
    case Item::Net:
      return "a net";
    case Item::Mystery:
      return "a mystery box";
    case Item::Chick:
      return "a chick";
    case Item::Keyhole:
      return "the keyhole";
    case Item::Key:
      return "a key";
    case Item::Bomb:
      return "a bomb";
    case Item::Bunny:
      return "a bunny";
  }
  // Reached only by a value that is no enumerator. The switch has no default label, so compilers
  // can warn when a new item lacks a name.
  return "";
}

// Items that replace the cell's candy with a piece of their own: one of them per cell.
bool replacesCandy(Item item) {
  return item == Item::Carrot || item == Item::Twirl || item == Item::Icing ||
         item == Item::Mystery || item == Item::Chick || item == Item::Bunny;
}

struct Clash {
  // With neither flag set the two items may share the cell, which is what an empty Clash stands
  // for.
  bool error = false;
  bool warning = false;
  std::string why;
};

// What it means for `later` to be placed on a cell that already holds `earlier`.
Clash clashOf(Item earlier, Item later) {
  // The verdict does not depend on which item came first; the order only shapes the caller's
  // message. The order of the tests below does matter, since the first match decides and special
  // pairs have to come before the general rule for one of their items.
  auto either = [&](Item a) { return earlier == a || later == a; };
  auto pairOf = [&](Item a, Item b) {
    return (earlier == a && later == b) || (earlier == b && later == a);
  };
  if (either(Item::Hole)) return {true, false, "no item can stand on a hole"};
  // Has to come before the next test, which lets pulp lie under whatever is left, the keyhole
  // included.
  if (pairOf(Item::Pulp, Item::Twirl)) {
    return {false, true, "the twirl leaves its own pulp when it breaks, replacing these layers"};
  }
  if (either(Item::Pulp)) return {};
  if (either(Item::Keyhole))
    return {true, false, "the keyhole hides a plain candy and nothing else"};
  if (replacesCandy(earlier) && replacesCandy(later)) {
    return {true, false, "both replace the cell's candy, so one of them would vanish"};
  }
  // The one pair with a bomb that is only a warning. Placed after the general bomb rule below, it
  // would never be reached and the pair would become an error.
  if (pairOf(Item::Net, Item::Bomb)) {
    return {false, true, "clearing the net defuses the bomb, which then stays on the candy"};
  }
  if (either(Item::Bomb)) {
    return {true, false,
            "a bomb goes on a plain candy only, or it is lost or can never be defused"};
  }
  // Pulp, holes, the keyhole and bombs are already settled here, so this catches a net on a
  // carrot, twirl, icing, mystery box or chick. It also catches two nets on one cell, which
  // checkCellList reports as a duplicate too.
  if (either(Item::Net) && !pairOf(Item::Net, Item::Bunny) && !pairOf(Item::Net, Item::Key)) {
    return {true, false, "a net holds a plain candy, a bunny or a key candy only"};
  }
  if (either(Item::Key) && !pairOf(Item::Key, Item::Bunny) && !pairOf(Item::Key, Item::Net)) {
    return {true, false, "a key rides on a plain candy, a bunny or a netted candy only"};
  }
  return {};
}

struct Placed {
  Item item;
  std::string field;  // e.g. "lock[3]"
};

// Chicks that nothing can ever hit: every neighbour is a hole or another such chick, and no cell
// below the chick's own can ever empty for it to fall into (a piece falls past holes). Blasts pass
// over chicks and a cleared neighbour is the only thing that frees one, so the level could never
// be won. Judged with every hole the record lists (only the easiest mode leaves some out).
void checkWalledChicks(const LevelDef& def, const std::set<int>& holes, const Messages& out) {
  // Starts from the assumption that every chick on a playable cell is walled in; the loop below
  // then removes those that can be reached. Growing the set from nothing would miss chicks that
  // only block each other.
  std::set<int> walled;
  for (int cell : def.worm) {
    if (onBoard(cell) && !holes.count(cell)) walled.insert(cell);
  }
  auto wall = [&](int cell) { return holes.count(cell) > 0 || walled.count(cell) > 0; };
  auto enclosed = [&](int cell) {
    const int col = columnOf(cell), row = rowOf(cell);
    // One cell below in the same column that is neither hole nor walled chick is enough to free
    // the chick, even with holes in between.
    for (int r = 1; r < row; ++r) {
      if (!wall(cellAt(col, r))) return false;
    }
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        const int c = col + dc, r = row + dr;
        // Positions off the board are skipped and so act as wall, which lets a chick in a corner
        // be shut in by just three cells.
        if ((dc == 0 && dr == 0) || c < 1 || c > kBoardCols || r < 1 || r > kBoardRows) continue;
        if (!wall(cellAt(c, r))) return false;
      }
    }
    return true;
  };
  // The largest set of chicks that wall each other in: drop the reachable ones until none is.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = walled.begin(); it != walled.end();) {
      if (enclosed(*it)) {
        ++it;
      } else {
        // Erasing from a set invalidates only the erased iterator, and erase returns the next one,
        // so the walk can go on from there.
        it = walled.erase(it);
        dropped = true;
      }
    }
  }
  for (size_t i = 0; i < def.worm.size(); ++i) {
    const int cell = def.worm[i];
    if (!walled.count(cell)) continue;
    // Only affects the wording: chicks are mentioned when another walled chick is a direct
    // neighbour.
    bool byChicks = false;
    for (int other : walled) {
      byChicks = byChicks || (other != cell && std::abs(columnOf(other) - columnOf(cell)) <= 1 &&
                              std::abs(rowOf(other) - rowOf(cell)) <= 1);
    }
    out.error(indexed("worm", i) + ": the chick at cell " + std::to_string(cell) +
              " is walled in by holes" + (byChicks ? " and chicks" : "") +
              ": no neighbour can ever hit it, so the level can never be won");
  }
}

void checkOverlaps(const LevelDef& def, const Messages& out) {
  // Gathers what the record places on each cell. Cells off the board are left out here, as
  // checkFields has already reported them.
  std::map<int, std::vector<Placed>> byCell;
  auto add = [&](Item item, const std::string& field, const std::vector<int>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (onBoard(cells[i])) byCell[cells[i]].push_back({item, indexed(field, i)});
    }
  };
  // The order of these calls decides which item is named as the earlier one. With holes first, a
  // net on a hole reads as "lock[0]: cell 5 is also a hole (blackhole[2])", so the message points
  // at the item and not at the hole.
  add(Item::Hole, "blackhole", def.blackhole);
  for (size_t i = 0; i < def.jelly.size(); ++i) {
    if (onBoard(def.jelly[i].cell))
      byCell[def.jelly[i].cell].push_back({Item::Pulp, indexed("jelly", i)});
  }
  add(Item::Carrot, "ing", def.ing);
  add(Item::Icing, "icing", def.icing);
  add(Item::Twirl, "twirl", def.twirl);
  add(Item::Mystery, "mystery", def.mystery);
  add(Item::Chick, "worm", def.worm);
  add(Item::Bomb, "bomb", def.bomb);
  add(Item::Bunny, "bear", def.bear);
  add(Item::Net, "lock", def.lock);
  add(Item::Key, "key[1]", def.key.keys);
  add(Item::Keyhole, "key[0]", def.key.keyhole);

  for (const auto& [cell, items] : byCell) {
    // Compares each pair once, so three items on a cell give three comparisons, and a cell with a
    // single item gives none.
    for (size_t later = 1; later < items.size(); ++later) {
      for (size_t earlier = 0; earlier < later; ++earlier) {
        const Clash c = clashOf(items[earlier].item, items[later].item);
        if (!c.error && !c.warning) continue;
        const std::string text = items[later].field + ": cell " + std::to_string(cell) +
                                 " is also " + itemName(items[earlier].item) + " (" +
                                 items[earlier].field + "): " + c.why;
        if (c.error)
          out.error(text);
        else
          out.warning(text);
      }
    }
  }

  std::set<int> holes(def.blackhole.begin(), def.blackhole.end());
  for (size_t i = 0; i < def.ing.size(); ++i) {
    const int cell = def.ing[i];
    // A carrot on a hole already has its error from the overlap check above.
    if (!onBoard(cell) || holes.count(cell)) continue;
    // Carrots leave through row 1 of their column. A carrot at cell 25 stands in column 3, whose
    // bottom cell is 2 * 11 + 1 = 23, so a hole at 23 makes it impossible to collect.
    const int bottom = cellAt(columnOf(cell), 1);
    if (holes.count(bottom)) {
      out.error(indexed("ing", i) + ": the carrot can never be collected: the bottom cell " +
                std::to_string(bottom) + " of its column " + std::to_string(columnOf(cell)) +
                " is a hole");
    } else if (rowOf(cell) == 1) {
      out.warning(indexed("ing", i) + ": the carrot starts on the bottom row and leaves at once");
    }
  }
  checkWalledChicks(def, holes, out);
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Winnability as far as the data can tell
//-------------------------------------------------------------------------------------------------

namespace {

// The yardstick of a fair limit: at least this many swaps per swap of work, this many seconds
// per swap, and at most this many points per swap beyond what the objectives themselves score
// (a level with a time limit only counts one swap for every kSecondsPerSwap seconds).
constexpr double kSwapsPerWork = 1.6;
constexpr double kSecondsPerSwap = 4.0;
constexpr double kPointsPerSwap = 900.0;
// On a board of 99 cells this leaves room for at most 59 holes.
constexpr int kMinPlayableCells = 40;

// The holes of one mode, and which cells a line or a blocker hit can reach.
struct HoleMap {
  std::set<int> holes;
  bool playable(int cell) const { return onBoard(cell) && !holes.count(cell); }

  // Counts the unbroken run of playable cells through the cell along one axis, in both directions.
  // The cell itself is counted without a check, so the result means something only for a playable
  // cell; lineable tests that first.
  int runThrough(int cell, int dColumn, int dRow) const {
    int length = 1;
    for (int sign : {-1, 1}) {
      int c = columnOf(cell) + sign * dColumn;
      int r = rowOf(cell) + sign * dRow;
      // The limits are tested before cellAt, because a row past the top would give a valid number
      // in the next column: column 1, row 12 is cell 12, which is really column 2, row 1.
      while (c >= 1 && c <= kBoardCols && r >= 1 && r <= kBoardRows && playable(cellAt(c, r))) {
        ++length;
        c += sign * dColumn;
        r += sign * dRow;
      }
    }
    return length;
  }

  // A line of three can form through this cell.
  bool lineable(int cell) const {
    return playable(cell) && (runThrough(cell, 1, 0) >= 3 || runThrough(cell, 0, 1) >= 3);
  }

  // The blocker hit reaches a cell from its eight neighbours.
  bool hittable(int cell) const {
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        if (dc == 0 && dr == 0) continue;
        int c = columnOf(cell) + dc, r = rowOf(cell) + dr;
        if (c < 1 || c > kBoardCols || r < 1 || r > kBoardRows) continue;
        // It is the neighbour that has to lie in a possible line, not the cell itself. A blocker
        // outside any run of three can therefore still be hit.
        if (lineable(cellAt(c, r))) return true;
      }
    }
    return false;
  }
};

int pulpLayers(const LevelDef& def) {
  int layers = 0;
  for (const PulpCell& p : def.jelly) layers += p.layers;
  return layers;
}

// Points the objectives themselves bring in when they are met.
double objectivePoints(const LevelDef& def) {
  // These points are taken off the score cap before winnabilityProblems judges it, so a cap the
  // objectives mostly fill is not called too high. With 10 pulp layers and 2 twirls they are 5000
  // + 4000 = 9000.
  double points = 500.0 * pulpLayers(def);
  points += 2000.0 * def.twirl.size();  // four pulp hits
  points += 150.0 * def.icing.size();
  points += 200.0 * def.lock.size();
  points += 50.0 * def.worm.size();
  points += 100.0 * def.bear.size();
  points += 1000.0 * def.ing.size();
  if (eggsHidden(def)) points += 200.0 * def.egg;
  if (!def.key.keys.empty()) points += 2000.0;  // the star candy fires and is cleared
  return points;
}

// Whole numbers as they are, others with one decimal: "18", "2.5".
std::string number(double v) {
  // Rounds to tenths first and splits afterwards, so that a carry reaches the whole part: 1.96
  // becomes 20 tenths and prints as "2".
  const long long tenths = std::llround(v * 10.0);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(std::llabs(tenths % 10));
  return text;
}

}  // namespace

// A rough sum of the swaps the objectives need, before any allowance for wasted ones. Nine pulp
// layers, one twirl and a carrot in row 4 give 3 + 2 + (1 + 3 / 3) = 7. Bombs and the score cap
// add nothing.
double estimatedSwaps(const LevelDef& def) {
  // The divisors are floating-point on purpose: whole-number division would count two layers as no
  // work at all.
  double swaps = pulpLayers(def) / 3.0;
  swaps += 2.0 * def.twirl.size();
  swaps += def.icing.size() / 3.0;
  swaps += def.lock.size() / 2.0;
  swaps += 2.0 * def.worm.size();
  swaps += def.bear.size() / 2.0;
  if (eggsHidden(def)) swaps += def.egg;
  if (!def.key.keys.empty()) swaps += def.key.keys.size() / 2.0 + 2.0;
  for (int cell : def.ing) swaps += 1.0 + (rowOf(cell) - 1) / 3.0;
  return swaps;
}

// Judges the level as one mode plays it, with that mode's holes and scaled limits. The texts come
// back without file name or level; checkLevel adds the prefix and turns them into warnings.
std::vector<std::string> winnabilityProblems(const LevelDef& def, std::string_view mode) {
  std::vector<std::string> problems;
  HoleMap board;
  for (int cell : holesForMode(mode, def.blackhole)) board.holes.insert(cell);

  int playable = 0;
  for (int cell = 1; cell <= kCells; ++cell) playable += board.playable(cell) ? 1 : 0;
  if (playable < kMinPlayableCells) {
    problems.push_back("only " + std::to_string(playable) + " cells are not holes; a board needs " +
                       std::to_string(kMinPlayableCells) + " to play");
  }

  // Cells that are holes in this mode or lie off the board are passed over, since nothing on them
  // can be judged by its run.
  auto mustClear = [&](const std::string& what, const std::string& field, int cell) {
    if (board.playable(cell) && !board.lineable(cell)) {
      problems.push_back(field + ": " + what + " at cell " + std::to_string(cell) +
                         " is in no row or column run of three cells, so no line can clear it");
    }
  };
  auto mustHit = [&](const std::string& what, const std::string& field, int cell) {
    if (board.playable(cell) && !board.hittable(cell)) {
      problems.push_back(field + ": " + what + " at cell " + std::to_string(cell) +
                         " has no neighbour that a line can clear, so nothing can hit it");
    }
  };
  for (size_t i = 0; i < def.jelly.size(); ++i) {
    mustClear("dark pulp", indexed("jelly", i), def.jelly[i].cell);
  }
  for (size_t i = 0; i < def.lock.size(); ++i) {
    mustClear("the net", indexed("lock", i), def.lock[i]);
  }
  for (size_t i = 0; i < def.bear.size(); ++i) {
    mustClear("the bunny", indexed("bear", i), def.bear[i]);
  }
  for (size_t i = 0; i < def.key.keys.size(); ++i) {
    mustClear("the key", indexed("key[1]", i), def.key.keys[i]);
  }
  for (size_t i = 0; i < def.key.keyhole.size(); ++i) {
    mustClear("the keyhole", indexed("key[0]", i), def.key.keyhole[i]);
  }
  // Mystery boxes matter for winning only when they hide eggs; otherwise a box that cannot be
  // cleared is no problem.
  if (eggsHidden(def)) {
    for (size_t i = 0; i < def.mystery.size(); ++i) {
      mustClear("the mystery box", indexed("mystery", i), def.mystery[i]);
    }
  }
  for (size_t i = 0; i < def.twirl.size(); ++i) {
    mustHit("the twirl", indexed("twirl", i), def.twirl[i]);
  }
  for (size_t i = 0; i < def.icing.size(); ++i) {
    mustHit("the icing", indexed("icing", i), def.icing[i]);
  }
  for (size_t i = 0; i < def.worm.size(); ++i) {
    mustHit("the chick", indexed("worm", i), def.worm[i]);
  }

  for (size_t i = 0; i < def.ing.size(); ++i) {
    const int carrot = def.ing[i];
    if (!board.playable(carrot)) continue;
    const int bottom = cellAt(columnOf(carrot), 1);
    if (!board.playable(bottom)) continue;  // reported as an error by the record check
    // Cell numbers rise by one per row, so this walks the column from the bottom up to just below
    // the carrot: 23 and 24 for a carrot at 25. Holes do not block the way, because pieces fall
    // past them.
    for (int cell = bottom; cell < carrot; ++cell) {
      if (board.playable(cell) && !board.lineable(cell)) {
        problems.push_back(indexed("ing", i) + ": the carrot at cell " + std::to_string(carrot) +
                           " cannot sink past cell " + std::to_string(cell) +
                           ", which no line can clear");
        // One message per carrot is enough; it names the lowest cell that blocks the way.
        break;
      }
    }
  }

  const auto info = findMode(mode);
  // If the mode is not found, the messages show its raw text in place of a label.
  const std::string label = info ? std::string(info->label) : std::string(mode);
  // Even a level that asks for little needs a few swaps to get going.
  const double work = std::max(estimatedSwaps(def), 1.0);
  // The tests below compare the scaled values with -1, so -1 has to keep its meaning of no limit
  // through the scaling.
  const int moves = scaleMoves(mode, def.movesleft);
  const int seconds = scaleTime(mode, def.expires);
  const int cap = scaleScoreCap(mode, def.scorecap);
  // For 10 swaps of work the yardstick is 10 * 1.6 = 16 swaps, so 15 are reported.
  if (moves != -1 && moves < work * kSwapsPerWork) {
    problems.push_back("movesleft: " + std::to_string(moves) + " swaps in " + label +
                       " are too few for about " + number(work) + " swaps of work");
  }
  // The same allowance in time: 10 swaps of work ask for 10 * 1.6 * 4 = 64 seconds, so 60 are
  // reported.
  if (seconds != -1 && seconds < work * kSwapsPerWork * kSecondsPerSwap) {
    problems.push_back("expires: " + std::to_string(seconds) + " seconds in " + label +
                       " are too few for about " + number(work) + " swaps of work");
  }
  if (cap != -1) {
    // The tighter limit decides how many swaps the player gets: 20 swaps and 60 seconds give
    // min(20, 60 / 4) = 15. Without either limit it stays at -1 and the cap is not judged, as
    // there is no end to the swaps.
    double swaps = -1;
    if (moves != -1) swaps = moves;
    if (seconds != -1) {
      const double timed = seconds / kSecondsPerSwap;
      swaps = swaps < 0 ? timed : std::min(swaps, timed);
    }
    const double rest = cap - objectivePoints(def);
    // With 15 swaps, a cap of 20000 and 3000 points from the objectives, 17000 remain against 15 *
    // 900 = 13500, so the level is reported with 17000 / 15, printed as 1133.3 points a swap.
    if (swaps >= 0 && rest > swaps * kPointsPerSwap) {
      // A very short time limit gives less than one swap, and dividing by that would inflate the
      // figure or divide by zero, hence the floor of 1.
      problems.push_back("scorecap: " + std::to_string(cap) + " in " + label + " asks about " +
                         number(rest / std::max(swaps, 1.0)) + " points a swap beyond the " +
                         "objectives, more than " + number(kPointsPerSwap));
    }
  }
  return problems;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The whole catalogue
//-------------------------------------------------------------------------------------------------

CatalogueReport checkLevel(const LevelDef& def, int position, const std::string& fileName) {
  CatalogueReport report;
  // Writes straight into the local report through pointers, so it must not be used after the
  // report has been returned.
  const Messages out{levelPrefix(fileName, position, &def.id), &report.errors, &report.warnings};
  checkFields(def, position, out);
  checkOverlaps(def, out);
  if (!hasObjective(def)) {
    out.error(
        "no objective: scorecap is -1 and there is no pulp, twirl, carrot, net, chick, "
        "key, bunny or hidden egg");
  }
  // Winnability is judged only for a record without errors, because its estimates make little
  // sense with bad cells or limits. Its findings are estimates too, so they become warnings and do
  // not reject the level.
  if (report.errors.empty()) {
    for (const std::string& problem : winnabilityProblems(def, "5")) out.warning(problem);
  }
  return report;
}

// Takes the index in the list as the level's position, so the list has to be complete and in file
// order. When records were dropped, loadCatalogue calls checkLevel itself with the positions it
// kept.
CatalogueReport checkCatalogue(const std::vector<LevelDef>& levels, const std::string& fileName) {
  CatalogueReport report;
  if (levels.size() != static_cast<size_t>(kCatalogueLevels)) {
    report.errors.push_back(fileName + ": " + std::to_string(levels.size()) +
                            " levels; the catalogue holds exactly " +
                            std::to_string(kCatalogueLevels));
  }
  // Remembers the first position of each caption, so later copies all refer to that one. Empty
  // captions are compared like any others.
  std::map<std::string, int> captions;
  for (size_t i = 0; i < levels.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    CatalogueReport one = checkLevel(levels[i], position, fileName);
    report.errors.insert(report.errors.end(), one.errors.begin(), one.errors.end());
    report.warnings.insert(report.warnings.end(), one.warnings.begin(), one.warnings.end());
    auto [it, fresh] = captions.emplace(levels[i].id, position);
    if (!fresh) {
      report.warnings.push_back(levelPrefix(fileName, position, &levels[i].id) +
                                "id: the same caption as level " + std::to_string(it->second));
    }
  }
  return report;
}

CatalogueResult loadCatalogue(std::string_view jsonText, std::string fileName) {
  CatalogueResult result;
  json root;
  // The parse_error handler has to come first, since that type also derives from std::exception.
  // The second handler takes what is left, such as the library's out-of-range error for a number
  // like 1e999.
  try {
    root = json::parse(jsonText.begin(), jsonText.end());
  } catch (const json::parse_error& e) {
    result.errors.push_back(fileName + ": " + parseErrorText(jsonText, e));
    return result;
  } catch (const std::exception& e) {
    result.errors.push_back(fileName + ": not valid JSON: " + e.what());
    return result;
  }
  if (!root.is_array()) {
    result.errors.push_back(fileName + ": expected a list of level records, found " +
                            describe(root));
    return result;
  }

  std::vector<LevelDef> levels;
  // Runs in step with levels. If record 2 of 3 cannot be read, levels[1] holds record 3 and
  // positions[1] is 3, so messages and the id check still use the place in the file.
  std::vector<int> positions;  // of the records in `levels`
  for (size_t i = 0; i < root.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    const json& record = root[i];
    if (!record.is_object()) {
      result.errors.push_back(fileName + ": level " + std::to_string(position) +
                              ": expected a level record (an object), found " + describe(record));
      continue;
    }
    auto idField = record.find("id");
    // An id that is missing or no text gives the prefix "(no id)"; readRecord then reports the
    // field itself.
    const bool hasId = idField != record.end() && idField->is_string();
    const std::string id = hasId ? idField->get<std::string>() : std::string();
    const Messages out{levelPrefix(fileName, position, hasId ? &id : nullptr), &result.errors,
                       &result.warnings};
    if (auto def = readRecord(record, out)) {
      levels.push_back(std::move(*def));
      positions.push_back(position);
    }
  }

  CatalogueReport report;
  // Equal sizes mean that each record was read, so index and position agree. An empty list also
  // comes this way and gets the error about the number of levels.
  if (levels.size() == root.size()) {
    report = checkCatalogue(levels, fileName);
  } else {
    // Some records could not be read: still check the others, so one pass shows every fault.
    for (size_t i = 0; i < levels.size(); ++i) {
      CatalogueReport one = checkLevel(levels[i], positions[i], fileName);
      report.errors.insert(report.errors.end(), one.errors.begin(), one.errors.end());
      report.warnings.insert(report.warnings.end(), one.warnings.begin(), one.warnings.end());
    }
    // Counts the records in the file and not those that could be read, so one broken record does
    // not also cause a wrong count. Repeated captions are not looked for on this path.
    if (root.size() != static_cast<size_t>(kCatalogueLevels)) {
      report.errors.push_back(fileName + ": " + std::to_string(root.size()) +
                              " levels; the catalogue holds exactly " +
                              std::to_string(kCatalogueLevels));
    }
  }
  result.errors.insert(result.errors.end(), report.errors.begin(), report.errors.end());
  result.warnings.insert(result.warnings.end(), report.warnings.begin(), report.warnings.end());
  // Warnings do not affect the outcome. The levels are handed over only when there is no error at
  // all, so one faulty record holds back the whole catalogue.
  result.ok = result.errors.empty();
  if (result.ok) result.levels = std::move(levels);
  return result;
}

}  // namespace meriwen
