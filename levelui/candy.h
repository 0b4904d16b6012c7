// A piece's picture: a display group in the candy layer at its cell's centre. Its first child is
// the main image; nets, keys, bomb counters and keyhole frames are further children. What the
// piece is (its kind, power, content, what it fired as) is the rules' (the Cell's `piece` in
// engine/records.h); the Candy only shows it.
#pragma once

#include <functional>
#include <memory>

#include "app/disposable.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/tween.h"

namespace meriwen {

class Candy : public plat::Group, public Disposable {
 public:
  // One allocation for the piece and its count of owners.
  static std::shared_ptr<Candy> create() {
    struct Made : Candy {};
    return std::make_shared<Made>();
  }

  int index = 0;           // the cell it stands in
  double addrotation = 0;  // 90 for a horizontal line candy
  double origx = 0, origy = 0;
  bool hasbutton = false;  // the candy touch handler is attached
  plat::TimerId bombtimer = 0;
  plat::TweenId trans = 0;
  plat::GroupRef bombgroup;        // the bomb's overlay: dynamite, three dots, the seconds
  plat::TimerId lightuptimer = 0;  // the sway of carrots, eggs, colour bombs, keyhole
  std::function<void()> showkey;   // keyhole piece only
  plat::TweenId fadein = 0;        // an obstacle a bomb left: its fade into view

  // The main image (first child), or null.
  plat::DisplayRef image() const { return child(0); }

  // Its touch handler, bomb timer and sway timer go with it.
  void dispose(plat::Timers& timers) override;
  void setresting(double y) override { origy = y; }

 protected:
  Candy() = default;
};

using CandyRef = std::shared_ptr<Candy>;

// The display type of a net's image on its candy, by which its clearing finds it (a key or a
// bomb counter laid after it may be the last child).
inline constexpr const char* kNetTag = "net";

}  // namespace meriwen
