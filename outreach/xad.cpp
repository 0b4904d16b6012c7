// No ad network yet: nothing is loaded or shown.
#include "outreach/xad.h"

namespace meriwen {

void Xad::init() {}
void Xad::Show() {}
void Xad::Prepare() {}

}  // namespace meriwen
