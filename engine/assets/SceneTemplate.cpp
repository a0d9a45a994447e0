/*
 * Turns a scene or prefab document into a flat SceneTemplate: an object list in which parents come
 * before their children, and a slot list that references point into. A first pass gives every id
 * of the file a slot; a second builds the objects, tries each field value on a scratch component
 * and rewrites references from file ids to slot numbers. Prefab instances are copied in whole,
 * with their object and slot numbers moved up past what is already there. Problems either throw at
 * the first one or are gathered in the caller's list, and in both cases no template comes out.
 */
#include "engine/assets/SceneTemplate.h"

#include "engine/assets/TemplateWhere.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "engine/assets/Prefab.h"
#include "engine/scene/JsonAssetFile.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {

// The returned pointer is kept in the template's fields, so a type's field list must not change
// once templates have been parsed against it.
const FieldInfo* FindField(const TypeInfo& type, const std::string& name) {
  for (auto& f : type.fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Adds `offset` to every {"ref": n} inside `v` (a prefab's slots moved into a scene).
void ShiftRefs(Json& v, std::int64_t offset) {
  // An object holding a whole-number "ref" is taken as a reference and not searched further;
  // anything else is walked to its leaves. With an offset of 5, {"ref": 2} becomes {"ref": 7}.
  if (v.is_object()) {
    auto it = v.find("ref");
    if (it != v.end() && it->is_number_integer()) {
      *it = it->get<std::int64_t>() + offset;
      return;
    }
    for (auto& [k, x] : v.items()) ShiftRefs(x, offset);
  } else if (v.is_array()) {
    for (auto& x : v) ShiftRefs(x, offset);
  }
}

}  // namespace

SceneTemplate::SceneTemplate(std::string label, std::vector<TemplateObject> objects, std::vector<TemplateSlot> slots)
    : label_(std::move(label)), objects_(std::move(objects)), slots_(std::move(slots)) {
  IndexRoots();
}

// Must run again after objects_ is filled directly, as the parser does. Roots come out in list
// order, and a negative parent is what marks one.
void SceneTemplate::IndexRoots() {
  roots_.clear();
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].parent < 0) roots_.push_back(int(i));
  }
}

// ---- parsing ---------------------------------------------------------------------

class TemplateParser {
 public:
  TemplateParser(std::string label, const ParseOptions& options) : label_(std::move(label)), options_(options) {
    out_ = std::make_shared<SceneTemplate>();
    out_->label_ = label_;
  }

  std::shared_ptr<const SceneTemplate> Run(const Json& doc) {
    try {
      if (!doc.is_object()) return Fail("", "expected a JSON object at the top");
      for (auto& [key, v] : doc.items()) {
        // When errors are collected, an unknown key does not end the parse, so the problems after
        // it are listed in the same run. The format and "objects" checks do end it, since nothing
        // below them could be read.
        if (key != "format" && key != "objects" && key != kGeneratedByKey) Fail("", "unknown key '" + key + "'");
      }
      auto fmt = doc.find("format");
      if (fmt == doc.end() || !fmt->is_string() || fmt->get<std::string>() != kSceneFormat) {
        return Fail("", std::string("expected \"format\": \"") + kSceneFormat + "\"");
      }
      auto objs = doc.find("objects");
      if (objs == doc.end() || !objs->is_array()) return Fail("", "expected an \"objects\" array");
      // All ids must be claimed before any object is parsed: a field of the first object may refer
      // to an id that appears last. It also means that this file's slots come first and those of
      // copied prefabs follow.
      for (auto& o : *objs) CollectIds(o);
      for (auto& o : *objs) ParseObject(o, -1);
    } catch (const StopParsing&) {
    }
    // With collected errors the parse runs to its end on a partly filled template, which is
    // dropped here.
    if (failed_) return nullptr;
    out_->IndexRoots();
    return out_;
  }

 private:
  struct StopParsing {};

