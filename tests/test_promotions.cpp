// Cross-promotions against a real HTTP server on 127.0.0.1, played through the scenario driver:
// the text card and the image card on the main screen, taps on a card (its link, the tap log,
// the alert without network), every way an attempt fails with its error code and the error
// log's suppression, hostile image names and links, the new-version alert, the card on every
// screen that asks for one, and the shipped settings failing quietly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/gameconfig.h"
#include "http_stub.h"
#include "levelui/level.h"
#include "loopback_listener.h"
#include "modules/game.h"
#include "outreach/promotions.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/systemtext.h"
#include "scenario_fixture.h"
#include "screens/mainscreen.h"

using nlohmann::json;
using testing_support::HttpStub;

namespace {

// Reads bytes unchanged, which the image comparisons need. A missing file gives an empty string,
// so two reads of a file that does not exist compare equal.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string asset(const std::string& name) {
  return slurp(std::string(MERIWEN_ASSETS_DIR) + "/" + name);
}

// Paths as the server sees them. The two log paths end in "?" because the query follows directly,
// and they also serve to pick the log's requests out of all those received.
constexpr const char* kFile = "/promote/prquellbrook_google.txt";
constexpr const char* kErrorLog = "/asp/logerr.asp?";
constexpr const char* kTapLog = "/asp/logpr.asp?";

class Promotions : public testing_support::ScenarioTest {
 protected:
  // Images are decoded because the card tests compare picture widths. The listeners and the server
  // are members, so they already have their ports when this body runs.
  Promotions() : ScenarioTest(/*decodeImages=*/true) { pointAtServer(); }

  // The promotion server, its logs and the network probe are the test's own.
  void pointAtServer() {
    meriwen::AppConfig& c = cfg();
    // The game's network check connects to this listener, so it counts as online whatever network
    // the machine has.
    c.probehost = "127.0.0.1";
    c.probeport = probe.port;
    c.probetimeoutms = 2000;
    c.promotions.url = server.url("/promote/");
    c.promotions.log_pr = server.url(kTapLog);
    c.promotions.log_error = server.url(kErrorLog);
    // Generous for a busy machine; the one test of a silent server shortens it.
    c.httpconnecttimeoutms = 3000;
    c.httptimeoutms = 3000;
    // The version alert's test expects this address to open with "navigate" in place of
    // "reviewapp".
    c.rateurl = "https://store.kestrano.example/zune:reviewapp?id=meriwen";
  }
  // Only the probe is moved to a port that does not answer. The promotion server stays up, so a
  // tap that was logged in spite of this would still be seen there.
  void offline() { cfg().probeport = closedPort.port; }

  // A complete entry, with some members changed (a null removes one).
  static json entry(const json& changes = json::object()) {
    // The space in the store's name and the ampersand in `toid` are there for the tap log, whose
    // query must escape both.
    json e = {{"appid", "https://store.kestrano.example/quellbrook"},
              {"image", "quellbrook.png"},
              {"appversion", "4.0"},
              {"ribbon", "new"},
              {"store", "google play"},
              {"fromid", "meriwen"},
              {"toid", "quell&brook"},
              {"show_endlevel", "T"},
              {"show_endlevel_every", 2},
              {"show_mainscreen", "T"},
              {"title", "QUELLBROOK"},
              {"pitch", "Grow a garden of puzzles, one seed at a time."},
              {"show_image", "F"},
              {"log_view", "T"},
              {"nag_version_update", "F"},
              {"update_txt", " Now with forty new levels."}};
    for (const auto& [k, v] : changes.items()) {
      // Removing a member is not the same as setting it to null: the failure cases need entries in
      // which a member is truly absent.
      if (v.is_null()) {
        e.erase(k);
      } else {
        e[k] = v;
      }
    }
    return e;
  }
  // The file maps a game's key to its entry. The key is read from the settings at the time of the
  // call, so the entry is filed under the name this game looks for.
  void serve(const json& e) { server.route(kFile, 200, json{{key(), e}}.dump(), "text/plain"); }
  void serveImage(const std::string& name, const std::string& bytes) {
    server.route("/promote/" + name, 200, bytes, "image/png");
  }
  std::string key() { return cfg().promotions.key; }
  const meriwen::PromotionSettings& state() { return cfg().promotions; }

