// The application configuration of `gameconfig`: its defaults from the build settings, the
// `--config` overlay that replaces fields by name, the network probe, the system font names
// and the kept promotion table.
#include "app/gameconfig.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/buildsettings.h"
#include "modules/game.h"
#include "platform/jsontext.h"
#include "platform/netprobe.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {

// Both probe paths cut `probetimeoutms` to this. The overlay accepts up to 60000 there, so a
// configured 10000 still waits 3000 ms, while 500 stays 500.
constexpr int kMaxProbeMs = 3000;

// Fields not assigned here keep the initialisers of `AppConfig` (`maxchannels` stays 20,
// `adprovider` stays "admob"). The addresses and identifiers have no initialiser of their own, so
// a new one stays empty until it gets a line here.
AppConfig buildDefaults() {
  AppConfig c;
  c.url = build::kWebSite;
  c.company = build::kStudioName;
  c.email = build::kSupportEmail;
  c.fbpage = build::kSocialPageApp;
  c.fbpagebrowser = build::kSocialPageBrowser;
  c.tpage = build::kMicroblogPage;
  c.rateurl = build::kStorePage;
  c.otherappurl = build::kStoreSearch;
  c.options.iOSAppId = build::kIOSAppId;
  c.options.nookAppEAN = build::kNookAppEAN;
  c.promotions.url = build::kPromotionServer;
  c.promotions.key = build::kPromotionKey;
  c.promotions.log_pr = build::kLogViews;
  c.promotions.log_error = build::kLogErrors;
  c.adkeys.appid = build::kAdAppId;
  c.adkeys.banner_id = build::kAdBannerId;
  c.adkeys.interstitial_id = build::kAdInterstitialId;
  c.probehost = build::kProbeHost;
  c.probeport = build::kProbePort;
  c.probetimeoutms = build::kProbeTimeoutMs;
  c.httpconnecttimeoutms = build::kHttpConnectTimeoutMs;
  c.httptimeoutms = build::kHttpTimeoutMs;
  c.creditline = build::kCreditLine;
  return c;
}

// [SECTION] overlay fields
// One named field of a record: checks a JSON value and stores it, or adds what is wrong.
using json = nlohmann::json;
using Errors = std::vector<std::string>;

// One row of an overlay table. `apply` holds a pointer to a member, not to an object, so the same
// row works on whichever record it is handed. It reports a bad value by adding to the error list,
// and `path` serves only the wording of that message.
template <class Rec>
struct Field {
  std::string name;
  std::function<void(Rec&, const json&, const std::string& path, Errors&)> apply;
};

// Any JSON text is accepted, the empty one included. `push_back` returns nothing, so `return
// errs.push_back(...)` is just a short way to report and leave before the store.
template <class Rec>
Field<Rec> text(const char* name, std::string Rec::*m) {
  return {name, [m](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (!v.is_string()) return errs.push_back(path + " must be text");
            r.*m = v.get<std::string>();
          }};
}

// A text that must be one of a few values.
template <class Rec>
Field<Rec> choice(const char* name, std::string Rec::*m, std::vector<std::string> allowed) {
  return {name, [m, allowed](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (v.is_string()) {
              for (const auto& a : allowed) {
                if (v.get<std::string>() == a) {
                  r.*m = a;
                  return;
                }
              }
            }
            std::string list;
            for (const auto& a : allowed) list += (list.empty() ? "\"" : ", \"") + a + "\"";
            errs.push_back(path + " must be one of " + list);
          }};
}

// One of an enum's words (app/names.h).
template <class Rec, class E>
Field<Rec> named(const char* name, E Rec::*m) {
  return {name, [m](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (v.is_string()) {
              if (auto e = fromtext<E>(v.get<std::string>())) {
                r.*m = *e;
                return;
              }
            }
            errs.push_back(path + " must be one of " + choices<E>());
          }};
}

// A flag written "T" or "F".
template <class Rec>
Field<Rec> tf(const char* name, bool Rec::*m) {
  // Only the JSON texts are taken here: a bare `true` for "showratelink" is refused, while the
  // fields made with `flag` below want exactly that and refuse "T".
  return {name, [m](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (v.is_string()) {
              if (auto b = flagfromtext(v.get<std::string>())) {
                r.*m = *b;
                return;
              }
            }
            errs.push_back(path + " must be one of \"T\", \"F\"");
          }};
}

