/*
 * Builds live trees from prefabs and clones live objects, both by way of BuildTemplate. A prefab
 * already holds a template; for a clone, Capture first writes the live tree into one, CloneTree
 * builds it with activation held back, and the public functions then activate the new roots.
 * Loading a prefab file keeps a per-thread stack of paths to detect nesting that leads back to
 * itself. Everything that builds needs a current world.
 */
#include "engine/assets/Prefab.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "engine/scene/World.h"

namespace vexo {

Prefab::Prefab(std::string path, std::shared_ptr<const SceneTemplate> tmpl)
    : path_(std::move(path)), tmpl_(std::move(tmpl)) {
  // root() takes the first root without a check, so this test is what makes it valid for every
  // Prefab.
  if (!tmpl_ || tmpl_->roots().size() != 1) throw SceneError(path_ + ": a prefab has exactly one root object");
}

const std::string& Prefab::name() const { return root().name; }

std::shared_ptr<const Prefab> Prefab::Load(const std::string& path) {
  try {
    return AssetDatabase::Load<Prefab>(path);
  } catch (const SceneError&) {
    // Listed first so that a SceneError passes through unchanged; other asset errors are turned
    // into one, and callers need to catch a single type.
    throw;
  } catch (const AssetError& e) {
    throw SceneError(e.what());
  }
}

namespace detail {

namespace {
// Prefabs being parsed on this thread, to catch a prefab that contains itself.
thread_local std::vector<std::string> loadingPrefabs;
}  // namespace

std::shared_ptr<const Prefab> LoadPrefabFile(const std::string& path) {
  // If a contains b and b contains a, the stack holds a and b when a is asked for again, and the
  // message ends in "(a -> b -> a)".
  if (std::find(loadingPrefabs.begin(), loadingPrefabs.end(), path) != loadingPrefabs.end()) {
    std::string chain;
    for (auto& p : loadingPrefabs) chain += p + " -> ";
    throw SceneError("prefab '" + path + "' contains itself (" + chain + path + ")");
  }
  auto file = AssetDatabase::FileOf(path, ".json");
  if (!AssetDatabase::Exists(path, ".json")) throw SceneError("missing prefab '" + path + "' (" + file.string() + ")");
  loadingPrefabs.push_back(path);
  std::shared_ptr<const SceneTemplate> tmpl;
  try {
    tmpl = SceneTemplate::ParseFile(file, path + ".json");
  } catch (...) {
    // The path must come off on failure too, or the next attempt to load this prefab on the thread
    // would be reported as a cycle.
    loadingPrefabs.pop_back();
    throw;
  }
  loadingPrefabs.pop_back();
  if (tmpl->roots().size() != 1) {
    throw SceneError(path + ".json: a prefab has exactly one root object, found " +
                     std::to_string(tmpl->roots().size()));
  }
  return std::make_shared<const Prefab>(path, tmpl);
}

}  // namespace detail

namespace {

World& InstantiateWorld() {
  World* w = World::Current();
  if (!w) throw std::logic_error("Instantiate without a current world");
  return *w;
}

// Null position or rotation leaves the prefab's own. Activation is not deferred as it is for
// clones, so no ActivateRoots call follows.
GameObject* InstantiatePrefab(const Prefab& prefab, Transform* parent, const Vector3* position,
                              const Quaternion* rotation) {
  BuildOptions options;
  options.parent = parent;
  options.position = position;
  options.rotation = rotation;
  options.rootNameSuffix = "(Clone)";
  BuildResult r = BuildTemplate(InstantiateWorld(), prefab.sceneTemplate(), options);
  return r.roots.empty() ? nullptr : r.roots.front();
}

// A live tree written into the template form: every authored field goes
// through its FieldInfo::write, references inside the tree become slots and
// references out of it become {"live": instanceId}.
struct CapturedTree {
  std::shared_ptr<const SceneTemplate> tmpl;
  // Slot index of each captured object, transform and component. CloneComponent uses it to find
  // the counterpart in the built tree.
  std::unordered_map<const Object*, int> slotOf;
  // Objects referred to from inside the tree but living outside it, by instance id, so the build
  // can turn a "live" id back into the object.
  std::unordered_map<std::uint64_t, Ref<Object>> outside;
};

// Capture stores these values in the template object itself, so they are left out when a derived
// transform's other fields are written.
bool IsPlacementField(const std::string& name) {
  return name == "position" || name == "rotation" || name == "euler" || name == "scale";
}

CapturedTree Capture(GameObject* root) {
  CapturedTree out;
  std::vector<GameObject*> order;
  std::vector<int> parentOf;
  {
    // Walks depth first, so a parent gets its index before its children. Children are pushed in
    // reverse to come off in sibling order: a root with children A and B, where A has a child C,
    // gives root, A, C, B with parents -1, 0, 1, 0.
    std::vector<std::pair<Transform*, int>> stack{{root->transform(), -1}};
    while (!stack.empty()) {
      auto [t, parent] = stack.back();
      stack.pop_back();
      int index = int(order.size());
      order.push_back(t->gameObject());
      parentOf.push_back(parent);
      const auto& kids = t->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, index});
    }
  }
  std::vector<TemplateSlot> slots;
  std::vector<std::vector<Component*>> kept(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject* go = order[i];
    // Slots are all assigned before any field is written, since a field may refer to an object
    // later in the order. The second number is -1 for the object, -2 for its transform, otherwise
    // the component's index; an object with two components takes {0,-1}, {0,-2}, {0,0}, {0,1}.
    out.slotOf[go] = int(slots.size());
    slots.push_back({int(i), -1});
    out.slotOf[go->transform()] = int(slots.size());
    slots.push_back({int(i), -2});
    for (auto& c : go->components()) {
      // The transform already has its slot, and destroyed components are not cloned. Indices count
      // only kept components, so they match the template's component list.
      if (c.get() == go->transform() || !c->IsAlive()) continue;
      out.slotOf[c.get()] = int(slots.size());
      slots.push_back({int(i), int(kept[i].size())});
      kept[i].push_back(c.get());
    }
  }
  SaveContext save;
  // Called by the field writers for each reference. Inside the tree it answers with the slot;
  // outside it answers with nothing and remembers the object for resolveLive.
  save.idOf = [&out](const Object* o) -> std::optional<std::int64_t> {
    auto it = out.slotOf.find(o);
    if (it != out.slotOf.end()) return it->second;
    out.outside.emplace(o->GetInstanceID(), Ref<Object>(const_cast<Object*>(o)));
    return std::nullopt;
  };
  std::vector<TemplateObject> objects(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject* go = order[i];
    TemplateObject& to = objects[i];
    to.name = go->name();
    to.tag = go->tag();
    to.layer = go->layer();
    to.active = go->activeSelf();
    to.parent = parentOf[i];
    Transform* tr = go->transform();
    to.position = tr->localPosition();
    to.rotation = tr->localRotation();
    to.scale = tr->localScale();
    const TypeInfo* ttype = tr->typeInfo();
    // A plain Transform is fully described by its placement; only a derived type needs its type
    // and remaining fields recorded.
    if (ttype && ttype != &TypeOf<Transform>()) {
      to.transformType = ttype;
      for (auto& f : ttype->fields) {
        if (!IsPlacementField(f.name)) to.transformFields.push_back({&f, f.write(*tr, save)});
      }
    }
    for (Component* c : kept[i]) {
      const TypeInfo* type = c->typeInfo();
      // A component that cannot be created again makes the whole clone fail, so none is dropped
      // silently.
      if (!type || !type->create) throw SceneError("cannot clone '" + go->name() + "': a component has no type");
      TemplateComponent tc;
      tc.type = type;
      // Only a Behaviour has an enabled state; for other components the template's default stands.
      if (auto* b = dynamic_cast<Behaviour*>(c)) tc.enabled = b->enabled() ? 1 : 0;
      for (auto& f : type->fields) {
        try {
          tc.fields.push_back({&f, f.write(*c, save)});
        } catch (const std::exception& e) {
          throw SceneError("cannot clone '" + go->name() + "': component '" + type->name + "': field '" + f.name +
                           "': " + e.what());
        }
      }
      to.components.push_back(std::move(tc));
    }
  }
  out.tmpl = std::make_shared<const SceneTemplate>("clone of '" + root->name() + "'", std::move(objects),
                                                   std::move(slots));
  return out;
}

