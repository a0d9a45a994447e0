/*
 * Maps named JSON fields to C++ members and back. A type's Reflect fills a FieldTable whose
 * entries hold type-erased read and write functions, and these hand the value to the Codec chosen
 * by its type. ReadRecord and WriteRecord use the table for a whole record, and since a record has
 * a Codec too, tables nest. RegisterComponent wraps the entries into the component's TypeInfo.
 * Object references are only checked at first and assigned through LoadContext::deferred, so
 * whoever reads with a context must run that list afterwards. Bad input throws FieldError.
 */
#pragma once
// Authored fields of components and data records, read from and written to
// the JSON of scenes, prefabs and data assets. The same tables clone live
// objects, so a field that is authored is also copied by Instantiate.
//
//   class Spinner : public Behaviour {
//    public:
//     static void Reflect(FieldTable<Spinner>& t) {
//       t.Field("speed", &Spinner::speed).Field("target", &Spinner::target);
//     }
//     float speed = 90;          // authored
//     Ref<Transform> target;     // authored: {"ref": id}
//   };
//   RegisterComponent<Spinner>("Spinner");   // once, in the module's Register...Types()
//
// A type that derives from another reflected type calls t.Base<Parent>() first.
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/JsonAssetFile.h"
#include "engine/scene/Layers.h"

namespace vexo {

using Json = nlohmann::json;

// A field that cannot be read; the loader adds file, object and field to the message.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared by all reads of one load. The queued lambdas keep a pointer to this context, so it must
// stay at the same address until deferred has run.
struct LoadContext {
  // {"ref": id} inside the file (or the tree being cloned); null when unknown.
  std::function<Object*(std::int64_t id)> resolveId;
  // {"live": instanceId}: an object outside the cloned tree; null when gone.
  std::function<Object*(std::uint64_t instanceId)> resolveLive;
  // Reference assignments, run once every object of the file exists.
  std::vector<std::function<void()>> deferred;
  // Only check (validation): do not load assets.
  bool dryRun = false;
};

struct SaveContext {
  // Id of an object inside the tree being written; nullopt writes a live reference.
  std::function<std::optional<std::int64_t>(const Object*)> idOf;
};

// Left undefined, so reflecting a member whose type has no specialization fails to compile. The
// second parameter is there for enable_if, which lets one specialization cover a whole family such
// as the enums.
template <typename T, typename = void>
struct Codec;

// Names should be unique within a table: ReadRecord uses the first entry with a name, while
// WriteRecord lets a later entry overwrite an earlier one under the same key.
template <typename T>
class FieldTable {
 public:
  struct Entry {
    std::string name;
    std::function<void(T&, const Json&, LoadContext&)> read;
    std::function<Json(const T&, SaveContext&)> write;
  };

  // C is deduced from the member pointer and may be a base of T, because &Child::x has the type of
  // the class that declares x. The lambdas capture only the pointer to member, so one table serves
  // all instances.
  template <typename M, typename C>
  FieldTable& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field of an unrelated type");
    entries.push_back({name,
                       [member](T& o, const Json& j, LoadContext& ctx) { Codec<M>::Read(j, o.*member, ctx); },
                       [member](const T& o, SaveContext& ctx) { return Codec<M>::Write(o.*member, ctx); }});
    return *this;
  }

