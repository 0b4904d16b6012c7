// The application configuration: the settings file across first runs, restarts, damaged
// files and failing writes; the --config overlay; and the network probe against local
// listeners only (a live one, a closed port, and one that never answers).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/gameconfig.h"
#include "loopback_listener.h"
#include "modules/game.h"
#include "platform/netprobe.h"
#include "support.h"

using namespace meriwen;
using nlohmann::json;

namespace {

// Reads the whole file as raw bytes, so comparisons are exact down to line ends. A file that
// cannot be opened gives an empty string rather than an error.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::filesystem::path& p, const std::string& s) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file; whatever opens it next sees the full text. Existing content is replaced.
  std::ofstream(p, std::ios::binary) << s;
}

std::vector<std::string> fourSettings(const AppConfig& c) {
  std::vector<std::string> out;
  for (meriwen::Switch s : {c.soundstate, c.musicstate, c.bannerstate, c.hintstate}) {
    out.emplace_back(meriwen::textof(s));
  }
  return out;
}

const std::vector<std::string> kAllOn{"on", "on", "on", "on"};

}  // namespace

// The members are declared in order of dependence: directory, runtime, game. They are destroyed in
// reverse, so the game goes before the runtime it was built on, and the directory goes last.
class Settings : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(dir.path());
  std::unique_ptr<Game> game = std::make_unique<Game>(*rt, GameOptions{});
  std::filesystem::path file = dir.path() / "settings.json";

  GameConfig& gc() { return *game->gameconfig; }
  // Gives a reference into the current game's configuration, so a test changes a setting by
  // assigning through it. It is looked up on each call and therefore follows a restart; a
  // reference kept from before a restart would dangle.
  AppConfig& cfg() { return gc().getAppConfig(); }
  // A new program start on the same documents directory.
  void restart() {
    // The old game must go first: assigning the new runtime destroys the one this game was built
    // on. The directory is left alone, so files written before the restart are still there after
    // it.
    game.reset();
    rt = testing_support::makeRuntime(dir.path());
    game = std::make_unique<Game>(*rt, GameOptions{});
  }
};

TEST_F(Settings, FirstRunCopiesTheStartingFileAndARestartKeepsAToggle) {
  ASSERT_FALSE(std::filesystem::exists(file));
  gc().openSettings();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(slurp(file), slurp(std::filesystem::path(MERIWEN_ASSETS_DIR) / "settings.json"));
  EXPECT_EQ(fourSettings(cfg()), kAllOn);

  cfg().soundstate = meriwen::Switch::off;
  gc().saveSettings();
  cfg().hintstate = meriwen::Switch::off;
  gc().saveSettings();

  restart();
  EXPECT_EQ(fourSettings(cfg()), kAllOn) << "the file is read only at the end of the splash";
  const SettingsRecord rec = gc().openSettings();
  EXPECT_EQ(fourSettings(cfg()), (std::vector<std::string>{"off", "on", "on", "off"}));
  EXPECT_EQ(rec.soundstate, meriwen::Switch::off);
  EXPECT_EQ(rec.hintstate, meriwen::Switch::off);
}

TEST_F(Settings, MembersBesidesTheFourSurviveASave) {
  const std::string text = R"({"soundstate": "on", "musicstate": "off", "bannerstate": "on",
                               "hintstate": "on", "volume": 7, "seen": {"intro": [1, 2]}})";
  spit(file, text);
  gc().openSettings();
  EXPECT_EQ(cfg().musicstate, meriwen::Switch::off);
  cfg().bannerstate = meriwen::Switch::off;
  gc().saveSettings();
  const json saved = json::parse(slurp(file));
  EXPECT_EQ(saved["volume"], 7);
  EXPECT_EQ(saved["seen"], json::parse(R"({"intro": [1, 2]})"));
  EXPECT_EQ(saved["bannerstate"], "off");
  EXPECT_EQ(saved["musicstate"], "off");

  // A save before the file was ever opened keeps them too.
  restart();
  spit(file, text);
  gc().saveSettings();
  EXPECT_EQ(json::parse(slurp(file))["volume"], 7);
}

