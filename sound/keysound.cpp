// The sound bank. Until the full bank is in place every event is silent.
#include "sound/keysound.h"

#include "app/game.h"

namespace meriwen {

KeySound::KeySound(Game& g) : game(g) {}

void KeySound::preloadDefaults() {}
void KeySound::checksound() {}
void KeySound::ambience() {}
void KeySound::ambienceOn() {}
void KeySound::ambienceOff() {}
std::string KeySound::mute() { return "on"; }
std::string KeySound::muteMusic() { return "on"; }
std::string KeySound::bannermute() { return "on"; }
std::string KeySound::hintmute() { return "on"; }
void KeySound::resetBudget() {}
void KeySound::effect(const std::string&, Pitch) {}
void KeySound::voice(const std::string&) {}

void KeySound::sweetheart() { voice("voices/sweetheart.ogg"); }
void KeySound::huntingwe() { voice("voices/huntingwe.ogg"); }
void KeySound::eggchickbunny() { voice("voices/eggchickbunny.ogg"); }
void KeySound::easterbasket() { voice("voices/easterbasket.ogg"); }
void KeySound::colorme() { voice("voices/colorme.ogg"); }
void KeySound::basketful() { voice("voices/basketful.ogg"); }
void KeySound::hugskisses() { voice("voices/hugskisses.ogg"); }
void KeySound::somebunny() { voice("voices/somebunny.ogg"); }
void KeySound::verybunny() { voice("voices/verybunny.ogg"); }
void KeySound::eggcelent() { voice("voices/eggcelent.ogg"); }
void KeySound::eggceptional() { voice("voices/eggceptional.ogg"); }
void KeySound::eggciting() { voice("voices/eggciting.ogg"); }
void KeySound::eggstraordinary() { voice("voices/eggstraordinary.ogg"); }
void KeySound::bunnyknows() { voice("voices/bunnyknows.ogg"); }
void KeySound::hipity() { voice("voices/hipity.ogg"); }
void KeySound::hophop() { voice("voices/hophop.ogg"); }
void KeySound::sweeter() { voice("voices/sweeter.ogg"); }
void KeySound::reshuffle() { voice("reshuffle.ogg"); }
void KeySound::dovoiceintro() {}

void KeySound::select() { effect("select.ogg", Pitch::random); }
void KeySound::plank() { effect("plank.ogg", Pitch::random); }
void KeySound::levelintro() { effect("levelintro.ogg", Pitch::random); }
void KeySound::endlevel() { effect("endlevel.ogg", Pitch::one); }
void KeySound::gameover() { effect("gameover.ogg", Pitch::random); }
void KeySound::coin() { effect("coin.ogg", Pitch::random); }
void KeySound::chaching() { effect("chaching.ogg", Pitch::random); }
void KeySound::swap() { effect("swap.ogg", Pitch::random); }
void KeySound::match() { effect("match.ogg", Pitch::one); }
void KeySound::straightflush() { effect("flush.ogg", Pitch::random); }
void KeySound::wrapper() { effect("wrapper.ogg", Pitch::random); }
void KeySound::vacuum() { effect("vacuum.ogg", Pitch::random); }
void KeySound::tesla() { effect("tesla.ogg", Pitch::random); }
void KeySound::newpowerup() { effect("newpowerup.ogg", Pitch::random); }
void KeySound::shakepill() { effect("shakepill.ogg", Pitch::unchanged); }
void KeySound::drop() { effect("drop.ogg", Pitch::random); }
void KeySound::bonus() { effect("bonus.ogg", Pitch::random); }
void KeySound::jelly() { effect("jelly.ogg", Pitch::random); }
void KeySound::biteapple() { effect("biteapple.ogg", Pitch::unchanged); }
void KeySound::netout() { effect("netout2.ogg", Pitch::one); }
void KeySound::winding() { effect("winding.ogg", Pitch::random); }
void KeySound::swarm() { effect("swarm.ogg", Pitch::random); }
void KeySound::boing() { effect("boing.ogg", Pitch::one); }
void KeySound::eggup() { effect("eggup.ogg", Pitch::random); }
void KeySound::key() { effect("key.ogg", Pitch::unchanged); }
void KeySound::heartbeat() { effect("heartbeat.ogg", Pitch::unchanged); }
void KeySound::crack() { effect("crack.ogg", Pitch::one); }
void KeySound::obstacle() { effect("obstacle.ogg", Pitch::one); }
void KeySound::rose() { effect("rose.ogg", Pitch::unchanged); }

}  // namespace meriwen
