// Fuzz target: the promotion file fetched from the maker's server. Any body gives an entry or
// one of the error codes; a complete entry reads back the same from the kept table; the card
// image's name is taken only when it is a plain image file name; the tap log's query values
// hold no character that could change the query.
#include <cctype>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz.h"
#include "outreach/promotionfile.h"

namespace {

bool queryValueSafe(const std::string& s) {
  for (const unsigned char c : s) {
    const bool ok = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string key = "com.kestrano.meriwen_google";
  const meriwen::PromotionFile f = meriwen::readPromotionFile(fuzz::text(data, size), key);
  if (f.error != meriwen::PromotionError::none) {
    fuzz::require(std::string(meriwen::errorCode(f.error)).size() > 0, "a failure has its code");
    return 0;
  }
  const auto again = meriwen::readPromotionRecord(f.table.at(key));
  fuzz::require(
      again.has_value() && again->image == f.entry.image && again->show_image == f.entry.show_image,
      "the kept table gives the same entry");
  if (meriwen::isSafeImageName(f.entry.image)) {
    const std::string& n = f.entry.image;
    fuzz::require(
        n.find('/') == std::string::npos && n.find("..") == std::string::npos && n.size() <= 70,
        "a safe image name is a plain file name");
  }
  // The log's values, cut out of the address between the separators, are encoded.
  const std::string url = meriwen::tapLogUrl("", f.entry);
  size_t at = 0;
  for (const char* name : {"storeid=", "&fromid=", "&toid=", "&ribbon="}) {
    const size_t p = url.find(name, at);
    fuzz::require(p == at, "the query's keys come in order");
    at = p + std::string(name).size();
    const size_t end = url.find('&', at);
    fuzz::require(queryValueSafe(url.substr(at, end == std::string::npos ? end : end - at)),
                  "query values are encoded");
    at = end == std::string::npos ? url.size() : end;
  }
  (void)meriwen::isNewerVersion("4.0", f.entry.appversion);
  return 0;
}
