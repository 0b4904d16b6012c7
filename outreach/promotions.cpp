// An attempt at a promotion (the file, the entry, the card image), the two logs, the
// new-version notice and the module's part of the scenario dump. The card itself is built in
// promotioncard.cpp.
#include "outreach/promotions.h"

#include <nlohmann/json.hpp>

#include "app/buildsettings.h"
#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"

namespace meriwen {

namespace {
constexpr const char* kUpdateMessage =
    "There is a new version available in the app store, to maximize gameplay experience, it's "
    "advisable to update your version.";
}  // namespace

Promotions::Promotions(Game& g)
    : game(g), attemptRequests_(g.rt.http()), logRequests_(g.rt.http()) {}

Promotions::~Promotions() = default;

plat::HttpRequest Promotions::request(const std::string& url, size_t maxBytes) const {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  plat::HttpRequest r;
  r.url = url;
  r.connectTimeoutMs = cfg.httpconnecttimeoutms;
  r.timeoutMs = cfg.httptimeoutms;
  r.maxBytes = maxBytes;
  return r;
}

// [SECTION] an attempt

void Promotions::initiate() {
  PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  p.gotpromotion = false;
  p.initiating = true;
  // After a failure the next attempt logs nothing: two failures in a row are logged once.
  const bool mayLog = !p.promotionerror;
  // A new attempt replaces one still running; the older answers are dropped.
  attemptRequests_.cancelAll();
  const uint64_t attempt = ++attempt_;
  attemptRequests_.get(
      request(p.url + p.promotefile + ".txt", build::kPromotionFileMaxBytes),
      [this, attempt, mayLog](const plat::HttpResponse& r) { fileArrived(r, attempt, mayLog); });
}

void Promotions::initiateWhenIdle() {
  PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  if (p.initiating) return;
  p.gotpromotion = false;
  p.initiating = true;  // the probe is under way: one attempt at a time
  std::weak_ptr<bool> alive = alive_;
  game.gameconfig->whenOnline([this, alive](bool online) {
    if (alive.expired()) return;
    if (online) {
      initiate();
    } else {
      game.gameconfig->getAppConfig().promotions.initiating = false;
    }
  });
}

namespace {
// The rule for both fetches: the platform's error, 404, 503 and no answer fail; any other
// status goes on to be read.
bool fetchFailed(const plat::HttpResponse& r) {
  return r.failed() || r.status == 404 || r.status == 503 || r.status == -1;
}
}  // namespace

void Promotions::fileArrived(const plat::HttpResponse& r, uint64_t attempt, bool mayLog) {
  if (attempt != attempt_) return;
  if (fetchFailed(r)) {
    game.rt.log.info("promotion file not fetched: " +
                     (r.failed() ? r.error : "status " + std::to_string(r.status)));
    return fail(PromotionError::json_no_get, mayLog);
  }
  const PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  PromotionFile file = readPromotionFile(r.body, p.key);
  if (file.error != PromotionError::none) return fail(file.error, mayLog);
  if (!file.entry.show_image) return complete(file.table);

  // The server names the file the image is kept in: only a plain image file name is taken, so
  // it can never write anywhere but that one file of the cache folder.
  const std::string image = file.entry.image;
  if (!isSafeImageName(image)) {
    game.rt.log.warn("promotion image name refused: it is not a plain image file name");
    return fail(PromotionError::not_imged, mayLog);
  }
  attemptRequests_.get(
      request(p.url + image, build::kPromotionImageMaxBytes),
      [this, attempt, mayLog, table = std::move(file.table), image](const plat::HttpResponse& ir) {
        imageArrived(ir, attempt, mayLog, table, image);
      });
}

void Promotions::imageArrived(const plat::HttpResponse& r, uint64_t attempt, bool mayLog,
                              const nlohmann::json& table, const std::string& image) {
  if (attempt != attempt_) return;
  if (fetchFailed(r)) return fail(PromotionError::not_imged, mayLog);
  // Kept only when it is an image the game can draw. Decoding one from outside can take long
  // (the header's caps and the scan count are checked first), so it is tried off the main
  // thread, and the attempt goes on when the answer comes.
  const plat::Display& display = game.rt.display;
  std::weak_ptr<bool> alive = alive_;
  game.rt.background([&display, alive, this, body = r.body, attempt, mayLog, table, image] {
    std::string why;
    if (!display.decodesAsImage(body, build::kPromotionImageMaxSide, &why) && why.empty()) {
      why = "it cannot be decoded";
    }
    return std::function<void()>(
        [alive, this, body, why = std::move(why), attempt, mayLog, table, image] {
          if (!alive.expired()) imageChecked(body, why, attempt, mayLog, table, image);
        });
  });
}

void Promotions::imageChecked(const std::string& body, const std::string& checked, uint64_t attempt,
                              bool mayLog, const nlohmann::json& table, const std::string& image) {
  if (attempt != attempt_) return;
  plat::Runtime& rt = game.rt;
  if (!checked.empty()) {
    rt.log.warn("promotion image \"" + image + "\" not kept: " + checked);
    return fail(PromotionError::not_imged, mayLog);
  }
  // Written whole or not at all.
  std::string why;
  if (!rt.files.write(plat::BaseDir::cache, image, body, &why)) {
    rt.log.warn("promotion image \"" + image + "\" not saved: " + why);
    return fail(PromotionError::not_imged, mayLog);
  }
  rt.display.forget(image, plat::BaseDir::cache);
  if (!rt.files.exists(image, plat::BaseDir::cache)) {
    return fail(PromotionError::not_imged, mayLog);
  }
  // The card draws it later: its decoding starts now, in the background.
  rt.display.prefetch({image}, plat::BaseDir::cache);
  complete(table);
}

void Promotions::complete(const nlohmann::json& table) {
  game.gameconfig->assignPromotion(table);
  PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  p.gotpromotion = true;
  p.initiating = false;
  p.promotionerror = false;
}

void Promotions::fail(PromotionError e, bool mayLog) {
  PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  p.promotionerror = true;
  p.initiating = false;
  if (mayLog) logerror(errorCode(e));
}

// [SECTION] what the screens ask

std::optional<PromotionRecord> Promotions::entry() const {
  const nlohmann::json& table = game.gameconfig->returnPromotion();
  const std::string& key = game.gameconfig->getAppConfig().promotions.key;
  if (!table.is_object()) return std::nullopt;
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return readPromotionRecord(*it);
}

bool Promotions::showInMainScreen() const {
  if (!game.gameconfig->getAppConfig().promotions.gotpromotion) return false;
  const auto e = entry();
  return e && e->show_mainscreen;
}

bool Promotions::showInEndlevelChoose() const {
  if (!game.gameconfig->getAppConfig().promotions.gotpromotion) return false;
  const auto e = entry();
  return e && e->show_endlevel;
}

// [SECTION] logs

void Promotions::logerror(const std::string& code) {
  const PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  if (!p.logerror) return;
  logRequests_.get(request(errorLogUrl(p.log_error, p.promotefile, p.key, code), 64 * 1024),
                   [](const plat::HttpResponse&) {});
}

void Promotions::logpr() {
  const auto e = entry();
  if (!e || !e->log_view) return;
  const PromotionSettings& p = game.gameconfig->getAppConfig().promotions;
  logRequests_.get(request(tapLogUrl(p.log_pr, *e), 64 * 1024), [](const plat::HttpResponse&) {});
}

// [SECTION] the new-version notice

void Promotions::versionUpdate() {
  const AppConfig& cfg = game.gameconfig->getAppConfig();
  if (!cfg.promotions.gotpromotion) return;
  const auto e = entry();
  if (!e || !e->nag_version_update || !isNewerVersion(cfg.appversion, e->appversion)) return;
  std::weak_ptr<bool> alive = alive_;
  game.rt.alerts.show(cfg.title + " - New Version Available", kUpdateMessage + e->update_txt,
                      {"Update now", "Update later"}, [this, alive](const plat::AlertResult& r) {
                        if (alive.expired()) return;
                        if (r.action == "clicked" && r.index == 1) updateNow();
                      });
}

void Promotions::updateNow() {
  std::weak_ptr<bool> alive = alive_;
  game.gameconfig->whenOnline([this, alive](bool online) {
    if (!alive.expired()) updateNowOnline(online);
  });
}

void Promotions::updateNowOnline(bool online) {
  if (!online) {
    game.rt.alerts.show("Notification", "Internet connectivity is required to view App Store.",
                        {"OK"}, nullptr);
    return;
  }
  // The desktop has no store pop-up of its own: a Nook build opens the same page as the rest.
  std::string link = game.gameconfig->getAppConfig().rateurl;
  const std::string from = "zune:reviewapp";
  if (const auto at = link.find(from); at != std::string::npos) {
    link.replace(at, from.size(), "zune:navigate");
  }
  game.rt.system().openURL(link);
}

}  // namespace meriwen