BuildResult CloneTree(GameObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation,
                      CapturedTree& captured) {
  if (!original || !original->IsAlive()) throw std::invalid_argument("Instantiate of a destroyed or null object");
  World& world = InstantiateWorld();
  // The tree is captured in full before anything is built, so cloning an object under itself does
  // not pick up the new copy. The caller owns the capture because the resolver below refers to it
  // and CloneComponent reads its slots afterwards.
  captured = Capture(original);
  BuildOptions options;
  options.parent = parent;
  options.position = position;
  options.rotation = rotation;
  options.rootNameSuffix = "(Clone)";
  // Leaves activation to the callers, who can first pick what they need out of the finished tree.
  options.deferActivation = true;
  options.resolveLive = [&captured](std::uint64_t id) -> Object* {
    auto it = captured.outside.find(id);
    // The Ref yields null if the outside object has been destroyed in the meantime, and an unknown
    // id also gives null.
    return it == captured.outside.end() ? nullptr : it->second.get();
  };
  // A root clone goes into the active scene, as a mature engine does; under a
  // parent it joins the parent's scene.
  return BuildTemplate(world, *captured.tmpl, options);
}

}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return InstantiatePrefab(prefab, parent, nullptr, nullptr); }

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return InstantiatePrefab(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
  CapturedTree captured;
  BuildResult r = CloneTree(original, parent, nullptr, nullptr, captured);
  ActivateRoots(InstantiateWorld(), r.roots);
  // Capture starts from a single object, so the clone has one root and the first is the whole
  // result.
  return r.roots.front();
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  CapturedTree captured;
  BuildResult r = CloneTree(original, parent, &position, &rotation, captured);
  ActivateRoots(InstantiateWorld(), r.roots);
  return r.roots.front();
}

namespace detail {

Component* CloneComponent(Component* component, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
  if (!component || !component->IsAlive()) throw std::invalid_argument("Instantiate of a destroyed or null component");
  CapturedTree captured;
  BuildResult r = CloneTree(component->gameObject(), parent, position, rotation, captured);
  // Looked up before activation and held as Ref: hooks run by ActivateRoots may destroy the
  // component, and the function then returns null and not a dangling pointer.
  Ref<Object> counterpart(r.slots[size_t(captured.slotOf.at(component))]);
  ActivateRoots(InstantiateWorld(), r.roots);
  return static_cast<Component*>(counterpart.get());
}

}  // namespace detail

}  // namespace vexo
