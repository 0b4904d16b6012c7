// The module `promotions`: the maker's cross-promotion cards. A promotion file is fetched from
// the maker's server in the background; this game's entry is checked and, for an image card,
// its image fetched into the cache folder; then the screens may show a card. A tap on
// the card opens the promoted game's store page (and can log the tap); a failed attempt can be
// logged; the same entry can announce a newer version of this game.
//
// The attempt's state lives in `AppConfig.promotions` (`gotpromotion`, `initiating`,
// `promotionerror`); the decoded file in `gameconfig` (`assignPromotion`/`returnPromotion`).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "outreach/promotionfile.h"
#include "platform/display.h"
#include "platform/http.h"

namespace meriwen {

class Game;

class Promotions {
 public:
  explicit Promotions(Game& game);
  ~Promotions();
  Promotions(const Promotions&) = delete;
  Promotions& operator=(const Promotions&) = delete;
  Game& game;

  // Starts an attempt: fetch the file, check the entry, fetch the card image when it has one.
  void initiate();
  // What the screens do before a fetch: none while one is under way; otherwise the promotion
  // held is dropped, and a new attempt starts when the network probe answers.
  void initiateWhenIdle();
  // Whether a card may be shown on the main screen, and on the panels and menu screens.
  bool showInMainScreen() const;
  bool showInEndlevelChoose() const;
  // The ids of a card's face and close button (the driver taps them by these).
  static constexpr std::string_view kFaceId = "promote", kCloseId = "closepromote";
  // Builds a card in `parent` at (x, y), at scale 0.01 for the caller to pop in; its face
  // (`kFaceId`) and close button (`kCloseId`) go to `handler`, which runs their `exec` on
  // release. Null when there is no card to show.
  plat::GroupRef parseObj(const plat::GroupRef& parent, double x, double y,
                          plat::TouchListener handler);
  plat::GroupRef parseImage(const plat::GroupRef& parent, double x, double y,
                            plat::TouchListener handler);
  // Offers a newer version of the game when the promotion held announces one.
  void versionUpdate();
  // The tap log and the error log.
  void logpr();
  void logerror(const std::string& code);

  // The entry of the promotion held, if the kept file has a complete one.
  std::optional<PromotionRecord> entry() const;

 private:
  void fileArrived(const plat::HttpResponse& r, uint64_t attempt, bool mayLog);
  // The fetched image, once a background check has decoded it (`why` says why it could not be).
  void imageChecked(const std::string& body, const std::string& why, uint64_t attempt, bool mayLog,
                    const nlohmann::json& table, const std::string& image);
  void imageArrived(const plat::HttpResponse& r, uint64_t attempt, bool mayLog,
                    const nlohmann::json& table, const std::string& image);
  void complete(const nlohmann::json& table);
  void fail(PromotionError e, bool mayLog);
  plat::HttpRequest request(const std::string& url, size_t maxBytes) const;
  void buildTextFace(const plat::GroupRef& face, const PromotionRecord& e);
  void openPromoted();
  void openPromotedOnline(bool online);
  void updateNow();
  void updateNowOnline(bool online);

  plat::HttpList attemptRequests_;  // the running attempt's fetches
  plat::HttpList logRequests_;      // the logs (their answers are not read)
  uint64_t attempt_ = 0;
  // Callbacks that may outlive the module (an alert's answer) hold this weakly.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meriwen
