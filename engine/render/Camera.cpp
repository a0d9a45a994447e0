/*
 * Keeps a registry of enabled cameras and converts points between world, viewport and screen
 * space. Conversions go through the view and projection matrices, with the aspect taken from the
 * rounded pixel viewport. In converted points z is the view depth rather than the projected depth,
 * which lets the same point be converted back.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Screen.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {
// Holds plain pointers and owns nothing, so each camera must remove itself before it dies.
std::vector<Camera*>& CameraRegistry() {
  static std::vector<Camera*> all;
  return all;
}
}  // namespace

void Camera::Reflect(FieldTable<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
}

// Leaves no dangling pointer in the registry; OnDisable does nothing if the camera is already out.
Camera::~Camera() { OnDisable(); }
void Camera::OnEnable() {
  if (registryIndex_ >= 0) return;
  // Only the sign is ever tested: this marks the camera as registered and is not its position in
  // the vector.
  registryIndex_ = 1;
  CameraRegistry().push_back(this);
}
void Camera::OnDisable() {
  if (registryIndex_ < 0) return;
  std::erase(CameraRegistry(), this);
  registryIndex_ = -1;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  World* w = World::Current();
  for (Camera* c : CameraRegistry()) {
    if (c->isActiveAndEnabled() && (!w || c->gameObject()->world() == w)) out.push_back(c);
  }
  // Stable, so cameras of equal depth keep the order in which they were enabled.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

// Picks by enabling order, not by `depth`. With no current world, cameras of every world qualify.
Camera* Camera::main() {
  World* w = World::Current();
  for (Camera* c : CameraRegistry()) {
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera") && (!w || c->gameObject()->world() == w)) return c;
  }
  return nullptr;
}

PixelRect Camera::pixelRect() const {
  const float sw = float(Screen::width()), sh = float(Screen::height());
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  PixelRect r;
  r.x = int(std::lround(x0 * sw));
  r.y = int(std::lround(y0 * sh));
  // Edges are rounded rather than sizes, so adjoining viewports neither overlap nor leave a gap:
  // at 1001 pixels, two halves become 0 to 501 and 501 to 1001.
  r.width = std::max(0, int(std::lround(x1 * sw)) - r.x);
  r.height = std::max(0, int(std::lround(y1 * sh)) - r.y);
  return r;
}

float Camera::aspect() const {
  PixelRect r = pixelRect();
  return r.height > 0 ? float(r.width) / float(r.height) : 1.0f;
}

// Left-handed, so points in front of the camera have positive view z.
Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  Vector3 p = t->position();
  return glm::lookAtLH(p, p + t->forward(), t->up());
}

Matrix4x4 Camera::ProjectionFor(float a) const {
  if (orthographic) {
    // The size is half the height: 5 at aspect 2 shows 20 by 10 units.
    float h = orthographicSize, w = h * a;
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::projectionMatrix() const { return ProjectionFor(aspect()); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
  Vector4 clip = projectionMatrix() * view;
  // In perspective w is 0 for points in the camera's own plane, where the division is impossible.
  // Behind the camera z is negative and x and y come out mirrored, so callers should check z.
  if (clip.w == 0) return {0, 0, view.z};
  Vector3 ndc = Vector3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  PixelRect r = pixelRect();
  return {float(r.x) + v.x * float(r.width), float(r.y) + v.y * float(r.height), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  // Point at view depth z on the ray through the viewport point.
  Matrix4x4 inv = glm::inverse(projectionMatrix());
  Vector4 nearPt = inv * Vector4(viewport.x * 2 - 1, viewport.y * 2 - 1, -1, 1);
  Vector4 farPt = inv * Vector4(viewport.x * 2 - 1, viewport.y * 2 - 1, 1, 1);
  Vector3 a = Vector3(nearPt) / nearPt.w, b = Vector3(farPt) / farPt.w;
  Vector3 view;
  if (orthographic) {
    view = Vector3(a.x, a.y, viewport.z);
  } else {
    Vector3 dir = b - a;
    // Both ends lie on the same view ray; `t` is the share of the way from near to far at which
    // the wanted depth is reached.
    float t = dir.z != 0 ? (viewport.z - a.z) / dir.z : 0;
    view = a + dir * t;
  }
  return Vector3(glm::inverse(worldToCameraMatrix()) * Vector4(view, 1));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  PixelRect r = pixelRect();
  // At least 1, so that an empty viewport does not divide by zero.
  float w = std::max(1, r.width), h = std::max(1, r.height);
  return ViewportToWorldPoint({(screen.x - float(r.x)) / w, (screen.y - float(r.y)) / h, screen.z});
}

// Starts on the near plane, not at the camera, and aims at the point one unit deeper. The incoming
// z is ignored.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  Vector3 a = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  Vector3 b = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1});
  return {a, Vec3::Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  PixelRect r = pixelRect();
  float w = std::max(1, r.width), h = std::max(1, r.height);
  return ViewportPointToRay({(screen.x - float(r.x)) / w, (screen.y - float(r.y)) / h, 0});
}

}  // namespace vexo
