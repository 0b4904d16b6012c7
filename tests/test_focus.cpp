// The keys' focus: the directional pick, scopes (the newest with a control wins, alerts above
// all), presses that reach a control exactly as a click does, the ring shown by a key and hidden
// by a touch; a gamepad's stick and held directions; the desktop's key names; and a gamepad
// plugged in through SDL's virtual joystick, its buttons and d-pad arriving as keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/heldkeys.h"
#include "platform/sdl/input.h"
#include "support.h"

using namespace plat;

namespace {

struct PickCase {
  const char* name;
  FocusMove move;
  int expected;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

// A current control at (100, 100) 40 × 20 and five around it.
const std::vector<Bounds> kAround = {
    Bounds::of(180, 90, 220, 110),  // 0: right, same row
    Bounds::of(130, 30, 170, 50),   // 1: up and a little right
    Bounds::of(80, 160, 120, 180),  // 2: down, same column
    Bounds::of(-60, 90, -20, 110),  // 3: far left, same row
    Bounds::of(10, 170, 50, 190),   // 4: down and left, off the column
};
const Bounds kFrom = Bounds::of(80, 90, 120, 110);

class PickTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickTest, GoesToTheNearestControlThatWayPreferringItsRowOrColumn) {
  EXPECT_EQ(pickDirectional(kFrom, kAround, GetParam().move), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Focus, PickTest,
                         ::testing::Values(PickCase{"right", FocusMove::right, 0},
                                           PickCase{"up", FocusMove::up, 1},
                                           PickCase{"down", FocusMove::down, 2},
                                           PickCase{"left", FocusMove::left, 3},
                                           PickCase{"tab", FocusMove::next, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FocusPick, NothingThatWayStaysAndAnEmptyCandidateIsSkipped) {
  EXPECT_EQ(pickDirectional(kFrom, {Bounds::of(0, 0, 10, 10)}, FocusMove::right), -1);
  EXPECT_EQ(pickDirectional(kFrom, {Bounds{}, kAround[0]}, FocusMove::right), 1);
  // Far down and a little to the right is not "right".
  EXPECT_EQ(pickDirectional(kFrom, {Bounds::of(140, 300, 160, 320)}, FocusMove::right), -1);
}

class FocusTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::unique_ptr<Runtime> rt = testing_support::makeRuntime(dir.path());
  std::vector<std::string> log;

  DisplayRef button(const std::string& name, double x, double y) {
    auto r = rt->display.newRect(nullptr, x, y, 40, 20);
    r->touchListener = [this, name](const TouchEvent& e) {
      const char* phase[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + ":" + phase[static_cast<int>(e.phase)]);
      if (e.phase == TouchPhase::began) rt->touch.setFocus(e.target, e.id);
      return true;
    };
    return r;
  }
  void key(const std::string& k) {
    rt->injectKey(k, KeyPhase::down);
    rt->injectKey(k, KeyPhase::up);
    rt->advance(Runtime::kFrameMs);
  }
  std::string focusedName(const std::vector<std::pair<DisplayRef, std::string>>& names) {
    const DisplayRef f = rt->focus.focused();
    for (const auto& [o, n] : names) {
      if (o == f) return n;
    }
    return f ? "?" : "";
  }
};

TEST_F(FocusTest, AKeyShowsTheRingFirstThenMovesAndEnterPressesLikeAClick) {
  auto a = button("a", 100, 100), b = button("b", 200, 100), c = button("c", 100, 200);
  FocusScope scope(rt->focus);
  scope.set({a, b, c});
  const std::vector<std::pair<DisplayRef, std::string>> names = {{a, "a"}, {b, "b"}, {c, "c"}};
  rt->advance(Runtime::kFrameMs);
  EXPECT_FALSE(rt->focus.shown());
  EXPECT_TRUE(rt->focus.ring().empty);

  key("right");  // only shows the ring, on the first control
  EXPECT_TRUE(rt->focus.shown());
  EXPECT_EQ(focusedName(names), "a");
  EXPECT_FALSE(rt->focus.ring().empty);
  key("right");
  EXPECT_EQ(focusedName(names), "b");
  key("left");
  key("down");
  EXPECT_EQ(focusedName(names), "c");
  key("tab");  // Tab walks the declared order, round to the start
  EXPECT_EQ(focusedName(names), "a");
  key("backtab");
  EXPECT_EQ(focusedName(names), "c");

  EXPECT_TRUE(log.empty());
  key("enter");
  EXPECT_EQ(log, (std::vector<std::string>{"c:began", "c:ended"}));
  log.clear();
  // A press let go elsewhere: moving away cancels it.
  rt->injectKey("space", KeyPhase::down);
  key("up");
  rt->injectKey("space", KeyPhase::up);
  EXPECT_EQ(log, (std::vector<std::string>{"c:began", "c:cancelled"}));

  // The mouse hides the ring; the next key shows it again where it was, without acting.
  log.clear();
  rt->injectTouch(TouchPhase::began, 5, 5);
  rt->injectTouch(TouchPhase::ended, 5, 5);
  EXPECT_FALSE(rt->focus.shown());
  key("enter");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(focusedName(names), "a");
  // Keys nobody focuses go on to the key listeners.
  bool heard = false;
  rt->keyListeners.add([&](const KeyEvent& e) { return heard = e.keyName == "back"; });
  key("back");
  EXPECT_TRUE(heard);
}

TEST_F(FocusTest, TheNewestScopeWithAControlLeadsHiddenControlsAreSkippedAlertsComeFirst) {
  auto a = button("a", 100, 100), b = button("b", 200, 100);
  auto d = button("dialog", 160, 300);
  FocusScope screen(rt->focus);
  screen.set({a, b});
  key("down");
  key("right");
  EXPECT_EQ(rt->focus.focused(), b);
  {
    FocusScope dialog(rt->focus);
    dialog.set({d});
    rt->advance(Runtime::kFrameMs);
    EXPECT_EQ(rt->focus.focused(), d);
    // A dialog whose controls are all hidden leaves the keys to the screen below.
    d->isVisible = false;
    rt->advance(Runtime::kFrameMs);
    EXPECT_EQ(rt->focus.focused(), b);
    d->isVisible = true;
    rt->advance(Runtime::kFrameMs);
    EXPECT_EQ(rt->focus.focused(), d);
    // An alert comes above every scope, whichever was set last.
    rt->alerts.show("Notification", "Hello", {"OK"}, nullptr);
    dialog.set({d});
    rt->advance(Runtime::kFrameMs);
    ASSERT_TRUE(rt->alerts.isOpen());
    key("enter");
    EXPECT_FALSE(rt->alerts.isOpen());
    EXPECT_TRUE(log.empty());
    rt->advance(Runtime::kFrameMs);
    EXPECT_EQ(rt->focus.focused(), d);
  }
  // The dialog gone, the screen has its focus back where it was.
  rt->advance(Runtime::kFrameMs);
  EXPECT_EQ(rt->focus.focused(), b);
  // A removed control is no longer focused.
  b->removeSelf();
  rt->advance(Runtime::kFrameMs);
  EXPECT_EQ(rt->focus.focused(), a);
}

TEST_F(FocusTest, AScopeOfItsOwnTakesTheKeysAndPlacesTheRing) {
  auto a = button("a", 100, 100);
  FocusScope screen(rt->focus);
  screen.set({a});
  FocusScope board(rt->focus);
  std::vector<std::string> keys;
  std::vector<bool> shown;
  board.setOwn({.key =
                    [&](const KeyEvent& e) {
                      if (e.phase == KeyPhase::down) keys.push_back(e.keyName);
                      return true;
                    },
                .ring = [] { return std::optional<Bounds>(Bounds::of(10, 10, 30, 30)); },
                .shown = [&](bool on) { shown.push_back(on); }});
  key("left");
  key("enter");
  EXPECT_EQ(keys, (std::vector<std::string>{"left", "enter"}));
  EXPECT_EQ(rt->focus.ring().xMin, 10);
  rt->injectTouch(TouchPhase::began, 300, 400);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.empty());
}

struct StickCase {
  const char* name;
  double x, y;
  const char* expected;
};
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class StickTest : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickTest, PointsWhereTheLongerAxisGoesOutsideTheDeadZone) {
  EXPECT_EQ(stickDirection(GetParam().x, GetParam().y, 0.5), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Focus, StickTest,
    ::testing::Values(StickCase{"rest", 0.1, -0.2, ""}, StickCase{"justInside", 0.35, 0.35, ""},
                      StickCase{"right", 0.9, 0.3, "right"}, StickCase{"left", -0.6, 0.1, "left"},
                      StickCase{"up", 0.2, -0.7, "up"}, StickCase{"down", -0.4, 0.8, "down"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeldDirectionTest, StepsAtOnceThenRepeatsAfterTheDelayWithoutBursts) {
  HeldDirection h;
  EXPECT_EQ(h.update("down", 0), 1);
  EXPECT_EQ(h.update("down", 399), 0);
  EXPECT_EQ(h.update("down", 400), 1);
  EXPECT_EQ(h.update("down", 500), 0);
  EXPECT_EQ(h.update("down", 520), 1);
  EXPECT_EQ(h.update("down", 5000), 1);  // a long stall gives one step, not forty
  EXPECT_EQ(h.update("down", 5010), 0);
  EXPECT_EQ(h.update("left", 5020), 1);  // another way starts again at once
  EXPECT_EQ(h.update("", 5030), 0);
  EXPECT_EQ(h.update("left", 5040), 1);
}

TEST(DesktopKeys, NamesOfTheKeysThatPlay) {
  EXPECT_EQ(sdl::keyNameOf(SDLK_ESCAPE, 0), "back");
  EXPECT_EQ(sdl::keyNameOf(SDLK_BACKSPACE, 0), "back");
  EXPECT_EQ(sdl::keyNameOf(SDLK_F1, 0), "menu");
  EXPECT_EQ(sdl::keyNameOf(SDLK_UP, 0), "up");
  EXPECT_EQ(sdl::keyNameOf(SDLK_RIGHT, 0), "right");
  EXPECT_EQ(sdl::keyNameOf(SDLK_TAB, 0), "tab");
  EXPECT_EQ(sdl::keyNameOf(SDLK_TAB, KMOD_LSHIFT), "backtab");
  EXPECT_EQ(sdl::keyNameOf(SDLK_RETURN, 0), "enter");
  EXPECT_EQ(sdl::keyNameOf(SDLK_KP_ENTER, 0), "enter");
  EXPECT_EQ(sdl::keyNameOf(SDLK_SPACE, 0), "space");
  EXPECT_TRUE(sdl::repeats("down"));
  EXPECT_FALSE(sdl::repeats("enter"));
}

// A gamepad made by SDL's virtual joystick driver, under the dummy video driver: plugged in, its
// A, B and Start buttons, its d-pad (held: it repeats) and its stick arrive as the game's keys;
// unplugged, it lets go of what it held.
TEST(GamepadTest, AVirtualPadPluggedInPlaysThroughTheSameKeys) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  std::vector<std::string> got;
  std::vector<std::string> notes;
  double now = 0;
  {
    sdl::Gamepads pads([&](const std::string& k,
                           KeyPhase p) { got.push_back(k + (p == KeyPhase::down ? "+" : "-")); },
                       [&](const std::string& line) { notes.push_back(line); });
    auto pump = [&] {
      SDL_GameControllerUpdate();
      SDL_Event e;
      while (SDL_PollEvent(&e)) pads.handle(e, now);
      pads.update(now);
    };
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr) << SDL_GetError();
    pump();
    ASSERT_EQ(pads.connected(), 1u);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "gamepad connected: test pad");

    auto button = [&](SDL_GameControllerButton b, bool down) {
      SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
      pump();
    };
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_A, false);
    button(SDL_CONTROLLER_BUTTON_B, true);
    button(SDL_CONTROLLER_BUTTON_B, false);
    button(SDL_CONTROLLER_BUTTON_START, true);
    button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(got,
              (std::vector<std::string>{"enter+", "enter-", "back+", "back-", "menu+", "menu-"}));
    got.clear();
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    now = 200;
    pump();
    now = 450;  // held past the delay: one repeat
    pump();
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(got, (std::vector<std::string>{"down+", "down-", "down+", "down-"}));
    got.clear();
    // The stick: inside its dead zone nothing, pushed right a step.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 8000);
    pump();
    EXPECT_TRUE(got.empty());
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    pump();
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    pump();
    EXPECT_EQ(got, (std::vector<std::string>{"right+", "right-"}));
    got.clear();

    // Unplugged with A held: A is let go.
    button(SDL_CONTROLLER_BUTTON_A, true);
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(pads.connected(), 0u);
    EXPECT_EQ(got, (std::vector<std::string>{"enter+", "enter-"}));
    EXPECT_EQ(notes.back(), "gamepad disconnected");
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_Quit();
}

}  // namespace
