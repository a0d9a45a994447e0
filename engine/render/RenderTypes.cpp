/*
 * Registers the render components under their names and tells the asset database how to turn paths
 * into meshes, textures, materials, clips and animator controllers. The loaders take a path
 * without extension and let AssetDatabase::FileOf add the root folder and the ending. Run it
 * before loading such assets, because a type without a loader makes the load throw.
 */
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"

namespace vexo {

void RegisterRenderTypes() {
  RegisterComponent<MeshFilter>("MeshFilter");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<Camera>("Camera");
  RegisterComponent<Light>("Light");
  RegisterComponent<RenderEnvironment>("RenderEnvironment");
  RegisterComponent<ParticleSystem>("ParticleSystem");
  // Animation is applied after game code has set its triggers and before late updates.
  RegisterComponent<Animator>("Animator", 10000);
  RegisterComponent<Animation>("Animation", 10000);

  // A built-in shape wins over a file of the same path; the disk is read only when BuiltIn returns
  // null.
  AssetDatabase::RegisterLoader<Mesh>([](const std::string& path) -> std::shared_ptr<const Mesh> {
    if (auto builtIn = Mesh::BuiltIn(path)) return builtIn;
    return Mesh::LoadFile(AssetDatabase::FileOf(path, ".json").string());
  });
  AssetDatabase::RegisterLoader<Texture2D>([](const std::string& path) -> std::shared_ptr<const Texture2D> {
    return Texture2D::LoadPng(AssetDatabase::FileOf(path, ".png").string());
  });
  AssetDatabase::RegisterLoader<Material>([](const std::string& path) -> std::shared_ptr<const Material> {
    return Material::LoadFile(AssetDatabase::FileOf(path, ".json").string());
  });
  AssetDatabase::RegisterLoader<AnimationClip>([](const std::string& path) -> std::shared_ptr<const AnimationClip> {
    auto clip = AnimationClip::LoadFile(AssetDatabase::FileOf(path, ".json").string());
    // An unnamed clip takes the last part of its path, so "anim/walk" gives "walk". Without a
    // slash, npos + 1 wraps to 0 and the whole path is used.
    if (clip->name.empty()) clip->name = path.substr(path.find_last_of('/') + 1);
    return clip;
  });
  AssetDatabase::RegisterLoader<AnimatorController>([](const std::string& path) -> std::shared_ptr<const AnimatorController> {
    return AnimatorController::LoadFile(AssetDatabase::FileOf(path, ".json").string());
  });
  // The built-in shapes are also provided up front so lookups by path need no loader call.
  for (const char* name : {"box", "sphere", "cylinder", "cone", "plane", "quad", "wedge", "torus", "rounded_box"}) {
    const std::string path = std::string("mesh/") + name;
    AssetDatabase::Provide<Mesh>(path, std::shared_ptr<const Mesh>(Mesh::BuiltIn(path)));
  }
}

}  // namespace vexo
