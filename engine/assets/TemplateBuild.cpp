// Building live objects from a parsed scene or prefab template: objects and
// components first, then fields and references, then activation.
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "engine/assets/Prefab.h"
#include "engine/assets/SceneTemplate.h"
#include "engine/assets/TemplateWhere.h"
#include "engine/scene/World.h"

namespace vexo {

// ---- building --------------------------------------------------------------------

namespace {
// Which field a pending reference assignment came from, for messages.
struct DeferredOrigin {
  // Exclusive upper bound: entries from the previous origin's end up to this one belong to this
  // field. If one field defers two assignments and the next defers one, their ends are 2 and 3, so
  // entry 2 belongs to the second field.
  size_t end;  // ctx.deferred.size() after the field was read
  int object;
  int component;  // -2: transform
  const FieldInfo* field;
};
}  // namespace

// Works in three passes inside one try block: create objects and read fields, fill the slot table,
// then run the deferred assignments. References may point forward to objects not made yet, which
// is why they wait for the last pass.
BuildResult BuildTemplate(World& world, const SceneTemplate& tmpl, const BuildOptions& options) {
  const auto& objects = tmpl.objects();
  if (options.parent && !options.parent->IsAlive()) throw std::invalid_argument("Instantiate under a destroyed parent");
  Scene* scene = options.scene;
  // An explicit scene wins, then the scene of the given parent, and the world's active scene is
  // the last resort.
  if (!scene) scene = options.parent ? options.parent->gameObject()->scene() : world.activeScene();

  BuildResult result;
  std::vector<GameObject*> made(objects.size(), nullptr);
  // Start of each object's run in the flat components list. Objects with 2, 0 and 3 components get
  // bases 0, 2 and 2, so component 1 of the third object is components[3].
  std::vector<size_t> componentBase(objects.size() + 1, 0);
  std::vector<Component*> components;
  std::vector<DeferredOrigin> origins;
  LoadContext ctx;
  // Captures result by reference because its slots are still empty here. Ids resolve to null until
  // the second pass has filled the table.
  ctx.resolveId = [&result](std::int64_t id) -> Object* {
    return id >= 0 && size_t(id) < result.slots.size() ? result.slots[size_t(id)] : nullptr;
  };
  ctx.resolveLive = options.resolveLive;

  // A cursor over the work in progress. It is declared outside the try block so that the catch
  // block can say which object, component and field failed.
  int atObject = -1, atComponent = -1;
  bool inDeferred = false;
  const FieldInfo* atField = nullptr;
  world.SuspendActivation();
  try {
    for (size_t i = 0; i < objects.size(); ++i) {
      const TemplateObject& to = objects[i];
      atObject = int(i);
      atComponent = -1;
      atField = nullptr;
      GameObject* go = world.CreateGameObject(to.name, scene);
      made[i] = go;
      if (to.parent < 0 && options.rootNameSuffix) go->SetName(to.name + options.rootNameSuffix);
      if (to.tag != "Untagged") go->SetTag(to.tag);
      if (to.layer != 0) go->SetLayer(to.layer);
      if (!to.active) go->SetActive(false);
      // A derived transform has to be in place before parenting and placement, since everything
      // below writes through tr.
      Transform* tr = to.transformType ? go->ReplaceTransform(*to.transformType) : go->transform();
      if (to.parent >= 0) {
        // The parent was made in an earlier turn of this loop, because parents precede their
        // children in the template.
        tr->SetParent(made[size_t(to.parent)]->transform(), false);
      } else if (options.parent) {
        tr->SetParent(options.parent, false);
      }
      tr->SetLocalPosition(to.position);
      tr->SetLocalRotation(to.rotation);
      tr->SetLocalScale(to.scale);
      atComponent = -2;
      for (auto& f : to.transformFields) {
        atField = f.field;
        f.field->read(*tr, f.value, ctx);
        // Only a field that added deferred work gets an origin, so the ends strictly increase.
        if (ctx.deferred.size() > (origins.empty() ? 0 : origins.back().end)) {
          origins.push_back({ctx.deferred.size(), int(i), -2, f.field});
        }
      }
      componentBase[i] = components.size();
      for (size_t k = 0; k < to.components.size(); ++k) {
        const TemplateComponent& tc = to.components[k];
        atComponent = int(k);
        atField = nullptr;
        Component* c = go->AddComponent(*tc.type);
        components.push_back(c);
        // The cast is unchecked and relies on the template setting enabled for behaviours only; -1
        // skips it.
        if (tc.enabled >= 0) static_cast<Behaviour*>(c)->SetEnabledSilently(tc.enabled == 1);
        for (auto& f : tc.fields) {
          atField = f.field;
          f.field->read(*c, f.value, ctx);
          if (ctx.deferred.size() > (origins.empty() ? 0 : origins.back().end)) {
            origins.push_back({ctx.deferred.size(), int(i), int(k), f.field});
          }
        }
      }
      if (to.parent < 0) {
        result.roots.push_back(go);
        // World placement comes after parenting and the local values, so it overrides them.
        // Children are attached in later turns with their own local placement and so follow the
        // root.
        if (options.position) tr->SetPosition(*options.position);
        if (options.rotation) tr->SetRotation(*options.rotation);
      }
    }
    componentBase[objects.size()] = components.size();

    const auto& slots = tmpl.slots();
    result.slots.resize(slots.size());
    for (size_t s = 0; s < slots.size(); ++s) {
      const TemplateSlot& slot = slots[s];
      if (slot.object < 0 || size_t(slot.object) >= made.size()) {
        throw SceneError(tmpl.label() + ": id slot " + std::to_string(s) + " belongs to no object");
      }
      GameObject* go = made[size_t(slot.object)];
      if (slot.component == -1) {
        result.slots[s] = go;
      } else if (slot.component == -2) {
        result.slots[s] = go->transform();
      } else {
        result.slots[s] = components[componentBase[size_t(slot.object)] + size_t(slot.component)];
      }
    }

    // Every slot now holds its object, so deferred references can resolve.
    inDeferred = true;
    size_t origin = 0;
    // Both lists are in reading order, so origin only moves forward. With ends 2 and 3, entries 0
    // and 1 report the first field, and entry 2 advances to the second.
    for (size_t d = 0; d < ctx.deferred.size(); ++d) {
      while (origin < origins.size() && origins[origin].end <= d) ++origin;
      if (origin < origins.size()) {
        atObject = origins[origin].object;
        atComponent = origins[origin].component;
        atField = origins[origin].field;
      }
      ctx.deferred[d]();
    }
  } catch (const std::exception& e) {
    // Nothing has been awoken yet, so destroying runs no hooks.
    // Parents come first, so each root takes its subtree along; anything left
    // over (made but not yet attached) goes on its own.
    std::vector<Ref<GameObject>> undo;
    // Ref handles are taken for all objects before the first is destroyed. Children that went with
    // their root then read back as null and are skipped.
    for (GameObject* go : made) {
      if (go) undo.emplace_back(go);
    }
    for (auto& ref : undo) {
      if (GameObject* go = ref.get()) world.DestroyImmediate(go);
    }
    // Resumed only once the partial tree is gone; the success path has its own matching call.
    world.ResumeActivation();
    std::string where;
    if (atObject >= 0) {
      const TemplateObject& to = objects[size_t(atObject)];
      where = ObjectWhere(to.name, to.fileId);
      // The source is added only when the object came from another file, such as a prefab used
      // inside a scene.
      if (to.source != tmpl.label() && !to.source.empty()) where += " (from " + to.source + ")";
      if (atComponent == -2) {
        where += ": transform";
      } else if (atComponent >= 0) {
        const TemplateComponent& tc = to.components[size_t(atComponent)];
        where += ": " + ComponentWhere(tc.type->name, tc.fileId);
      }
      if (atField) where += ": field '" + atField->name + "'";
      where += ": ";
    }
    std::string message = e.what();
    if (inDeferred) {
      // The codec names the renumbered slot; name the file's object instead.
      const std::string key = "{\"ref\":";
      // For {"ref":12} the key is 7 characters long, so the text between it and the closing brace
      // is "12". The whole span, brace included, is replaced by the target's name.
      size_t p = message.find(key);
      size_t q = p == std::string::npos ? p : message.find('}', p);
      if (q != std::string::npos) {
        // Text that is not a number makes stoul throw, and the message then stays as the codec
        // wrote it.
        try {
          size_t slot = std::stoul(message.substr(p + key.size(), q - p - key.size()));
          if (slot < tmpl.slots().size()) {
            const TemplateSlot& ts = tmpl.slots()[slot];
            const TemplateObject& target = objects[size_t(ts.object)];
            std::string what = ObjectWhere(target.name, target.fileId);
            if (ts.component >= 0) what += " " + ComponentWhere(target.components[size_t(ts.component)].type->name, 0);
            message.replace(p, q - p + 1, what);
          }
        } catch (const std::exception&) {
        }
      }
    }
    throw SceneError(tmpl.label() + ": " + where + message);
  }
  // Activation must be resumed before the new roots are activated, and it is resumed even when the
  // caller defers that step.
  world.ResumeActivation();
  if (!options.deferActivation) ActivateRoots(world, result.roots);
  return result;
}

// Hooks run by one root may destroy another root in the list. Holding Refs rather than raw
// pointers lets such a root be skipped.
void ActivateRoots(World& world, const std::vector<GameObject*>& roots) {
  std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs) {
    if (GameObject* go = r.get()) world.ActivateTree(go);
  }
}

}  // namespace vexo