  // One attempt, to its end: the file's answer comes in the next frame, an image's in the one
  // after.
  void attempt() {
    game->promotions->initiate();
    // One frame for the file's answer, one for the image's and one to spare.
    testing_support::frames(*rt, 3);
  }
  std::string errorLog(const std::string& code) {
    return std::string(kErrorLog) +
           "key1=prquellbrook_google&key2=com.kestrano.meriwen_google&msg=" + code;
  }
  // A card built the way the screens build theirs.
  plat::GroupRef card() {
    // The result is empty when there is no card to show, which the tests use as their check for
    // "no card".
    return game->promotions->parseObj(rt->stage(), 160, 240,
                                      [](const plat::TouchEvent&) { return true; });
  }

  // The probe's listener, the closed port and the server are built after the base fixture and go
  // before it, and before the constructor's body reads their ports.
  testing_support::LoopbackListener probe;
  testing_support::LoopbackListener closedPort{-1};
  HttpStub server;
};

// A null or a text is simply not near, so a coordinate that is absent fails the expectation
// instead of throwing.
bool near(const json& v, double want, double tolerance = 1.5) {
  return v.is_number() && std::abs(v.get<double>() - want) <= tolerance;
}

// [SECTION] cards on the main screen

TEST_F(Promotions, ATextCardComesFiveSecondsAfterTheMainScreenAndItsCloseBringsThePlayButtonBack) {
  // The answer has to be in place before the main screen comes up, as that screen fetches at once.
  serve(entry());
  toMainScreen();  // the main screen came at 5 s and fetched at once
  json d = dump();
  EXPECT_EQ(d["promotions"]["gotpromotion"], "T");
  EXPECT_EQ(d["promotions"]["initiating"], "F");
  EXPECT_EQ(d["promotions"]["promotionerror"], "F");
  EXPECT_EQ(server.requests(), std::vector<std::string>{kFile});
  EXPECT_TRUE(find(d, "promote").is_null()) << "not before the screen's 5 s";

  run("wait 4000");  // 10.5 s: 5 s after the main screen
  d = dump();
  const json face = find(d, "promote"), close = find(d, "closepromote");
  // Stops here if the card is absent: `face` is const, and members of a const null value must not
  // be read.
  ASSERT_FALSE(face.is_null()) << d["controls"];
  ASSERT_FALSE(close.is_null());
  EXPECT_TRUE(near(face["x"], 100, 2) && near(face["y"], 315, 2)) << face;
  EXPECT_TRUE(near(face["w"], 177, 2)) << "frame and ribbon, popped in to full size: " << face;
  EXPECT_TRUE(near(close["x"], 183) && near(close["y"], 274) && near(close["w"], 25)) << close;
  EXPECT_TRUE(near(find(d, "menu")["x"], 260)) << "the play button made room";

  tap("closepromote");
  // Gives the card time to go and the play button time to slide back from 260 to 160 before the
  // next look.
  wait(600);
  d = dump();
  EXPECT_TRUE(find(d, "promote").is_null());
  EXPECT_TRUE(find(d, "closepromote").is_null());
  EXPECT_TRUE(near(find(d, "menu")["x"], 160));
}

// A hostile server's texts are cut when the file is read: a title of a quarter of a million
// characters and a pitch of fifty thousand words make a card of a title and a pitch a card holds.
TEST_F(Promotions, TextsOfAnyLengthMakeACardOfSensibleTexts) {
  std::string words;
  for (int i = 0; i < 50000; ++i) words += "word ";
  // Each within the promotion file's size cap.
  for (const json& hostile : {json{{"title", std::string(250000, 'W')}}, json{{"pitch", words}}}) {
    SCOPED_TRACE(hostile.begin().key());
    serve(entry(hostile));
    attempt();
    ASSERT_TRUE(state().gotpromotion);
    const plat::GroupRef c = card();
    ASSERT_TRUE(c);
    std::vector<std::string> texts;
    std::function<void(const plat::DisplayRef&)> walk = [&](const plat::DisplayRef& o) {
      if (auto t = std::dynamic_pointer_cast<plat::SystemText>(o)) texts.push_back(t->text());
      if (auto g = std::dynamic_pointer_cast<plat::Group>(o)) {
        for (const auto& ch : g->children()) walk(ch);
      }
    };
    walk(c);
    ASSERT_FALSE(texts.empty());
    for (const std::string& t : texts) {
      EXPECT_LE(t.size(), meriwen::kMaxPitchChars + 3) << t.substr(0, 40);
      if (t[0] == 'W') {
        EXPECT_EQ(t, std::string(meriwen::kMaxTitleChars, 'W') + "...");
      }
    }
    c->removeSelf();
  }
}

