/*
 * Registers the car components, the surface data type and the skill loader under the names and
 * types that assets use. It also gives the car data set a reader that takes a car's top speed and
 * steering from its template, without creating the car. RegisterCarTypes has to run before
 * anything that relies on these registrations.
 */
#include "game/car/CarTypes.h"

#include "engine/assets/DataAsset.h"
#include "engine/assets/Prefab.h"
#include "engine/scene/Reflect.h"
#include "game/car/ContactDestroyer.h"
#include "game/car/EngineAudio.h"
#include "game/car/NiboCarCamera.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/car/NiboCarMobileInput.h"
#include "game/car/NiboCarSurface.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/NiboStageControls.h"
#include "game/car/SimpleBombTrigger.h"
#include "game/car/SkillInputUI.h"
#include "game/car/SpeedPanel.h"
#include "game/car/SurfaceTip.h"
#include "game/data/NiboCarDataSet.h"

namespace vexo {

namespace {

// The ratings of a catalogue car come from the controller in its template.
NiboCarDataSet::DriveStats ReadDriveStats(const NiboCarDataSet& data) {
  auto prefab = data.mCar.Get();
  if (!prefab) throw AssetError("car '" + data.id + "' has no car template");
  NiboCarDataSet::DriveStats stats;
  // A template that leaves a field out keeps the value set here: one that lists only maxSteering
  // as 150 gives 40 and 150. These must follow the controller's own defaults.
  stats.maxSpeedForward = 40;  // the controller's values on construction
  stats.maxSteering = 200;
  for (const TemplateObject& object : prefab->sceneTemplate().objects()) {
    for (const TemplateComponent& component : object.components) {
      // The search ends at the first controller found, so any later one in the template has no
      // effect on the ratings.
      if (component.type != &TypeOf<NiboCarController>()) continue;
      for (const TemplateField& field : component.fields) {
        // An entry without a field description has no name to compare, so it is passed over.
        if (!field.field) continue;
        if (field.field->name == "maxSpeedForward") stats.maxSpeedForward = field.value.get<float>();
        if (field.field->name == "maxSteering") stats.maxSteering = field.value.get<float>();
      }
      return stats;
    }
  }
  // A template without a controller is an error, not a car with default ratings, and the message
  // names the template's path.
  throw AssetError("car template '" + prefab->path() + "' has no NiboCarController");
}

}  // namespace

void RegisterCarTypes() {
  // The driving page writes the inputs that the controller's tick may then
  // override (ice), so it has to tick first.
  RegisterComponent<NiboCarMobileInput>("NiboCarMobileInput", CarExecutionOrder::Input);
  RegisterComponent<NiboCarStandardInput>("NiboCarStandardInput", CarExecutionOrder::Input);
  RegisterComponent<NiboCarController>("NiboCarController", CarExecutionOrder::Controller);
  RegisterComponent<NiboCarSurface>("NiboCarSurface");
  RegisterComponent<NiboCarExplosiveBody>("NiboCarExplosiveBody");
  RegisterComponent<ContactDestroyer>("ContactDestroyer");
  RegisterComponent<NiboCarCamera>("NiboCarCamera");
  RegisterComponent<NiboCarVisuals>("NiboCarVisuals");
  RegisterComponent<NiboBikeVisuals>("NiboBikeVisuals");
  RegisterComponent<SimpleCarParticles>("SimpleCarParticles");
  RegisterComponent<NiboCarVisualUI>("NiboCarVisualUI");
  RegisterComponent<NiboCarVisualMainMenu>("NiboCarVisualMainMenu");
  RegisterComponent<SteeringArrow>("SteeringArrow");
  RegisterComponent<SkillInputUI>("SkillInputUI");
  RegisterComponent<SkillCastButton>("SkillCastButton");
  RegisterComponent<SpeedPanel>("SpeedPanel");
  RegisterComponent<NiboStageControls>("NiboStageControls");
  RegisterComponent<EngineAudio>("EngineAudio");
  RegisterComponent<SurfaceTip>("SurfaceTip");
  RegisterComponent<SimpleBombTrigger>("SimpleBombTrigger");

  RegisterDataAssetType<SurfaceData>("SurfaceData");
  AssetDatabase::RegisterLoader<NiboSkill>([](const std::string& path) { return NiboSkill::LoadAsset(path); });
  // ReadDriveStats is private to this source file, so the data set can reach it only through this
  // pointer.
  NiboCarDataSet::SetDriveStatsReader(&ReadDriveStats);
}

}  // namespace vexo
