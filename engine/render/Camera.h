#pragma once
// A view into the world. Several cameras draw each frame in ascending
// `depth`, each into its normalised viewport rectangle. Screen points are in
// pixels with the origin at the bottom-left; z of a screen point is the
// distance in front of the camera in world units.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace vexo {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
VEXO_ENUM(CameraClearFlags, {CameraClearFlags::Skybox, "Skybox"}, {CameraClearFlags::SolidColor, "SolidColor"},
          {CameraClearFlags::Depth, "Depth"}, {CameraClearFlags::Nothing, "Nothing"})

struct Rect {
  float x = 0, y = 0, width = 1, height = 1;
  static void Reflect(FieldTable<Rect>& t) {
    t.Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
  }
  bool operator==(const Rect&) const = default;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  static void Reflect(FieldTable<Camera>& t);
  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

  // --- authored
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Rect rect;  // normalised viewport
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;
  LayerMask cullingMask;
  bool orthographic = false;
  float orthographicSize = 5;

  // The first enabled camera tagged "MainCamera" in the current world, or null.
  static Camera* main();
  // Enabled cameras of the current world in drawing order.
  static std::vector<Camera*> allCameras();

  // Viewport in pixels of the current screen (Screen::width/height).
  PixelRect pixelRect() const;
  float aspect() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;  // for the aspect of pixelRect()
  Matrix4x4 ProjectionFor(float aspect) const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

 private:
  int registryIndex_ = -1;
};

}  // namespace vexo
