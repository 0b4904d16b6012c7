// The exit dialog: a dimmed screen, a white box with the question and two buttons, built
// 50 points higher than its figures say (the whole group is moved up once built).
#include "screens/exitdialog.h"

#include "app/gameconfig.h"
#include "modules/game.h"
#include "platform/runtime.h"
#include "platform/textfit.h"
#include "sound/keysound.h"

namespace meriwen {

namespace {
const plat::Color kWhite{1, 1, 1, 1};
// Inside the box's dashed border (it runs 12 of the art's 320 by 150 units in from the edge)
// with a little air: every text and button stays in here, scaled down where it would not.
constexpr double kRoomLeft = 35, kRoomRight = 285, kRoomBottom = 301;
// The buttons stand between the rule and the border's bottom.
constexpr double kRuleY = 260, kButtonY = 285;
}  // namespace

ExitDialog::ExitDialog(Game& g) : game(g), group_(g.rt.display.newGroup()), focus_(g.rt.focus) {}

ExitDialog::~ExitDialog() {
  // The stage may outlive the game: no button may call back into a module that is gone.
  if (group_) group_->removeSelf();
}

std::string ExitDialog::question() const {
  return question_ && !question_->isRemoved() ? question_->text() : "";
}

void ExitDialog::show() {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  cfg.modaled = true;
  cfg.modaledwindow = Overlay::exitbox;
  free();
  plat::Display& d = game.rt.display;
  GameConfig& gc = *game.gameconfig;

  auto dim = d.newRect(group_, 160, 240, 800, 880);
  dim->setFillColor(0, 0, 0);
  dim->alpha = 0.8;
  // The dialog is modal: a touch beside the box reaches nothing below it.
  dim->touchListener = [](const plat::TouchEvent&) { return true; };
  auto box = d.newImage(group_, "bigwhitebox3.png", 280, 150);
  box->x = 160;
  box->y = 240;

  const std::string q = kQuestions[game.rt.random.random(0, 1) == 0 ? 0 : 1];
  question_ = gc.bitmapTextColor(group_, "FONT1", q, 160, 210, 0.42, kWhite);
  plat::fitText(*question_, kRoomRight - kRoomLeft);
  auto name =
      gc.bitmapTextColor(group_, "FONT1", "QUIT " + cfg.title + " ?", 160, 235, 0.4, kWhite);
  plat::fitText(*name, kRoomRight - kRoomLeft);
  auto rule = d.newLine(group_, 30, kRuleY, 290, kRuleY);
  rule->setStrokeColor(1, 1, 1);
  rule->strokeWidth = 1;
  button("QUIT PLEASE", 100, "OK", Answer::quit);
  button("NO", 250, "CANCEL", Answer::stay);
  group_->y = -50;
  focus_.follow({group_});
}

std::shared_ptr<plat::BitmapText> ExitDialog::button(const std::string& label, double x,
                                                     const std::string& id, Answer answer) {
  auto b = game.gameconfig->bitmapTextColor(group_, "FONT1", label, x, kButtonY, 0.5, kWhite);
  b->setBackground(game.rt.display.texture("game_button.png"), 16, 16, 1, 16, 16);
  // Where it stands, clear of the rule above and of the border at either side and below.
  plat::fitTextInside(*b, plat::Bounds::of(kRoomLeft, kRuleY + 2, kRoomRight, kRoomBottom));
  b->id = id;
  b->touchListener = [this, answer](const plat::TouchEvent& e) { return onButton(e, answer); };
  return b;
}

bool ExitDialog::onButton(const plat::TouchEvent& e, Answer answer) {
  if (e.phase != plat::TouchPhase::ended || !e.target) return true;
  game.keysound->select();
  if (answer == Answer::quit) {
    game.rt.system().quit();
  } else {
    game.gameconfig->getAppConfig().modaled = false;
    out();
  }
  return true;
}

void ExitDialog::out() {
  AppConfig& cfg = game.gameconfig->getAppConfig();
  cfg.modaled = false;
  cfg.modaledwindow = Overlay::none;
  free();
}

void ExitDialog::free() {
  focus_.clear();
  game.gameconfig->groupClean(group_);
  group_ = game.rt.display.newGroup();
  question_.reset();
}

}  // namespace meriwen
