#pragma once
// Graphic: something the UI draws (Image, Text, ...). It builds its geometry
// in its own rect space; the geometry is cached until SetVerticesDirty or a
// change of the rect.
#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIMesh.h"

namespace vexo {

class Graphic : public Behaviour {
 public:
  static void Reflect(FieldTable<Graphic>& t);
  // --- authored
  Color color = Color::white();
  bool raycastTarget = true;

  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) {
    color = c;
    SetVerticesDirty();
  }
  // Multiplies the colour at draw time (selectable tints); does not rebuild geometry.
  Color tint = Color::white();
  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  void SetVerticesDirty() { dirty_ = true; }
  // The cached geometry, rebuilt when dirty or when the rect or canvas scale changed.
  const UIMesh& GetMesh(float canvasScale);
  virtual const UITexture* mainTexture() const { return UITexture::White().get(); }
  virtual std::shared_ptr<UITexture> mainTextureShared() const { return UITexture::White(); }
  // True when `screenPoint` hits this graphic (its rect by default).
  virtual bool Raycast(Vector2 screenPoint) const;
  // True when cached geometry went stale for a reason the graphic tracks itself.
  virtual bool NeedsRebuild() { return false; }
  // True when PopulateMesh already places its vertices in canvas (world)
  // space, so drawing must not apply the object's transform again (3D meshes).
  virtual bool GeometryInWorldSpace() const { return false; }
  // Custom drawing instead of geometry (the 3D view); null for geometry.
  virtual std::function<void(const UIRect&)> CustomDraw() { return nullptr; }

  void OnEnable() override { SetVerticesDirty(); }

 protected:
  virtual void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) = 0;

 private:
  UIMesh mesh_;
  bool dirty_ = true;
  UIRect builtRect_;
  float builtScale_ = 0;
};

enum class ImageType { Simple, Sliced, Filled };
VEXO_ENUM(ImageType, {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"})
enum class FillMethod { Horizontal, Vertical, Radial360 };
VEXO_ENUM(FillMethod, {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"},
          {FillMethod::Radial360, "Radial360"})

// A sprite or a plain colour. Filled images show `fillAmount` of themselves:
// horizontal/vertical from fillOrigin 0 (left/bottom) or 1 (right/top); radial
// from fillOrigin 0 bottom, 1 right, 2 top, 3 left, clockwise or not.
class Image : public Graphic {
 public:
  static void Reflect(FieldTable<Image>& t);
  // --- authored
  std::shared_ptr<const Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;
  bool fillClockwise = true;
  int fillOrigin = 0;
  bool preserveAspect = false;
  bool fillCenter = true;

  void SetSprite(std::shared_ptr<const Sprite> s) {
    sprite = std::move(s);
    SetVerticesDirty();
  }
  void SetFillAmount(float f) {
    fillAmount = Mathf::Clamp01(f);
    SetVerticesDirty();
  }
  float GetFillAmount() const { return fillAmount; }
  void SetType(ImageType t) {
    type = t;
    SetVerticesDirty();
  }
  void SetNativeSize();
  Vector2 PreferredSize() const;

  const UITexture* mainTexture() const override;
  std::shared_ptr<UITexture> mainTextureShared() const override;

 protected:
  void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
};

}  // namespace vexo