struct Cut {
  const char* text;
  size_t max;
  const char* cut;
};

TEST(PromotionTexts, AreCutAtAWordWithinTheirLength) {
  const Cut cases[] = {
      {"GARDEN", 80, "GARDEN"},                       // fits: as it is
      {"GROW A GARDEN OF PUZZLES", 12, "GROW A..."},  // at the last blank
      {"GROW A GARDEN", 13, "GROW A GARDEN"},         // exactly fits
      {"ABCDEFGHIJKLMNOP", 5, "ABCDE..."},            // one long word: cut inside
      {"A BCDEFGHIJKLMNOP", 8, "A BCDEFG..."},        // a blank too early: cut inside
      {"\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9", 5,
       "\xc3\xa9t\xc3\xa9..."},          // never inside a character
      {"ONE   TWO THREE", 7, "ONE..."},  // blanks before the cut go
      {"", 3, ""},
  };
  for (const Cut& c : cases) {
    EXPECT_EQ(meriwen::cutAtWord(c.text, c.max), c.cut) << c.text;
  }
}

TEST_F(Promotions, TappingTheCardOpensItsLinkAndLogsTheTapOrAlertsWithoutNetwork) {
  // A ribbon other than the fixture's "new", so the log line below shows that the value comes from
  // the entry served.
  serve(entry({{"ribbon", "hot"}}));
  toMainScreen();
  wait(4600);
  tap("promote");
  wait(20);  // the log's answer comes in the next frame
  json d = dump();
  EXPECT_EQ(d["links"], json::array({"https://store.kestrano.example/quellbrook"}));
  // Escaped, "google play" becomes google%20play and "quell&brook" quell%26brook. Left plain, the
  // ampersand would cut `toid` short and begin another parameter.
  EXPECT_EQ(server.requests(kTapLog),
            std::vector<std::string>{
                std::string(kTapLog) +
                "storeid=google%20play&fromid=meriwen&toid=quell%26brook&ribbon=hot"});

  // The card is still up after the first tap, so the same control is tapped again; the link and
  // the log line of the first tap must remain the only ones.
  offline();
  tap("promote");
  d = dump();
  ASSERT_FALSE(d["alert"].is_null());
  EXPECT_EQ(d["alert"]["title"], "Notification");
  EXPECT_EQ(d["alert"]["message"], "Internet connectivity is required to open App Store");
  EXPECT_EQ(d["alert"]["buttons"], json::array({"OK"}));
  EXPECT_EQ(d["links"].size(), 1u) << "nothing opened";
  EXPECT_EQ(server.requests(kTapLog).size(), 1u) << "nothing logged";
  run("answer 1");
}

