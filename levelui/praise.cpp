// Praise captions and voices: after a move with a long chain reaction, when a level is won and
// when the board is reshuffled, a caption strip swings through the middle of the screen for one
// second while a voice says the same words. Move praise follows the caption setting; the
// completion and reshuffle captions always show.
#include <cstdint>
#include <string_view>

#include "app/gameconfig.h"
#include "levelui/endpanels.h"
#include "platform/runtime.h"
#include "platform/sequence.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {

using Voice = void (KeySound::*)();

struct Entry {
  const char* caption;
  const char* voice;
  Voice play;
};

// Each row's four lines, n = 1 … 4.
constexpr Entry kCompletion[4] = {{"Basket full of wishes", "basketful", &KeySound::basketful},
                                  {"Springtime wishes", "hugskisses", &KeySound::hugskisses},
                                  {"Some-Bunny loves you", "somebunny", &KeySound::somebunny},
                                  {"A very bunny day", "verybunny", &KeySound::verybunny}};
constexpr Entry kGoodMove[4] = {
    {"EGG-CELLENT", "eggcelent", &KeySound::eggcelent},
    {"EGG-CEPTIONAL", "eggceptional", &KeySound::eggceptional},
    {"EGG-CITING", "eggciting", &KeySound::eggciting},
    {"EGG-STRAORDINARY", "eggstraordinary", &KeySound::eggstraordinary}};
constexpr Entry kGreatMove[4] = {{"bunny knows best", "bunnyknows", &KeySound::bunnyknows},
                                 {"hippity hoppity", "hipity", &KeySound::hipity},
                                 {"hop hop hooray", "hophop", &KeySound::hophop},
                                 {"sweeter than jellybeans", "sweeter", &KeySound::sweeter}};
constexpr Entry kReshuffle = {"Reshuffling", "reshuffle", &KeySound::reshuffle};

const Entry& entryFor(PraiseRow row, int n) {
  const size_t i = static_cast<size_t>(n < 1 ? 0 : n > 4 ? 3 : n - 1);
  switch (row) {
    case PraiseRow::completion:
      return kCompletion[i];
    case PraiseRow::goodmove:
      return kGoodMove[i];
    case PraiseRow::greatmove:
      return kGreatMove[i];
    default:
      return kReshuffle;
  }
}

constexpr double kOffScreenY = -50;

// A caption's tilt, in degrees: -9 … 9.
double tilt(plat::Random& r) {
  return static_cast<double>(r.random(1, 10)) - static_cast<double>(r.random(1, 10));
}

}  // namespace

EndPanels::PraiseLine EndPanels::praiseline(PraiseRow row, int n) {
  if (row == PraiseRow::none) return {};
  const Entry& e = entryFor(row, n);
  return PraiseLine{e.caption, e.voice};
}

void EndPanels::praise(Praising why) {
  // The rules reseed their stream from the clock's whole seconds and draw the words: two praises
  // within one second draw the same ones.
  const Board::Praised p =
      calls_.draw(static_cast<uint64_t>(rt_.now() / 1000), why == Praising::reshuffle,
                  game_.gameconfig->getAppConfig().bannerstate == Switch::on);
  if (p.row == PraiseRow::none) return;
  const Entry& e = entryFor(p.row, p.line);
  showcaption(e.caption);
  (game_.keysound.get()->*e.play)();
}

void EndPanels::showcaption(const std::string& text) {
  GameConfig& gc = *game_.gameconfig;
  const plat::GroupRef g = captionGroup_;
  rt_.display.newImage(g, "voicecaption4.png", 320, 30);
  // Its shadow lies just under the ribbon.
  auto shade = rt_.display.newRoundedRect(g, 0, 3, 320, 30, 5);
  shade->setFillColor(0, 0, 0, 0.5);
  shade->toBack();
  gc.bitmapTextColor(g, "FONT1", sounds::upperCased(text), 0, 0, 0.55, plat::Color{1, 1, 1, 1});
  g->x = 160;
  g->rotation += tilt(rt_.random);
  g->y = kOffScreenY;
  // In, then a sway by a tilt drawn when it starts, then out; every caption shown meanwhile goes
  // with this one (they share the group).
  plat::Sequence(rt_.tweens, g)
      .to({.time = 300, .y = 240.0})
      .call([this](plat::DisplayObject& strip) {
        plat::Sequence(rt_.tweens, strip.shared_from_this())
            .to({.time = 500, .y = 230.0, .rotation = strip.rotation + tilt(rt_.random)})
            .to({.time = 200, .y = kOffScreenY, .rotation = 0.0})
            .call([this] {
              game_.gameconfig->groupClean(captionGroup_);
              captionGroup_ = rt_.display.newGroup();
              captionTweens_.cancelAll();
            })
            .start(captionTweens_);
      })
      .start(captionTweens_);
}

}  // namespace meriwen
