// The board tokens of `setboard` and the dump's `layout`: what each token lays, that writing a
// cell and reading it again gives the same cell, and the reason for every token refused.
#include <gtest/gtest.h>

#include <functional>

#include "rules/casename.h"
#include "tools/scenario/boardtokens.h"

namespace {

using meriwen::Axis;
using meriwen::Item;
using meriwen::Kind;
using meriwen::LaidCell;
using meriwen::Special;
using testing_support::CaseName;

// One row of the table. The token has to be in the spelling formatToken writes, because the test
// compares its output with this same text: "aT9N" would parse but come back as "aNT9".
struct Laid {
  const char* name;
  const char* token;
  std::function<void(LaidCell&)> expect;  // what the token lays, from an empty cell
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Laid.
// Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Laid& c, std::ostream* os) { *os << c.token; }

class TokenLays : public ::testing::TestWithParam<Laid> {};

// Goes both ways with one token: parse it, compare the whole cell with the expected one, then
// format the parsed cell and expect the same text. Since whole cells are compared, a field the
// parser sets by mistake fails the row just as a missing one does.
TEST_P(TokenLays, ItsFieldsAndIsWrittenTheSame) {
  LaidCell got;
  std::string why;
  // Stops the row here on a refusal, since the cell would not be worth comparing; the parser's
  // reason goes into the failure message.
  ASSERT_TRUE(scenario::parseToken(GetParam().token, got, why)) << why;
  LaidCell want;
  // Starts from a default cell, so a row names just the fields its token changes; the rest must
  // keep their defaults.
  GetParam().expect(want);
  EXPECT_EQ(got, want);
  EXPECT_EQ(scenario::formatToken(got), GetParam().token);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenLays,
    ::testing::Values(Laid{"plain", "a", [](LaidCell& l) { l.content.ctypeid = Kind::a; }},
                      Laid{"row line candy", "bH",
                           [](LaidCell& l) {
                             // A line candy needs two fields: the special power sits in the
                             // content, its direction on the laid cell beside it. H gives
                             // horizontal, V vertical.
                             l.content.ctypeid = Kind::b;
                             l.content.special = Special::line;
                             l.direction = Axis::horizontal;
                           }},
                      Laid{"column line candy on pulp", "cV/2",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::c;
                             l.content.special = Special::line;
                             l.direction = Axis::vertical;
                             // The digits after the slash are the layers under the piece, kept on
                             // the laid cell and not in its content.
                             l.pulp = 2;
                           }},
                      Laid{"wrap", "fW",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::f;
                             l.content.special = Special::wrap;
                           }},
                      Laid{"star candy", "dS",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::d;
                             l.content.special = Special::star;
                           }},
                      Laid{"colour bomb", "z",
                           [](LaidCell& l) {
                             // The colour bomb is a kind and a special at once. It has nothing to
                             // do with the bomb and bombvalue fields, which belong to a T with
                             // seconds.
                             l.content.ctypeid = Kind::bomb;
                             l.content.special = Special::bomb;
                           }},
                      Laid{"hole", "-", [](LaidCell& l) { l.content.ctypeid = Kind::hole; }},
                      Laid{"carrot on pulp", "*/1",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::carrot;
                             l.content.eng = true;
                             l.pulp = 1;
                           }},
                      Laid{"twirl", "T",
                           [](LaidCell& l) {
                             // Twirls, icings and chicks share the kind blocker; the flag beside
                             // it tells them apart.
                             l.content.ctypeid = Kind::blocker;
                             l.content.istwirl = true;
                           }},
                      Laid{"icing on pulp", "I/3",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::blocker;
                             l.content.isicing = true;
                             l.pulp = 3;
                           }},
                      Laid{"chick of strength 4", "C4",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::blocker;
                             // This is a number, not a flag: the chick's strength, 4 for "C4".
                             l.content.isworm = 4;
                           }},
                      Laid{"netted bunny with a key", "aNBK",
                           [](LaidCell& l) {
                             // The letters after the kind add up: N, B and K each set a flag of
                             // their own and the candy stays an "a".
                             l.content.ctypeid = Kind::a;
                             l.content.islock = true;
                             l.content.isbear = true;
                             l.content.iskey = true;
                           }},
                      Laid{"egg", "eE",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::e;
                             l.content.isegg = true;
                           }},
                      Laid{"keyhole on pulp", "bX/2",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::b;
                             // Holds a kind instead of a flag, here the same kind as the candy
                             // that carries the X.
                             l.content.iskeyhole = Kind::b;
                             l.pulp = 2;
                           }},
                      Laid{"box holding a lock, netted", "cNM:LOCK",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::c;
                             l.content.islock = true;
                             l.content.ismystery = true;
                             // What the box holds is named after the colon and stored on the laid
                             // cell; the content only says that there is a box.
                             l.theitem = Item::lock;
                           }},
                      Laid{"box holding a wrap", "aM:L",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::a;
                             l.content.ismystery = true;
                             // Inside a box a wrap is written L, while on an open candy it is W
                             // and sets the special power instead.
                             l.theitem = Item::wrap;
                           }},
                      Laid{"box holding an egg", "fM:EGG",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::f;
                             l.content.ismystery = true;
                             // The egg is still in its box, so isegg stays unset; compare "eE",
                             // where it is set.
                             l.theitem = Item::egg;
                           }},
                      Laid{"box holding a bomb, with a bomb on it", "aM:BOMBT12",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::a;
                             l.content.ismystery = true;
                             // Two separate bombs: theitem is the one in the box, bomb and
                             // bombvalue are the one ticking on it. The item name has to end
                             // before the T, so "BOMBT12" reads as BOMB and then T12.
                             l.theitem = Item::timebomb;
                             l.bomb = true;
                             l.bombvalue = 12;
                           }},
                      Laid{"bomb on pulp", "aT9/2",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::a;
                             l.bomb = true;
                             l.bombvalue = 9;
                             l.pulp = 2;
                           }},
                      Laid{"bomb at nought", "dT0",
                           [](LaidCell& l) {
                             l.content.ctypeid = Kind::d;
                             // Leaves bombvalue at its default, so the bomb flag alone tells "dT0"
                             // from a plain "d", and the zero must still be written out.
                             l.bomb = true;
                           }}),
    CaseName{});

