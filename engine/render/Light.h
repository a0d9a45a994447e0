#pragma once
// The directional light and the scene-wide look (ambient, fog, sky). The
// renderer uses the first enabled directional light of the world.
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace vexo {

enum class LightType { Directional = 1 };
VEXO_ENUM(LightType, {LightType::Directional, "Directional"})
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
VEXO_ENUM(LightShadows, {LightShadows::None, "None"}, {LightShadows::Hard, "Hard"}, {LightShadows::Soft, "Soft"})

class Light : public Behaviour {
 public:
  static void Reflect(FieldTable<Light>& t);
  ~Light() override;
  void OnEnable() override;
  void OnDisable() override;

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;

  // The light shines along its transform's forward axis.
  Vector3 direction() const;
  static Light* Main();  // first enabled light of the current world
  static const std::vector<Light*>& All();
};

// Scene-wide render settings of the running world.
struct RenderSettingsData {
  Color ambientLight{0.42f, 0.45f, 0.52f, 1};
  bool fog = true;
  Color fogColor{0.72f, 0.80f, 0.90f, 1};
  float fogStartDistance = 60;
  float fogEndDistance = 300;
  Color skyTopColor{0.32f, 0.52f, 0.85f, 1};
  Color skyHorizonColor{0.72f, 0.80f, 0.90f, 1};
  Color skyBottomColor{0.45f, 0.45f, 0.48f, 1};
  float shadowDistance = 40;  // metres from the main camera that get shadows (each caster costs)
  int shadowResolution = 1024;
  static void Reflect(FieldTable<RenderSettingsData>& t);
};

namespace RenderSettings {
RenderSettingsData& Get();
void Reset();
}  // namespace RenderSettings

// Authored environment of a scene: applies its settings when enabled.
class RenderEnvironment : public Behaviour {
 public:
  static void Reflect(FieldTable<RenderEnvironment>& t);
  void OnEnable() override;
  RenderSettingsData settings;
};

}  // namespace vexo
