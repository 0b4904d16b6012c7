// The named values' words at the edges (app/names.h): every value has its own word and reads
// back as itself, an unknown word reads as nothing, and the words are the ones the settings
// file, the configuration overlay and the dump have always held.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/names.h"

namespace {

template <class E>
void roundTrips() {
  std::set<std::string_view> words;
  for (const auto& r : meriwen::NameTable<E>::rows) {
    EXPECT_TRUE(words.insert(meriwen::textof(r.value)).second) << "one word per value";
    const auto back = meriwen::fromtext<E>(meriwen::textof(r.value));
    ASSERT_TRUE(back.has_value()) << r.text;
    EXPECT_EQ(*back, r.value) << r.text;
  }
}

}  // namespace

TEST(Names, EveryValueReadsBackAsItself) {
  roundTrips<meriwen::Switch>();
  roundTrips<meriwen::Overlay>();
  roundTrips<meriwen::AdType>();
  roundTrips<meriwen::AdState>();
  roundTrips<meriwen::AdNetwork>();
  roundTrips<meriwen::AdsShown>();
  for (bool b : {true, false}) EXPECT_EQ(meriwen::flagfromtext(meriwen::flagtext(b)), b);
}

TEST(Names, AreTheWordsTheFilesHold) {
  using meriwen::Overlay;
  using meriwen::Switch;
  EXPECT_EQ(meriwen::textof(Switch::on), "on");
  EXPECT_EQ(meriwen::textof(Switch::off), "off");
  EXPECT_EQ(meriwen::textof(Overlay::none), "");
  EXPECT_EQ(meriwen::textof(Overlay::exitbox), "exitbox");
  EXPECT_EQ(meriwen::textof(Overlay::about), "about");
  EXPECT_EQ(meriwen::textof(Overlay::howto), "howto");
  // The ad network's plug-in is told the types by these words, and the dump shows the states.
  EXPECT_EQ(meriwen::textof(meriwen::AdType::rewardedInterstitial), "rewardedInterstitial");
  EXPECT_EQ(meriwen::textof(meriwen::AdType::appOpen), "appOpen");
  EXPECT_EQ(meriwen::textof(meriwen::AdState::visible), "visible");
  EXPECT_EQ(meriwen::textof(meriwen::AdNetwork::notactive), "not-active");
  EXPECT_EQ(meriwen::textof(meriwen::AdsShown::all), "all");
  EXPECT_EQ(meriwen::flagtext(true), "T");
  EXPECT_EQ(meriwen::flagtext(false), "F");
  EXPECT_EQ(meriwen::choices<Switch>(), R"("on" or "off")");
  EXPECT_EQ(meriwen::flipped(Switch::on), Switch::off);
  EXPECT_EQ(meriwen::flipped(Switch::off), Switch::on);
}

TEST(Names, AnUnknownWordIsNothing) {
  for (const char* word : {"On", "ON", " on", "1", "true", "yes", "x"}) {
    EXPECT_FALSE(meriwen::fromtext<meriwen::Switch>(word).has_value()) << word;
    EXPECT_FALSE(meriwen::fromtext<meriwen::Overlay>(word).has_value()) << word;
  }
  for (const char* word : {"", "t", "f", "TRUE", "0"}) {
    EXPECT_FALSE(meriwen::flagfromtext(word).has_value()) << word;
  }
}
