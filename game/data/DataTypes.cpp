/*
 * Registers three data types under their string names, which must happen before a scene or asset
 * naming them loads.
 */
#include "game/data/DataTypes.h"

#include "engine/assets/DataAsset.h"
#include "game/data/GameManager.h"
#include "game/data/LevelList.h"
#include "game/data/NiboCarList.h"

namespace vexo {

void RegisterDataTypes() {
  RegisterComponent<GameManager>("GameManager");
  RegisterDataAssetType<LevelList>("LevelList");
  RegisterDataAssetType<NiboCarList>("NiboCarList");
}

}  // namespace vexo
