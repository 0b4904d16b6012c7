// Line scanning and mark merging as plain string rules.
#include <gtest/gtest.h>

#include "engine/linescan.h"
#include "tests/rules/casename.h"

using namespace meriwen;

namespace {

// One line before and after a scan. Positions count from 1 and 0 means none: move 3 in "baaaab"
// puts the special on the third character, giving "bx1xxb". With anywhere set, as after a refill,
// the special goes to the start of the run instead.
struct ScanCase {
  const char* name;
  const char* line;
  int move;
  int guarded;
  bool anywhere;
  const char* expect;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ReplacesRunsAndPlacesTheSpecial) {
  const ScanCase& c = GetParam();
  const auto patterns = makePatterns();
  const ScanResult r = scanline(ScanInput::of(c.line, c.move, c.guarded, c.anywhere), patterns);
  EXPECT_EQ(r.text(), c.expect) << c.name;
  // Whether anything matched is read off the expected line: each line that changes has at least
  // one x in it.
  EXPECT_EQ(r.matched, std::string(c.expect).find('x') != std::string::npos) << c.name;
  // The detection pass's own form, in place, gives the same line.
  std::string inPlace = c.line;
  // This form overwrites the characters it is given, so it works on a copy. The length never
  // changes, because marks replace characters one for one.
  const bool matched =
      scanline(inPlace.data(), static_cast<int>(inPlace.size()), c.move, c.guarded, c.anywhere);
  EXPECT_EQ(inPlace, c.expect) << c.name;
  EXPECT_EQ(matched, r.matched) << c.name;
}

// Letters are candies, x a cleared cell, 1 a line candy and w a colour bomb. Adjoining runs share
// a single special: in "aaaabbbbb" the four gives the 1 and the five after it gets none.
INSTANTIATE_TEST_SUITE_P(
    Lines, Scan,
    ::testing::Values(
        ScanCase{"three", "bcaaadc", 0, 0, false, "bcxxxdc"},
        ScanCase{"nothing", "abcabca", 0, 0, true, "abcabca"},
        ScanCase{"four at the move position", "baaaab", 3, 0, false, "bx1xxb"},
        ScanCase{"four, move position outside the run", "baaaab", 6, 0, false, "bxxxxb"},
        ScanCase{"four after a refill takes the first x", "baaaab", 0, 0, true, "b1xxxb"},
        ScanCase{"five forms a colour bomb", "aaaaab", 2, 0, false, "xwxxxb"},
        ScanCase{"six leaves its sixth", "aaaaaab", 0, 0, true, "wxxxxab"},
        ScanCase{"seven leaves two", "aaaaaaa", 0, 0, true, "wxxxxaa"},
        ScanCase{"eight clears whole", "aaaaaaaa", 0, 0, true, "wxxxxxxx"},
        ScanCase{"three and three of two kinds make a bomb", "aaabbbc", 0, 0, true, "wxxxxxc"},
        ScanCase{"not when the second kind is the last", "aaafffc", 0, 0, true, "xxxxxxc"},
        ScanCase{"three then four: the line candy may sit in the three", "aaabbbb", 0, 0, true,
                 "1xxxxxx"},
        ScanCase{"guarded position takes no special", "baaaab", 3, 3, false, "bxxxxb"},
        ScanCase{"after a refill nothing is guarded", "baaaab", 0, 2, true, "b1xxxb"},
        ScanCase{"one special per line", "aaaabbbbb", 0, 0, true, "1xxxxxxxx"},
        ScanCase{"holes and blockers never match", "aa-aa~~~", 0, 0, true, "aa-aa~~~"}),
    testing_support::CaseName());

TEST(MergeMarks, RowAndColumnResultsCombine) {
  const char none = '\0';
  // All sixteen pairs of row mark and column mark. A bomb wins over everything, an empty side
  // leaves the other as it is, and any meeting of x and 1 becomes L.
  struct {
    char r, c;
    const char* m;
  } table[] = {
      {none, none, ""}, {none, 'x', "x"}, {none, '1', "1"}, {none, 'w', "w"},
      {'x', none, "x"}, {'x', 'x', "L"},  {'x', '1', "L"},  {'x', 'w', "w"},
      {'1', none, "1"}, {'1', 'x', "L"},  {'1', '1', "L"},  {'1', 'w', "w"},
      {'w', none, "w"}, {'w', 'x', "w"},  {'w', '1', "w"},  {'w', 'w', "w"},
  };
  for (const auto& t : table) {
    // The marks are printed as numbers because the empty mark is a zero character and would not
    // show.
    EXPECT_EQ(text(mergeMark(t.r, t.c)), t.m) << int(t.r) << "/" << int(t.c);
  }
}

}  // namespace