// `lo` and `hi` must lie within the range of `int`, since the range check is what keeps the final
// narrowing cast from losing digits. A `probeport` of 70000 is refused with "probeport must be a
// whole number from 1 to 65535".
template <class Rec>
Field<Rec> integer(const char* name, int Rec::*m, long lo, long hi) {
  return {name, [m, lo, hi](Rec& r, const json& v, const std::string& path, Errors& errs) {
            const bool whole = v.is_number_integer() || v.is_number_unsigned();
            // An unsigned value above LONG_MAX would not survive the conversion to `long` and
            // could come out as a number inside the range, so it is ruled out before `get<long>`.
            // A number written with a fraction, even 3.0, is a floating one and fails `whole`.
            if (whole && !(v.is_number_unsigned() && v.get<unsigned long long>() > LONG_MAX)) {
              const long n = v.get<long>();
              if (n >= lo && n <= hi) {
                r.*m = static_cast<int>(n);
                return;
              }
            }
            errs.push_back(path + " must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi));
          }};
}

template <class Rec>
Field<Rec> flag(const char* name, bool Rec::*m) {
  return {name, [m](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (!v.is_boolean()) return errs.push_back(path + " must be true or false");
            r.*m = v.get<bool>();
          }};
}

template <class Rec>
Field<Rec> textList(const char* name, std::vector<std::string> Rec::*m) {
  return {name, [m](Rec& r, const json& v, const std::string& path, Errors& errs) {
            bool ok = v.is_array();
            if (ok) {
              // Each element is checked first because the conversion to a vector of strings throws
              // on an element that is not text. An empty list passes.
              for (const auto& e : v) ok = ok && e.is_string();
            }
            if (!ok) return errs.push_back(path + " must be a list of texts");
            // The list is replaced, not extended: an overlay that gives "supportedAndroidStores"
            // must name "nook" again to keep it.
            r.*m = v.get<std::vector<std::string>>();
          }};
}

// Walks the keys of the overlay rather than the table, so a field the overlay doesn't mention
// keeps its value. It carries on after an error, which lets one run report everything that is
// wrong; the price is that `rec` may end up partly changed, so callers pass a copy they can throw
// away.
template <class Rec>
void applyFields(Rec& rec, const json& obj, const std::vector<Field<Rec>>& fields,
                 const std::string& prefix, Errors& errs) {
  for (const auto& [key, value] : obj.items()) {
    // A key is the file's text: shown cut and escaped when it is long or odd.
    bool plain = key.size() <= 40;
    for (unsigned char c : key) plain = plain && c >= 0x20 && c < 0x7f;
    // The prefix places a nested key in its record: "adkeys." and "appid" give "adkeys.appid" in
    // the messages.
    const std::string path = prefix + (plain ? key : plat::quoted(key));
    bool known = false;
    for (const auto& f : fields) {
      if (f.name == key) {
        f.apply(rec, value, path, errs);
        known = true;
        break;
      }
    }
    // A misspelt name counts as an error like a bad value does, so it makes `applyConfigOverlay`
    // refuse the whole overlay instead of being silently ignored.
    if (!known) errs.push_back(path + " is not a configuration field");
  }
}

// A nested record, replaced member by member.
template <class Rec, class Sub>
Field<Rec> record(const char* name, Sub Rec::*m, std::vector<Field<Sub>> fields) {
  // The nested table is captured by value, as the row outlives the call that built it. Members the
  // overlay leaves out keep their values, so {"adkeys": {"testmode": true}} leaves the ad
  // identifiers alone.
  return {name, [m, fields](Rec& r, const json& v, const std::string& path, Errors& errs) {
            if (!v.is_object()) return errs.push_back(path + " must be an object");
            applyFields(r.*m, v, fields, path + ".", errs);
          }};
}

// The complete list of what an overlay may set: a field added to `AppConfig` is refused as unknown
// until it has a row here. The row's kind also fixes how the value is written, such as "T" for
// `tf`, `true` for `flag` and an enum's word for `named`.
std::vector<Field<AppConfig>> appFields() {
  using A = AppConfig;
  using S = StoreOptions;
  using P = PromotionSettings;
  using K = AdKeys;
  using G = AdPluginSettings;
  return {
      text("appversion", &A::appversion),
      text("title", &A::title),
      text("url", &A::url),
      text("company", &A::company),
      text("email", &A::email),
      text("fbpage", &A::fbpage),
      text("fbpagebrowser", &A::fbpagebrowser),
      text("tpage", &A::tpage),
      text("rateurl", &A::rateurl),
      text("otherappurl", &A::otherappurl),
      tf("showratelink", &A::showratelink),
      tf("showotherapp", &A::showotherapp),
      integer("nagevery", &A::nagevery, 1, INT_MAX),
      named("soundstate", &A::soundstate),
      named("musicstate", &A::musicstate),
      named("bannerstate", &A::bannerstate),
      named("hintstate", &A::hintstate),
      flag("modaled", &A::modaled),
      named("modaledwindow", &A::modaledwindow),
      integer("levelstarts", &A::levelstarts, 0, INT_MAX),
      tf("runningasNook", &A::runningasNook),
      record<A, S>("options", &A::options,
                   {text("iOSAppId", &S::iOSAppId), text("nookAppEAN", &S::nookAppEAN),
                    textList("supportedAndroidStores", &S::supportedAndroidStores)}),
      integer("maxchannels", &A::maxchannels, 0, INT_MAX),
      integer("numchannels", &A::numchannels, 0, INT_MAX),
      integer("hintdelay", &A::hintdelay, 0, INT_MAX),
      record<A, P>(
          "promotions", &A::promotions,
          {text("url", &P::url), text("key", &P::key), tf("gotpromotion", &P::gotpromotion),
           tf("initiating", &P::initiating), text("promotefile", &P::promotefile),
           tf("promotionerror", &P::promotionerror), tf("logerror", &P::logerror),
           text("log_pr", &P::log_pr), text("log_error", &P::log_error)}),
      text("adprovider", &A::adprovider),
      record<A, K>(
          "adkeys", &A::adkeys,
          {text("appid", &K::appid), flag("testmode", &K::testmode), named("state", &K::state),
           text("banner_id", &K::banner_id), text("interstitial_id", &K::interstitial_id),
           text("rewardedVideo_id", &K::rewardedVideo_id),
           text("rewardedInterstitial_id", &K::rewardedInterstitial_id),
           text("appOpen_id", &K::appOpen_id), named("banner_state", &K::banner_state),
           named("interstitial_state", &K::interstitial_state),
           named("rewardedVideo_state", &K::rewardedVideo_state),
           named("rewardedInterstitial_state", &K::rewardedInterstitial_state),
           named("appOpen_state", &K::appOpen_state), named("adtoshow", &K::adtoshow)}),
      record<A, G>(
          "adplugin", &A::adplugin,
          {integer("loaddelayms", &G::loaddelayms, 0, 600000), textList("failing", &G::failing)}),
      text("probehost", &A::probehost),
      integer("probeport", &A::probeport, 1, 65535),
      integer("probetimeoutms", &A::probetimeoutms, 1, 60000),
      integer("httpconnecttimeoutms", &A::httpconnecttimeoutms, 1, 120000),
      integer("httptimeoutms", &A::httptimeoutms, 1, 600000),
      text("creditline", &A::creditline),
  };
}

}  // namespace