TEST_F(Settings, ADamagedFileIsKeptAsideAndTheGameStartsWithDefaults) {
  // Four kinds of damage: JSON cut off in the middle of a string, an empty file, valid JSON whose
  // root is an array instead of an object, and bytes that are not JSON at all.
  const std::string damaged[] = {"{\"soundstate\": \"of", "", "[\"on\", \"off\"]",
                                 "\x01\xff garbage"};
  for (const std::string& bad : damaged) {
    SCOPED_TRACE(bad);
    restart();
    // Emptying the directory frees the name settings.json.broken-1, so each round can expect the
    // same suffix whatever the round before left behind.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove(e.path());
    }
    spit(file, bad);
    gc().openSettings();
    EXPECT_EQ(fourSettings(cfg()), kAllOn);
    EXPECT_EQ(slurp(dir.path() / "settings.json.broken-1"), bad) << "the damaged file is kept";
    const json fresh = json::parse(slurp(file));  // a fresh, readable file is in place
    EXPECT_EQ(fresh["soundstate"], "on");
    EXPECT_EQ(fresh["hintstate"], "on");
    EXPECT_TRUE(rt->log.contains("settings.json.broken-1"));
  }
}

TEST_F(Settings, OneBadMemberFallsBackAloneAndIsLogged) {
  // Three different faults beside one good member: a number where a string belongs, "OFF" in the
  // wrong case, and no hintstate. Each of these falls back to "on", while the valid musicstate
  // keeps its "off".
  spit(file, R"({"soundstate": 0, "musicstate": "off", "bannerstate": "OFF"})");
  gc().openSettings();
  EXPECT_EQ(fourSettings(cfg()), (std::vector<std::string>{"on", "off", "on", "on"}));
  EXPECT_TRUE(rt->log.contains("soundstate"));
  EXPECT_TRUE(rt->log.contains("bannerstate"));
  EXPECT_TRUE(rt->log.contains("hintstate is missing"));
  // The file as a whole is readable JSON, so it is not set aside; that is kept for files that
  // cannot be used at all.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json.broken-1"));
}

TEST_F(Settings, AFailingWriteLeavesTheOldFileAndTheGameGoesOn) {
  gc().openSettings();
  const std::string before = slurp(file);
  rt->files.beforeRenameHook = [] { return false; };  // as if the disk refused the write
  cfg().soundstate = meriwen::Switch::off;
  gc().saveSettings();
  EXPECT_EQ(slurp(file), before);
  EXPECT_TRUE(rt->log.contains("cannot save the settings"));
  EXPECT_EQ(cfg().soundstate, meriwen::Switch::off)
      << "the player's choice still holds for this run";

  rt->files.beforeRenameHook = nullptr;
  gc().saveSettings();
  EXPECT_EQ(json::parse(slurp(file))["soundstate"], "off");
}

// [SECTION] the configuration and its overlay

class Configuration : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<plat::Runtime> rt = testing_support::makeRuntime(dir.path());
};

TEST_F(Configuration, BuildDefaultsHaveTheirFixedForms) {
  Game game(*rt, GameOptions{});
  const AppConfig& c = game.gameconfig->getAppConfig();
  // True only for exactly n characters, all of them decimal digits.
  auto digits = [](const std::string& s, size_t n) {
    return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
  };
  auto endsWith = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  // A reverse search from position 0 can match only at the very start, so a result of 0 means
  // "begins with".
  EXPECT_EQ(c.fbpage.rfind("fb://page/", 0), 0u);
  EXPECT_TRUE(digits(c.fbpage.substr(10), c.fbpage.size() - 10)) << c.fbpage;
  EXPECT_EQ(c.rateurl.rfind("market://details?id=", 0), 0u);
  EXPECT_EQ(c.otherappurl.rfind("market://search?q=pub:", 0), 0u);
  EXPECT_TRUE(digits(c.options.iOSAppId, 9));
  EXPECT_TRUE(digits(c.options.nookAppEAN, 13));
  EXPECT_TRUE(endsWith(c.promotions.url, "/promote/"));
  EXPECT_EQ(c.promotions.key, c.rateurl.substr(20) + "_google");
  EXPECT_TRUE(endsWith(c.promotions.log_pr, "/asp/logpr.asp?"));
  EXPECT_TRUE(endsWith(c.promotions.log_error, "/asp/logerr.asp?"));
  EXPECT_EQ(c.probeport, 80);
  EXPECT_EQ(c.probetimeoutms, 3000);
  EXPECT_FALSE(c.probehost.empty());
  EXPECT_EQ(fourSettings(c), kAllOn);
}

