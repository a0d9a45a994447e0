#include "game/core/UI3DMesh.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UIMeshGraphic.h"

namespace vexo {

void UI3DMesh::Reflect(FieldTable<UI3DMesh>& t) {
  t.Field("m_Rect", &UI3DMesh::m_Rect).Field("TheMesh", &UI3DMesh::TheMesh).Field("Materials", &UI3DMesh::Materials);
}

void UI3DMesh::ResetData() {
  // The graphic is what draws; an object authored without one still shows its mesh.
  auto* graphic = GetComponent<UIMeshGraphic>();
  if (!graphic) graphic = gameObject()->AddComponent<UIMeshGraphic>();
  graphic->SetMesh(TheMesh);
  graphic->SetMaterialCount(int(Materials.size()));
  for (size_t i = 0; i < Materials.size(); ++i) graphic->SetMaterial(Materials[i], int(i));

  if (RectTransform* r = m_Rect.get()) {
    const UIRect rect = r->rect();
    transform()->SetLocalScale(Vector3(rect.width, rect.height, 0.1f));
  }
}

}  // namespace vexo