  // A field reached through accessors (for state that needs a setter call).
  template <typename V>
  FieldTable& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
    entries.push_back({name,
                       [set](T& o, const Json& j, LoadContext& ctx) {
                         // The value is complete before the setter is called, so a FieldError from
                         // the codec leaves the object as it was.
                         V v{};
                         Codec<V>::Read(j, v, ctx);
                         set(o, std::move(v));
                       },
                       [get](const T& o, SaveContext& ctx) { return Codec<V>::Write(get(o), ctx); }});
    return *this;
  }

  // Lets the parent fill a table of its own, then wraps each entry to take a T, which converts to
  // B implicitly. The functions are copied into the wrappers because the parent's table is gone on
  // return.
  template <typename B>
  FieldTable& Base() {
    static_assert(std::is_base_of_v<B, T>);
    FieldTable<B> base;
    B::Reflect(base);
    for (auto& e : base.entries) {
      entries.push_back({e.name, [r = e.read](T& o, const Json& j, LoadContext& ctx) { r(o, j, ctx); },
                         [w = e.write](const T& o, SaveContext& ctx) { return w(o, ctx); }});
    }
    return *this;
  }

  const Entry* FindEntry(const std::string& name) const {
    for (auto& e : entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  std::vector<Entry> entries;
};

// A type that only inherits a non-template Reflect does not match, because that function takes the
// parent's table type. It needs its own Reflect that calls Base, or it is registered without
// fields.
template <typename T>
concept Reflected = requires(FieldTable<T>& t) { T::Reflect(t); };

template <typename T>
const FieldTable<T>& FieldsOf() {
  static const FieldTable<T> table = [] {
    FieldTable<T> t;
    T::Reflect(t);
    return t;
  }();
  return table;
}

// Names a component type for scene files and fills its field table.
template <typename T>
TypeInfo& RegisterComponent(const std::string& name, int executionOrder = 0) {
  TypeInfo& info = TypeOf<T>();
  info.name = name;
  info.executionOrder = executionOrder;
  // Cleared so that registering the type again replaces its fields instead of doubling them.
  info.fields.clear();
  if constexpr (Reflected<T>) {
    for (auto& e : FieldsOf<T>().entries) {
      // The casts inside are unchecked: these functions may only be given a component that really
      // is a T.
      info.fields.push_back(FieldInfo{
          e.name,
          [r = e.read](Component& c, const Json& j, LoadContext& ctx) { r(static_cast<T&>(c), j, ctx); },
          [w = e.write](const Component& c, SaveContext& ctx) { return w(static_cast<const T&>(c), ctx); }});
    }
  }
  TypeRegistry::Get().Add(&info);
  return info;
}

// Reads a whole record from a JSON object: unknown fields are errors,
// missing ones keep their defaults.
template <typename T>
void ReadRecord(const Json& j, T& out, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected an object");
  const auto& table = FieldsOf<T>();
  // nlohmann::json keeps object keys sorted, so fields are read in key order, not in file or table
  // order. A property setter can't count on a field declared before it being set already.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto* e = table.FindEntry(it.key());
    if (!e) throw FieldError("unknown field '" + it.key() + "'");
    // Each level puts its own key in front of the message. A bad third element in a vector of
    // Vector3 named path gives "path: [2]: expected an array of 3 numbers".
    try {
      e->read(out, it.value(), ctx);
    } catch (const FieldError& err) {
      throw FieldError(it.key() + ": " + err.what());
    }
  }
}

template <typename T>
Json WriteRecord(const T& value, SaveContext& ctx) {
  Json j = Json::object();
  for (auto& e : FieldsOf<T>().entries) j[e.name] = e.write(value, ctx);
  return j;
}

// Loads a data asset of a reflected type from "<path>.json":
// { "format": "vexo-asset/1", "type": "Name", "fields": { ... } }.
template <typename T>
std::shared_ptr<const T> LoadDataAsset(const std::string& path) {
  const Json j = ReadJsonAsset(path);
  auto made = std::make_shared<T>();
  LoadContext ctx;
  try {
    // A file without "fields" is taken as the record itself. The format and type tags are removed
    // from a copy, as ReadRecord would refuse them as unknown fields.
    const Json& fields = j.contains("fields") ? j["fields"] : j;
    Json copy = fields;
    copy.erase("format");
    copy.erase("type");
    ReadRecord(copy, *made, ctx);
    // Runs after the record is filled and while made and ctx are both still alive, since the
    // queued lambdas point into them.
    for (auto& fn : ctx.deferred) fn();
  } catch (const FieldError& e) {
    throw AssetError(AssetFileMessage(JsonAssetLabel(path), "", e.what()));
  }
  return made;
}

template <typename T>
void RegisterDataAsset() {
  AssetDatabase::RegisterLoader<T>([](const std::string& path) { return LoadDataAsset<T>(path); });
}

// ---- enums -------------------------------------------------------------------
// Give an enum names with VEXO_ENUM(Type, {Type::A, "A"}, {Type::B, "B"}) at
// namespace scope next to the enum.
#define VEXO_ENUM(Type, ...)                                                  \
  inline std::span<const std::pair<Type, const char*>> EnumTable(Type*) {     \
    static const std::pair<Type, const char*> values[] = {__VA_ARGS__};       \
    return values;                                                            \
  }

// The null pointer only carries the type: argument-dependent lookup uses it to find EnumTable in
// the enum's namespace, which is why the macro belongs next to the enum.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumTable(static_cast<E*>(nullptr)); };

// Returns an empty string for a value with no name, which tells the enum codec to write a number.
// If two names share a value, the first in the table wins.
template <typename E>
const char* EnumName(E value) {
  for (auto& [v, n] : EnumTable(static_cast<E*>(nullptr))) {
    if (v == value) return n;
  }
  return "";
}

// ---- codecs ------------------------------------------------------------------