TEST_F(Configuration, AnOverlayReplacesFieldsByNameAndNestedRecordsMemberByMember) {
  Game game(*rt, GameOptions{});
  GameConfig& gc = *game.gameconfig;
  const std::string key = gc.getAppConfig().promotions.key;
  std::string err;
  ASSERT_TRUE(gc.applyOverlay(json::parse(R"({
      "probehost": "127.0.0.1", "probeport": 4321, "nagevery": 5, "modaled": false,
      "promotions": {"url": "http://127.0.0.1:8000/promote/"},
      "adkeys": {"testmode": true, "adtoshow": "all"},
      "options": {"supportedAndroidStores": ["nook", "other"]}})"),
                              &err))
      << err;
  const AppConfig& c = gc.getAppConfig();
  EXPECT_EQ(c.probehost, "127.0.0.1");
  EXPECT_EQ(c.probeport, 4321);
  EXPECT_EQ(c.nagevery, 5);
  EXPECT_EQ(c.promotions.url, "http://127.0.0.1:8000/promote/");
  EXPECT_EQ(c.promotions.key, key) << "members not named keep their value";
  EXPECT_TRUE(c.adkeys.testmode);
  EXPECT_EQ(c.adkeys.adtoshow, meriwen::AdsShown::all);
  EXPECT_EQ(c.options.supportedAndroidStores, (std::vector<std::string>{"nook", "other"}));
}