TEST_F(Promotions, AnImageCardIsFetchedCheckedAndKeptInTheDocumentsAndGoneWithItsFile) {
  const std::string first = asset("promote_new.png"), second = asset("candya@2x.png");
  serve(entry({{"show_image", "T"}, {"image", "quellbrook.png"}}));
  serveImage("quellbrook.png", first);
  attempt();
  EXPECT_TRUE(state().gotpromotion);
  EXPECT_FALSE(state().initiating);
  const auto kept = dir.path() / "quellbrook.png";
  EXPECT_EQ(slurp(kept), first);

  plat::GroupRef c = card();
  ASSERT_TRUE(c);
  auto face = std::static_pointer_cast<plat::Group>(c->child(0));
  auto picture = std::dynamic_pointer_cast<plat::Image>(face->child(0));
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->texture->isPlaceholder());
  EXPECT_EQ(picture->width, 164);
  EXPECT_EQ(picture->height, 79);
  EXPECT_EQ(picture->x, -2);
  EXPECT_EQ(picture->y, -2);
  EXPECT_EQ(c->xScale, 0.01) << "for the caller to pop in";
  const int firstWidth = picture->texture->pixelWidth();
  c->removeSelf();

  // A later download of the same name replaces the file, and the card shows the new picture.
  serveImage("quellbrook.png", second);
  attempt();
  EXPECT_EQ(slurp(kept), second);
  c = card();
  ASSERT_TRUE(c);
  picture = std::dynamic_pointer_cast<plat::Image>(
      std::static_pointer_cast<plat::Group>(c->child(0))->child(0));
  EXPECT_NE(picture->texture->pixelWidth(), firstWidth);
  c->removeSelf();

  std::filesystem::remove(kept);
  EXPECT_FALSE(card()) << "no file, no card";
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(f.path().filename().string().find("quellbrook.png."), std::string::npos)
        << "a temporary file was left: " << f.path();
  }
}

// [SECTION] failures

class PromotionFailures;
// One way an attempt can fail: `arrange` sets up the server and the settings, `code` is what the
// error log must then receive. The fixture is only declared at this point, because it takes this
// type as its parameter.
struct Failure {
  std::string name;
  std::function<void(PromotionFailures&, HttpStub&)> arrange;
  std::string code;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

// The cases reach the fixture's helpers through these.
class PromotionFailures : public Promotions, public ::testing::WithParamInterface<Failure> {
 public:
  using Promotions::cfg;
  using Promotions::entry;
  using Promotions::rt;
  using Promotions::serve;
  using Promotions::serveImage;
};

// A PNG header that claims a picture far larger than a card (the rest is not read).
std::string hugePngHeader() {
  // The length is given because the text holds zero bytes, and a plain C string would end at the
  // first of them.
  std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
  return h + std::string(64, '\0');
}

TEST_P(PromotionFailures, EndTheAttemptWithTheirCodeLoggedOnlyWhenLoggingIsOn) {
  GetParam().arrange(*this, server);
  const std::string settings = slurp(dir.path() / "settings.json");

  attempt();
  EXPECT_FALSE(state().gotpromotion);
  EXPECT_FALSE(state().initiating) << "a later attempt may start";
  EXPECT_TRUE(state().promotionerror);
  EXPECT_TRUE(server.requests(kErrorLog).empty()) << "error logging is off by default";
  EXPECT_FALSE(game->promotions->showInMainScreen());
  EXPECT_FALSE(game->promotions->showInEndlevelChoose());
  EXPECT_FALSE(card());

  cfg().promotions.logerror = true;
  cfg().promotions.promotionerror = false;
  attempt();
  EXPECT_EQ(server.requests(kErrorLog), std::vector<std::string>{errorLog(GetParam().code)});
  EXPECT_EQ(slurp(dir.path() / "settings.json"), settings);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "quellbrook.png")) << "no image kept";
}

