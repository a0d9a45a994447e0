/*
 * The player's owned and selected cars, saved as XML through the field table at the end; a new
 * record owns and selects the same default car.
 */
#pragma once
#include <string>
#include <vector>

#include "game/data/SerializableHelper.h"
#include "game/data/VexoData.h"

namespace vexo {

struct PlayerState {
  std::vector<std::string> ownCars{VexoData::defaultCarId};  // in the order obtained
  std::string selectedCarId = VexoData::defaultCarId;

  bool operator==(const PlayerState&) const = default;

  static constexpr const char* kXmlName = "PlayerState";
  static void XmlFields(XmlFieldTable<PlayerState>& t) {
    // These names are the element names in stored saves, so changing one makes older text lose
    // that field on loading.
    t.Field("ownCars", &PlayerState::ownCars).Field("selectedCarId", &PlayerState::selectedCarId);
  }
};

}  // namespace vexo