  // Reports a problem at `where`; throws unless errors are being collected.
  std::nullptr_t Fail(const std::string& where, const std::string& message) {
    // Returns nullptr so that a caller producing a pointer can report and return in one statement.
    // Callers that go on after it must leave the parser in a state the rest of the parse can work
    // with.
    failed_ = true;
    std::string text = label_ + ": " + (where.empty() ? "" : where + ": ") + message;
    if (!options_.errors) throw SceneError(text);
    options_.errors->push_back(std::move(text));
    return nullptr;
  }

  // Pass 1: every id of this file gets a slot, so that references can point forwards.
  void CollectIds(const Json& o) {
    if (!o.is_object()) return;
    std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "";
    if (o.contains("id")) Claim(o["id"], ObjectWhere(name, IdOf(o)));
    if (auto c = o.find("components"); c != o.end() && c->is_array()) {
      for (auto& comp : *c) {
        if (comp.is_object() && comp.contains("id")) {
          std::string type = comp.contains("type") && comp["type"].is_string() ? comp["type"].get<std::string>() : "?";
          Claim(comp["id"], ObjectWhere(name, IdOf(o)) + ": " + ComponentWhere(type, IdOf(comp)));
        }
      }
    }
    if (auto c = o.find("children"); c != o.end() && c->is_array()) {
      for (auto& child : *c) CollectIds(child);
    }
  }

  // Gives 0 both for a missing id and for one that is not a whole number; the second kind is
  // reported by Claim during the first pass.
  static std::int64_t IdOf(const Json& o) {
    auto it = o.find("id");
    return it != o.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
  }

  void Claim(const Json& id, const std::string& where) {
    if (!id.is_number_integer()) {
      Fail(where, "id must be a whole number");
      return;
    }
    std::int64_t v = id.get<std::int64_t>();
    if (v == 0) {
      // 0 stands for "no id" (an object or component without one).
      Fail(where, "id 0 is not allowed (ids are whole numbers other than 0)");
      return;
    }
    // The slot number is the count of slots so far: ids 10 and 4, in that order, get slots 0 and
    // 1. A duplicate leaves the first claim untouched and adds no slot.
    auto [it, inserted] = idSlot_.emplace(v, int(out_->slots_.size()));
    if (!inserted) {
      Fail(where, "duplicate id " + std::to_string(v) + " (also used by " + idOwner_[v] + ")");
      return;
    }
    idOwner_[v] = where;
    // The slot stays at {-1, -1} until Bind fills it in during the second pass; until then only
    // its number is meaningful.
    out_->slots_.push_back({-1, -1});
  }

  // Points the slot of a file id at what was built for it. `component` is an index into the
  // object's components, -1 for the object itself or -2 for its transform. An id of 0 has no slot
  // and is ignored.
  void Bind(std::int64_t fileId, int object, int component) {
    if (fileId == 0) return;
    auto it = idSlot_.find(fileId);
    if (it == idSlot_.end()) return;
    TemplateSlot& s = out_->slots_[size_t(it->second)];
    if (s.object >= 0) return;  // a duplicate, already reported
    s = {object, component};
  }

  // {"ref": fileId} -> {"ref": slot}; false (with a message) for a dangling id.
  bool RenumberRefs(Json& v, std::string& error) {
    // Rewrites `v` in place, so it must run exactly once on a value: a second run would take slot
    // numbers for file ids. If ids 10 and 4 hold slots 0 and 1, {"ref": 4} becomes {"ref": 1}. The
    // search covers nested objects and arrays and stops at the first bad reference.
    if (v.is_object()) {
      if (v.contains("live")) {
        error = "{\"live\": ...} references exist only in clones";
        return false;
      }
      auto it = v.find("ref");
      if (it != v.end()) {
        if (!it->is_number_integer()) {
          error = "reference id must be a whole number, got " + it->dump();
          return false;
        }
        auto s = idSlot_.find(it->get<std::int64_t>());
        if (s == idSlot_.end()) {
          error = "dangling reference to id " + it->dump() + " (no object or component of this file has it)";
          return false;
        }
        *it = s->second;
        return true;
      }
      for (auto& [k, x] : v.items()) {
        if (!RenumberRefs(x, error)) return false;
      }
    } else if (v.is_array()) {
      for (auto& x : v) {
        if (!RenumberRefs(x, error)) return false;
      }
    }
    return true;
  }

