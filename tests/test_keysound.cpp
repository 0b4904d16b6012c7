// The sound bank on the headless mixer: loading, the effect budget and its reset between levels,
// every effect's file and pitch kind, the voice channel, the match sound's climb, the music
// channel, the settings toggles on disk and the intro caption.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "levelui/level.h"
#include "platform/openal/openalmixer.h"
#include "shell_fixture.h"
#include "sound/keysound.h"
#include "wave_child.h"

extern char** environ;

using meriwen::KeySound;
namespace sounds = meriwen::sounds;

namespace {

// A missing or malformed file gives an empty string, not an exception: with exceptions switched
// off, parse returns a discarded value, which is no object. This free function serves the test
// outside the fixture; inside Bank the member of the same name hides it.
std::string settingsFile(const testing_support::TempDir& dir) {
  std::ifstream in(dir.path() / "settings.json");
  const auto j = nlohmann::json::parse(in, nullptr, false);
  return j.is_object() && j.contains("soundstate") ? j["soundstate"].get<std::string>() : "";
}

// The constructor loads all the default sounds, so each test starts from a filled bank. Tests read
// the outcome in two places: the count of running effects in cfg().numchannels, and the mixer's
// own play history and channels.
class Bank : public testing_support::ShellTest {
 protected:
  Bank() { ks().preloadDefaults(); }
  KeySound& ks() { return *game->keysound; }
  // Counts over the whole mixer, from channel 1, so music and voices are included. That is why it
  // can exceed cfg().numchannels, which counts effects alone.
  int playing() const {
    int n = 0;
    for (int ch = 1; ch <= mixer->totalChannels(); ++ch) n += mixer->isChannelActive(ch) ? 1 : 0;
    return n;
  }
  // Lets every effect run out.
  void drain() { rt->advance(10000); }
  // Returns the whole document, read afresh from disk at each call, so a test sees what was really
  // written and not what the game holds in memory.
  nlohmann::json settingsFile() {
    std::ifstream in(dir.path() / "settings.json");
    return nlohmann::json::parse(in, nullptr, false);
  }
};

TEST_F(Bank, LoadsEverySoundAndKeepsTheMusicAndVoiceChannelsForThemselves) {
  for (const std::string& f : sounds::preloadOrder()) EXPECT_TRUE(ks().sound(f)) << f;
  EXPECT_EQ(sounds::preloadOrder().size(), 52u);
  EXPECT_EQ(sounds::preloadOrder().front(), "ambience1.mp3");
  EXPECT_EQ(sounds::preloadOrder().back(), "voices/sweeter.ogg");
  // Channels 1 and 2 are reserved, for music and voices, so the first effect on an idle mixer
  // lands on channel 3. The pitch tests below rely on that number.
  EXPECT_EQ(mixer->reservedChannels(), 2);
  ks().select();
  EXPECT_EQ(last().channel, 3) << "effects never take the music or the voice channel";
}

TEST_F(Bank, TwentyOneEffectsPlayTogetherAndTheTwentySecondIsDropped) {
  for (int i = 0; i < 21; ++i) ks().coin();
  EXPECT_EQ(cfg().numchannels, 21);
  // A dropped effect leaves no play record, so a history that stays at 21 shows that the extra
  // coin never reached the mixer.
  EXPECT_EQ(mixer->history().size(), 21u);
  ks().coin();
  EXPECT_EQ(mixer->history().size(), 21u) << "the twenty-second effect is dropped";
  EXPECT_EQ(playing(), 21) << "while all twenty-one still play";
  ks().hipity();  // voices are not budgeted
  // 21 effects and one voice: the voice takes a channel of its own although the effect budget is
  // used up.
  EXPECT_EQ(playing(), 22);
  drain();
  EXPECT_EQ(cfg().numchannels, 0) << "every completion gives its place back";
  ks().coin();
  EXPECT_EQ(cfg().numchannels, 1);
}

TEST_F(Bank, WithAllSoundOffEffectsStillCountButAreSilent) {
  // The setting starts as on, so one toggle turns it off. Silence comes from the master gain, not
  // from skipping the play: the effect still runs, takes a place in the budget and gives it back
  // on completion.
  ks().mute();
  ks().swap();
  EXPECT_EQ(cfg().numchannels, 1);
  EXPECT_EQ(last().masterGain, 0);
}

// Leaving a level while its effects still play used to let their late completions take the count
// below zero, after which more than twenty-one effects could play at once.
TEST_F(Bank, LeavingALevelRestartsTheBudgetAndLateCompletionsDoNotUnderflowIt) {
  game->level->jumpstart("1", 1);
  ASSERT_TRUE(game->level->loaded);
  // Lets the sounds of the level's start run out first, so that they don't use up places the burst
  // below needs.
  drain();
  for (int i = 0; i < 15; ++i) ks().wrapper();
  const int before = cfg().numchannels;
  // At least fifteen, not exactly: the running level may have effects of its own in the count.
  ASSERT_GE(before, 15);
  game->level->free();
  // Freeing the level sets the count to zero at once, while the effects themselves go on playing
  // until the drain below.
  EXPECT_EQ(cfg().numchannels, 0);
  drain();  // the old level's effects finish now
  EXPECT_EQ(cfg().numchannels, 0);
  // Shows the harm an underflow would do. Had fifteen late completions each taken one off, the
  // count would stand at -15, all 25 coins would pass the limit and the count would end at 10
  // instead of 21.
  for (int i = 0; i < 25; ++i) ks().coin();
  EXPECT_EQ(cfg().numchannels, 21);
  EXPECT_EQ(playing(), 21);
  drain();
  EXPECT_EQ(cfg().numchannels, 0);
}

TEST_F(Bank, ALevelFreedMidBurstStillBoundsTheEffectsThatFollow) {
  for (int i = 0; i < 10; ++i) ks().coin();
  game->level->free();
  // The old effects still hold their channels; new ones are counted from zero.
  for (int i = 0; i < 30; ++i) ks().coin();
  // Ten old and twenty new effects fill the thirty channels open to effects, so the mixer runs out
  // one short of the budget of 21. A play that finds no channel must not be counted: it would
  // never complete, and the count could not return to zero after the drain.
  EXPECT_EQ(cfg().numchannels, 20) << "only twenty channels were still free";
  drain();
  EXPECT_EQ(cfg().numchannels, 0);
}

// Every effect: its file and the pitch its channel gets. The channel starts at pitch 0.5, which
// no random pitch can give.
struct EffectCase {
  const char* op;
  void (KeySound::*play)();
  const char* file;
  char pitch;  // 'r' random, '1' exactly one, 'u' unchanged
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EffectCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.op; }

class Effects : public Bank, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(Effects, PlayTheirFileWithTheirPitchKind) {
  const EffectCase& c = GetParam();
  // Channel 3 is where the first effect lands. The lowest random pitch is 101/180, about 0.561, so
  // a 0.5 found afterwards means that the effect left the pitch alone.
  mixer->setPitch(3, 0.5);
  (ks().*c.play)();
  rt->advance(1);
  const plat::PlayRecord r = last();
  EXPECT_EQ(file(r), c.file);
  EXPECT_EQ(r.channel, 3);
  EXPECT_EQ(r.loops, 0);
  if (c.pitch == '1') {
    EXPECT_EQ(r.pitch, 1);
  } else if (c.pitch == 'u') {
    EXPECT_EQ(r.pitch, 0.5);
  } else {
    // Undoes the formula of randomPitch, where step n gives (100 + n) / 180. A pitch of 190/180,
    // for example, comes back as step 90. The result must be a whole number from 1 to 160, apart
    // from floating-point error.
    const double step = r.pitch * 180 - 100;
    EXPECT_NEAR(step, std::round(step), 1e-9);
    EXPECT_GE(std::round(step), 1);
    EXPECT_LE(std::round(step), 160);
  }
  EXPECT_EQ(cfg().numchannels, 1);
}

// Builds the printed name and the method pointer from the same word, so the two cannot drift
// apart. The file is given separately because it doesn't always follow the method's name:
// straightflush plays flush.ogg and netout plays netout2.ogg.
#define EFFECT(op, file, pitch) \
  EffectCase { #op, &KeySound::op, file, pitch }
INSTANTIATE_TEST_SUITE_P(
    AllOfThem, Effects,
    ::testing::Values(EFFECT(select, "select.ogg", 'r'), EFFECT(plank, "plank.ogg", 'r'),
                      EFFECT(levelintro, "levelintro.ogg", 'r'),
                      EFFECT(endlevel, "endlevel.ogg", '1'), EFFECT(gameover, "gameover.ogg", 'r'),
                      EFFECT(coin, "coin.ogg", 'r'), EFFECT(chaching, "chaching.ogg", 'r'),
                      EFFECT(swap, "swap.ogg", 'r'), EFFECT(straightflush, "flush.ogg", 'r'),
                      EFFECT(wrapper, "wrapper.ogg", 'r'), EFFECT(vacuum, "vacuum.ogg", 'r'),
                      EFFECT(tesla, "tesla.ogg", 'r'), EFFECT(newpowerup, "newpowerup.ogg", 'r'),
                      EFFECT(shakepill, "shakepill.ogg", 'u'), EFFECT(drop, "drop.ogg", 'r'),
                      EFFECT(bonus, "bonus.ogg", 'r'), EFFECT(jelly, "jelly.ogg", 'r'),
                      EFFECT(biteapple, "biteapple.ogg", 'u'), EFFECT(netout, "netout2.ogg", '1'),
                      EFFECT(winding, "winding.ogg", 'r'), EFFECT(swarm, "swarm.ogg", 'r'),
                      EFFECT(boing, "boing.ogg", '1'), EFFECT(eggup, "eggup.ogg", 'r'),
                      EFFECT(key, "key.ogg", 'u'), EFFECT(heartbeat, "heartbeat.ogg", 'u'),
                      EFFECT(crack, "crack.ogg", '1'), EFFECT(obstacle, "obstacle.ogg", '1'),
                      EFFECT(rose, "rose.ogg", 'u')),
    [](const auto& info) { return std::string(info.param.op); });
#undef EFFECT

TEST_F(Bank, RandomPitchesCoverTheirWholeRange) {
  // The two ends of the range, for steps 1 and 160.
  EXPECT_DOUBLE_EQ(sounds::randomPitch(1), 101.0 / 180);
  EXPECT_DOUBLE_EQ(sounds::randomPitch(160), 260.0 / 180);
  std::set<double> seen;
  for (int i = 0; i < 400; ++i) {
    ks().select();
    seen.insert(mixer->getPitch(last().channel));
    // Stopping the sound and moving the clock on keeps the 400 plays from piling up against the
    // limit of 21. Beyond it select would be dropped and last() would keep returning an old
    // record.
    mixer->stop(0);
    rt->advance(1);
  }
  // There are 160 possible pitches. Even draws would show nearly 150 of them in 400 plays, so 100
  // leaves ample room for chance.
  EXPECT_GT(seen.size(), 100u);
  EXPECT_GE(*seen.begin(), 101.0 / 180 - 1e-12);
  EXPECT_LE(*seen.rbegin(), 260.0 / 180 + 1e-12);
}

TEST_F(Bank, TheMatchSoundClimbsWithTheMovesMatchPitch) {
  // Indexed by match pitch: 0 to 4 climb from match.ogg to match5.ogg, 5 stays on the last, and 6
  // falls back to the first. The eighth entry stands for -1, which the loop puts in place of 7.
  const char* expect[] = {"match.ogg",  "match2.ogg", "match3.ogg", "match4.ogg",
                          "match5.ogg", "match5.ogg", "match.ogg",  "match.ogg"};
  for (int p = 0; p < 8; ++p) {
    ks().match(p == 7 ? -1 : p);
    EXPECT_EQ(file(last()), expect[p]) << "matchpitch " << p;
    EXPECT_EQ(last().pitch, 1);
  }
}

TEST_F(Bank, ASecondVoiceCutsTheFirstOffOnTheVoiceChannel) {
  // Starts the voice channel at a wrong volume, so the gain of 0.8 checked below can only come
  // from playing the voice.
  mixer->setVolume(0.2, 2);
  ks().hipity();
  rt->advance(100);
  ks().reshuffle();
  rt->advance(1);
  const auto& h = mixer->history();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(file(h[0]), "voices/hipity.ogg");
  EXPECT_EQ(h[0].channel, 2);
  // The first voice was stopped before its end. Its end time equals the start of the second, so
  // there is neither a gap nor an overlap between them.
  EXPECT_FALSE(h[0].completed);
  EXPECT_NEAR(h[0].endMs, h[1].startMs, 1e-9) << "cut off at once";
  EXPECT_EQ(file(h[1]), "reshuffle.ogg");
  EXPECT_EQ(h[1].channel, 2);
  EXPECT_EQ(h[1].channelGain, 0.8);
  // Voices don't touch the effect count, even when one is cut off.
  EXPECT_EQ(cfg().numchannels, 0);
}

TEST_F(Bank, TheAmbienceLoopsOnTheMusicChannelAndStartsOnce) {
  ks().ambience();
  ks().ambience();
  rt->advance(60000);
  const auto& h = mixer->history();
  // The second call starts the track again instead of being ignored, so there are two records, and
  // only the second is still running.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_FALSE(h[0].completed);  // the first was stopped by the second
  EXPECT_EQ(file(h[1]), "ambience1.mp3");
  EXPECT_EQ(h[1].channel, 1);
  // A loop count of -1 repeats without end, which is why the channel is still active after a
  // minute.
  EXPECT_EQ(h[1].loops, -1);
  EXPECT_EQ(h[1].channelGain, 0.8);
  EXPECT_TRUE(mixer->isChannelActive(1));
}

TEST_F(Bank, CheckSoundAppliesTheSettingsToTheMixer) {
  struct Case {
    meriwen::Switch sound, music;
    double master, music1;
  };
  using meriwen::Switch;
  // The cases share one mixer, so their order matters too: the third must bring the master volume
  // back from 0 to 1 while it takes the music from 0.8 to 0. Sound off leaves the music channel's
  // own volume at 0.8, as the two settings work independently.
  for (const Case& c :
       {Case{Switch::on, Switch::on, 1, 0.8}, Case{Switch::off, Switch::on, 0, 0.8},
        Case{Switch::on, Switch::off, 1, 0}, Case{Switch::off, Switch::off, 0, 0}}) {
    cfg().soundstate = c.sound;
    cfg().musicstate = c.music;
    ks().checksound();
    EXPECT_EQ(mixer->getVolume(0), c.master) << textof(c.sound) << " " << textof(c.music);
    EXPECT_EQ(mixer->getVolume(1), c.music1) << textof(c.sound) << " " << textof(c.music);
  }
}

TEST_F(Bank, EachToggleFlipsItsSettingAppliesItAndWritesTheFile) {
  // Pairs each toggle method with its key in the file and its field in the config, so one loop can
  // compare the returned value, the value in memory and the value on disk.
  struct Toggle {
    meriwen::Switch (KeySound::*flip)();
    const char* name;
    meriwen::Switch meriwen::AppConfig::*field;
  };
  ks().ambience();
  for (const Toggle& t :
       {Toggle{&KeySound::mute, "soundstate", &meriwen::AppConfig::soundstate},
        Toggle{&KeySound::muteMusic, "musicstate", &meriwen::AppConfig::musicstate},
        Toggle{&KeySound::bannermute, "bannerstate", &meriwen::AppConfig::bannerstate},
        Toggle{&KeySound::hintmute, "hintstate", &meriwen::AppConfig::hintstate}}) {
    EXPECT_EQ((ks().*t.flip)(), meriwen::Switch::off) << t.name;
    EXPECT_EQ(cfg().*t.field, meriwen::Switch::off);
    // Read straight after the flip: a toggle saves at once and doesn't wait for the game to close.
    EXPECT_EQ(settingsFile()[t.name], "off") << t.name;
  }
  EXPECT_EQ(mixer->getVolume(0), 0) << "sound off silences everything";
  EXPECT_EQ(mixer->getVolume(1), 0) << "music off silences the music channel";
  EXPECT_EQ(ks().mute(), meriwen::Switch::on);
  EXPECT_EQ(mixer->getVolume(0), 1);
  EXPECT_EQ(ks().muteMusic(), meriwen::Switch::on);
  EXPECT_EQ(mixer->getVolume(1), 0.8);
  EXPECT_EQ(settingsFile()["soundstate"], "on");
  // Saving the sound setting again keeps the others: the banner setting turned off earlier is
  // still off in the file.
  EXPECT_EQ(settingsFile()["bannerstate"], "off");
}

TEST_F(Bank, SoundOffStaysOffAfterARestart) {
  ks().mute();
  boot();
  game->main();
  // This check and the one at 5100 enclose the moment the file is read. Before it the config holds
  // its default of on, after it the saved off.
  until(4900);
  EXPECT_EQ(cfg().soundstate, meriwen::Switch::on)
      << "the file is read only at the end of the splash";
  until(5100);
  EXPECT_EQ(cfg().soundstate, meriwen::Switch::off);
  EXPECT_EQ(mixer->getVolume(0), 0);
  EXPECT_EQ(file(last()), "ambience1.mp3");
  // The saved setting has to be applied before the ambience starts, or the music would be heard
  // briefly although sound is off.
  EXPECT_EQ(last().masterGain, 0) << "the ambience starts unheard";
}

TEST_F(Bank, TheIntroCaptionShowsTheSpokenLineAndLeavesByItself) {
  std::set<std::string> heard;
  // Each round runs until its caption has gone, because the next one expects to find exactly one
  // child in the layer.
  for (int round = 0; round < 12; ++round) {
    ks().dovoiceintro();
    const plat::GroupRef& layer = game->level->panels.captions();
    ASSERT_EQ(layer->numChildren(), 1u);
    auto caption = std::static_pointer_cast<plat::Group>(layer->child(0));
    ASSERT_EQ(caption->numChildren(), 3u);
    auto text = std::dynamic_pointer_cast<plat::BitmapText>(caption->child(2));
    ASSERT_TRUE(text);
    const std::string voice = file(last());
    heard.insert(voice);
    // Looks up the spoken file among the five intros and compares that intro's caption, in
    // capitals, with the text shown. A voice that belongs to no intro leaves this false, so the
    // round fails.
    bool matches = false;
    for (int pick = 1; pick <= 5; ++pick) {
      const auto intro = sounds::introFor(pick);
      if (intro.voice == voice) matches = text->text() == sounds::upperCased(intro.caption);
    }
    EXPECT_TRUE(matches) << text->text() << " with " << voice;
    EXPECT_EQ(caption->x, 160);
    EXPECT_LE(std::abs(caption->rotation), 9);
    EXPECT_EQ(caption->y, -50);
    // Follows the caption through its life: it starts at y -50, stands near 240 after 320 ms and
    // near 230 after 1290 ms, and has been removed by 1600 ms.
    rt->advance(300 + 20);
    EXPECT_NEAR(caption->y, 240, 1);
    rt->advance(970);
    EXPECT_NEAR(caption->y, 230, 1);
    rt->advance(310);
    EXPECT_TRUE(caption->isRemoved());
    EXPECT_EQ(layer->numChildren(), 0u);
    // A removed caption must leave no tween running, as that tween would go on moving an object no
    // longer on display.
    for (plat::TweenId id : game->level->panels.captionTweens().ids())
      EXPECT_FALSE(rt->tweens.isActive(id));
    EXPECT_EQ(game->level->panels.captionTweens().size(), 0u);
  }
  EXPECT_GE(heard.size(), 3u) << "the line is drawn at random";
  EXPECT_EQ(sounds::upperCased("Egg, chick or Bunny"), "EGG, CHICK OR BUNNY");
}

// [SECTION] the game's own sounds through OpenAL's wave-file writer

// Runs only as the child process of the test below, which points OpenAL at a wave file (a
// process reads OpenAL's settings once). Plays the ambience and an effect for a while through
// the bank, then turns all sound off for a while.
TEST(BankOnOpenAl, WaveWriterChild) {
  // The parent test sets this variable. In an ordinary run of the whole suite it is absent and the
  // test skips itself.
  const char* docs = std::getenv("MERIWEN_BANK_WAVE_DOCS");
  if (!docs) GTEST_SKIP() << "runs as part of TheBanksSoundsReachTheOutputAndMuteSilencesThem";
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.quietLog = true;
  plat::Services s;
  s.mixer = plat::makeOpenAlMixer(true);
  // A VirtualMixer here means that no OpenAL device was opened. Nothing would reach the wave file,
  // so the test stops at once.
  ASSERT_EQ(dynamic_cast<plat::VirtualMixer*>(s.mixer.get()), nullptr) << "no wave device";
  plat::Runtime rt(cfg, std::move(s));
  meriwen::Game game(rt, {});
  game.keysound->preloadDefaults();
  // The samples are decoded behind the game; here they are all wanted before the first play.
  ASSERT_TRUE(plat::finishLoading(rt.mixer(), 20000));
  // Keeps the mixer going by the wall clock, updating it about every 5 ms. The wave device writes
  // in real time, so a virtual clock cannot hurry it.
  auto play = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      rt.mixer().update(0);
    }
  };
  game.keysound->ambience();
  game.keysound->select();
  // The parent measures these two spans in tenths of a second: 800 ms should give about eight loud
  // windows, of which it asks for six, and the 500 ms after muting about five quiet ones, of which
  // it asks for three.
  play(800);
  EXPECT_EQ(game.keysound->mute(), meriwen::Switch::off);
  play(500);
}