// The lambdas run inside the test, when the fixture and its server exist. The names become part of
// the test names, so they keep to letters and digits.
const Failure kFailures[] = {
    {"FileNotFound", [](PromotionFailures&, HttpStub&) {}, "json_no_get"},
    {"ServiceUnavailable",
     [](PromotionFailures&, HttpStub& s) {
       // The body is a complete entry filed as plain JSON, but the 503 counts first: the code is
       // the one for a file that could not be had.
       s.route(kFile, 503, PromotionFailures::entry().dump());
     },
     "json_no_get"},
    {"NoAnswer",
     [](PromotionFailures& t, HttpStub& s) {
       s.hang(kFile);
       // Cuts the wait for the silent server from the fixture's 3000 ms to 300 ms.
       t.cfg().httptimeoutms = 300;
     },
     "json_no_get"},
    {"ServerErrorPage",
     [](PromotionFailures&, HttpStub& s) {
       // Unlike the 404 and the 503, a 500 ends with the decoder's code, as its page is no JSON.
       s.route(kFile, 500, "<html><body>Internal Server Error</body></html>", "text/html");
     },
     "cant_decode"},
    {"NoEntryForThisGame",
     [](PromotionFailures&, HttpStub& s) {
       // The file itself is sound, but its one entry belongs to another key.
       s.route(kFile, 200, json{{"com.other_google", PromotionFailures::entry()}}.dump());
     },
     "no_promo"},
    {"EntryWithoutShowEndlevelEvery",
     [](PromotionFailures& t, HttpStub&) {
       // The null takes the member out of the entry, which then counts as incomplete.
       t.serve(PromotionFailures::entry({{"show_endlevel_every", nullptr}}));
     },
     "not_tbled"},
    {"ImageNotFound",
     [](PromotionFailures& t, HttpStub&) {
       // The entry is good but no image is routed, so the second request of the attempt is the one
       // that fails.
       t.serve(PromotionFailures::entry({{"show_image", "T"}}));
     },
     "not_imged"},
    {"ImageIsAWebPage",
     [](PromotionFailures& t, HttpStub& s) {
       t.serve(PromotionFailures::entry({{"show_image", "T"}}));
       // Answered with 200, so the status alone cannot give this away; the bytes have to be looked
       // at.
       s.route("/promote/quellbrook.png", 200, "<html>moved</html>", "text/html");
     },
     "not_imged"},
    {"ImageFarTooLarge",
     [](PromotionFailures& t, HttpStub&) {
       t.serve(PromotionFailures::entry({{"show_image", "T"}}));
       t.serveImage("quellbrook.png", hugePngHeader());
     },
     "not_imged"},
    {"ImageCannotBeKept",  // a full disk, say: the attempt ends, it does not hang on "T"
     [](PromotionFailures& t, HttpStub&) {
       t.serve(PromotionFailures::entry({{"show_image", "T"}}));
       t.serveImage("quellbrook.png", asset("promote_new.png"));
       // The picture itself is good. The hook refuses the "write" step, so it is the saving that
       // fails.
       t.rt->files.stepHook = [](const std::string& step) { return step != "write"; };
     },
     "not_imged"},
    {"HostileImageName",
     [](PromotionFailures& t, HttpStub& s) {
       t.serve(PromotionFailures::entry({{"show_image", "T"}, {"image", "../settings.json"}}));
       // The server would really answer at this path. The attempt must therefore fail over the
       // name, not over a file that is absent.
       s.route("/settings.json", 200, "{\"soundstate\": \"off\"}");
     },
     "not_imged"},
};

INSTANTIATE_TEST_SUITE_P(Promotions, PromotionFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return info.param.name; });

TEST_F(Promotions, TwoFailuresInARowAreLoggedOnceAndTheFirstSuccessClearsTheSuppression) {
  cfg().promotions.logerror = true;
  attempt();  // 404
  attempt();  // 404 again: not logged
  EXPECT_EQ(server.requests(kErrorLog).size(), 1u);
  serve(entry());
  attempt();
  EXPECT_TRUE(state().gotpromotion);
  EXPECT_FALSE(state().promotionerror);
  server.route(kFile, 500, "<html></html>");
  attempt();
  EXPECT_EQ(server.requests(kErrorLog),
            (std::vector<std::string>{errorLog("json_no_get"), errorLog("cant_decode")}));
  EXPECT_FALSE(state().gotpromotion) << "the promotion held so far is dropped";
}

TEST_F(Promotions, HostileImageNamesAreNeverFetchedNorWritten) {
  for (const char* name :
       {"../settings.json", "/etc/passwd.png", "sub/card.png", "..png", "card.png/..", "card.exe",
        "card.png.sh", "card@2x.png", ".png", "c\xC3\xA0rd.png", "levels.json"}) {
    SCOPED_TRACE(name);
    serve(entry({{"show_image", "T"}, {"image", name}}));
    const size_t before = server.requests().size();
    attempt();
    EXPECT_FALSE(state().gotpromotion);
    EXPECT_EQ(server.requests().size(), before + 1) << "the file only, never the image";
  }
  for (const char* name : {"quellbrook.png", "Card-2.JPG", "a_b.jpeg"}) {
    EXPECT_TRUE(meriwen::isSafeImageName(name)) << name;
  }
}