namespace codec_detail {
std::string TypeName(const Json& j);
float ReadFloat(const Json& j);
std::int64_t ReadInt(const Json& j);
// isNull tells Codec<Ref<X>> to clear the field; when it stays false, a null result is reported as
// an error.
Object* ReadRefTarget(const Json& j, LoadContext& ctx, bool& isNull);
Json WriteRefTarget(const Object* target, SaveContext& ctx);
GameObject* AsGameObject(Object* o);
}  // namespace codec_detail

template <>
struct Codec<bool> {
  static void Read(const Json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) throw FieldError("expected true or false, got " + codec_detail::TypeName(j));
    v = j.get<bool>();
  }
  static Json Write(const bool& v, SaveContext&) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, LoadContext&) { v = T(codec_detail::ReadInt(j)); }
  static Json Write(const T& v, SaveContext&) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, LoadContext&) { v = T(codec_detail::ReadFloat(j)); }
  static Json Write(const T& v, SaveContext&) { return v; }
};

template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) throw FieldError("expected a string, got " + codec_detail::TypeName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, SaveContext&) { return v; }
};

template <int N>
struct VecCodec {
  template <typename V>
  static void Read(const Json& j, V& v, LoadContext&) {
    // The length must match exactly. Numbers are stored as they are read, so a bad third one
    // throws after the first two have already changed.
    if (!j.is_array() || j.size() != size_t(N)) {
      throw FieldError("expected an array of " + std::to_string(N) + " numbers");
    }
    for (int i = 0; i < N; ++i) v[i] = codec_detail::ReadFloat(j[size_t(i)]);
  }
  template <typename V>
  static Json Write(const V& v, SaveContext&) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};
template <>
struct Codec<Vector2> : VecCodec<2> {};
template <>
struct Codec<Vector3> : VecCodec<3> {};
template <>
struct Codec<Vector4> : VecCodec<4> {};

// Rotations are authored as Euler angles in degrees; written as x, y, z, w so
// that a clone is exact.
template <>
struct Codec<Quaternion> {
  static void Read(const Json& j, Quaternion& q, LoadContext& ctx);
  static Json Write(const Quaternion& q, SaveContext& ctx);
};

template <>
struct Codec<Color> {
  static void Read(const Json& j, Color& c, LoadContext& ctx);
  static Json Write(const Color& c, SaveContext& ctx);
};

template <>
struct Codec<LayerMask> {
  static void Read(const Json& j, LayerMask& m, LoadContext& ctx);
  static Json Write(const LayerMask& m, SaveContext& ctx);
};

template <>
struct Codec<AnimationCurve> {
  static void Read(const Json& j, AnimationCurve& c, LoadContext& ctx);
  static Json Write(const AnimationCurve& c, SaveContext& ctx);
};

template <>
struct Codec<Gradient> {
  static void Read(const Json& j, Gradient& g, LoadContext& ctx);
  static Json Write(const Gradient& g, SaveContext& ctx);
};

template <typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, LoadContext&) {
    // Integers are accepted even for a named enum, because Write falls back to a number for a
    // value that has no name.
    if (j.is_number_integer()) {
      v = E(j.get<std::int64_t>());
      return;
    }
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        for (auto& [value, name] : EnumTable(static_cast<E*>(nullptr))) {
          if (j.get<std::string>() == name) {
            v = value;
            return;
          }
        }
        throw FieldError("unknown value '" + j.get<std::string>() + "'");
      }
    }
    throw FieldError("expected an enum name, got " + codec_detail::TypeName(j));
  }
  static Json Write(const E& v, SaveContext&) {
    if constexpr (NamedEnum<E>) {
      const char* n = EnumName(v);
      if (*n) return n;
    }
    return std::int64_t(v);
  }
};

template <typename X>
struct Codec<std::vector<X>> {
  static void Read(const Json& j, std::vector<X>& v, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected an array, got " + codec_detail::TypeName(j));
    // Clearing first makes every element start from its defaults instead of keeping old values.
    // The vector then gets its final size before any element is read, because Codec<Ref<X>> keeps
    // the address of the element it will fill later, and growing could move it.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<X>::Read(j[i], v[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json Write(const std::vector<X>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (auto& x : v) a.push_back(Codec<X>::Write(x, ctx));
    return a;
  }
};

// std::vector<bool> has no addressable elements.
template <>
struct Codec<std::vector<bool>> {
  static void Read(const Json& j, std::vector<bool>& v, LoadContext& ctx);
  static Json Write(const std::vector<bool>& v, SaveContext& ctx);
};

