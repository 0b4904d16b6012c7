// The board tokens: parsing (with the reason for every refusal) and writing.
#include "tools/scenario/boardtokens.h"

#include <array>
#include <cctype>

namespace scenario {

using meriwen::Axis;
using meriwen::Item;
using meriwen::Kind;
using meriwen::LaidCell;
using meriwen::Special;

namespace {

constexpr int kMaxBombSeconds = 999;

// The item codes a box may hold in a token, longest first so that "LOCK" is not read as "L".
struct BoxItem {
  std::string_view code;
  Item item;
};
constexpr std::array<BoxItem, 9> kItems{{{"CRATE", Item::crate},
                                         {"LOCK", Item::lock},
                                         {"WORM", Item::worm},
                                         {"BOMB", Item::timebomb},
                                         {"PIE", Item::pie},
                                         {"EGG", Item::egg},
                                         {"1", Item::line},
                                         {"L", Item::wrap},
                                         {"w", Item::bomb}}};

// Searches the table the parser reads, so both directions share the same codes. An item outside it
// gives "M:?", which parseModifiers refuses.
std::string_view itemCode(Item i) {
  for (const BoxItem& b : kItems) {
    if (b.item == i) return b.code;
  }
  return "?";
}

// Always returns false, so that a refusal with its reason fits in one return statement.
bool fail(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

std::string quoted(std::string_view t) { return "\"" + std::string(t) + "\""; }

// What follows a plain kind.
struct Modifiers {
  // Kept as the letter itself, 0 for none, because the messages quote it.
  char special = 0;  // H, V, W or S
  bool net = false, bunny = false, egg = false, key = false, keyhole = false, box = false;
  bool bomb = false;
  Item item = Item::none;
  int seconds = 0;
};

// Takes the modifiers in any order, then rejects combinations once all are known. After a refusal
// `m` may be half filled, so the caller must drop it.
bool parseModifiers(std::string_view rest, Modifiers& m, std::string& why) {
  size_t i = 0;
  auto once = [&](bool& flag, char letter) {
    if (flag) return fail(why, std::string(1, letter) + " is written twice");
    flag = true;
    return true;
  };
  while (i < rest.size()) {
    const char ch = rest[i++];
    switch (ch) {
      case 'H':
      case 'V':
      case 'W':
      case 'S':
        // This also catches the same letter twice, as in "aHH".
        if (m.special) {
          return fail(why, std::string("a candy has one special power at most, not ") + m.special +
                               " and " + ch);
        }
        m.special = ch;
        break;
      case 'N':
        if (!once(m.net, ch)) return false;
        break;
      case 'B':
        if (!once(m.bunny, ch)) return false;
        break;
      case 'E':
        if (!once(m.egg, ch)) return false;
        break;
      case 'K':
        if (!once(m.key, ch)) return false;
        break;
      case 'X':
        if (!once(m.keyhole, ch)) return false;
        break;
      case 'M': {
        if (!once(m.box, ch)) return false;
        if (i >= rest.size() || rest[i] != ':') {
          return fail(why, "M needs the item the box holds after a colon (aM:1), one of " +
                               std::string(kBoxItems));
        }
        ++i;
        bool found = false;
        for (const BoxItem& b : kItems) {
          // Only the start of the rest is compared, so reading goes on right after the code:
          // "aM:1N" is a box with Item::line and then a net. At the end of the token substr gives
          // an empty string, which matches no code.
          if (rest.substr(i, b.code.size()) == b.code) {
            m.item = b.item;
            i += b.code.size();
            found = true;
            break;
          }
        }
        if (!found) {
          return fail(why, "M: needs the item the box holds, one of " + std::string(kBoxItems) +
                               ", not " + quoted(rest.substr(i)));
        }
        break;
      }
      case 'T': {
        if (!once(m.bomb, ch)) return false;
        long seconds = 0;
        size_t digits = 0;
        // Four digits are enough to see a number above 999 and keep the sum far from overflow.
        // "aT1000" is refused by its value; "aT00005" is refused because a fifth digit is still
        // waiting after the loop.
        while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && digits < 4) {
          seconds = seconds * 10 + (rest[i] - '0');
          ++i;
          ++digits;
        }
        if (digits == 0) return fail(why, "T needs the bomb's seconds (aT9)");
        if (seconds > kMaxBombSeconds ||
            (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])))) {
          return fail(why, "a bomb counts 0 to " + std::to_string(kMaxBombSeconds) + " seconds");
        }
        m.seconds = static_cast<int>(seconds);
        break;
      }
      case '?':
        return fail(why,
                    "the board was moving when this was written (an empty cell or an armed "
                    "wrap candy): lay a settled board");
      default:
        return fail(why, std::string(1, ch) +
                             " is nothing a candy carries (H, V, W or S; N, B, E, K, X, M:ITEM, "
                             "T and seconds)");
    }
  }
  // What no piece can be at once.
  auto first = [&] {
    if (m.net) return 'N';
    if (m.bunny) return 'B';
    if (m.egg) return 'E';
    if (m.key) return 'K';
    if (m.keyhole) return 'X';
    if (m.box) return 'M';
    if (m.bomb) return 'T';
    return '\0';
  };
  // first() serves as both test and message: it gives the letter of the first item set, or '\0',
  // which counts as false, when there is none.
  if (m.special && first()) {
    return fail(why,
                std::string("a special candy (") + m.special + ") carries no item, not " + first());
  }
  if (m.keyhole && (m.net || m.bunny || m.egg || m.key || m.box || m.bomb)) {
    // The condition above guarantees that one of these is set, so when the others are ruled out
    // only the bomb is left for 'T'.
    char other = m.net ? 'N' : m.bunny ? 'B' : m.egg ? 'E' : m.key ? 'K' : m.box ? 'M' : 'T';
    return fail(why, std::string("a keyhole (X) is a piece of its own and carries no ") + other);
  }
  // Only the pairs named here and above are refused; others pass, such as a net with a bomb in
  // "aNT9".
  if (m.box && m.egg) {
    return fail(why, "an egg waits inside its box as M:EGG; E is the egg once the box opened");
  }
  if (m.box && m.bunny) return fail(why, "a bunny (B) is no mystery box (M)");
  if (m.bunny && m.egg) return fail(why, "a piece is a bunny (B) or an egg (E), not both");
  return true;
}

}  // namespace

