// The module `keysound`: every sound of the game. One operation per sound event; the ambience
// loop on the music channel (1), voices on the voice channel (2), and budgeted effects on any
// other free channel. It also carries the four settings toggles.
//
// The effect budget: `numchannels` of the application configuration counts the effects now
// playing and an effect starts only while the count is at most `maxchannels`. Each effect is
// tagged with the budget's generation when it starts; `resetBudget` (a level being freed) starts
// a new generation, so the late completions of the old level's effects no longer take the count
// below zero and the budget holds across levels.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/names.h"
#include "platform/mixer.h"

namespace meriwen {

class Game;

// [SECTION] pure rules of the bank
namespace sounds {
inline constexpr int kMusicChannel = 1;
inline constexpr int kVoiceChannel = 2;
inline constexpr double kMusicVolume = 0.8;
inline constexpr double kVoiceVolume = 0.8;
// Every sound file, in the order they are loaded.
const std::vector<std::string>& preloadOrder();
// The match sound for the level status' `matchpitch`.
std::string_view matchFile(int matchpitch);
// The pitch of a random-pitched effect for a draw `r` from 1 to 160.
inline double randomPitch(int r) { return (r + 100) / 180.0; }
// The intro caption's text and voice file for a pick from 1 to 5 (the text as spoken, in mixed
// case; it is drawn upper-cased).
struct Intro {
  std::string caption, voice;
};
Intro introFor(int pick);
std::string upperCased(std::string text);
}  // namespace sounds

class KeySound {
 public:
  explicit KeySound(Game& game);
  ~KeySound();
  KeySound(const KeySound&) = delete;
  KeySound& operator=(const KeySound&) = delete;
  Game& game;

  // [settings, music and loading]
  void preloadDefaults();
  void checksound();
  void ambience();
  void ambienceOn();
  void ambienceOff();
  Switch mute();
  Switch muteMusic();
  Switch bannermute();
  Switch hintmute();
  // Resets the effect budget (the level engine's `free`).
  void resetBudget();

  // [voices]
  void sweetheart();
  void huntingwe();
  void eggchickbunny();
  void easterbasket();
  void colorme();
  void basketful();
  void hugskisses();
  void somebunny();
  void verybunny();
  void eggcelent();
  void eggceptional();
  void eggciting();
  void eggstraordinary();
  void bunnyknows();
  void hipity();
  void hophop();
  void sweeter();
  void reshuffle();
  // The intro voice, with its caption shown by whoever draws captions (the level).
  void dovoiceintro();
  void setIntroCaption(std::function<void(const std::string&)> show) {
    introCaption_ = std::move(show);
  }

  // [effects]
  void select();
  void plank();
  void levelintro();
  void endlevel();
  void gameover();
  void coin();
  void chaching();
  void swap();
  // The match sound of the move's `matchpitch` (the level status's, as the pass that plays it
  // found it).
  void match(int matchpitch);
  void straightflush();
  void wrapper();
  void vacuum();
  void tesla();
  void newpowerup();
  void shakepill();
  void drop();
  void bonus();
  void jelly();
  void biteapple();
  void netout();
  void winding();
  void swarm();
  void boing();
  void eggup();
  void key();
  void heartbeat();
  void crack();
  void obstacle();
  void rose();

  // The loaded sound of a file name ("select.ogg", "voices/hipity.ogg"), or null.
  plat::SoundRef sound(const std::string& file) const;
  // The file name a loaded sound was loaded from ("" for one this bank did not load).
  std::string fileOf(const std::string& loadedName) const;

 private:
  enum class Pitch { random, one, unchanged };
  void effect(std::string_view file, Pitch pitch);
  void voice(const std::string& file);
  static Switch flip(Switch& setting);
  std::function<void(const std::string&)> introCaption_;

  std::map<std::string, plat::SoundRef, std::less<>> sounds_;
  std::map<std::string, std::string> files_;  // loaded name → file name
  // The budget's generation, shared weakly with the completions of the effects in flight: a
  // completion of an earlier generation, or one arriving after the bank is gone, counts nothing.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace meriwen
