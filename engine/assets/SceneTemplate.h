#pragma once
// A parsed and checked "vexo-scene/1" file (a scene or a prefab), ready to be
// built into a world any number of times. Parsing touches no world, so it can
// run on a worker thread; a broken file fails here and leaves nothing behind.
//
// The file shape:
//   { "format": "vexo-scene/1",
//     "objects": [ { "id": 1, "name": "Course", "tag": "Untagged", "layer": "Default",
//                    "active": true,
//                    "transform": { "position": [0,0,0], "euler": [0,90,0], "scale": [1,1,1] },
//                    "components": [ { "type": "Spinner", "id": 2, "enabled": true,
//                                      "fields": { "speed": 90, "target": { "ref": 1 } } } ],
//                    "children": [ ... ] },
//                  { "id": 3, "prefab": "prefabs/lamp", "name": "Lamp A",
//                    "transform": { "position": [0,0,40] },
//                    "overrides": { "Spinner": { "speed": 45 } } } ] }
//
// File ids are renumbered into dense slots at parse time (a prefab instance's
// objects get slots of their own), so building resolves {"ref": id} by index.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class World;
class Scene;

// A scene, prefab or data asset that cannot be loaded. The message names the
// file, the object (name and id) and the field.
class SceneError : public AssetError {
 public:
  using AssetError::AssetError;
};

inline constexpr const char* kSceneFormat = "vexo-scene/1";

struct TemplateField {
  const FieldInfo* field = nullptr;
  Json value;  // refs already renumbered to slots
};

struct TemplateComponent {
  const TypeInfo* type = nullptr;
  std::int64_t fileId = 0;  // for messages; 0 when the file gave none
  int enabled = -1;         // -1: as constructed; 0/1: authored (behaviours only)
  std::vector<TemplateField> fields;
};

struct TemplateObject {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  std::int64_t fileId = 0;
  int parent = -1;  // index into SceneTemplate::objects (parents come first)
  Vector3 position{0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1};
  const TypeInfo* transformType = nullptr;   // a derived transform (RectTransform); null for Transform
  std::vector<TemplateField> transformFields;  // its authored fields, applied after the placement
  std::vector<TemplateComponent> components;
  std::string source;  // the file this object came from (a prefab's path inside a scene)
};

// What a slot (a renumbered id) points at once built.
struct TemplateSlot {
  int object = 0;
  int component = -1;  // -1: the GameObject, -2: its transform, else index into components
};

struct ParseOptions {
  // When set, every problem is appended here and parsing goes on past it;
  // the result is still null if anything was wrong. When null, the first problem throws.
  std::vector<std::string>* errors = nullptr;
};

class SceneTemplate {
 public:
  // Parses a file; `label` names it in messages (e.g. "scenes/Title.json").
  static std::shared_ptr<const SceneTemplate> ParseFile(const std::filesystem::path& file, const std::string& label,
                                                        const ParseOptions& options = {});
  static std::shared_ptr<const SceneTemplate> Parse(const Json& doc, const std::string& label,
                                                    const ParseOptions& options = {});

  const std::string& label() const { return label_; }
  const std::vector<TemplateObject>& objects() const { return objects_; }
  const std::vector<int>& roots() const { return roots_; }
  const std::vector<TemplateSlot>& slots() const { return slots_; }

  // Assembled directly (cloning a live tree); the builder checks nothing here.
  SceneTemplate(std::string label, std::vector<TemplateObject> objects, std::vector<TemplateSlot> slots);
  SceneTemplate() = default;

 private:
  friend class TemplateParser;
  void IndexRoots();
  std::string label_;
  std::vector<TemplateObject> objects_;
  std::vector<int> roots_;
  std::vector<TemplateSlot> slots_;
};

struct BuildOptions {
  Scene* scene = nullptr;        // null: the world's active scene
  Transform* parent = nullptr;   // roots go under it, keeping their local placement
  const Vector3* position = nullptr;     // world placement of the roots, when given
  const Quaternion* rotation = nullptr;
  const char* rootNameSuffix = nullptr;  // "(Clone)" for Instantiate
  // {"live": instanceId} targets (references out of a cloned tree).
  std::function<Object*(std::uint64_t)> resolveLive;
  // Leave the built tree unawoken (the caller activates it with ActivateRoots).
  bool deferActivation = false;
};

struct BuildResult {
  std::vector<GameObject*> roots;
  std::vector<Object*> slots;  // what each slot became; valid until user code runs
};

// Builds the template into the world with activation suspended, wires every
// reference, then runs Awake/OnEnable on the new roots. If anything fails the
// new objects are destroyed before their hooks ran and a SceneError is thrown.
BuildResult BuildTemplate(World& world, const SceneTemplate& tmpl, const BuildOptions& options = {});
// Awake/OnEnable for trees built with deferActivation.
void ActivateRoots(World& world, const std::vector<GameObject*>& roots);

}  // namespace vexo