// Both spellings carry a net, a key, a box with item 1, a bomb of 9 seconds and one layer of pulp.
// They must give equal cells, and the writer settles on N, K, M, T and then the pulp.
TEST(Tokens, ItemsAreReadInAnyOrderAndWrittenInOne) {
  LaidCell a, b;
  std::string why;
  ASSERT_TRUE(scenario::parseToken("aT9M:1KN/1", a, why)) << why;
  ASSERT_TRUE(scenario::parseToken("aNKM:1T9/1", b, why)) << why;
  EXPECT_EQ(a, b);
  EXPECT_EQ(scenario::formatToken(a), "aNKM:1T9/1");
}

// The formatter must give some text even for cells that no token can lay, and the parser must
// refuse that text with a reason instead of laying something else.
TEST(Tokens, WhatCannotBeLaidIsWrittenSoThatLayingItSaysWhy) {
  // A dump taken while pieces fall, or an armed wrap candy between two passes.
  LaidCell empty;
  LaidCell armed;
  armed.content.ctypeid = Kind::a;
  armed.content.special = Special::armed;
  LaidCell netted;  // a twirl under a net: the rules never make one
  netted.content.ctypeid = Kind::blocker;
  netted.content.istwirl = true;
  netted.content.islock = true;
  for (const LaidCell& c : {empty, armed, netted}) {
    LaidCell back;
    std::string why;
    EXPECT_FALSE(scenario::parseToken(scenario::formatToken(c), back, why))
        << scenario::formatToken(c);
    // Asks for some reason only; the exact wording is checked in the table of refused tokens.
    EXPECT_FALSE(why.empty());
  }
}

