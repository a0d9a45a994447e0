#include "app/MinimapShot.h"

#include <cmath>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace vexo {

namespace {

// Points of the road in the ground plane: the corners of every solid Ground
// collider; `lowest` and `highest` are the heights of its lowest underside
// and its highest top.
std::vector<Vector2> RoadOutline(World& world, Vector2& start, float& lowest, float& highest) {
  const int ground = LayerMask::NameToLayer("Ground");
  std::vector<Vector2> points;
  bool first = true;
  for (const auto& go : world.objects()) {
    if (!go->IsAlive() || go->layer() != ground || !go->activeInHierarchy()) continue;
    for (Collider* collider : go->GetComponents<Collider>()) {
      if (collider->isTrigger() || !collider->enabled()) continue;
      const Bounds b = collider->bounds();
      lowest = std::min(lowest, b.min().y);
      highest = std::max(highest, b.max().y);
      if (first) start = {b.center.x, b.center.z};
      first = false;
      for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) points.emplace_back(b.center.x + sx * b.extents.x, b.center.z + sz * b.extents.z);
      }
    }
  }
  return points;
}

// The direction along which the points spread most (their principal axis).
Vector2 LongestAxis(const std::vector<Vector2>& points) {
  Vector2 mean{0};
  for (const Vector2& p : points) mean += p;
  mean /= float(points.size());
  float xx = 0, xz = 0, zz = 0;
  for (const Vector2& p : points) {
    const Vector2 d = p - mean;
    xx += d.x * d.x;
    xz += d.x * d.y;
    zz += d.y * d.y;
  }
  const float angle = 0.5f * std::atan2(2 * xz, xx - zz);
  return {std::cos(angle), std::sin(angle)};
}

class MinimapShot : public Behaviour {
 public:
  static void Reflect(FieldTable<MinimapShot>&) {}

  void LateUpdate() override {
    // The stage's own screens come up during its first frames: keep them all hidden.
    for (const auto& go : world()->objects()) {
      if (!go->IsAlive()) continue;
      for (Canvas* canvas : go->GetComponents<Canvas>()) canvas->SetEnabled(false);
      for (Camera* camera : go->GetComponents<Camera>()) {
        if (camera != overhead_) camera->SetEnabled(false);
      }
    }
    if (!overhead_) Frame();
  }

 private:
  World* world() const { return gameObject()->world(); }

  void Frame() {
    Vector2 start{0};
    float lowest = 1e30f, highest = -1e30f;
    const std::vector<Vector2> points = RoadOutline(*world(), start, lowest, highest);
    if (points.empty()) return;
    // Only the course: the valley, the hills and what stands down there, and
    // the clouds high above, would hide the road's outline.
    for (const auto& go : world()->objects()) {
      if (!go->IsAlive()) continue;
      for (Renderer* renderer : go->GetComponents<Renderer>()) {
        const Bounds b = renderer->bounds();
        Transform* parent = go->transform()->parent();
        const bool solid = go->GetComponent<Collider>() || (parent && parent->gameObject()->GetComponent<Collider>());
        const bool hill = !solid && std::max(b.size().x, b.size().z) > 60;
        if (hill || b.max().y < lowest - 0.5f || b.min().y > highest + 20) renderer->SetEnabled(false);
      }
      // The sun straight overhead: every top face lit alike, no shadow beside the road.
      for (Light* light : go->GetComponents<Light>()) {
        light->shadows = LightShadows::None;
        light->transform()->SetRotation(Quat::Euler(90, 0, 0));
      }
    }
    Vector2 across = LongestAxis(points);
    Vector2 up{-across.y, across.x};
    float minA = 1e30f, maxA = -1e30f, minU = 1e30f, maxU = -1e30f;
    for (const Vector2& p : points) {
      const float a = glm::dot(p, across), u = glm::dot(p, up);
      minA = std::min(minA, a), maxA = std::max(maxA, a), minU = std::min(minU, u), maxU = std::max(maxU, u);
    }
    // The start reads from the left.
    if (glm::dot(start, across) > 0.5f * (minA + maxA)) {
      across = -across;
      up = -up;
      std::swap(minA, maxA);
      minA = -minA, maxA = -maxA;
      std::swap(minU, maxU);
      minU = -minU, maxU = -maxU;
    }
    const Vector2 centre = across * (0.5f * (minA + maxA)) + up * (0.5f * (minU + maxU));
    const float aspect = float(Screen::width()) / float(std::max(1, Screen::height()));
    const float margin = 1.08f;
    const float halfHeight = margin * std::max(0.5f * (maxU - minU), 0.5f * (maxA - minA) / aspect);

    RenderSettingsData& settings = RenderSettings::Get();
    settings.fog = false;

    GameObject* eye = GameObject::Create("MinimapCamera");
    eye->SetTag("MainCamera");
    // Looking straight down; the picture's right is `across`, its top is `up`.
    const float yaw = glm::degrees(std::atan2(-across.y, across.x));
    eye->transform()->SetPositionAndRotation({centre.x, 400, centre.y}, Quat::Euler(90, yaw, 0));
    overhead_ = eye->AddComponent<Camera>();
    overhead_->orthographic = true;
    overhead_->orthographicSize = halfHeight;
    overhead_->nearClipPlane = 1;
    overhead_->farClipPlane = 800;
    overhead_->clearFlags = CameraClearFlags::SolidColor;
    overhead_->backgroundColor = Color(0.11f, 0.145f, 0.25f, 1);  // the stage card's inset
  }

  Camera* overhead_ = nullptr;
};

}  // namespace

void UseMinimapShot(Runner& runner) {
  runner.SetSceneStarter([](World& world, const std::string& sceneName) {
    SceneManager::LoadSceneNow(world, sceneName);
    GameObject::Create("MinimapShot")->AddComponent<MinimapShot>();
  });
}

}  // namespace vexo
