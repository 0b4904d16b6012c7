// The promotion file and what is read from it, as plain functions: the entry of this game and
// whether it is complete, the error codes of a failed attempt, the card image's file name
// (refused unless it is a plain image file name), the version comparison of the new-version
// notice, the two log addresses with their encoded query values, and which links a card may open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace meriwen {

// One entry of the promotion file. Every member must be there (any value but null) for the
// entry to count; texts hold a string member as it is and any other value as its JSON text,
// flags are true for the text "T".
struct PromotionRecord {
  std::string appid;       // what a tap on the card opens
  std::string image;       // the card image's file name on the server and in the cache folder
  std::string appversion;  // the newest version of this game
  std::string ribbon, store, fromid, toid;
  bool show_endlevel = false;
  std::string show_endlevel_every;  // required, read by no screen
  bool show_mainscreen = false;
  std::string title, pitch;
  bool show_image = false;
  bool log_view = false;
  bool nag_version_update = false;
  std::string update_txt;
};

enum class PromotionError { none, json_no_get, cant_decode, no_promo, not_tbled, not_imged };
// The code the error log sends ("json_no_get", …; "" for none).
const char* errorCode(PromotionError e);

// The entry, or nothing when a member is missing (or the entry is not an object). The title is
// cut to `kMaxTitleChars` characters, the pitch and the update text to `kMaxPitchChars`, each at
// a word where one is near, with "..." after.
std::optional<PromotionRecord> readPromotionRecord(const nlohmann::json& entry);
inline constexpr size_t kMaxTitleChars = 80;
inline constexpr size_t kMaxPitchChars = 400;
// `text` cut to at most `maxChars` characters (UTF-8 characters, never inside one), at its last
// blank when that keeps at least half, with "..." after; the text itself when it fits.
std::string cutAtWord(const std::string& text, size_t maxChars);

struct PromotionFile {
  PromotionError error = PromotionError::none;
  nlohmann::json table;   // the whole decoded file, when it decodes
  PromotionRecord entry;  // this game's entry, when `error` is none
};
// Decodes a fetched file and checks the entry named `key`: "cant_decode" when it is not JSON,
// "no_promo" when it has no such entry, "not_tbled" when the entry is incomplete.
PromotionFile readPromotionFile(std::string_view body, const std::string& key);

// A plain image file name: letters, digits, "_" and "-" (64 at most, a letter or digit first),
// one dot and "png", "jpg" or "jpeg". Nothing that could name a folder or another kind of file.
bool isSafeImageName(const std::string& name);

// A version read as a number: decimal (or hexadecimal) with blanks around it, finite.
std::optional<double> readsAsNumber(const std::string& text);
// Whether the installed version is older than the one announced: dotted versions ("4.0.0",
// "4.1") part by part, otherwise both must read as numbers.
bool isNewerVersion(const std::string& installed, const std::string& announced);

// The error log's address for a failed attempt, and the tap log's for a tap on a card; every
// query value is percent-encoded.
std::string errorLogUrl(const std::string& base, const std::string& promotefile,
                        const std::string& key, const std::string& code);
std::string tapLogUrl(const std::string& base, const PromotionRecord& entry);

// Whether a card may open `link`: http, https, or one of `storeSchemes` (the schemes of the
// game's own store links), with nothing in it a link should not hold.
bool isPromotionLink(const std::string& link, const std::vector<std::string>& storeSchemes);
// The scheme of a link ("market" of "market://details?id=…"), lower-cased; "" when it has none.
std::string schemeOf(const std::string& link);

}  // namespace meriwen
