// No promotion is ever held yet: the fetch does not start and no card is built.
#include "outreach/promotions.h"

namespace meriwen {

void Promotions::initiate() {}
bool Promotions::showInMainScreen() const { return false; }
bool Promotions::showInEndlevelChoose() const { return false; }
plat::GroupRef Promotions::parseObj(const plat::GroupRef&, double, double, plat::TouchListener) {
  return nullptr;
}
void Promotions::versionUpdate() {}

}  // namespace meriwen