  // A detached instance per type, used only to try field values on.
  Component* Scratch(const TypeInfo& type) {
    // Created on first use and shared by all later checks of the type, so it still holds values
    // from earlier reads and must not be used as a source of defaults. The type needs a create
    // function, which TypeByName has checked.
    auto& slot = scratch_[&type];
    if (!slot) slot = type.create();
    return slot.get();
  }

  // Checks one authored value against the field's codec (assets are loaded here,
  // so a missing asset fails the parse); returns false after reporting.
  bool TryField(const TypeInfo& type, const FieldInfo& field, Json& value, const std::string& where) {
    // References are renumbered before the codec sees the value, and on success `value` is left in
    // the slot form that the template stores.
    std::string error;
    if (!RenumberRefs(value, error)) {
      Fail(where + ": field '" + field.name + "'", error);
      return false;
    }
    try {
      LoadContext ctx;  // references are only checked for shape here; the builder wires them
      // Only whether the read throws matters. The values land on the scratch component, and work
      // the codec put off in `ctx` is dropped with it.
      field.read(*Scratch(type), value, ctx);
    } catch (const std::exception& e) {
      Fail(where + ": field '" + field.name + "'", e.what());
      return false;
    }
    return true;
  }

  // Returns a type that can be created, or null after reporting. A missing "type" is passed in as
  // a JSON null and gets the same message as one that is not a string.
  const TypeInfo* TypeByName(const Json& t, const std::string& where) {
    if (!t.is_string()) {
      Fail(where, "expected a \"type\" name");
      return nullptr;
    }
    const TypeInfo* type = TypeRegistry::Get().Find(t.get<std::string>());
    if (!type) {
      Fail(where, "unknown component type '" + t.get<std::string>() + "'");
      return nullptr;
    }
    if (!type->create) {
      Fail(where, "component type '" + type->name + "' cannot be created (abstract)");
      return nullptr;
    }
    return type;
  }

  // Keys that are absent leave `obj` as it was: the starting placement for a plain object, the
  // prefab root's placement for an instance.
  void ParseTransform(const Json& j, TemplateObject& obj, const std::string& where) {
    if (!j.is_object()) {
      Fail(where + ": transform", "expected an object {position, euler or rotation, scale}");
      return;
    }
    if (j.contains("euler") && j.contains("rotation")) Fail(where + ": transform", "give euler or rotation, not both");
    LoadContext ctx;
    for (auto& [key, v] : j.items()) {
      // The try block is inside the loop so that, when errors are collected, a bad position does
      // not hide a bad scale.
      try {
        if (key == "position") {
          Codec<Vector3>::Read(v, obj.position, ctx);
        } else if (key == "euler") {
          Vector3 e;
          Codec<Vector3>::Read(v, e, ctx);
          // Angles are turned into a quaternion here, so the template has a single form of
          // rotation whichever key was used.
          obj.rotation = Quat::Euler(e.x, e.y, e.z);
        } else if (key == "rotation") {
          Codec<Quaternion>::Read(v, obj.rotation, ctx);
        } else if (key == "scale") {
          Codec<Vector3>::Read(v, obj.scale, ctx);
        } else {
          Fail(where + ": transform", "unknown key '" + key + "' (position, euler, rotation, scale)");
        }
      } catch (const FieldError& e) {
        Fail(where + ": transform: field '" + key + "'", e.what());
      }
    }
  }

