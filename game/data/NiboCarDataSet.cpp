/*
 * Works out a car's top speed and steering, and from them the two ratings. The public getters lead
 * to ReadDriveStats, which asks an installed reader or else scans the car's template. Nothing is
 * cached here, so each call reads again, and on the template path a missing template, controller
 * or field throws std::logic_error.
 */
#include "game/data/NiboCarDataSet.h"

#include <stdexcept>

#include "engine/assets/Prefab.h"
#include "game/data/VexoData.h"

namespace vexo {

namespace {

// A function-local static is constructed on first use, so a reader can be installed even during
// another module's static initialisation.
NiboCarDataSet::DriveStatsReader& Reader() {
  static NiboCarDataSet::DriveStatsReader reader;
  return reader;
}

// The controller type lives in the car module, above this one: the value is
// taken from the template's data and the registered field table, not the type.
float TemplateFloat(const TemplateComponent& component, const std::string& field, const std::string& label) {
  for (const auto& authored : component.fields) {
    if (authored.field && authored.field->name == field) return codec_detail::ReadFloat(authored.value);
  }
  // A field that was not authored has the value its type constructs it with, so a temporary
  // component is created just to read that value and is destroyed on return.
  if (component.type->create) {
    std::unique_ptr<Component> constructed = component.type->create();
    for (const auto& info : component.type->fields) {
      if (info.name != field) continue;
      SaveContext ctx;
      return codec_detail::ReadFloat(info.write(*constructed, ctx));
    }
  }
  throw std::logic_error(label + ": " + component.type->name + " has no field '" + field + "'");
}

}  // namespace

void NiboCarDataSet::SetDriveStatsReader(DriveStatsReader reader) { Reader() = std::move(reader); }

NiboCarDataSet::DriveStats NiboCarDataSet::ReadDriveStatsFromTemplate(const NiboCarDataSet& car) {
  std::shared_ptr<const Prefab> prefab = car.mCar.Get();
  if (!prefab) throw std::logic_error("car '" + car.id + "' has no car template");
  const std::string label = "car '" + car.id + "' (" + prefab->path() + ")";
  for (const auto& object : prefab->sceneTemplate().objects()) {
    for (const auto& component : object.components) {
      // The first match in object order wins; a component without a type is skipped before its
      // name is read.
      if (!component.type || component.type->name != kCarControllerType) continue;
      return {TemplateFloat(component, "maxSpeedForward", label), TemplateFloat(component, "maxSteering", label)};
    }
  }
  throw std::logic_error(label + ": the template has no " + std::string(kCarControllerType));
}

NiboCarDataSet::DriveStats NiboCarDataSet::ReadDriveStats() const {
  return Reader() ? Reader()(*this) : ReadDriveStatsFromTemplate(*this);
}

float NiboCarDataSet::GetVelocity() const { return ReadDriveStats().maxSpeedForward; }
float NiboCarDataSet::GetCurve() const { return ReadDriveStats().maxSteering; }
float NiboCarDataSet::GetSpeedRating() const { return VexoData::SpeedRating(GetVelocity()); }
float NiboCarDataSet::GetHandlingRating() const { return VexoData::HandlingRating(GetCurve()); }

}  // namespace vexo
