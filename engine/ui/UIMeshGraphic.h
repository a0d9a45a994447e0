#pragma once
// A 3D mesh drawn inside the UI (a turning model on a menu card). The UI
// has no depth buffer, so the mesh is flattened into coloured triangles: each
// vertex goes through the object's full 3D transform, is projected
// orthographically onto the canvas (x, y kept, z only orders), back faces are
// dropped and the rest are sorted far to near so nearer faces paint over
// farther ones. Faces are flat lit by a fixed light: colour × (ambient + N·L).
// With the mesh's unit space, a local scale of (w, h, d) on a centred pivot
// makes a unit box fill a w × h rect.
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Graphic.h"

namespace vexo {

class UIMeshGraphic : public Graphic {
 public:
  static void Reflect(FieldTable<UIMeshGraphic>& t);

  // Direction towards the light in canvas space (x right, y up, z away from
  // the viewer): up-left and towards the viewer, so the front and top read lit.
  static Vector3 LightDirection();
  static constexpr float kAmbient = 0.35f;

  void SetMesh(std::shared_ptr<const Mesh> m);
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  // One material per sub-mesh; a missing one draws white.
  void SetMaterialCount(int count);
  int materialCount() const { return int(materials_.size()); }
  void SetMaterial(std::shared_ptr<const Material> material, int index);
  const std::shared_ptr<const Material>& GetMaterial(int index) const;

  const UITexture* mainTexture() const override;
  std::shared_ptr<UITexture> mainTextureShared() const override;
  bool NeedsRebuild() override;
  bool GeometryInWorldSpace() const override { return true; }

 protected:
  void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;

 private:
  std::shared_ptr<const Mesh> mesh_;                        // authored
  std::vector<std::shared_ptr<const Material>> materials_;  // authored
  // What the cached geometry was built from.
  Matrix4x4 builtMatrix_{0};
  std::uint64_t builtMeshVersion_ = 0;
  std::vector<std::uint64_t> builtMaterialVersions_;
};

}  // namespace vexo