// One refused token with the full text of its reason. The text is compared whole, so rewording a
// message in the parser means changing its row here too.
struct Refused {
  const char* name;
  const char* token;
  const char* why;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.token; }

class TokenRefused : public ::testing::TestWithParam<Refused> {};

// The reason is part of the contract: a token refused for a different rule than the one its row
// names fails as well.
TEST_P(TokenRefused, WithItsReason) {
  LaidCell got;
  std::string why;
  EXPECT_FALSE(scenario::parseToken(GetParam().token, got, why));
  EXPECT_EQ(why, GetParam().why);
}

// Each row breaks one rule, and its neighbours often mark the border: "aM" lacks an item while
// "aM:GOLD" names an unknown one, and "aT1000" is one past the longest bomb. Some reasons quote
// the input, so "a/1/1" reports everything from the first slash on.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenRefused,
    ::testing::Values(
        Refused{"unknown piece", "g",
                "\"g\" is no piece: a candy a … f (then H, V, W or S; N, B, E, K, X, M:ITEM, T "
                "and seconds), z, -, *, T, I, C1 … C4, each with /1 … /3 for pulp"},
        Refused{"unknown item", "aQ",
                "Q is nothing a candy carries (H, V, W or S; N, B, E, K, X, M:ITEM, T and "
                "seconds)"},
        Refused{"two powers", "aHW", "a candy has one special power at most, not H and W"},
        Refused{"item twice", "aNN", "N is written twice"},
        Refused{"special with an item", "aWK", "a special candy (W) carries no item, not K"},
        Refused{"keyhole with a key", "aKX",
                "a keyhole (X) is a piece of its own and carries no K"},
        Refused{"box with an egg", "aEM:1",
                "an egg waits inside its box as M:EGG; E is the egg once the box opened"},
        Refused{"bunny in a box", "aBM:1", "a bunny (B) is no mystery box (M)"},
        Refused{"bunny egg", "aBE", "a piece is a bunny (B) or an egg (E), not both"},
        Refused{"box without item", "aM",
                "M needs the item the box holds after a colon (aM:1), one of 1, L, w, PIE, "
                "CRATE, LOCK, WORM, BOMB, EGG"},
        Refused{"box with unknown item", "aM:GOLD",
                "M: needs the item the box holds, one of 1, L, w, PIE, CRATE, LOCK, WORM, BOMB, "
                "EGG, not \"GOLD\""},
        Refused{"bomb without seconds", "aT", "T needs the bomb's seconds (aT9)"},
        Refused{"bomb too long", "aT1000", "a bomb counts 0 to 999 seconds"},
        Refused{"four layers of pulp", "a/4",
                "dark pulp comes in 1 to 3 layers (/1, /2 or /3), not /4"},
        Refused{"pulp twice", "a/1/1", "dark pulp comes in 1 to 3 layers (/1, /2 or /3), not /1/1"},
        Refused{"pulp under nothing", "/2", "the pulp (/2) lies under nothing"},
        Refused{"pulp in a hole", "-/1", "a hole has no pulp under it"},
        Refused{"netted twirl", "TN",
                "\"T\" (a twirl) takes nothing more but its pulp (/1 … /3), not \"N\""},
        Refused{"carrot with a key", "*K",
                "\"*\" (a carrot) takes nothing more but its pulp (/1 … /3), not \"K\""},
        Refused{"chick of strength five", "C5",
                "a chick has strength 1 to 4 (C1 … C4), not \"C5\""},
        Refused{"chick without strength", "C", "a chick has strength 1 to 4 (C1 … C4), not \"C\""},
        Refused{"a moving board", "?",
                "the board was moving when this was written (an empty cell or an armed wrap "
                "candy): lay a settled board"}),
    CaseName{});

}  // namespace