TEST(BankOnOpenAl, TheBanksSoundsReachTheOutputAndMuteSilencesThem) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "out.wav").string();
  const std::string conf = (dir.path() / "alsoft.conf").string();
  // The child gets this same temporary folder for its documents, so its settings file can be read
  // here at the end.
  ASSERT_TRUE(testing_support::runWaveChild("BankOnOpenAl.WaveWriterChild", conf, out,
                                            {"MERIWEN_BANK_WAVE_DOCS=" + dir.path().string()},
                                            {"MERIWEN_BANK_"}))
      << "the child test failed";

  SF_INFO info{};
  SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << "no wave file was written";
  std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  // The loudest sample in each tenth of a second.
  std::vector<float> peaks;
  // The samples of all channels are interleaved, so a window is a tenth of the sample rate times
  // the channel count: stereo at 44100 Hz gives 8820 values. A shorter remainder at the end of the
  // file is left out.
  const size_t window = static_cast<size_t>(info.samplerate / 10) * info.channels;
  for (size_t w = 0; w + window <= all.size(); w += window) {
    float peak = 0;
    for (size_t i = w; i < w + window; ++i) peak = std::max(peak, std::fabs(all[i]));
    peaks.push_back(peak);
  }
  // Loading comes first (silence), then the looping ambience with the effect, then sound off:
  // the loop goes on, but nothing more is heard.
  const auto first = std::find_if(peaks.begin(), peaks.end(), [](float p) { return p > 0.05f; });
  ASSERT_NE(first, peaks.end()) << "the ambience and the effect are heard";
  // The search starts at the first loud window, so the silence during loading isn't taken for the
  // muted part.
  const auto after = std::find_if(first, peaks.end(), [](float p) { return p < 0.002f; });
  EXPECT_GE(after - first, 6) << "heard until sound was turned off";
  ASSERT_GE(peaks.end() - after, 3) << "sound off is silent";
  // The search above finds only the first quiet window. This checks the rest up to the end, so
  // sound that came back later would fail.
  EXPECT_LT(*std::max_element(after, peaks.end()), 0.002f) << "sound off stays silent";
  EXPECT_EQ(settingsFile(dir), "off");
}

}  // namespace
