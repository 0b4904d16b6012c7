// Reading the promotion file, the image name rule, versions, the log addresses and the links.
#include "outreach/promotionfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/http.h"
#include "platform/jsontext.h"
#include "platform/system.h"

namespace meriwen {

// Text goes in and plain values come out: nothing here fetches, writes files or opens links.
// `readPromotionFile` decodes the body, finds the entry under the key and has
// `readPromotionRecord` convert it, stopping at the first error. The remaining functions work
// separately on single values: image names, versions, log addresses and links. `schemeOf` yields
// the schemes that `isPromotionLink` takes as its second argument.
const char* errorCode(PromotionError e) {
  switch (e) {
    case PromotionError::json_no_get:
      return "json_no_get";
    case PromotionError::cant_decode:
      return "cant_decode";
    case PromotionError::no_promo:
      return "no_promo";
    case PromotionError::not_tbled:
      return "not_tbled";
    case PromotionError::not_imged:
      return "not_imged";
    case PromotionError::none:
      break;
  }
  return "";
}

namespace {

// A member as text: a string as it is, anything else as its JSON text; null counts as missing.
bool text(const nlohmann::json& entry, const char* name, std::string& out) {
  const auto it = entry.find(name);
  if (it == entry.end() || it->is_null()) return false;
  // A version may therefore be written as a string or a number: "1.2" and 1.2 both give the text
  // 1.2.
  out = it->is_string() ? it->get<std::string>() : it->dump();
  return true;
}

bool flag(const nlohmann::json& entry, const char* name, bool& out) {
  const auto it = entry.find(name);
  if (it == entry.end() || it->is_null()) return false;
  // A JSON true counts as present but reads as false, since only the string "T" switches a flag
  // on.
  out = it->is_string() && it->get<std::string>() == "T";
  return true;
}

}  // namespace

std::string cutAtWord(const std::string& text, size_t maxChars) {
  // Where each character starts (UTF-8: a byte that is no continuation byte).
  size_t chars = 0, cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == maxChars) {
      cut = i;
      break;
    }
    ++chars;
  }
  if (cut == text.size()) return text;
  // Back to the last blank, unless that would leave less than half of what fits.
  size_t end = cut;
  const size_t blank = text.find_last_of(" \t\n|", cut);
  if (blank != std::string::npos && blank >= cut / 2) end = blank;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n')) {
    --end;
  }
  return text.substr(0, end) + "...";
}

std::optional<PromotionRecord> readPromotionRecord(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  PromotionRecord r;
  const bool complete =
      text(entry, "appid", r.appid) && text(entry, "image", r.image) &&
      text(entry, "appversion", r.appversion) && text(entry, "ribbon", r.ribbon) &&
      text(entry, "store", r.store) && text(entry, "fromid", r.fromid) &&
      text(entry, "toid", r.toid) && flag(entry, "show_endlevel", r.show_endlevel) &&
      text(entry, "show_endlevel_every", r.show_endlevel_every) &&
      flag(entry, "show_mainscreen", r.show_mainscreen) && text(entry, "title", r.title) &&
      text(entry, "pitch", r.pitch) && flag(entry, "show_image", r.show_image) &&
      flag(entry, "log_view", r.log_view) &&
      flag(entry, "nag_version_update", r.nag_version_update) &&
      text(entry, "update_txt", r.update_txt);
  if (!complete) return std::nullopt;
  // What a card and the new-version notice can show: a server that sends more (a book for a
  // title) must not make the game lay out, draw and hold it all.
  r.title = cutAtWord(r.title, kMaxTitleChars);
  r.pitch = cutAtWord(r.pitch, kMaxPitchChars);
  r.update_txt = cutAtWord(r.update_txt, kMaxPitchChars);
  return r;
}

PromotionFile readPromotionFile(std::string_view body, const std::string& key) {
  PromotionFile f;
  // Depth-limited: the file comes from outside.
  std::string why;
  nlohmann::json decoded = plat::parseJson(body, &why);
  if (decoded.is_discarded() || decoded.is_null()) {
    f.error = PromotionError::cant_decode;
    return f;
  }
  f.table = std::move(decoded);
  // The search runs on the table after it was moved into the result. A file such as [1] decodes
  // but has no named members, so it ends as "no_promo".
  const auto it = f.table.is_object() ? f.table.find(key) : f.table.end();
  if (!f.table.is_object() || it == f.table.end() || it->is_null()) {
    f.error = PromotionError::no_promo;
    return f;
  }
  auto entry = readPromotionRecord(*it);
  if (!entry) {
    f.error = PromotionError::not_tbled;
    return f;
  }
  f.entry = std::move(*entry);
  return f;
}

