// The sound bank: loading, the music channel, the four settings toggles, voices and the
// budgeted effects.
#include "sound/keysound.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"

namespace meriwen {

// [SECTION] pure rules

namespace sounds {

// Built on the first call and then shared. The entries are also the keys by which voice() and
// effect() look a sound up, so a file renamed here must be renamed in its caller too.
const std::vector<std::string>& preloadOrder() {
  // clang-format off
  static const std::vector<std::string> files = {
      "ambience1.mp3", "levelintro.ogg", "drop.ogg", "vacuum.ogg", "match.ogg", "match2.ogg",
      "match3.ogg", "match4.ogg", "match5.ogg", "newpowerup.ogg", "flush.ogg", "swap.ogg",
      "jelly.ogg", "wrapper.ogg", "select.ogg", "endlevel.ogg", "coin.ogg", "chaching.ogg",
      "plank.ogg", "gameover.ogg", "netout2.ogg", "bonus.ogg", "obstacle.ogg", "crack.ogg",
      "tesla.ogg", "swarm.ogg", "winding.ogg", "key.ogg", "biteapple.ogg", "heartbeat.ogg",
      "rose.ogg", "reshuffle.ogg", "shakepill.ogg", "boing.ogg", "eggup.ogg",
      "voices/sweetheart.ogg", "voices/huntingwe.ogg", "voices/eggchickbunny.ogg",
      "voices/easterbasket.ogg", "voices/colorme.ogg", "voices/basketful.ogg",
      "voices/hugskisses.ogg", "voices/somebunny.ogg", "voices/verybunny.ogg",
      "voices/eggcelent.ogg", "voices/eggceptional.ogg", "voices/eggciting.ogg",
      "voices/eggstraordinary.ogg", "voices/bunnyknows.ogg", "voices/hipity.ogg",
      "voices/hophop.ogg", "voices/sweeter.ogg"};
  // clang-format on
  return files;
}

// The file runs one ahead of the number: 1 gives match2.ogg and 3 gives match4.ogg. 4 and 5 share
// match5.ogg; 0, and whatever lies outside 1 to 5, gives match.ogg.
std::string_view matchFile(int matchpitch) {
  switch (matchpitch) {
    case 1:
      return "match2.ogg";
    case 2:
      return "match3.ogg";
    case 3:
      return "match4.ogg";
    case 4:
    case 5:
      return "match5.ogg";
    default:
      return "match.ogg";
  }
}

// 1 has no case of its own: like a number outside 2 to 5, it falls to the default.
Intro introFor(int pick) {
  switch (pick) {
    case 2:
      return {"Hunting we will go", "voices/huntingwe.ogg"};
    case 3:
      return {"Egg, chick or Bunny", "voices/eggchickbunny.ogg"};
    case 4:
      return {"Basket of wishes", "voices/easterbasket.ogg"};
    case 5:
      return {"Color me happy", "voices/colorme.ogg"};
    default:
      return {"My Easter Sweetheart", "voices/sweetheart.ogg"};
  }
}

// Changes ASCII letters only, on its own copy; other bytes, such as spaces, commas or parts of a
// UTF-8 character, pass unchanged. "Color me happy" becomes "COLOR ME HAPPY".
std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace sounds

// [SECTION] loading and music

KeySound::KeySound(Game& g) : game(g) {}

// Plays still in flight hold only a weak reference to the generation, so they count nothing
// once the bank is gone.
KeySound::~KeySound() = default;

void KeySound::preloadDefaults() {
  plat::Mixer& mixer = game.rt.mixer();
  for (const std::string& file : sounds::preloadOrder()) {
    // A second call loads only what is not there yet, which includes files that failed before.
    if (sounds_.count(file)) continue;
    const std::string path = game.rt.files.path(file, plat::BaseDir::resource).string();
    plat::SoundRef s = mixer.load(path);
    if (!s) {
      game.rt.log.error("the sound " + file + " is missing or broken; its event stays silent");
      continue;
    }
    sounds_[file] = s;
    files_[s->name] = file;
  }
  // The bank plays on two fixed channels, kMusicChannel and kVoiceChannel; effects take theirs
  // from findFreeChannel() instead.
  mixer.reserveChannels(2);
}

plat::SoundRef KeySound::sound(const std::string& file) const {
  auto it = sounds_.find(file);
  return it == sounds_.end() ? nullptr : it->second;
}

std::string KeySound::fileOf(const std::string& loadedName) const {
  auto it = files_.find(loadedName);
  return it == files_.end() ? "" : it->second;
}

// Brings the mixer in line with the stored settings without changing or saving them: first the
// volume of the whole mixer, then that of the music channel. The track is not started here;
// ambience() does that.
void KeySound::checksound() {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  game.rt.mixer().setVolume(cfg.soundstate == Switch::off ? 0 : 1);
  if (cfg.musicstate == Switch::off) {
    ambienceOff();
  } else {
    ambienceOn();
  }
}

void KeySound::ambience() {
  plat::Mixer& mixer = game.rt.mixer();
  mixer.stop(sounds::kMusicChannel);
  mixer.setVolume(sounds::kMusicVolume, sounds::kMusicChannel);
  plat::PlayOptions o;
  o.channel = sounds::kMusicChannel;
  o.loops = -1;
  mixer.play(sound("ambience1.mp3"), o);
}

// On and off move only the channel's volume. A track that is playing runs on unheard, so switching
// back picks it up midway and does not restart it.
void KeySound::ambienceOn() {
  game.rt.mixer().setVolume(sounds::kMusicVolume, sounds::kMusicChannel);
}
void KeySound::ambienceOff() { game.rt.mixer().setVolume(0, sounds::kMusicChannel); }

// [SECTION] the settings toggles

Switch KeySound::flip(Switch& setting) {
  setting = flipped(setting);
  return setting;
}

Switch KeySound::mute() {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  const Switch now = flip(cfg.soundstate);
  // No channel is named, so this covers music, voices and effects alike; musicstate keeps its own
  // value.
  game.rt.mixer().setVolume(now == Switch::on ? 1 : 0);
  game.gameconfig->saveSettings();
  return now;
}

Switch KeySound::muteMusic() {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  const Switch now = flip(cfg.musicstate);
  if (now == Switch::on) {
    ambienceOn();
  } else {
    ambienceOff();
  }
  game.gameconfig->saveSettings();
  return now;
}

// Touches no volume: this choice and the one in hintmute() are only flipped and saved.
Switch KeySound::bannermute() {
  const Switch now = flip(game.gameconfig->getAppConfig().bannerstate);
  game.gameconfig->saveSettings();
  return now;
}

Switch KeySound::hintmute() {
  const Switch now = flip(game.gameconfig->getAppConfig().hintstate);
  game.gameconfig->saveSettings();
  return now;
}

// [SECTION] voices and effects

void KeySound::voice(const std::string& file) {
  plat::Mixer& mixer = game.rt.mixer();
  // One voice at a time: a new one cuts off the one still playing. Voices bypass the effect
  // budget, so numchannels does not count them.
  mixer.stop(sounds::kVoiceChannel);
  mixer.setVolume(sounds::kVoiceVolume, sounds::kVoiceChannel);
  plat::PlayOptions o;
  o.channel = sounds::kVoiceChannel;
  mixer.play(sound(file), o);
}

void KeySound::resetBudget() {
  // Makes the plays still in flight strangers to the new count. With three effects running and the
  // generation going from 7 to 8, numchannels becomes 0; when the three end they find 8 instead of
  // their 7 and leave it at 0, where it would otherwise sink to -3.
  ++*generation_;
  game.gameconfig->getAppConfig().numchannels = 0;
}

void KeySound::effect(std::string_view file, Pitch pitch) {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  // Effects are dropped once the count exceeds the limit: with maxchannels at 4, a count of 4
  // still lets one more in, and a count of 5 does not.
  if (cfg.numchannels > cfg.maxchannels) return;
  const auto found = sounds_.find(file);
  if (found == sounds_.end()) return;  // a sound that failed to load never counts
  const plat::SoundRef& s = found->second;
  plat::Mixer& mixer = game.rt.mixer();
  const int channel = mixer.findFreeChannel();
  if (channel == 0) return;
  plat::PlayOptions o;
  o.channel = channel;
  std::weak_ptr<int> gen = generation_;
  const int started = *generation_;
  AppConfig* counter = &cfg;
  o.onComplete = [gen, started, counter](bool) {
    // A completion counts down only if the bank still exists and no resetBudget() has come in
    // between.
    auto g = gen.lock();
    if (g && *g == started) --counter->numchannels;
  };
  // A play that did not start must not be counted, since the count comes down only through
  // onComplete or a reset.
  if (mixer.play(s, o) == 0) return;
  ++cfg.numchannels;
  // The pitch is set on the channel once the play has started. A random one comes from a draw of 1
  // to 160 handed to randomPitch(); Pitch::unchanged matches neither branch and leaves the
  // channel's pitch as it is.
  if (pitch == Pitch::random) {
    mixer.setPitch(channel, sounds::randomPitch(static_cast<int>(game.rt.random.random(1, 160))));
  } else if (pitch == Pitch::one) {
    mixer.setPitch(channel, 1);
  }
}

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
// Not a spoken line, yet it goes through the voice channel: it cuts off a running voice and does
// not use up the effect budget.
void KeySound::reshuffle() { voice("reshuffle.ogg"); }

void KeySound::dovoiceintro() {
  const sounds::Intro intro = sounds::introFor(static_cast<int>(game.rt.random.random(1, 5)));
  if (introCaption_) introCaption_(sounds::upperCased(intro.caption));
  voice(intro.voice);
}

void KeySound::select() { effect("select.ogg", Pitch::random); }
void KeySound::plank() { effect("plank.ogg", Pitch::random); }
void KeySound::levelintro() { effect("levelintro.ogg", Pitch::random); }
void KeySound::endlevel() { effect("endlevel.ogg", Pitch::one); }
void KeySound::gameover() { effect("gameover.ogg", Pitch::random); }
void KeySound::coin() { effect("coin.ogg", Pitch::random); }
void KeySound::chaching() { effect("chaching.ogg", Pitch::random); }
void KeySound::swap() { effect("swap.ogg", Pitch::random); }
// The step up comes from the choice of file, not from shifting the pitch: match(3) plays
// match4.ogg at pitch 1.
void KeySound::match(int matchpitch) { effect(sounds::matchFile(matchpitch), Pitch::one); }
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