// The promotion table and `settings_.whole` start as empty JSON objects rather than null pointers,
// so `returnPromotion` can dereference its pointer before a table has been assigned.
GameConfig::GameConfig(Game& g)
    : game(g),
      config_(buildDefaults()),
      promotion_(std::make_shared<nlohmann::json>(nlohmann::json::object())) {
  settings_.whole = std::make_shared<nlohmann::json>(nlohmann::json::object());
}

// All or nothing: the fields go into a copy, which replaces `config` only when no error was found.
// With {"probeport": 8080, "titel": "X"} the unknown key makes it return false and the port stays
// as it was. The copy starts from the present values, so overlays applied in turn build on each
// other. `error` may be null, and is written only on failure.
bool applyConfigOverlay(AppConfig& config, const nlohmann::json& overlay, std::string* error) {
  Errors errs;
  AppConfig next = config;
  if (!overlay.is_object()) {
    errs.push_back("the configuration must be a JSON object of field names and values");
  } else {
    applyFields(next, overlay, appFields(), "", errs);
  }
  if (!errs.empty()) {
    if (error) {
      constexpr size_t kShown = 10;
      std::string all;
      // Twelve errors, for example, show as the first ten joined by "; " and then "; and 2 more".
      for (size_t i = 0; i < errs.size() && i < kShown; ++i) all += (i ? "; " : "") + errs[i];
      if (errs.size() > kShown) all += "; and " + std::to_string(errs.size() - kShown) + " more";
      *error = all;
    }
    return false;
  }
  config = std::move(next);
  return true;
}

bool GameConfig::applyOverlay(const nlohmann::json& overlay, std::string* error) {
  return applyConfigOverlay(config_, overlay, error);
}