// Cuts off the pulp first, then settles the pieces that stand alone, and leaves only candies to
// parseModifiers. `out` is filled along the way, so after a refusal it can hold part of a cell and
// must not be used.
bool parseToken(std::string_view token, LaidCell& out, std::string& why) {
  out = LaidCell{};
  why.clear();
  if (token.empty()) return fail(why, "the cell has no token");
  // The pulp under the cell.
  std::string_view base = token;
  // The split is at the first slash, so "a/1/2" leaves "1/2" as the layers and fails the length
  // test, as does the empty rest of "a/".
  if (const auto slash = token.find('/'); slash != std::string_view::npos) {
    const std::string_view layers = token.substr(slash + 1);
    base = token.substr(0, slash);
    if (layers.size() != 1 || layers[0] < '1' || layers[0] > '3') {
      return fail(why,
                  "dark pulp comes in 1 to 3 layers (/1, /2 or /3), not /" + std::string(layers));
    }
    out.pulp = layers[0] - '0';
  }
  if (base.empty())
    return fail(why, "the pulp (/" + std::to_string(out.pulp) + ") lies under nothing");
  // Ends each case of a one-letter piece: it accepts when the letter is all there is, and refuses
  // "zN", for example, quoting the "N".
  auto alone = [&](std::string_view what) {
    if (base.size() > 1) {
      return fail(why, quoted(base.substr(0, 1)) + " (" + std::string(what) +
                           ") takes nothing more but its pulp (/1 … /3), not " +
                           quoted(base.substr(1)));
    }
    return true;
  };
  meriwen::CellContent& c = out.content;
  const char head = base[0];
  switch (head) {
    case '-':
      if (out.pulp) return fail(why, "a hole has no pulp under it");
      c.ctypeid = Kind::hole;
      return alone("a hole");
    case 'z':
      c.ctypeid = Kind::bomb;
      c.special = Special::bomb;
      return alone("a colour bomb");
    case '*':
      c.ctypeid = Kind::carrot;
      c.eng = true;
      return alone("a carrot");
    // A T in first place is a twirl; after a candy letter it is a bomb, which parseModifiers
    // reads.
    case 'T':
      c.ctypeid = Kind::blocker;
      c.istwirl = true;
      return alone("a twirl");
    case 'I':
      c.ctypeid = Kind::blocker;
      c.isicing = true;
      return alone("an icing");
    case 'C':
      if (base.size() != 2 || base[1] < '1' || base[1] > '4') {
        return fail(why, "a chick has strength 1 to 4 (C1 … C4), not " + quoted(base));
      }
      c.ctypeid = Kind::blocker;
      // The strength is kept in the flag itself, so "C3" stores 3 and 0 means no chick.
      c.isworm = base[1] - '0';
      return true;
    case '?':
      return fail(why,
                  "the board was moving when this was written (an empty cell or an armed "
                  "wrap candy): lay a settled board");
    default:
      break;
  }
  if (head < 'a' || head > 'f') {
    return fail(why, quoted(base.substr(0, 1)) +
                         " is no piece: a candy a … f (then H, V, W or S; N, B, E, K, X, M:ITEM, T "
                         "and seconds), z, -, *, T, I, C1 … C4, each with /1 … /3 for pulp");
  }
  Modifiers m;
  if (!parseModifiers(base.substr(1), m, why)) return false;
  // Plain kinds are numbered from 1 here: 'a' asks for 1 and 'f' for 6.
  const Kind kind = meriwen::plainKind(head - 'a' + 1);
  c.ctypeid = kind;
  // H and V give the same Special::line; only the direction, which is kept outside the content,
  // tells them apart.
  switch (m.special) {
    case 'H':
      c.special = Special::line;
      out.direction = Axis::horizontal;
      break;
    case 'V':
      c.special = Special::line;
      out.direction = Axis::vertical;
      break;
    case 'W':
      c.special = Special::wrap;
      break;
    case 'S':
      c.special = Special::star;
      break;
    default:
      break;
  }
  c.islock = m.net;
  c.isbear = m.bunny;
  c.isegg = m.egg;
  c.iskey = m.key;
  // The kind is stored twice for a keyhole, in ctypeid above and here; formatToken takes its
  // letter from this one.
  if (m.keyhole) c.iskeyhole = kind;
  c.ismystery = m.box;
  out.theitem = m.item;
  // The flag is needed beside the value because "aT0" is a bomb with 0 seconds, which the number
  // alone could not tell from no bomb.
  out.bomb = m.bomb;
  out.bombvalue = m.seconds;
  return true;
}