template <typename X, size_t N>
struct Codec<std::array<X, N>> {
  static void Read(const Json& j, std::array<X, N>& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) throw FieldError("expected an array of " + std::to_string(N) + " items");
    for (size_t i = 0; i < N; ++i) Codec<X>::Read(j[i], v[i], ctx);
  }
  static Json Write(const std::array<X, N>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (auto& x : v) a.push_back(Codec<X>::Write(x, ctx));
    return a;
  }
};

template <typename X>
struct Codec<std::optional<X>> {
  static void Read(const Json& j, std::optional<X>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    X x{};
    Codec<X>::Read(j, x, ctx);
    v = std::move(x);
  }
  static Json Write(const std::optional<X>& v, SaveContext& ctx) {
    return v ? Codec<X>::Write(*v, ctx) : Json(nullptr);
  }
};

// References to objects or components: {"ref": id} in a file, null for none.
template <typename X>
struct Codec<Ref<X>> {
  static void Read(const Json& j, Ref<X>& v, LoadContext& ctx) {
    bool isNull = false;
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (!j.is_object() || (!j.contains("ref") && !j.contains("live"))) {
      throw FieldError("expected a reference {\"ref\": id}, got " + codec_detail::TypeName(j));
    }
    // Only the shape is checked now, as the target may not exist until the whole file is read. The
    // lambda owns a copy of the JSON but holds just the addresses of the field and the context, so
    // the field must not move before deferred runs.
    Ref<X>* slot = &v;
    Json copy = j;
    LoadContext* c = &ctx;
    ctx.deferred.push_back([slot, copy, c, isNull]() mutable {
      Object* target = codec_detail::ReadRefTarget(copy, *c, isNull);
      if (isNull) {
        slot->Reset();
        return;
      }
      X* typed = Cast(target);
      // By now ReadRecord has returned and adds no field name, so the message shows the reference
      // itself, as in: reference {"ref":7} is not a GameObject.
      if (!typed) throw FieldError("reference " + copy.dump() + " is not a " + TypeOf_Name());
      slot->Reset(typed);
    });
  }
  static Json Write(const Ref<X>& v, SaveContext& ctx) { return codec_detail::WriteRefTarget(v.get(), ctx); }

  // Lets a component reference name a game object: when o is not an X itself, the X is looked up
  // on the object AsGameObject gives. If id 7 is a game object, a Ref<Transform> to 7 gets that
  // object's Transform.
  static X* Cast(Object* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<X, GameObject>) {
      return codec_detail::AsGameObject(o);
    } else if constexpr (std::is_same_v<X, Object>) {
      return o;
    } else {
      if (auto* direct = dynamic_cast<X*>(o)) return direct;
      GameObject* go = codec_detail::AsGameObject(o);
      return go ? go->GetComponent<X>() : nullptr;
    }
  }
  static std::string TypeOf_Name() {
    if constexpr (std::is_same_v<X, GameObject>) {
      return "GameObject";
    } else {
      if (const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(X)))) return info->name;
      return typeid(X).name();
    }
  }
};

// Shared, read-only assets: {"asset": "path"}, null for none.
template <typename A>
struct Codec<std::shared_ptr<const A>> {
  static void Read(const Json& j, std::shared_ptr<const A>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
      throw FieldError("expected an asset {\"asset\": \"path\"}, got " + codec_detail::TypeName(j));
    }
    const std::string path = j["asset"].get<std::string>();
    try {
      v = AssetDatabase::Load<A>(path);
    } catch (const AssetError& e) {
      // Changed to a FieldError because ReadRecord and the vector codec add their field name or
      // index to that type only.
      throw FieldError(e.what());
    }
    (void)ctx;
  }
  static Json Write(const std::shared_ptr<const A>& v, SaveContext&) {
    if (!v) return nullptr;
    // The file stores a path, found here from the pointer. Without one the asset could not be
    // loaded again, so this is an error and not a silent null.
    std::string path = AssetDatabase::PathOf(v.get());
    if (path.empty()) throw FieldError("asset made in code cannot be written");
    return Json{{"asset", path}};
  }
};

// Plain records with their own Reflect.
template <typename T>
struct Codec<T, std::enable_if_t<Reflected<T> && !std::is_base_of_v<Object, T>>> {
  static void Read(const Json& j, T& v, LoadContext& ctx) { ReadRecord(j, v, ctx); }
  static Json Write(const T& v, SaveContext& ctx) { return WriteRecord(v, ctx); }
};

// Registers the scene module's own types (Transform).
void RegisterSceneTypes();

}  // namespace vexo
