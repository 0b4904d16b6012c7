// Fuzz target: BMFont glyph descriptions. Any text parses to a charset or fails with a
// reason; a parsed charset lays out texts (every character, several lines, each alignment).
#include "fuzz/fuzz.h"
#include "platform/bitmapfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto cs = std::make_shared<plat::Charset>();
  std::string why;
  if (!plat::parseBmfont(fuzz::text(data, size), *cs, &why)) {
    fuzz::require(!why.empty(), "a refused description says why");
    return 0;
  }
  std::string sample = "MOVES|1,234 / 5 SCORE|";
  for (const auto& [ch, glyph] : cs->glyphs) {
    if (ch > 0 && ch < 128) sample.push_back(static_cast<char>(ch));
    if (sample.size() > 200) break;
  }
  auto t = plat::BitmapText::create(cs, sample);
  for (auto a : {plat::BitmapText::Align::left, plat::BitmapText::Align::right,
                 plat::BitmapText::Align::center}) {
    t->setAlign(a);
    t->localBounds();
  }
  return 0;
}
