// Platform alerts: a title, a message and one or two buttons, drawn by the engine as a modal
// overlay above everything (so they work headless and scripts can answer them). The answer
// reaches a completion callback. The "back" key cancels the topmost alert. A program gives
// alerts its own look (its panel and button images and text colours); without one they are
// plain rounded panels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/displayfactory.h"
#include "platform/focus.h"
#include "platform/touch.h"

namespace plat {

// How alerts look: images by name (stretched to the panel's and each button's size) and
// colours; an empty image name draws the plain shape instead.
struct AlertLook {
  std::string panel, button;
  Color title{0.15f, 0.1f, 0.2f, 1}, message{0.2f, 0.2f, 0.25f, 1}, label{1, 1, 1, 1};
  // Share of the panel's width and height taken by its border on each side: the texts stand
  // inside it.
  double borderX = 0, borderY = 0;
};

struct AlertResult {
  std::string action;  // "clicked" or "cancelled"
  int index = 0;       // 1-based button for "clicked", 0 when cancelled
};

class Alerts {
 public:
  // The keys reach the topmost alert's buttons through a focus scope above every other.
  Alerts(Display& display, TouchDispatcher& touch, Focus& focus)
      : display_(display), touch_(touch), scope_(focus, true) {}
  using Callback = std::function<void(const AlertResult&)>;

  // `buttons` holds one or two labels (more are cut to two, none becomes "OK").
  void show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
            Callback done);
  void setLook(AlertLook look) { look_ = std::move(look); }
  bool isOpen() const { return !open_.empty(); }
  // Presses button `n` (1-based) of the topmost alert; false when there is none such.
  bool answer(int n);
  bool cancel();
  // The topmost alert's texts, for tools.
  std::string title() const { return open_.empty() ? "" : open_.back().title; }
  std::string message() const { return open_.empty() ? "" : open_.back().message; }
  std::vector<std::string> buttons() const {
    return open_.empty() ? std::vector<std::string>{} : open_.back().buttons;
  }

 private:
  struct Open {
    std::string title, message;
    std::vector<std::string> buttons;
    Callback done;
    GroupRef group;
    std::vector<DisplayRef> controls;  // its buttons, for the keys' focus
  };
  void finish(const AlertResult& r);
  Display& display_;
  TouchDispatcher& touch_;
  std::vector<Open> open_;
  AlertLook look_;
  FocusScope scope_;
};

}  // namespace plat
