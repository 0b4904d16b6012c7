// The exit dialog: what it shows and where (50 points higher than built), the question drawn
// afresh at each opening, and its two buttons under real touches.
#include <gtest/gtest.h>

#include <set>

#include "screens/exitdialog.h"
#include "shell_fixture.h"
#include "sound/keysound.h"

using meriwen::ExitDialog;

namespace {

// Opens the dialog in the fixture's constructor, so each test starts with one already showing. The
// helpers read the dialog's display group as it stands at the call, so what they return is out of
// date once the dialog is shown again or closed.
class Dialog : public testing_support::ShellTest {
 protected:
  Dialog() {
    game->keysound->preloadDefaults();
    game->exitdialog->show();
  }
  ExitDialog& dialog() { return *game->exitdialog; }
  // Keeps the group's child order and skips children that are not bitmap texts, which lets the
  // tests index the result.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& c : dialog().group()->children()) {
      if (auto t = std::dynamic_pointer_cast<plat::BitmapText>(c)) out.push_back(t->text());
    }
    return out;
  }
  // The content point at the middle of the button with identity `id`.
  plat::Point buttonAt(const std::string& id) {
    // Content bounds include the group's own offset, so the middle can be handed straight to a
    // touch. An unknown id fails the test without stopping it and yields a default point.
    for (const auto& c : dialog().group()->children()) {
      if (c->id == id) {
        const plat::Bounds b = c->contentBounds();
        return plat::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
      }
    }
    ADD_FAILURE() << "no button " << id;
    return {};
  }
};

TEST_F(Dialog, ShowsTheQuestionAndTwoButtonsAboveADimmedScreen) {
  EXPECT_TRUE(cfg().modaled);
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::exitbox);
  const plat::GroupRef& g = dialog().group();
  EXPECT_EQ(g->y, -50);
  EXPECT_EQ(rt->stage()->children().back(), g) << "above everything shown before";
  auto dim = std::dynamic_pointer_cast<plat::RectShape>(g->child(0));
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->alpha, 0.8);
  const plat::Bounds b = dim->contentBounds();
  // With the group's -50 taken out, the shade runs from -200 to 680 inside the group, centred on
  // 240.
  EXPECT_EQ(b.yMin, -250);
  EXPECT_EQ(b.yMax, 630);
  EXPECT_LE(b.xMin, 0);
  EXPECT_GE(b.xMax, 320);
  const auto t = texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], dialog().question());
  EXPECT_EQ(t[1], "QUIT MERIWEN ?");
  EXPECT_EQ(t[2], "QUIT PLEASE");
  EXPECT_EQ(t[3], "NO");
  const plat::Point yes = buttonAt("OK"), no = buttonAt("CANCEL");
  EXPECT_NEAR(yes.x, 100, 1);
  EXPECT_NEAR(yes.y, 235, 1);
  EXPECT_NEAR(no.x, 250, 1);
  EXPECT_NEAR(no.y, 235, 1);
}

TEST_F(Dialog, EachOpeningDrawsOneOfTheTwoQuestionsAfresh) {
  std::set<std::string> asked;
  // If both questions are equally likely, 40 draws miss one of them with a chance of 2 in 2^40.
  for (int i = 0; i < 40; ++i) {
    dialog().show();
    asked.insert(dialog().question());
  }
  EXPECT_EQ(asked, (std::set<std::string>{ExitDialog::kQuestions[0], ExitDialog::kQuestions[1]}));
  size_t dialogs = 0;
  for (const auto& c : rt->stage()->children()) {
    // A dialog is recognised by its seven children, so this number must follow any change to what
    // the dialog builds.
    if (c->isGroup() && std::static_pointer_cast<plat::Group>(c)->numChildren() == 7) ++dialogs;
  }
  EXPECT_EQ(dialogs, 1u) << "each showing frees the one before";
}

TEST_F(Dialog, NoClosesTheDialogAndQuitPleaseEndsTheGame) {
  // Taken while the dialog is open, because closing it empties the group.
  const plat::Point no = buttonAt("CANCEL");
  rt->injectTouch(plat::TouchPhase::began, no.x, no.y);
  EXPECT_TRUE(cfg().modaled) << "only the release acts";
  rt->injectTouch(plat::TouchPhase::ended, no.x, no.y);
  EXPECT_FALSE(cfg().modaled);
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::none);
  EXPECT_EQ(dialog().group()->numChildren(), 0u);
  EXPECT_EQ(dialog().question(), "");
  EXPECT_EQ(file(last()), "select.ogg");
  EXPECT_FALSE(rt->system().quitRequested());

  dialog().show();
  const plat::Point yes = buttonAt("OK");
  tap(yes.x, yes.y);
  EXPECT_TRUE(rt->system().quitRequested());
  // The history spans the whole test, so an extra sound from either opening or either press would
  // fail here.
  EXPECT_EQ(mixer->history().size(), 2u);
}

TEST_F(Dialog, TouchesBesideTheBoxReachNothingBelowIt) {
  auto below = rt->display.newRect(nullptr, 160, 420, 320, 100);
  below->toBack();
  int reached = 0;
  // Returns true at every call and counts each touch phase separately.
  below->touchListener = [&](const plat::TouchEvent&) { return ++reached > 0; };
  dialog().show();
  tap(160, 420);
  EXPECT_EQ(reached, 0);
  EXPECT_TRUE(cfg().modaled) << "a touch beside the buttons closes nothing";
  dialog().out();
  EXPECT_FALSE(cfg().modaled);
  EXPECT_EQ(cfg().modaledwindow, meriwen::Overlay::none);
  // The same tap now arrives, which shows that the open dialog caused the zero above; began and
  // ended make two.
  tap(160, 420);
  EXPECT_EQ(reached, 2);
}

}  // namespace
