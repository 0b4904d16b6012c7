// Praise captions and voices: after a move with a long chain reaction, when a level is won and
// when the board is reshuffled, a caption strip swings through the middle of the screen for one
// second while a voice says the same words. Move praise follows the caption setting; the
// completion and reshuffle captions always show.
#include <cstdint>

#include "app/gameconfig.h"
#include "levelui/level.h"
#include "modules/game.h"
#include "platform/runtime.h"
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

}  // namespace

Level::PraiseLine Level::praiseline(PraiseRow row, int n) {
  if (row == PraiseRow::none) return {};
  const Entry& e = entryFor(row, n);
  return PraiseLine{e.caption, e.voice};
}

void Level::praise(const std::string& reason) {
  // The rules reseed their stream from the clock's whole seconds and draw the words: two praises
  // within one second draw the same ones.
  const Board::Praised p = board.praise(static_cast<uint64_t>(rt.now() / 1000), !reason.empty(),
                                        game.gameconfig->getAppConfig().bannerstate == Switch::on);
  if (p.row == PraiseRow::none) return;
  const Entry& e = entryFor(p.row, p.line);
  showcaption(e.caption);
  (game.keysound.get()->*e.play)();
}

void Level::showcaption(const std::string& text) {
  GameConfig& gc = *game.gameconfig;
  const plat::GroupRef g = voiceCaptionGroup;
  rt.display.newImage(g, "voicecaption4.png", 320, 30);
  auto shade = rt.display.newRoundedRect(g, 50, 50, 320, 30, 5);
  shade->setFillColor(0, 0, 0, 0.5);
  gc.bitmapTextColor(g, "FONT1", sounds::upperCased(text), 0, 0, 0.55, plat::Color{1, 1, 1, 1});

  auto tilt = [this] {
    return static_cast<double>(rt.random.random(1, 10)) -
           static_cast<double>(rt.random.random(1, 10));
  };
  g->x = 160;
  g->rotation += tilt();
  g->y = kOffScreenY;
  std::weak_ptr<plat::Group> weak = g;
  plat::TweenSpec in;
  in.time = 300;
  in.y = 240;
  in.onComplete = [this, weak, tilt] {
    auto grp = weak.lock();
    if (!grp) return;
    plat::TweenSpec sway;
    sway.time = 500;
    sway.y = 230;
    sway.rotation = grp->rotation + tilt();
    sway.onComplete = [this, weak] {
      auto gr = weak.lock();
      if (!gr) return;
      plat::TweenSpec out;
      out.time = 200;
      out.y = kOffScreenY;
      out.rotation = 0;
      out.onComplete = [this] {
        // Every caption shown meanwhile goes with this one: they share the group.
        game.gameconfig->groupClean(voiceCaptionGroup);
        voiceCaptionGroup = rt.display.newGroup();
        captionTweens.cancelAll();
      };
      captionTweens.add(rt.tweens.to(gr, std::move(out)));
    };
    captionTweens.add(rt.tweens.to(grp, std::move(sway)));
  };
  captionTweens.add(rt.tweens.to(g, std::move(in)));
}

}  // namespace meriwen
