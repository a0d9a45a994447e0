#pragma once
// Hands an authored mesh and its materials to the UI mesh graphic on the same
// object on its first frame and, when given a rect, stretches itself to that
// rect's size (depth 0.1, so the model stays a thin relief in front of the UI).
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

class UIMeshGraphic;

class UI3DMesh : public Behaviour {
 public:
  static void Reflect(FieldTable<UI3DMesh>& t);

  void Start() override { ResetData(); }
  void ResetData();

  // --- authored
  Ref<RectTransform> m_Rect;  // may be empty: the authored scale is kept
  std::shared_ptr<const Mesh> TheMesh;
  std::vector<std::shared_ptr<const Material>> Materials;  // one per sub-mesh
};

}  // namespace vexo
