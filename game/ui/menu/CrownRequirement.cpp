/*
 * Fills each grade's need in turn, best grade first, from crowns left at better grades and then
 * its own: held {2,0,0,0} meets {1,1,0,0}, held {0,2,0,0} fails at grade 0.
 */
#include "game/ui/menu/CrownRequirement.h"

#include <algorithm>

namespace vexo {

bool MeetsCrownRequirement(const std::array<int, 4>& requirements, std::array<int, 4> held) {
  for (size_t i = 0; i < requirements.size(); ++i) {
    int need = requirements[i];
    if (need <= 0) continue;
    for (size_t j = 0; j < i && need > 0; ++j) {
      if (held[j] <= 0) continue;
      int take = std::min(held[j], need);
      held[j] -= take;
      need -= take;
    }
    if (need <= 0) continue;
    if (held[i] < need) return false;
    held[i] -= need;
  }
  return true;
}

}  // namespace vexo
