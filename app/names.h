// The game's named values and their text at the edges. Inside the game a setting, a flag of the
// configuration or an open overlay is an enum or a bool; only the settings file, the
// configuration overlay and the scenario driver's dump read or write them as text, and they
// read and write exactly these words.
//
//   textof(v)        the word for a value
//   fromtext<E>(t)   the value of a word, nothing for an unknown one
//   choices<E>()     every word, for a message: "\"on\" or \"off\""
//   flagtext / flagfromtext   a configuration flag's "T" and "F"
//
// The ad types' words are also what the ad network's plug-in is told and tells (platform/ads.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace meriwen {

// A setting the player switches on and off ("on", "off").
enum class Switch : uint8_t { off, on };
constexpr Switch flipped(Switch s) { return s == Switch::on ? Switch::off : Switch::on; }

// The overlay that holds the player's touches above the screens, if any ("", "exitbox",
// "about", "howto").
enum class Overlay : uint8_t { none, exitbox, about, howto };

// An ad type of the network ("banner", "interstitial", "rewardedVideo", "rewardedInterstitial",
// "appOpen").
enum class AdType : uint8_t { banner, interstitial, rewardedVideo, rewardedInterstitial, appOpen };
// Where an ad type is in its round: "closed" → "loading" → "loaded" → "visible" → "closed";
// "failed" may follow any request.
enum class AdState : uint8_t { closed, loading, loaded, visible, failed };
// Whether the ad network's plug-in has reported that it is ready ("not-active", "active").
enum class AdNetwork : uint8_t { notactive, active };
// Which ads the game shows ("interstitial", "banner", "all").
enum class AdsShown : uint8_t { interstitial, banner, all };

template <class E>
struct Named {
  E value;
  std::string_view text;
};

// The words of each named enum, one row per value.
template <class E>
struct NameTable;

template <>
struct NameTable<Switch> {
  static constexpr std::array<Named<Switch>, 2> rows{{{Switch::on, "on"}, {Switch::off, "off"}}};
};

template <>
struct NameTable<Overlay> {
  static constexpr std::array<Named<Overlay>, 4> rows{{{Overlay::none, ""},
                                                       {Overlay::exitbox, "exitbox"},
                                                       {Overlay::about, "about"},
                                                       {Overlay::howto, "howto"}}};
};

template <>
struct NameTable<AdType> {
  static constexpr std::array<Named<AdType>, 5> rows{
      {{AdType::banner, "banner"},
       {AdType::interstitial, "interstitial"},
       {AdType::rewardedVideo, "rewardedVideo"},
       {AdType::rewardedInterstitial, "rewardedInterstitial"},
       {AdType::appOpen, "appOpen"}}};
};

template <>
struct NameTable<AdState> {
  static constexpr std::array<Named<AdState>, 5> rows{{{AdState::closed, "closed"},
                                                       {AdState::loading, "loading"},
                                                       {AdState::loaded, "loaded"},
                                                       {AdState::visible, "visible"},
                                                       {AdState::failed, "failed"}}};
};

template <>
struct NameTable<AdNetwork> {
  static constexpr std::array<Named<AdNetwork>, 2> rows{
      {{AdNetwork::notactive, "not-active"}, {AdNetwork::active, "active"}}};
};

template <>
struct NameTable<AdsShown> {
  static constexpr std::array<Named<AdsShown>, 3> rows{{{AdsShown::interstitial, "interstitial"},
                                                        {AdsShown::banner, "banner"},
                                                        {AdsShown::all, "all"}}};
};

template <class E>
constexpr std::string_view textof(E value) {
  for (const auto& r : NameTable<E>::rows) {
    if (r.value == value) return r.text;
  }
  return {};
}

template <class E>
constexpr std::optional<E> fromtext(std::string_view text) {
  for (const auto& r : NameTable<E>::rows) {
    if (r.text == text) return r.value;
  }
  return std::nullopt;
}

template <class E>
std::string choices() {
  std::string out;
  const auto& rows = NameTable<E>::rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += i + 1 == rows.size() ? " or " : ", ";
    out += "\"" + std::string(rows[i].text) + "\"";
  }
  return out;
}

// A yes/no of the configuration, "T" or "F" in its files.
constexpr std::string_view flagtext(bool b) { return b ? "T" : "F"; }
constexpr std::optional<bool> flagfromtext(std::string_view text) {
  if (text == "T") return true;
  if (text == "F") return false;
  return std::nullopt;
}

}  // namespace meriwen