TEST_F(Promotions, ACardOpensOnlyWebLinksAndTheGamesOwnStoreLinks) {
  // Even on a device that could open every one of these schemes.
  for (const char* s : {"market", "file", "javascript", "intent", "sms"})
    rt->system().allowScheme(s);
  // Being http or https is not enough: the last link has a proper scheme but is refused for its
  // space. The market link passes as one of the store's own.
  const std::vector<std::pair<std::string, bool>> links = {
      {"https://store.kestrano.example/quellbrook", true},
      {"http://store.kestrano.example/quellbrook", true},
      {"market://details?id=com.kestrano.quellbrook", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"sms:+15550100", false},
      {"https://store.kestrano.example/a b", false},
  };
  for (const auto& [link, opens] : links) {
    SCOPED_TRACE(link);
    serve(entry({{"appid", link}}));
    attempt();
    plat::GroupRef c = card();
    ASSERT_TRUE(c);
    const size_t before = rt->system().openedLinks().size();
    // Runs the face's tap action directly, without a touch. The count is taken just before it, so
    // each link is judged alone.
    c->child(0)->exec();
    EXPECT_EQ(rt->system().openedLinks().size(), before + (opens ? 1 : 0));
    // Taken down so that the next round's card does not stand on the stage beside this one.
    c->removeSelf();
  }
}

// [SECTION] the new-version alert

TEST_F(Promotions, TheVersionAlertComesOnlyForANewerNumberedVersion) {
  // The game's own version lies at 4.0 or above and below 4.1: 4.0 is not newer, 4.1 is. Numbers
  // and texts count alike and spaces around a number are ignored, but "4.1beta" is refused whole.
  // "inf" would pass many number parsers and be greater than every version, so it must be refused
  // as well.
  const std::vector<std::tuple<json, std::string, bool>> cases = {
      {4.1, "T", true},     {"4.1", "T", true},   {4.0, "T", false},       {"4.0", "T", false},
      {"four", "T", false}, {"", "T", false},     {"4.1beta", "T", false}, {4.1, "F", false},
      {3.9, "T", false},    {" 4.5 ", "T", true}, {"inf", "T", false},
  };
  for (const auto& [version, nag, alerts] : cases) {
    // The dump puts quotes round texts, so the traces of 4.1 and "4.1" can be told apart.
    SCOPED_TRACE(version.dump() + " nag " + nag);
    serve(entry({{"appversion", version}, {"nag_version_update", nag}}));
    attempt();
    game->promotions->versionUpdate();
    EXPECT_EQ(rt->alerts.isOpen(), alerts);
    // An alert left open would make the next case look as if it had raised one.
    rt->alerts.cancel();
  }
}

// The installed version has three parts ("4.0.0"); the server announces two or three, or a
// plain number.
TEST(PromotionVersions, DottedVersionsCompareByPartsAndANumberBySize) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"4.0.0", "4.1", true},   {"4.0.0", "4.0", false},     {"4.0.0", "4.0.0", false},
      {"4.0.0", "4.0.1", true}, {"4.0.0", "3.9.9", false},   {"4.9.0", "4.10", true},
      {"4.0.0", " 5 ", true},   {"4.0.0", "4.1beta", false}, {"4.0.0", "", false},
      {"4.0.0", "4..1", false}, {"4.0", "4.5", true},        {"4.0", "0x5", true},
  };
  for (const auto& [installed, announced, newer] : cases) {
    SCOPED_TRACE(installed + " vs " + announced);
    EXPECT_EQ(meriwen::isNewerVersion(installed, announced), newer);
  }
}

