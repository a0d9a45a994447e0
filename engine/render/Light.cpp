/*
 * Keeps the process-wide state that rendering reads: the list of enabled lights, the scene's
 * render settings and the screen size. Each sits in a function-local static, built on first use,
 * so it is ready no matter which part of the program asks first. Lights enter and leave the list
 * through their enable and disable hooks, and an enabled RenderEnvironment overwrites the shared
 * settings.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {
std::vector<Light*>& LightRegistry() {
  static std::vector<Light*> all;
  return all;
}
RenderSettingsData& settings() {
  static RenderSettingsData s;
  return s;
}
struct ScreenState {
  int width = 1280, height = 720;
  bool fullScreen = false;
  Screen::Backend* backend = nullptr;
};
ScreenState& screen() {
  static ScreenState s;
  return s;
}
}  // namespace

void Light::Reflect(FieldTable<Light>& t) {
  t.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength);
}

// Covers a light destroyed while still registered, which would leave a dangling pointer; erasing
// one that is absent does nothing.
Light::~Light() { std::erase(LightRegistry(), this); }
void Light::OnEnable() {
  // The search keeps a repeated enable from listing the light twice.
  if (std::find(LightRegistry().begin(), LightRegistry().end(), this) == LightRegistry().end()) LightRegistry().push_back(this);
}
void Light::OnDisable() { std::erase(LightRegistry(), this); }
Vector3 Light::direction() const { return transform()->forward(); }
const std::vector<Light*>& Light::All() { return LightRegistry(); }

// Lights are tried in the order they were enabled. Without a current world, an active light of any
// world will do; null means that none qualifies.
Light* Light::Main() {
  World* w = World::Current();
  for (Light* l : LightRegistry()) {
    if (l->isActiveAndEnabled() && (!w || l->gameObject()->world() == w)) return l;
  }
  return nullptr;
}

void RenderSettingsData::Reflect(FieldTable<RenderSettingsData>& t) {
  t.Field("ambientLight", &RenderSettingsData::ambientLight)
      .Field("fog", &RenderSettingsData::fog)
      .Field("fogColor", &RenderSettingsData::fogColor)
      .Field("fogStartDistance", &RenderSettingsData::fogStartDistance)
      .Field("fogEndDistance", &RenderSettingsData::fogEndDistance)
      .Field("skyTopColor", &RenderSettingsData::skyTopColor)
      .Field("skyHorizonColor", &RenderSettingsData::skyHorizonColor)
      .Field("skyBottomColor", &RenderSettingsData::skyBottomColor)
      .Field("shadowDistance", &RenderSettingsData::shadowDistance)
      .Field("shadowResolution", &RenderSettingsData::shadowResolution);
}

RenderSettingsData& RenderSettings::Get() { return settings(); }
void RenderSettings::Reset() { settings() = RenderSettingsData{}; }

void RenderEnvironment::Reflect(FieldTable<RenderEnvironment>& t) { t.Field("settings", &RenderEnvironment::settings); }
// Copies the whole struct, so the environment enabled last wins, and later edits to this component
// have no effect until it is enabled again.
void RenderEnvironment::OnEnable() { RenderSettings::Get() = settings; }

namespace Screen {
int width() { return screen().width; }
int height() { return screen().height; }
bool fullScreen() { return screen().fullScreen; }
void SetSize(int w, int h) {
  // At least 1 in each direction, so a size of 0 by 0 is stored as 1 by 1 and ratios stay finite.
  screen().width = std::max(1, w);
  screen().height = std::max(1, h);
}
void SetResolution(int w, int h, bool full) {
  screen().fullScreen = full;
  // With a backend the request is handed over and no size is stored here; without one the new size
  // takes effect at once.
  if (screen().backend) {
    screen().backend->Resize(w, h, full);
  } else {
    SetSize(w, h);
  }
}
void SetFullScreen(bool full) { SetResolution(width(), height(), full); }
// Stores the flag alone, without the resize request that SetFullScreen makes.
void RecordFullScreen(bool full) { screen().fullScreen = full; }
void SetBackend(Backend* backend) { screen().backend = backend; }
}  // namespace Screen

}  // namespace vexo
