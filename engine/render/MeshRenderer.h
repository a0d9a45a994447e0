#pragma once
// MeshFilter holds the mesh of an object; MeshRenderer draws it with one
// material per sub-mesh. `material()` gives the renderer its own copy of the
// material on first use (changes then affect this renderer only);
// `sharedMaterial()` is whatever is assigned, possibly shared with others.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class MeshFilter : public Component {
 public:
  static void Reflect(FieldTable<MeshFilter>& t);

  const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  // A copy owned by this filter, made on first use, that may be edited.
  Mesh* mesh();

 private:
  std::shared_ptr<const Mesh> mesh_;  // authored
  std::shared_ptr<Mesh> own_;         // runtime: the editable copy
};

class Renderer : public Behaviour {
 public:
  static void Reflect(FieldTable<Renderer>& t);
  ~Renderer() override;

  void OnEnable() override;
  void OnDisable() override;

  // --- authored
  bool castShadows = true;
  bool receiveShadows = true;

  // --- materials
  Material* material();  // instance of slot 0
  const Material* sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<const Material> m);
  void SetMaterial(std::shared_ptr<Material> m);  // assigns as this renderer's own instance
  std::vector<Material*> materials();             // instances of every slot
  const std::vector<std::shared_ptr<const Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<const Material>> m);
  const std::shared_ptr<const Material>& materialAt(size_t slot) const;

  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;

  // Every enabled renderer of every world (the render system filters by world).
  static const std::vector<Renderer*>& All();

 protected:
  std::vector<std::shared_ptr<const Material>> materials_;  // authored
  std::vector<bool> instanced_;                             // runtime: slot holds our own copy

 private:
  friend class ShadowMaps;
  int registryIndex_ = -1;
  // The renderer's shadow bookkeeping: the transform version it last saw and
  // the frame it last moved in (casters that keep still go into the cached map).
  std::uint32_t shadowSeenVersion_ = 0;
  int shadowMovedFrame_ = 0;
};

class MeshRenderer : public Renderer {
 public:
  static void Reflect(FieldTable<MeshRenderer>& t);
  Bounds bounds() const override;
  // The mesh from the MeshFilter beside it (null when there is none).
  const Mesh* mesh() const;
  std::shared_ptr<const Mesh> meshShared() const;

 private:
  mutable Ref<MeshFilter> filterRef_;
};

// World box of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

}  // namespace vexo