TEST_F(Promotions, TheMainScreenAnnouncesTheNewVersionAndUpdateNowOpensTheStore) {
  serve(entry({{"appversion", 4.1}, {"nag_version_update", "T"}}));
  toMainScreen();
  wait(4600);
  json d = dump();
  ASSERT_FALSE(d["alert"].is_null());
  EXPECT_EQ(d["alert"]["title"], "MERIWEN - New Version Available");
  // The entry's `update_txt` is put straight after the fixed sentence, which is why it begins with
  // a space.
  EXPECT_EQ(d["alert"]["message"],
            "There is a new version available in the app store, to maximize gameplay experience, "
            "it's advisable to update your version. Now with forty new levels.");
  EXPECT_EQ(d["alert"]["buttons"], json::array({"Update now", "Update later"}));
  run("answer 1");
  EXPECT_EQ(dump()["links"],
            json::array({"https://store.kestrano.example/zune:navigate?id=meriwen"}));

  // Without network: its own alert, nothing opened. "Update later" does nothing.
  offline();
  game->promotions->versionUpdate();
  // Choosing "Update now" closes the version alert and, without network, brings up a second alert,
  // which has to be answered too before the next call.
  run("answer 1");
  d = dump();
  EXPECT_EQ(d["alert"]["message"], "Internet connectivity is required to view App Store.");
  run("answer 1");
  game->promotions->versionUpdate();
  run("answer 2");
  d = dump();
  EXPECT_TRUE(d["alert"].is_null());
  // Still the one link from the first "Update now"; neither the offline answer nor "Update later"
  // added another.
  EXPECT_EQ(d["links"].size(), 1u);
}

// [SECTION] every screen

TEST_F(Promotions, TheCardComesOnTheChoosersTheLevelPanelsAndTheAboutScreen) {
  serve(entry({{"show_mainscreen", "F"}}));
  toMainScreen();
  wait(4600);
  EXPECT_TRUE(control("promote").is_null()) << "not meant for the main screen";

  auto expectCard = [this](const std::string& where, double x, double y) {
    const json d = dump();
    const json face = find(d, "promote");
    ASSERT_FALSE(face.is_null()) << where << ": " << d["controls"];
    EXPECT_TRUE(near(face["x"], x, 2) && near(face["y"], y, 2)) << where << ": " << face;
    EXPECT_TRUE(near(face["w"], 177, 2)) << where << ": full size " << face;
    EXPECT_FALSE(find(d, "closepromote").is_null()) << where;
  };
  tap("about");
  wait(1100);
  expectCard("about", 160, 321);
  run("key back\nwait 100");

  tap("menu");
  wait(1100);
  expectCard("mode chooser", 160, 434);
  tap("levelchoose", "RELAXED MODE");
  wait(1000);
  expectCard("level chooser", 165, 434);
  tap("level");
  wait(1200);
  expectCard("objectives panel", 160, 363);
  // A tap on it opens the promoted game, the level waits.
  tap("promote");
  EXPECT_EQ(dump()["links"], json::array({"https://store.kestrano.example/quellbrook"}));
  run("play");
  run("key back\nwait 800");
  expectCard("options panel", 160, 397);
  tap("resume");
  wait(600);
  game->level->panels.showcompleted();
  wait(6000);
  expectCard("completed panel", 160, 364);
  tap("closepromote");
  EXPECT_TRUE(control("promote").is_null());
}

TEST_F(Promotions, WithTheShippedAddressesEveryFetchFailsQuietly) {
  // The probe answers, but the promotion server is the build's own, out of reach here.
  restart();
  // The restart brings back the settings as shipped, so the probe must be pointed at the test's
  // listener again. The promotion addresses are left alone on purpose, as they are what is tried
  // here.
  cfg().probehost = "127.0.0.1";
  cfg().probeport = probe.port;
  toMainScreen();
  wait(4600);
  json d = dump();
  EXPECT_EQ(d["promotions"]["gotpromotion"], "F");
  // Back at "F" after the failure, so the attempt has ended and does not block a later one.
  EXPECT_EQ(d["promotions"]["initiating"], "F");
  EXPECT_EQ(d["promotions"]["promotionerror"], "T");
  EXPECT_TRUE(d["alert"].is_null());
  EXPECT_TRUE(find(d, "promote").is_null());
  // Shows that the fetch did not go to the test's own server, so the failure comes from the
  // shipped address.
  EXPECT_TRUE(server.requests().empty());
  // The main screen goes on as ever.
  tap("menu");
  wait(1100);
  EXPECT_EQ(dump()["screen"], "choosemain");
}

}  // namespace
