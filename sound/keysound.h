// The module `keysound`: every sound of the game. One operation per sound event; the ambience
// loop on the music channel (1), voices on the voice channel (2), and budgeted effects on any
// other free channel. It also carries the four settings toggles.
#pragma once

#include <map>
#include <string>

#include "platform/mixer.h"

namespace meriwen {

class Game;

class KeySound {
 public:
  explicit KeySound(Game& game);
  Game& game;

  // [settings, music and loading]
  void preloadDefaults();
  void checksound();
  void ambience();
  void ambienceOn();
  void ambienceOff();
  std::string mute();
  std::string muteMusic();
  std::string bannermute();
  std::string hintmute();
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
  void dovoiceintro();

  // [effects]
  void select();
  void plank();
  void levelintro();
  void endlevel();
  void gameover();
  void coin();
  void chaching();
  void swap();
  void match();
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

 private:
  enum class Pitch { random, one, unchanged };
  void effect(const std::string& file, Pitch pitch);
  void voice(const std::string& file);
  std::map<std::string, plat::SoundRef> sounds_;
};

}  // namespace meriwen
