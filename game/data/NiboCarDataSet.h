#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/scene/Reflect.h"
#include "game/data/AssetLink.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

class Prefab;     // object template (engine assets)
class NiboSkill;  // skill asset (car module)

// One car of the car catalogue (authored, never changed).
struct NiboCarDataSet {
  std::string id;  // owned and selected cars are saved by it
  SimpleLocalizeContainer carName;
  AssetLink<Prefab> mCar;          // drivable car, cloned into a stage
  AssetLink<Prefab> mCarUI;        // model in the shop and profile
  AssetLink<Prefab> mCarMainMenu;  // model in the main menu
  int priceGem = 0;
  std::array<int, 4> purchaseRequirement{};  // crowns needed per grade; 0 = none
  AssetLink<NiboSkill> skill_1;
  AssetLink<NiboSkill> skill_2;

  // Top speed (maxSpeedForward) and steering (maxSteering) of mCar's car controller.
  float GetVelocity() const;
  float GetCurve() const;
  // The shop's and profile's bar fill amounts, 0..1.
  float GetSpeedRating() const;
  float GetHandlingRating() const;

  // By default the two values are read from mCar's template: the fields of its
  // first "NiboCarController" component as authored, else as that type
  // constructs them (so the car module's types must be registered). Throws
  // std::logic_error when the template has no such component. A module may
  // install another reader; null restores the default.
  struct DriveStats {
    float maxSpeedForward = 0;
    float maxSteering = 0;
  };
  using DriveStatsReader = std::function<DriveStats(const NiboCarDataSet&)>;
  static void SetDriveStatsReader(DriveStatsReader reader);
  static DriveStats ReadDriveStatsFromTemplate(const NiboCarDataSet& car);
  static constexpr const char* kCarControllerType = "NiboCarController";

  static void Reflect(FieldTable<NiboCarDataSet>& t) {
    t.Field("id", &NiboCarDataSet::id)
        .Field("carName", &NiboCarDataSet::carName)
        .Field("mCar", &NiboCarDataSet::mCar)
        .Field("mCarUI", &NiboCarDataSet::mCarUI)
        .Field("mCarMainMenu", &NiboCarDataSet::mCarMainMenu)
        .Field("priceGem", &NiboCarDataSet::priceGem)
        .Field("purchaseRequirement", &NiboCarDataSet::purchaseRequirement)
        .Field("skill_1", &NiboCarDataSet::skill_1)
        .Field("skill_2", &NiboCarDataSet::skill_2);
  }

 private:
  DriveStats ReadDriveStats() const;
};

}  // namespace vexo
