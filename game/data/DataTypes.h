#pragma once

namespace vexo {

// Names the data module's components for scene files (GameManager) and gives
// the catalogues (LevelList, NiboCarList) their asset loaders.
void RegisterDataTypes();

}  // namespace vexo
