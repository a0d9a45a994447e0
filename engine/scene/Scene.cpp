/*
 * Finds a scene's live root objects by scanning all of the world's objects on every call.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/World.h"

namespace vexo {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  for (auto& go : world_->objects()) {
    if (go->scene() == this && !go->transform()->parent() && go->IsAlive()) roots.push_back(go.get());
  }
  return roots;
}

}  // namespace vexo
