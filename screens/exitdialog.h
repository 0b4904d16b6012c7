// The module `exitdialog`: the "do you really want to quit" overlay, opened by the back key on
// the splash and the main screen and by the main screen's exit icon. While it is open the
// configuration's `modaled` is true and `modaledwindow` is "exitbox". "QUIT PLEASE" ends the
// application (settings and progress are already on disk); "NO" closes the dialog.
#pragma once

#include <cstdint>

#include <memory>
#include <string>

#include "platform/bitmapfont.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/focus.h"

namespace meriwen {

class Game;

class ExitDialog {
 public:
  explicit ExitDialog(Game& game);
  ~ExitDialog();
  ExitDialog(const ExitDialog&) = delete;
  ExitDialog& operator=(const ExitDialog&) = delete;
  Game& game;

  void show();
  void out();
  void free();

  // The two questions, one drawn at random at each opening.
  static constexpr const char* kQuestions[2] = {"OH! COME ON QUIT ALREADY ?", "ARE YOU SURE ?"};

  // The dialog group (empty while the dialog is closed), and the question now asked ("" when
  // closed), for tools and tests.
  const plat::GroupRef& group() const { return group_; }
  std::string question() const;

 private:
  // The dialog's two answers: quit ends the game, stay closes the dialog.
  enum class Answer : uint8_t { quit, stay };
  bool onButton(const plat::TouchEvent& e, Answer answer);
  std::shared_ptr<plat::BitmapText> button(const std::string& label, double x,
                                           const std::string& id, Answer answer);
  plat::GroupRef group_;
  std::shared_ptr<plat::BitmapText> question_;
  plat::FocusScope focus_;  // the keys walk the two buttons
};

}  // namespace meriwen