  void ParseLayer(const Json& v, TemplateObject& obj, const std::string& where) {
    if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      // The range is checked on the 64-bit number, before it is narrowed to int; -1 and 32 are
      // both refused.
      if (n < 0 || n > 31) {
        Fail(where + ": field 'layer'", "layer must be 0..31, got " + std::to_string(n));
      } else {
        obj.layer = int(n);
      }
    } else if (v.is_string()) {
      int n = LayerMask::NameToLayer(v.get<std::string>());
      if (n < 0) {
        Fail(where + ": field 'layer'", "unknown layer '" + v.get<std::string>() + "'");
      } else {
        obj.layer = n;
      }
    } else {
      Fail(where + ": field 'layer'", "expected a layer name or number, got " + codec_detail::TypeName(v));
    }
  }

  // The parts every object has (name, tag, layer, active, transform); prefab
  // instances use them as overrides of the prefab's root.
  void ParseCommon(const Json& j, TemplateObject& obj, const std::string& where) {
    // Each key writes its part only when present and well formed. Using this for overrides depends
    // on that: parts not named keep what `obj` already holds.
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string()) {
        obj.name = it->get<std::string>();
      } else {
        Fail(where + ": field 'name'", "expected a string");
      }
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string()) {
        obj.tag = it->get<std::string>();
      } else {
        Fail(where + ": field 'tag'", "expected a string");
      }
    }
    if (auto it = j.find("layer"); it != j.end()) ParseLayer(*it, obj, where);
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean()) {
        obj.active = it->get<bool>();
      } else {
        Fail(where + ": field 'active'", "expected true or false, got " + codec_detail::TypeName(*it));
      }
    }
    if (auto it = j.find("transform"); it != j.end()) ParseTransform(*it, obj, where);
  }

  void ParseComponents(const Json& list, int objectIndex, const std::string& where) {
    if (!list.is_array()) {
      Fail(where, "\"components\" must be an array");
      return;
    }
    for (size_t n = 0; n < list.size(); ++n) {
      const Json& cj = list[n];
      // A component is named by its position, counted from 1, until its type name is known to be a
      // string.
      std::string cwhere = where + ": component #" + std::to_string(n + 1);
      if (!cj.is_object()) {
        Fail(cwhere, "expected an object {type, id, enabled, fields}");
        continue;
      }
      std::int64_t id = IdOf(cj);
      if (cj.contains("type") && cj["type"].is_string()) cwhere = where + ": " + ComponentWhere(cj["type"].get<std::string>(), id);
      for (auto& [key, v] : cj.items()) {
        if (key != "type" && key != "id" && key != "enabled" && key != "fields") Fail(cwhere, "unknown key '" + key + "'");
      }
      const TypeInfo* type = TypeByName(cj.contains("type") ? cj["type"] : Json(), cwhere);
      if (!type) continue;
      TemplateComponent comp;
      comp.type = type;
      comp.fileId = id;
      if (auto it = cj.find("enabled"); it != cj.end()) {
        if (!it->is_boolean()) {
          Fail(cwhere + ": field 'enabled'", "expected true or false");
        } else if (!dynamic_cast<Behaviour*>(Scratch(*type))) {
          Fail(cwhere + ": field 'enabled'", "'" + type->name + "' is not a behaviour and cannot be disabled");
        } else {
          comp.enabled = it->get<bool>() ? 1 : 0;
        }
      }
      if (auto it = cj.find("fields"); it != cj.end()) {
        if (!it->is_object()) {
          Fail(cwhere, "\"fields\" must be an object");
        } else {
          for (auto& [key, v] : it->items()) {
            const FieldInfo* f = FindField(*type, key);
            if (!f) {
              Fail(cwhere + ": field '" + key + "'", "unknown field of '" + type->name + "'");
              continue;
            }
            // The document is const and TryField rewrites references in place, so it works on a
            // copy, which then moves into the template.
            Json value = v;
            if (TryField(*type, *f, value, cwhere)) comp.fields.push_back({f, std::move(value)});
          }
        }
      }
      TemplateObject& obj = out_->objects_[size_t(objectIndex)];
      if (type->isTransform) {
        if (obj.transformType || !obj.transformFields.empty()) {
          Fail(cwhere, "an object has one transform");
          continue;
        }
        // A null transformType stands for the plain Transform; only derived transform types are
        // stored. ApplyOverrides turns the null back into Transform when it compares types.
        obj.transformType = type == &TypeOf<Transform>() ? nullptr : type;
        obj.transformFields = std::move(comp.fields);
        Bind(id, objectIndex, -2);
        continue;
      }
      obj.components.push_back(std::move(comp));
      // Bound after the push, so the index is the last one. On a prefab instance with three
      // components, the first one added here gets index 3, and the prefab's own slots keep
      // pointing at 0 to 2.
      Bind(id, objectIndex, int(obj.components.size()) - 1);
    }
  }

  void ParseChildren(const Json& list, int objectIndex, const std::string& where) {
    if (!list.is_array()) {
      Fail(where, "\"children\" must be an array");
      return;
    }
    for (auto& child : list) ParseObject(child, objectIndex);
  }

  // Adds the object before its children, depth first, so a parent's index is lower than its
  // children's. A root with children A and B, where A has a child C, gives the order root, A, C, B
  // with parents -1, 0, 1, 0.
  void ParseObject(const Json& j, int parent) {
    if (!j.is_object()) {
      Fail(parent < 0 ? "objects" : ObjectWhere(out_->objects_[size_t(parent)].name, 0) + ": children",
           "expected an object, got " + codec_detail::TypeName(j));
      return;
    }
    std::int64_t id = IdOf(j);
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    if (j.contains("prefab")) {
      ParsePrefabInstance(j, parent, id, name);
      return;
    }
    std::string where = ObjectWhere(name.empty() ? "GameObject" : name, id);
    for (auto& [key, v] : j.items()) {
      if (key != "id" && key != "name" && key != "tag" && key != "layer" && key != "active" && key != "transform" &&
          key != "components" && key != "children") {
        Fail(where, "unknown key '" + key + "'");
      }
    }
    TemplateObject obj;
    obj.name = "GameObject";
    obj.fileId = id;
    obj.parent = parent;
    obj.source = label_;
    ParseCommon(j, obj, where);
    // The object is passed on by index, not by reference: parsing children appends to the same
    // vector, which may move its elements.
    int index = int(out_->objects_.size());
    out_->objects_.push_back(std::move(obj));
    Bind(id, index, -1);
    if (auto it = j.find("components"); it != j.end()) ParseComponents(*it, index, where);
    if (auto it = j.find("children"); it != j.end()) ParseChildren(*it, index, where);
  }

  void ParsePrefabInstance(const Json& j, int parent, std::int64_t id, const std::string& name) {
    std::string where = ObjectWhere(name.empty() ? "prefab instance" : name, id);
    for (auto& [key, v] : j.items()) {
      if (key != "id" && key != "name" && key != "tag" && key != "layer" && key != "active" && key != "transform" &&
          key != "prefab" && key != "overrides" && key != "components" && key != "children") {
        Fail(where, "unknown key '" + key + "'");
      }
    }
    const Json& pj = j["prefab"];
    if (!pj.is_string()) {
      Fail(where + ": field 'prefab'", "expected a prefab path");
      return;
    }
    std::shared_ptr<const Prefab> prefab;
    try {
      // The prefab is parsed on its own, so a broken one shows up here as a single problem at the
      // instance, whatever the error mode of this parse.
      prefab = Prefab::Load(pj.get<std::string>());
    } catch (const std::exception& e) {
      Fail(where + ": field 'prefab'", e.what());
      return;
    }
    const SceneTemplate& pt = prefab->sceneTemplate();
    // Both bases are taken before anything is appended. With base 4, prefab parents -1, 0, 1
    // become the instance's parent, 4 and 5.
    const int base = int(out_->objects_.size());
    const int slotBase = int(out_->slots_.size());
    for (const TemplateObject& po : pt.objects()) {
      // The loaded prefab may be shared, so its objects are copied and the references are shifted
      // in the copy. The copy keeps the prefab's source label.
      TemplateObject copy = po;
      copy.parent = po.parent < 0 ? parent : po.parent + base;
      if (slotBase != 0) {
        for (auto& f : copy.transformFields) ShiftRefs(f.value, slotBase);
        for (auto& c : copy.components) {
          for (auto& f : c.fields) ShiftRefs(f.value, slotBase);
        }
      }
      out_->objects_.push_back(std::move(copy));
    }
    // The prefab's slot n becomes slot slotBase + n, matching the shift applied to its references.
    // Component indexes are relative to their object and stay the same.
    for (const TemplateSlot& s : pt.slots()) out_->slots_.push_back({s.object + base, s.component});
    const int root = base + pt.roots().front();
    {
      // A prefab instance keeps no file id of the prefab itself: only the
      // instance's own id (given in this file) names its root here.
      TemplateObject& r = out_->objects_[size_t(root)];
      r.fileId = id;
      // Starts from the prefab root's values, so whatever the instance leaves out is inherited. A
      // given position, rotation or scale replaces the prefab's and is not combined with it.
      TemplateObject overrides = r;
      ParseCommon(j, overrides, where);
      TemplateObject& rr = out_->objects_[size_t(root)];
      rr.name = overrides.name;
      rr.tag = overrides.tag;
      rr.layer = overrides.layer;
      rr.active = overrides.active;
      rr.position = overrides.position;
      rr.rotation = overrides.rotation;
      rr.scale = overrides.scale;
    }
    Bind(id, root, -1);
    // Overrides go first, while the root holds only the prefab's components; a component added by
    // the instance is therefore never the target. The object range also ends at the prefab's last
    // object, ahead of any added children.
    if (auto it = j.find("overrides"); it != j.end()) ApplyOverrides(*it, base, int(pt.objects().size()), root, where);
    if (auto it = j.find("components"); it != j.end()) ParseComponents(*it, root, where);
    if (auto it = j.find("children"); it != j.end()) ParseChildren(*it, root, where);
  }

  // {"TypeName": {field: value}}: the instance's first component of that type
  // (the root's if it has one, else the first in the prefab's order).
  // {"TypeName@Child": {...}}: that type on the first object named Child.
  void ApplyOverrides(const Json& ov, int base, int count, int root, const std::string& where) {
    if (!ov.is_object()) {
      Fail(where + ": overrides", "expected {\"TypeName\": {field: value}}");
      return;
    }
    for (auto& [overrideKey, fields] : ov.items()) {
      std::string typeName = overrideKey, objectName;
      // "Light@Bulb" splits into type "Light" and object "Bulb". With nothing after the @, the key
      // acts like a plain type name.
      if (auto at = overrideKey.find('@'); at != std::string::npos) {
        typeName = overrideKey.substr(0, at);
        objectName = overrideKey.substr(at + 1);
      }
      std::string owhere = where + ": overrides: " + ComponentWhere(typeName, 0);
      int first = root, searchEnd = base + count;
      if (!objectName.empty()) {
        int named = -1;
        for (int i = base; i < base + count && named < 0; ++i) {
          // The instance's own "name" has already been applied, so the root is found under its new
          // name, not the one in the prefab file.
          if (out_->objects_[size_t(i)].name == objectName) named = i;
        }
        if (named < 0) {
          Fail(where + ": overrides: " + overrideKey, "the prefab has no object named '" + objectName + "'");
          continue;
        }
        first = named;
        searchEnd = base;  // only that object
      }
      const TypeInfo* type = TypeByName(Json(typeName), owhere);
      if (!type) continue;
      if (!fields.is_object()) {
        Fail(owhere, "expected {field: value}");
        continue;
      }
      TemplateComponent* target = nullptr;
      std::vector<TemplateField>* targetFields = nullptr;
      // Matches the exact type, not types derived from it. For a transform only targetFields is
      // set; `target` stays null because there is no component entry that could carry an enabled
      // flag.
      auto matches = [&](int i) {
        TemplateObject& o = out_->objects_[size_t(i)];
        if (type->isTransform) {
          const TypeInfo* have = o.transformType ? o.transformType : &TypeOf<Transform>();
          if (have == type) targetFields = &o.transformFields;
          return targetFields != nullptr;
        }
        for (auto& c : o.components) {
          if (c.type == type) {
            target = &c;
            targetFields = &c.fields;
            return true;
          }
        }
        return false;
      };
      // The root, or the named object, is tried first. For a named object searchEnd equals base,
      // so the loop below does not run and a miss is an error.
      if (!matches(first)) {
        for (int i = base; i < searchEnd && !targetFields; ++i) {
          if (i != first) matches(i);
        }
      }
      if (!targetFields) {
        Fail(owhere, "the prefab has no '" + typeName + "' component");
        continue;
      }
      for (auto& [key, v] : fields.items()) {
        const FieldInfo* f = FindField(*type, key);
        if (!f) {
          // Reached only when the type has no field called "enabled"; such a field would be set
          // like any other, and the flag left alone.
          if (key == "enabled" && target) {
            if (!v.is_boolean() || !dynamic_cast<Behaviour*>(Scratch(*type))) {
              Fail(owhere + ": field 'enabled'", "expected true or false on a behaviour");
            } else {
              target->enabled = v.get<bool>() ? 1 : 0;
            }
            continue;
          }
          Fail(owhere + ": field '" + key + "'", "unknown field of '" + type->name + "'");
          continue;
        }
        // A reference in an override uses ids of this file, not of the prefab. It needs no shift,
        // because it is renumbered after the prefab's values were moved.
        Json value = v;
        if (!TryField(*type, *f, value, owhere)) continue;
        bool replaced = false;
        // An existing value is replaced where it stands, otherwise the field is appended, so an
        // override does not add a second entry for a field the prefab already sets.
        for (auto& tf : *targetFields) {
          if (tf.field == f) {
            tf.value = value;
            replaced = true;
          }
        }
        if (!replaced) targetFields->push_back({f, std::move(value)});
      }
    }
  }

  std::string label_;
  ParseOptions options_;
  std::shared_ptr<SceneTemplate> out_;
  bool failed_ = false;
  // From file id to index in the template's slots; holds only ids written in this file.
  std::unordered_map<std::int64_t, int> idSlot_;
  // Where each id was first claimed, for the message about a duplicate.
  std::unordered_map<std::int64_t, std::string> idOwner_;
  std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> scratch_;
};

std::shared_ptr<const SceneTemplate> SceneTemplate::Parse(const Json& doc, const std::string& label,
                                                          const ParseOptions& options) {
  // Each document gets a fresh parser, since ids, slots and the failure flag belong to one parse.
  return TemplateParser(label, options).Run(doc);
}

std::shared_ptr<const SceneTemplate> SceneTemplate::ParseFile(const std::filesystem::path& file,
                                                              const std::string& label, const ParseOptions& options) {
  std::string error;
  std::optional<Json> doc = TryReadJsonFile(file, label, error);
  if (doc) return Parse(*doc, label, options);
  // A file that cannot be read as JSON follows the same rule as a parse problem: thrown without an
  // error list, otherwise added to it with null returned.
  if (!options.errors) throw SceneError(error);
  options.errors->push_back(error);
  return nullptr;
}

}  // namespace vexo