TEST_F(Configuration, ABadOverlayNamesTheFieldAndChangesNothing) {
  Game game(*rt, GameOptions{});
  GameConfig& gc = *game.gameconfig;
  const std::string url = gc.getAppConfig().url;
  const std::pair<const char*, const char*> cases[] = {
      {R"({"url": "http://x/", "probeport": "80"})", "probeport"},
      {R"({"url": "http://x/", "nosuchfield": 1})", "nosuchfield"},
      {R"({"promotions": {"urll": "http://x/"}})", "promotions.urll"},
      {R"({"adkeys": {"testmode": "yes"}})", "adkeys.testmode"},
      {R"({"options": {"supportedAndroidStores": ["nook", 3]}})", "options.supportedAndroidStores"},
      {R"({"url": "http://x/", "nagevery": 0})", "nagevery"},
      {R"({"probeport": 70000})", "probeport"},
      {R"({"showratelink": "yes"})", "showratelink"},
      // A word the game has no value for names the words it has.
      {R"({"soundstate": "On"})", R"(soundstate must be one of "on" or "off")"},
      {R"({"modaledwindow": "shop"})", R"("exitbox", "about" or "howto")"},
      {R"({"adkeys": {"banner_state": "open"}})", "adkeys.banner_state must be one of"},
      {R"({"adkeys": {"state": "on"}})", R"("not-active" or "active")"},
      {R"({"promotions": {"gotpromotion": true}})",
       R"(promotions.gotpromotion must be one of "T", "F")"},
      {R"({"promotions": "http://x/"})", "promotions"},
      {R"(["url"])", "object"},
  };
  for (const auto& [overlay, field] : cases) {
    std::string err;
    EXPECT_FALSE(gc.applyOverlay(json::parse(overlay), &err)) << overlay;
    EXPECT_NE(err.find(field), std::string::npos) << overlay << " gave: " << err;
    EXPECT_EQ(gc.getAppConfig().url, url) << overlay;
    EXPECT_EQ(gc.getAppConfig().probeport, 80) << overlay;
  }
  // Hostile keys and many of them: the message stays short and printable.
  json many = json::object();
  for (int i = 0; i < 1000; ++i) many["junk" + std::to_string(i)] = i;
  many[std::string(100000, 'k') + "\x01"] = 1;
  std::string err;
  EXPECT_FALSE(gc.applyOverlay(many, &err));
  EXPECT_LT(err.size(), 1000u) << err.substr(0, 200);
  EXPECT_NE(err.find("and 991 more"), std::string::npos) << err.substr(0, 200);
}

TEST_F(Configuration, TheGameAppliesItsConfigFileOrKeepsTheDefaults) {
  const auto good = dir.path() / "good.json";
  spit(good, R"({"probehost": "127.0.0.1", "probetimeoutms": 500})");
  {
    Game game(*rt, GameOptions{good.string()});
    EXPECT_EQ(game.gameconfig->getAppConfig().probehost, "127.0.0.1");
    EXPECT_EQ(game.gameconfig->getAppConfig().probetimeoutms, 500);
  }
  const auto broken = dir.path() / "broken.json";
  spit(broken, R"({"probehost": "127.0.0.1",)");
  const auto wrong = dir.path() / "wrong.json";
  spit(wrong, R"({"probehost": "127.0.0.1", "probetimeout": 500})");
  // Three ways to fail: text that does not parse, a misspelt member ("probetimeout"), and no file
  // at all. The second holds a valid probehost too, yet the default host must stay, since one bad
  // member rejects the whole file.
  for (const auto& path : {broken, wrong, dir.path() / "missing.json"}) {
    // A new runtime for each round, so the log line looked for below cannot come from an earlier
    // path.
    auto fresh = testing_support::makeRuntime(dir.path());
    Game game(*fresh, GameOptions{path.string()});
    EXPECT_EQ(game.gameconfig->getAppConfig().probehost, "www.example.com") << path;
    EXPECT_TRUE(fresh->log.contains("configuration file \"" + path.string() + "\" not used"));
  }
}

// [SECTION] the network probe (loopback only)

namespace {

using Listener = testing_support::LoopbackListener;

// Connects without accepting; answers whether the connection completed within `ms`.
bool connectsWithin(int port, int ms, std::vector<int>& keep) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // The descriptor is handed to the caller, whatever the outcome. It has to stay open to keep its
  // place in the listener's queue, and the caller must close it.
  keep.push_back(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  // On a non-blocking socket connect usually returns at once with the attempt still under way; the
  // wait for its outcome is done by poll.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
  pollfd p{fd, POLLOUT, 0};
  // No event within the time means the request got no answer, neither an acceptance nor a refusal.
  if (::poll(&p, 1, ms) != 1) return false;
  // A refused connection makes the socket writable as well, so POLLOUT alone does not mean
  // success. The pending socket error tells the two apart: 0 means connected.
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
  return err == 0;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

TEST(NetProbe, ALiveLocalListenerAnswersTrueByAddressAndByName) {
  Listener live(8);
  ASSERT_GT(live.port, 0);
  EXPECT_TRUE(plat::probeTcp("127.0.0.1", live.port, 2000));
  // The name has to be resolved first, a step the numeric address does not need.
  EXPECT_TRUE(plat::probeTcp("localhost", live.port, 2000));

  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  Game game(*rt, GameOptions{});
  std::string err;
  // The same listener is now reached through the configuration, which shows that
  // testNetworkConnection takes its target from the overlaid fields.
  ASSERT_TRUE(game.gameconfig->applyOverlay(
      {{"probehost", "127.0.0.1"}, {"probeport", live.port}, {"probetimeoutms", 2000}}, &err))
      << err;
  EXPECT_TRUE(game.gameconfig->testNetworkConnection());
}

TEST(NetProbe, AClosedPortOrABadTargetAnswersFalseAtOnce) {
  int closedPort = 0;
  {
    // The listener stays in scope during the probe, so the port remains bound and no other program
    // can start listening on it.
    Listener gone(-1);  // bound, never listening: the port refuses
    closedPort = gone.port;
    const auto t0 = std::chrono::steady_clock::now();
    std::string why;
    EXPECT_FALSE(plat::probeTcp("127.0.0.1", closedPort, 3000, &why));
    EXPECT_LT(msSince(t0), 1500) << "a refusal is not a time-out";
    EXPECT_NE(why.find("refused"), std::string::npos) << why;
  }
  // Targets that cannot be connected to: an empty host, port 0, and a port above the 16-bit limit
  // of 65535.
  const std::pair<const char*, int> bad[] = {{"", 80}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
  for (const auto& [host, port] : bad) EXPECT_FALSE(plat::probeTcp(host, port, 3000)) << host;
}

TEST(NetProbe, AListenerThatNeverAnswersIsGivenUpAtTheTimeOut) {
  // A backlog of 0 that is never accepted: once its queue is full, the kernel drops further
  // connection requests without a word, as an unreachable host would.
  Listener full(0);
  ASSERT_GT(full.port, 0);
  std::vector<int> held;
  bool saturated = false;
  // Opens connections until one does not complete within 200 ms, which shows that the queue is
  // full. How many fit depends on the kernel, so the loop counts none in advance and gives up
  // after 16.
  for (int i = 0; i < 16 && !saturated; ++i) saturated = !connectsWithin(full.port, 200, held);
  if (!saturated) {
    // GTEST_SKIP returns from the test, so the descriptors must be closed before it.
    for (int fd : held) ::close(fd);
    GTEST_SKIP() << "this kernel does not drop connections to a full listen queue";
  }
  const auto t0 = std::chrono::steady_clock::now();
  std::string why;
  EXPECT_FALSE(plat::probeTcp("127.0.0.1", full.port, 400, &why));
  const double took = msSince(t0);
  // The bounds lie on both sides of the 400 ms asked for: 350 leaves room for timer rounding, 2500
  // for a busy machine.
  EXPECT_GE(took, 350) << "it waited for an answer";
  EXPECT_LT(took, 2500) << "but not much past its time-out";
  EXPECT_NE(why.find("timed out"), std::string::npos) << why;
  for (int fd : held) ::close(fd);
}

// In a window the probe holds no frame: the frames go on while it waits, and what asked for it
// goes on when it answers, in the order asked.
TEST(NetProbe, AWindowsProbeHoldsNoFrameAndItsAnswersComeInOrder) {
  Listener full(0), live(8);
  ASSERT_GT(full.port, 0);
  std::vector<int> held;
  bool saturated = false;
  for (int i = 0; i < 16 && !saturated; ++i) saturated = !connectsWithin(full.port, 200, held);
  if (!saturated) {
    for (int fd : held) ::close(fd);
    GTEST_SKIP() << "this kernel does not drop connections to a full listen queue";
  }
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());  // no waiting for the network
  Game game(*rt, GameOptions{});
  std::string err;
  ASSERT_TRUE(game.gameconfig->applyOverlay(
      json{{"probehost", "127.0.0.1"}, {"probeport", full.port}, {"probetimeoutms", 600}}, &err))
      << err;
  std::vector<std::string> answers;
  const auto t0 = std::chrono::steady_clock::now();
  game.gameconfig->whenOnline(
      [&](bool online) { answers.push_back(online ? "slow on" : "slow off"); });
  game.gameconfig->getAppConfig().probeport = live.port;
  game.gameconfig->whenOnline(
      [&](bool online) { answers.push_back(online ? "fast on" : "fast off"); });
  EXPECT_LT(msSince(t0), 300) << "asking holds nothing";
  int frames = 0;
  while (answers.size() < 2 && msSince(t0) < 10000) {
    rt->advance(plat::Runtime::kFrameMs);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"slow off", "fast on"}))
      << "the quick answer waits for the one asked before it";
  EXPECT_GE(frames, 20) << "the frames went on while the probe waited";
  for (int fd : held) ::close(fd);
}

TEST(NetProbe, TheGameNeverWaitsPastThreeSecondsAndTheWindowKeepsAnswering) {
  Listener full(0);
  ASSERT_GT(full.port, 0);
  std::vector<int> held;
  bool saturated = false;
  for (int i = 0; i < 16 && !saturated; ++i) saturated = !connectsWithin(full.port, 200, held);
  if (!saturated) {
    for (int fd : held) ::close(fd);
    GTEST_SKIP() << "this kernel does not drop connections to a full listen queue";
  }
  testing_support::TempDir dir;
  auto rt = testing_support::makeRuntime(dir.path());
  Game game(*rt, GameOptions{});
  std::string err;
  // The overlay accepts 60000 ms as a valid value; the limit of 3 s is applied when the probe
  // runs, not when the configuration is read.
  ASSERT_TRUE(game.gameconfig->applyOverlay(
      json{{"probehost", "127.0.0.1"}, {"probeport", full.port}, {"probetimeoutms", 60000}}, &err))
      << err;
  int pumped = 0;
  // Counts how often the runtime hands out a turn during the blocking probe. Ten turns in about 3
  // s is one every 300 ms on average, where a single uninterrupted wait would give hardly any.
  rt->system().setWhileBlocked([&pumped] { ++pumped; });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(game.gameconfig->testNetworkConnection());
  const double took = msSince(t0);
  EXPECT_GE(took, 2900) << "it waited its 3 s";
  EXPECT_LT(took, 15000) << "and not the 60 s the configuration asked for";
  EXPECT_GE(pumped, 10) << "the window was given its turns while the probe waited";
  // The held connections are released only after the probe has been timed, so the queue stays full
  // throughout.
  for (int fd : held) ::close(fd);
}
