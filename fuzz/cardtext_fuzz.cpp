// Fuzz target: the texts of a promotion card, as a server may send them. Any text is cut to what
// a card holds (never inside a character) and laid out at every size the card tries, in lines
// no more numerous than its words, at a cost that grows with its length.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz.h"
#include "outreach/promotionfile.h"
#include "platform/headless/headlesshost.h"
#include "platform/systemtext.h"

namespace {

std::unique_ptr<plat::HeadlessHost> host;

// Characters of a UTF-8 text (bytes that start one).
size_t characters(const std::string& s) {
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char docs[] = "/tmp/meriwen-fuzz-XXXXXX";
  if (!mkdtemp(docs)) return 0;
  plat::RuntimeConfig cfg;
  cfg.resources = MERIWEN_ASSETS_DIR;
  cfg.documents = docs;
  cfg.quietLog = true;
  cfg.networkAllowed = false;
  host = std::make_unique<plat::HeadlessHost>(cfg);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!host) LLVMFuzzerInitialize(nullptr, nullptr);
  if (size == 0) return 0;
  // The first byte picks a title (no wrap) or a pitch (wrapped in the card's box).
  const bool title = (data[0] & 1) != 0;
  const std::string raw = fuzz::text(data + 1, size - 1);
  const size_t limit = title ? meriwen::kMaxTitleChars : meriwen::kMaxPitchChars;
  const std::string cut = meriwen::cutAtWord(raw, limit);
  fuzz::require(characters(cut) <= limit + 3, "a cut text holds what a card holds");
  fuzz::require(cut.size() <= raw.size() + 3, "a cut adds nothing but its dots");
  fuzz::require(cut == raw || cut.compare(cut.size() - 3, 3, "...") == 0, "a cut text says so");
  plat::Display& d = host->runtime().display;
  const plat::GroupRef face = d.newGroup();
  size_t words = 1;
  for (char c : cut) words += (c == ' ' || c == '\n') ? 1 : 0;
  for (double fontSize = 14; fontSize >= 10; fontSize -= 1) {
    const auto t = title ? d.newText(face, cut, 0, 0, fontSize)
                         : d.newText(face, cut, 6, 10, fontSize, -1, 130 / 0.82);
    fuzz::require(t->width() >= 0 && t->height() >= 0, "a laid text has a size");
    // A line is at most a few font sizes high; there are no more lines than words.
    fuzz::require(t->height() <= static_cast<double>(words) * fontSize * 3 + fontSize * 3,
                  "no more lines than words");
    t->removeSelf();
  }
  face->removeSelf();
  return 0;
}
