#pragma once
// Whether held crowns meet a car's crown requirement. Counts and
// requirements are per grade, 0 the best. A better crown may stand in for a
// worse one, never the other way, and each held crown serves one required
// crown only. Nothing is spent.
#include <array>

namespace vexo {

bool MeetsCrownRequirement(const std::array<int, 4>& requirements, std::array<int, 4> held);

}  // namespace vexo
