#pragma once

namespace vexo {

// The tutorial stage's page types and their animation events, for scenes and prefabs.
void RegisterTutorialUITypes();

}  // namespace vexo