// Every failure returns before `applyOverlay` or inside it without a store, so the configuration
// stays as it was and the game can carry on with it.
bool GameConfig::loadOverlayFile(const std::string& path, std::string* error) {
  std::error_code ec;
  // Checked before opening, because opening a named pipe could wait without end for a writer. The
  // `error_code` forms report trouble through `ec` instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) {
      *error = std::filesystem::exists(path, ec) ? "it is not a regular file" : "it does not exist";
    }
    return false;
  }
  // A configuration is a few hundred bytes: anything far larger is no configuration, and is not
  // read (nor parsed into memory many times its size).
  auto tooLarge = [&](uintmax_t size) {
    if (error) {
      *error = "it is " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kMaxOverlayBytes) + " (1 MB) a configuration file may hold";
    }
    return false;
  };
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // On failure `file_size` returns the largest possible value, so `ec` has to be looked at first
  // or an unreadable size would be reported as a huge file. In that case the capped read below
  // decides.
  if (!ec && size > kMaxOverlayBytes) return tooLarge(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open it: " + std::string(std::strerror(errno));
    return false;
  }
  // Read at most one byte past the cap: a file that grew since is refused all the same.
  std::string text(kMaxOverlayBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's fail bit, which is the normal case here, so
  // the count of bytes read is what tells the length. Without the cut the parser would get the
  // zero bytes that fill the rest.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxOverlayBytes) return tooLarge(text.size());
  std::string why;
  const nlohmann::json overlay = plat::parseJson(text, &why);
  if (overlay.is_discarded()) {
    if (error) *error = why;
    return false;
  }
  return applyOverlay(overlay, error);
}

// Blocks until the probe answers or times out. `whenOnline` is the way to ask without holding up
// the frames.
bool GameConfig::testNetworkConnection() {
  // Headless runs and tests reach nothing beyond this machine.
  if (!game.rt.config().networkAllowed && !plat::isLoopbackHost(config_.probehost)) return false;
  // The probe holds the game's only thread: never longer than its 3 s, whatever a
  // configuration says, and the window keeps answering the desktop meanwhile.
  const int timeout = std::min(config_.probetimeoutms, kMaxProbeMs);
  return plat::probeTcp(config_.probehost, config_.probeport, timeout, nullptr,
                        game.rt.system().whileBlocked());
}

// `then` may run before this returns (the first branch) or later, once the background probe is
// done, so a caller must not count on either order.
void GameConfig::whenOnline(std::function<void(bool online)> then) {
  plat::Runtime& rt = game.rt;
  if ((!rt.config().networkAllowed && !plat::isLoopbackHost(config_.probehost)) ||
      rt.config().awaitNetwork) {
    // With the network barred and a host beyond this machine, the same test inside
    // `testNetworkConnection` answers false at once, so only the `awaitNetwork` case or a loopback
    // host really probes here.
    then(testNetworkConnection());
    return;
  }
  // The window's probe runs on a thread of its own while the frames go on.
  const int timeout = std::min(config_.probetimeoutms, kMaxProbeMs);
  std::weak_ptr<bool> alive = alive_;
  // Host, port and timeout are copied into the task so that the other thread never reads
  // `config_`, which the game may change or destroy meanwhile.
  rt.background([host = config_.probehost, port = config_.probeport, timeout, alive,
                 then = std::move(then)]() mutable {
    const bool online = plat::probeTcp(host, port, timeout);
    // The probe's thread doesn't call `then`; it hands back a function that does. `alive` is
    // tested when that function runs, not when the probe ends, so a `GameConfig` destroyed in
    // between means `then` is dropped uncalled.
    return std::function<void()>([alive, online, then = std::move(then)] {
      if (!alive.expired()) then(online);
    });
  });
}

// Shows at most two alerts. If the settings fail first, they get their alert, and a later progress
// failure gets one that names both. If progress fails first, a later settings failure is only
// logged.
void GameConfig::cannotSave(SavedFile file, const std::string& why) {
  const bool progress = file == SavedFile::progress;
  const std::string what = progress ? "progress" : "settings";  // as the log says it
  // The key differs for the two files, so a logged settings failure doesn't use up the line for
  // progress.
  game.rt.log.once("cannot-save:" + what,
                   "cannot save the " + what + ": " + why + "; it is kept for this session only");
  if (!progress) settingsUnsaved_ = true;
  if (progressNoticeShown_ || (cannotSaveShown_ && !progress)) return;
  cannotSaveShown_ = true;
  // This can't turn the flag back off: the return above has already left if it was set.
  progressNoticeShown_ = progress;
  std::string message;
  if (!progress) {
    message = "Your settings cannot be saved. They are kept until you close the game.";
  } else if (settingsUnsaved_) {
    message = "Your progress and settings cannot be saved. They are kept until you close the game.";
  } else {
    message = "Your progress cannot be saved. It is kept until you close the game.";
  }
  game.rt.alerts.show("Notification", message, {"OK"}, nullptr);
}

std::vector<std::string> GameConfig::getfont() const {
  return {"Rockwell", "Architects Daughter", "Gill Sans MT Condensed"};
}

// Assigns into the existing JSON object rather than pointing at a new one, so a reference from
// `returnPromotion` stays valid and sees the new table. References to elements inside the old
// table do not survive.
void GameConfig::assignPromotion(const nlohmann::json& table) { *promotion_ = table; }
const nlohmann::json& GameConfig::returnPromotion() const { return *promotion_; }

}  // namespace meriwen
