// Fuzz target: the settings file "settings.json" and the --config overlay. Any text decodes to
// a record or to a reason; a decoded record writes back and reads again as the same four
// settings; an overlay either applies or leaves the configuration as it was.
#include <nlohmann/json.hpp>

#include "app/gameconfig.h"
#include "fuzz/fuzz.h"
#include "platform/jsontext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz::text(data, size);
  std::vector<std::string> problems;
  std::string why;
  if (auto rec = meriwen::decodeSettings(input, &problems, &why)) {
    const std::string written = meriwen::encodeSettings(*rec);
    std::string again;
    auto back = meriwen::decodeSettings(written, nullptr, &again);
    fuzz::require(back.has_value(), "a written settings file reads back");
    fuzz::require(back->soundstate == rec->soundstate && back->musicstate == rec->musicstate &&
                      back->bannerstate == rec->bannerstate && back->hintstate == rec->hintstate,
                  "the four settings survive a save");
    for (const auto& p : problems) fuzz::require(p.size() < 400, "problems are short");
  } else {
    fuzz::require(!why.empty(), "a refused file says why");
    fuzz::require(why.size() < 400, "the reason is short");
  }

  const nlohmann::json overlay = plat::parseJson(input, &why);
  if (!overlay.is_discarded()) {
    meriwen::AppConfig config;
    const meriwen::AppConfig before = config;
    std::string error;
    if (!meriwen::applyConfigOverlay(config, overlay, &error)) {
      fuzz::require(!error.empty(), "a refused overlay says why");
      fuzz::require(error.size() < 2000, "and says it briefly");
      fuzz::require(config.title == before.title && config.probeport == before.probeport &&
                        config.soundstate == before.soundstate,
                    "a refused overlay changes nothing");
    }
  }
  return 0;
}
