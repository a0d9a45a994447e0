/*
 * Holds a scene's name, handle and loaded flag; its objects stay in the World, which as a friend
 * can change these private fields.
 */
#pragma once
#include <string>
#include <vector>

namespace vexo {

class GameObject;
class World;

class Scene {
 public:
  Scene(World& world, std::string name, int handle) : world_(&world), name_(std::move(name)), handle_(handle) {}
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class World;
  World* world_;
  std::string name_;
  int handle_;
  bool loaded_ = true;
};

}  // namespace vexo