// Never fails. The parts are written in an order parseToken can read back: the piece, its special
// power, the items, and the pulp last.
std::string formatToken(const LaidCell& l) {
  const meriwen::CellContent& c = l.content;
  std::string t;
  // What the token starts with; a flag that belongs to it is not written again.
  bool twirlDone = false, icingDone = false, chickDone = false, carrotDone = false;
  Kind kind = c.iskeyhole != Kind::none ? c.iskeyhole : c.ctypeid;
  if (c.ctypeid == Kind::hole) {
    t = "-";
  } else if (c.ctypeid == Kind::bomb) {
    t = "z";
  } else if (c.ctypeid == Kind::carrot) {
    t = "*";
    carrotDone = true;
  } else if (c.ctypeid == Kind::blocker && c.istwirl) {
    // Twirl comes before icing and icing before chick. A blocker with two of these flags shows the
    // first as its letter and the other as "?" below, for example "T?", which parseToken refuses.
    t = "T";
    twirlDone = true;
  } else if (c.ctypeid == Kind::blocker && c.isicing) {
    t = "I";
    icingDone = true;
  } else if (c.ctypeid == Kind::blocker && c.isworm > 0) {
    t = "C" + std::to_string(c.isworm);
    chickDone = true;
  } else if (meriwen::isPlain(kind)) {
    t = std::string(meriwen::text(kind));
  } else {
    t = "?";
  }
  switch (c.special) {
    case Special::line:
      t += l.direction == Axis::horizontal ? "H" : l.direction == Axis::vertical ? "V" : "?";
      break;
    case Special::wrap:
      t += "W";
      break;
    case Special::star:
      t += "S";
      break;
    case Special::armed:
      // The W alone would read back as an ordinary wrap candy; the "?" makes the parser refuse the
      // token.
      t += "W?";
      break;
    case Special::bomb:
      // "z" already stands for this special, so only another kind carrying it needs the mark.
      if (c.ctypeid != Kind::bomb) t += "?";
      break;
    case Special::none:
      break;
  }
  // Flags no token of this kind carries still show, so that laying it again says why not.
  if (c.eng && !carrotDone) t += "?";
  if (c.istwirl && !twirlDone) t += "?";
  if (c.isicing && !icingDone) t += "?";
  if (c.isworm > 0 && !chickDone) t += "?";
  if (c.islock) t += "N";
  if (c.isbear) t += "B";
  if (c.isegg) t += "E";
  if (c.iskey) t += "K";
  if (c.iskeyhole != Kind::none) t += "X";
  if (c.ismystery) t += "M:" + std::string(itemCode(l.theitem));
  if (l.bomb) t += "T" + std::to_string(l.bombvalue);
  if (l.pulp > 0) t += "/" + std::to_string(l.pulp);
  return t;
}

}  // namespace scenario