bool isSafeImageName(const std::string& name) {
  const auto dot = name.find('.');
  // This is the first dot, so its position is also the length of the stem: 4 for "card.png".
  // ".png" has no stem and is refused.
  if (dot == std::string::npos || dot == 0 || dot > 64) return false;
  for (size_t i = 0; i < dot; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool ok = std::isalnum(c) || (i > 0 && (c == '_' || c == '-'));
    // `isalnum` depends on the locale and may accept bytes above 0x7f, so those are refused
    // separately.
    if (!ok || c > 0x7f) return false;
  }
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The extension is everything after the first dot, so "a.b.png" fails as "b.png", while
  // "card.PNG" passes once lower-cased.
  return ext == "png" || ext == "jpg" || ext == "jpeg";
}

std::optional<double> readsAsNumber(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  const std::string t = text.substr(first, last - first + 1);
  // Only what a number is written with: no "inf", "nan" or other words strtod takes.
  const bool plain = std::all_of(t.begin(), t.end(), [](unsigned char c) {
    return std::isxdigit(c) || c == '.' || c == '-' || c == '+' || c == 'x' || c == 'X';
  });
  if (!plain) return std::nullopt;
  // `strtod` sets errno on a range error but never clears it, so an old value would look like a
  // failure.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole text must be consumed: "1.2.3" passes the character test, but `strtod` stops after
  // "1.2". An overflowing "1e999" is refused too.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {

// "4.0.2" as {4, 0, 2}: whole numbers joined by dots, nothing else (spaces around allowed).
std::optional<std::vector<unsigned long>> dottedParts(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  const std::string t = text.substr(first, last - first + 1);
  std::vector<unsigned long> parts;
  size_t at = 0;
  for (;;) {
    const size_t dot = std::min(t.find('.', at), t.size());
    const std::string part = t.substr(at, dot - at);
    if (part.empty() || part.size() > 9 ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return std::nullopt;
    }
    parts.push_back(std::stoul(part));
    if (dot == t.size()) return parts;
    at = dot + 1;
  }
}

}  // namespace

bool isNewerVersion(const std::string& installed, const std::string& announced) {
  // The game's own version has three parts ("4.0.0"); the server may announce "4.1" or 4.1.
  // Both read as dotted versions are compared part by part, a missing part counting as 0.
  const auto da = dottedParts(installed), db = dottedParts(announced);
  if (da && db) {
    const size_t n = std::max(da->size(), db->size());
    for (size_t i = 0; i < n; ++i) {
      const unsigned long x = i < da->size() ? (*da)[i] : 0, y = i < db->size() ? (*db)[i] : 0;
      if (x != y) return x < y;
    }
    return false;
  }
  const auto a = readsAsNumber(installed), b = readsAsNumber(announced);
  return a && b && *a < *b;
}

std::string errorLogUrl(const std::string& base, const std::string& promotefile,
                        const std::string& key, const std::string& code) {
  // The first parameter is appended directly, so the base must already end where a query parameter
  // can start.
  return base + "key1=" + plat::urlEncode(promotefile) + "&key2=" + plat::urlEncode(key) +
         "&msg=" + plat::urlEncode(code);
}

std::string tapLogUrl(const std::string& base, const PromotionRecord& e) {
  return base + "storeid=" + plat::urlEncode(e.store) + "&fromid=" + plat::urlEncode(e.fromid) +
         "&toid=" + plat::urlEncode(e.toid) + "&ribbon=" + plat::urlEncode(e.ribbon);
}

std::string schemeOf(const std::string& link) {
  const auto colon = link.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  std::string s = link.substr(0, colon);
  // A colon further along is not taken for a scheme's end: in "a/b:c" the slash fails this test.
  const bool word = std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!word || !std::isalpha(static_cast<unsigned char>(s[0]))) return "";
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool isPromotionLink(const std::string& link, const std::vector<std::string>& storeSchemes) {
  std::vector<std::string> allowed{"http", "https"};
  for (const auto& s : storeSchemes) {
    // `schemeOf` gives "" for a store link without a scheme, and that must not become an allowed
    // entry.
    if (!s.empty()) allowed.push_back(s);
  }
  return plat::isOpenableUrl(link, allowed);
}

}  // namespace meriwen
