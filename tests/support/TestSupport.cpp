/*
 * Sets the fake window's four radio buttons; an unknown id clears all.
 */
#include "tests/support/TestSupport.h"

namespace brassfinch {

void FakeWindow::Choose(int control_id) {
  for (int id : {kIdAuto, kIdGroupGraphic, kIdLogo3210, kIdStartupGraphic})
    checked[id] = id == control_id;
}

}  // namespace brassfinch
