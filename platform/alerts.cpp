// The alert overlay.
#include "platform/alerts.h"

#include <algorithm>
#include <memory>

#include "platform/image.h"

namespace plat {

void Alerts::show(const std::string& title, const std::string& message,
                  std::vector<std::string> buttons, Callback done) {
  if (buttons.empty()) buttons.push_back("OK");
  if (buttons.size() > 2) buttons.resize(2);
  GroupRef g = display_.newGroup(display_.overlay());
  // A dimmed screen that swallows every touch beneath the alert.
  auto dim = display_.newRect(g, 160, 240, 2000, 2000);
  dim->setFillColor(0, 0, 0, 0.45f);
  dim->touchListener = [](const TouchEvent&) { return true; };
  // The panel and the texts on it: texts wrap inside the panel's border.
  constexpr double kPanelW = 270;
  const double room = kPanelW * (1 - 2 * look_.borderX) - 30;
  auto t = display_.newText(g, title, 160, 0, 17, 0, room);
  t->setFillColor(look_.title);
  auto m = display_.newText(g, message, 160, 0, 14, 0, room);
  m->setFillColor(look_.message);
  // Stacked from the top by their heights (a long title or message takes more lines), the
  // whole panel centred on the screen; at least as tall as a short alert.
  constexpr double kPad = 16, kGap = 12, kButtonH = 34;
  const double th = std::max(20.0, t->height()), mh = std::max(17.0, m->height());
  const double inner = kPad + th + kGap + mh + kGap + kButtonH + kPad;
  const double h = std::max(170.0, inner / (1 - 2 * look_.borderY));
  const double top = 240 - h / 2 + h * look_.borderY;
  DisplayRef panel;
  if (look_.panel.empty()) {
    auto plain = display_.newRoundedRect(g, 160, 240, kPanelW, h, 14);
    plain->setFillColor(0.97f, 0.96f, 0.93f, 1);
    plain->setStrokeColor(0.25f, 0.2f, 0.3f, 1);
    plain->strokeWidth = 2;
    panel = plain;
  } else {
    auto art = display_.newImage(g, look_.panel, kPanelW, h);
    art->x = 160;
    art->y = 240;
    panel = art;
  }
  g->insert(1, panel);  // under the texts, over the dim
  const double bottom = 240 + h / 2 - h * look_.borderY;
  const double buttonY = bottom - kPad - kButtonH / 2;
  t->y = top + kPad + th / 2;
  // The message in the middle of the room left between the title and the buttons.
  m->y = (top + kPad + th + kGap + buttonY - kButtonH / 2 - kGap) / 2;
  const double bw = buttons.size() == 1 ? 120 : 110;
  std::vector<DisplayRef> controls;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const double bx = buttons.size() == 1 ? 160 : (i == 0 ? 95 : 225);
    DisplayRef b;
    if (look_.button.empty()) {
      auto plain = display_.newRoundedRect(g, bx, buttonY, bw, kButtonH, 10);
      plain->setFillColor(0.35f, 0.55f, 0.85f, 1);
      b = plain;
    } else {
      auto art = display_.newImage(g, look_.button, bw, kButtonH);
      art->x = bx;
      art->y = buttonY;
      b = art;
    }
    auto label = display_.newText(g, buttons[i], bx, buttonY, 15);
    label->setFillColor(look_.label);
    const int index = static_cast<int>(i) + 1;
    controls.push_back(b);
    std::weak_ptr<DisplayObject> wb = b;
    b->touchListener = [this, wb, index](const TouchEvent& e) {
      auto self = wb.lock();
      if (!self) return true;
      if (e.phase == TouchPhase::began) {
        touch_.setFocus(self, e.id);
        self->alpha = 0.7;
      } else if (e.phase == TouchPhase::ended) {
        touch_.setFocus(nullptr, e.id);
        self->alpha = 1;
        if (self->contentBounds().contains(e.x, e.y)) answer(index);
      } else if (e.phase == TouchPhase::cancelled) {
        touch_.setFocus(nullptr, e.id);
        self->alpha = 1;
      }
      return true;
    };
  }
  scope_.set(controls);
  open_.push_back(
      Open{title, message, std::move(buttons), std::move(done), g, std::move(controls)});
}

void Alerts::finish(const AlertResult& r) {
  Open top = std::move(open_.back());
  open_.pop_back();
  if (open_.empty()) {
    scope_.clear();
  } else {
    scope_.set(open_.back().controls);
  }
  if (top.group) top.group->removeSelf();
  if (top.done) top.done(r);
}

bool Alerts::answer(int n) {
  if (open_.empty() || n < 1 || n > static_cast<int>(open_.back().buttons.size())) return false;
  finish(AlertResult{"clicked", n});
  return true;
}

bool Alerts::cancel() {
  if (open_.empty()) return false;
  finish(AlertResult{"cancelled", 0});
  return true;
}

}  // namespace plat
