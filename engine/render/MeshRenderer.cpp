/*
 * Connects objects to what is drawn: MeshFilter holds a mesh, Renderer holds material slots and
 * enters itself in a global list while enabled, and MeshRenderer finds the filter on its object
 * and derives a world box from its mesh. materials_ and instanced_ run in parallel, and a slot's
 * flag says whether its material may be edited through this renderer. Assigning a shared material
 * clears the flag, and asking for an editable one copies the material and sets it.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace vexo {

void MeshFilter::Reflect(FieldTable<MeshFilter>& t) {
  t.Property<std::shared_ptr<const Mesh>>(
      "mesh", [](const MeshFilter& f) { return f.mesh_; },
      [](MeshFilter& f, std::shared_ptr<const Mesh> m) { f.SetSharedMesh(std::move(m)); });
}

Mesh* MeshFilter::mesh() {
  if (!own_) {
    own_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
    // From here on sharedMesh() returns the editable copy too, so edits show up in drawing while
    // other users of the original keep theirs.
    mesh_ = own_;
  }
  return own_.get();
}

namespace {
std::vector<Renderer*>& RendererRegistry() {
  static std::vector<Renderer*> all;
  return all;
}
// materialAt returns a reference, so an empty slot needs a null pointer that outlives the call.
const std::shared_ptr<const Material>& nullMaterial() {
  static const std::shared_ptr<const Material> none;
  return none;
}
}  // namespace

// The live list, not a copy: enabling or disabling a renderer while looping over it changes the
// list underneath.
const std::vector<Renderer*>& Renderer::All() { return RendererRegistry(); }

Renderer::~Renderer() {
  // The list holds plain pointers, so a renderer destroyed while enabled must take itself out.
  if (registryIndex_ >= 0) OnDisable();
}

void Renderer::OnEnable() {
  if (registryIndex_ >= 0) return;
  registryIndex_ = int(RendererRegistry().size());
  RendererRegistry().push_back(this);
}

void Renderer::OnDisable() {
  if (registryIndex_ < 0) return;
  auto& all = RendererRegistry();
  Renderer* last = all.back();
  // Removes in constant time by moving the last entry into the gap, so order is not kept: taking B
  // out of A, B, C, D leaves A, D, C.
  all[size_t(registryIndex_)] = last;
  last->registryIndex_ = registryIndex_;
  all.pop_back();
  // Must stay last: when this renderer is itself the last entry, the line that updates the moved
  // entry writes its index again.
  registryIndex_ = -1;
}

void Renderer::Reflect(FieldTable<Renderer>& t) {
  t.Field("castShadows", &Renderer::castShadows).Field("receiveShadows", &Renderer::receiveShadows);
  t.Property<std::vector<std::shared_ptr<const Material>>>(
      "materials", [](const Renderer& r) { return r.materials_; },
      [](Renderer& r, std::vector<std::shared_ptr<const Material>> m) { r.SetSharedMaterials(std::move(m)); });
}

const std::shared_ptr<const Material>& Renderer::materialAt(size_t slot) const {
  return slot < materials_.size() ? materials_[slot] : nullMaterial();
}

const Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::SetSharedMaterial(std::shared_ptr<const Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    instanced_[0] = false;
  }
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  SetSharedMaterial(std::move(m));
  // Set after the call above, which clears the flag and makes sure slot 0 exists. material() then
  // returns this very object, not a copy.
  instanced_[0] = true;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<const Material>> m) {
  materials_ = std::move(m);
  instanced_.assign(materials_.size(), false);
}

// Goes through materials(), so asking for slot 0 copies every other shared slot as well.
Material* Renderer::material() {
  if (materials_.empty()) SetSharedMaterial(std::make_shared<Material>());
  return materials()[0];
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!instanced_[i]) {
      // The copy keeps the source's settings and is named as a mature engine names instances.
      auto copy = materials_[i] ? std::make_shared<Material>(*materials_[i]) : std::make_shared<Material>();
      copy->name += " (Instance)";
      materials_[i] = copy;
      instanced_[i] = true;
    }
    // Slots marked instanced were made here or handed over mutable by SetMaterial.
    out.push_back(const_cast<Material*>(materials_[i].get()));
  }
  return out;
}

const Mesh* MeshRenderer::mesh() const {
  // Looked up again only when the filter is gone (or was never there).
  if (!filterRef_) filterRef_.Reset(GetComponent<MeshFilter>());
  return filterRef_ ? filterRef_->sharedMesh().get() : nullptr;
}

std::shared_ptr<const Mesh> MeshRenderer::meshShared() const {
  // Called also for its side effect: it fills filterRef_, which the next line uses.
  if (!mesh()) return nullptr;
  return filterRef_->sharedMesh();
}

void MeshRenderer::Reflect(FieldTable<MeshRenderer>& t) { t.Base<Renderer>(); }

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  // w = 1 applies the translation to the centre only; extents are sizes and must not move.
  Vector3 c = Vector3(m * Vector4(local.center, 1));
  Vector3 e = local.extents;
  // Absolute values add up each local axis's reach, whatever its sign. A quarter turn about y
  // makes extents (2, 1, 1) into (1, 1, 2). glm indexes by column first, so m[1][0] is y's share
  // in world x.
  Vector3 ext{std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
              std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
              std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z};
  Bounds b;
  b.center = c;
  b.extents = ext;
  return b;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  // Without a mesh the box has no size but still sits at the object's position.
  if (!m) return Bounds(transform()->position(), Vector3(0));
  return TransformBounds(m->bounds, transform()->localToWorldMatrix());
}

}  // namespace vexo
