// The settings of this build: every address, identifier and host the game uses to reach its
// maker, the stores, the promotion server, the ad network and the network probe, in one place.
// The maker is the Kestrano studio; its addresses live under the reserved "kestrano.example"
// domain, so a development build never contacts anyone. A `--config FILE` overlay replaces any
// of them at start (tests point them at local stand-ins).
#pragma once

#include <cstddef>

namespace meriwen::build {

// [SECTION] the maker
inline constexpr const char* kStudio = "Kestrano";
// The maker's name as the about screen writes it.
inline constexpr const char* kStudioName = "KESTRANO";
inline constexpr const char* kStudioLogo = "kestrano2.png";
// Shown in capitals on the about screen; opened lower-cased.
inline constexpr const char* kWebSite = "HTTPS://KESTRANO.EXAMPLE";
inline constexpr const char* kSupportEmail = "SUPPORT@KESTRANO.EXAMPLE";
// The splash's credit line: the maker's web domain.
inline constexpr const char* kCreditLine = "KESTRANO.EXAMPLE";

// [SECTION] social and microblog pages
inline constexpr const char* kSocialPageId = "104729031256381";
inline constexpr const char* kSocialPageApp = "fb://page/104729031256381";
inline constexpr const char* kSocialPageBrowser = "https://social.kestrano.example/kestrano";
inline constexpr const char* kMicroblogPage = "https://microblog.kestrano.example/kestrano";

// [SECTION] stores
inline constexpr const char* kStorePackage = "com.kestrano.meriwen";
inline constexpr const char* kStorePage = "market://details?id=com.kestrano.meriwen";
inline constexpr const char* kPublisher = "Kestrano";
inline constexpr const char* kStoreSearch = "market://search?q=pub:Kestrano";
// No desktop opens the store's own links: its web pages stand in for them (a product page
// opens in the software centre instead where one handles appstream:// links).
inline constexpr const char* kStoreScheme = "market";
inline constexpr const char* kStoreWebDetails = "https://play.google.com/store/apps/details?id=";
inline constexpr const char* kStoreWebSearch = "https://play.google.com/store/search?c=apps&q=";
inline constexpr const char* kIOSAppId = "604118237";        // nine digits
inline constexpr const char* kNookAppEAN = "2940147361825";  // thirteen digits

// [SECTION] cross-promotions and their logs
inline constexpr const char* kPromotionServer = "https://promo.kestrano.example/promote/";
inline constexpr const char* kPromotionKey = "com.kestrano.meriwen_google";
inline constexpr const char* kLogViews = "https://promo.kestrano.example/asp/logpr.asp?";
inline constexpr const char* kLogErrors = "https://promo.kestrano.example/asp/logerr.asp?";
// The largest promotion file and card image taken, and the card image's largest side in pixels
// (the card is drawn 164 × 79 points).
inline constexpr size_t kPromotionFileMaxBytes = 256 * 1024;
inline constexpr size_t kPromotionImageMaxBytes = 2 * 1024 * 1024;
inline constexpr int kPromotionImageMaxSide = 2048;
// Every web request gives up on the connection, and on the whole exchange, after these.
inline constexpr int kHttpConnectTimeoutMs = 5000;
inline constexpr int kHttpTimeoutMs = 15000;

// [SECTION] the ad network
// Empty: this build shows players no ads (the provider stays "not-active"); a --config overlay
// gives it an id to try the ads with the desktop's stand-in network.
inline constexpr const char* kAdAppId = "";
inline constexpr const char* kAdBannerId = "kestrano-meriwen-banner-0001";
inline constexpr const char* kAdInterstitialId = "kestrano-meriwen-interstitial-0001";

// [SECTION] the network probe: a public web host that answers on port 80
inline constexpr const char* kProbeHost = "www.example.com";
inline constexpr int kProbePort = 80;
inline constexpr int kProbeTimeoutMs = 3000;

}  // namespace meriwen::build
