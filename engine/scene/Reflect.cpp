/*
 * Converts engine values to and from JSON for authored and saved data. Each codec's Read checks
 * the shape of the value and throws FieldError with a readable reason, and several accept a short
 * handwritten form besides the one that Write produces. Object references go through callbacks in
 * the load and save contexts, because only those know which ids belong to which objects. The end
 * of the file lists the Transform's fields and registers the type under its scene name.
 */
#include "engine/scene/Reflect.h"

namespace vexo {

namespace codec_detail {

// Worded with an article so that it fits straight into "expected a number, got ...".
std::string TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a number";
    default: return "something else";
  }
}

float ReadFloat(const Json& j) {
  if (!j.is_number()) throw FieldError("expected a number, got " + TypeName(j));
  return j.get<float>();
}

std::int64_t ReadInt(const Json& j) {
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts a whole number written with a decimal point: 3.0 gives 3, while 2.5 fails the
    // comparison and is reported.
    if (d == double(std::int64_t(d))) return std::int64_t(d);
    throw FieldError("expected a whole number, got " + j.dump());
  }
  throw FieldError("expected a whole number, got " + TypeName(j));
}

// Expects an object holding either "ref", an id within the loaded data, or "live", the instance id
// of an object outside it. An unknown "ref" is an error, but a "live" target that is gone only
// sets isNull, so the caller can tell the two apart.
Object* ReadRefTarget(const Json& j, LoadContext& ctx, bool& isNull) {
  isNull = false;
  if (j.contains("ref")) {
    if (!j["ref"].is_number_integer()) throw FieldError("reference id must be a whole number");
    std::int64_t id = j["ref"].get<std::int64_t>();
    Object* o = ctx.resolveId ? ctx.resolveId(id) : nullptr;
    if (!o) throw FieldError("dangling reference to id " + std::to_string(id));
    return o;
  }
  std::uint64_t live = j["live"].get<std::uint64_t>();
  Object* o = ctx.resolveLive ? ctx.resolveLive(live) : nullptr;
  if (!o) isNull = true;  // the outside target is gone: a null reference, as in the original
  return o;
}

Json WriteRefTarget(const Object* target, SaveContext& ctx) {
  if (!target) return nullptr;
  if (ctx.idOf) {
    // A target with an id in the saved data is written as "ref"; others fall back to their
    // instance id, which means something only while that object exists.
    if (auto id = ctx.idOf(target)) return Json{{"ref", *id}};
  }
  return Json{{"live", target->GetInstanceID()}};
}

// A reference to a component counts as one to its owner. Null input gives null.
GameObject* AsGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

}  // namespace codec_detail

void Codec<Quaternion>::Read(const Json& j, Quaternion& q, LoadContext&) {
  // The length picks the meaning: three numbers are Euler angles, four are a quaternion.
  if (j.is_array() && j.size() == 3) {
    q = Quat::Euler(codec_detail::ReadFloat(j[0]), codec_detail::ReadFloat(j[1]), codec_detail::ReadFloat(j[2]));
    return;
  }
  if (j.is_array() && j.size() == 4) {
    // The constructor takes w first while the JSON has it last, hence j[3] in front. Normalizing
    // lets rounded or handwritten values still give a unit rotation: [0, 0, 0, 2] becomes [0, 0,
    // 0, 1].
    q = glm::normalize(Quaternion(codec_detail::ReadFloat(j[3]), codec_detail::ReadFloat(j[0]),
                                  codec_detail::ReadFloat(j[1]), codec_detail::ReadFloat(j[2])));
    return;
  }
  throw FieldError("expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
}
// Four numbers, so Read takes the quaternion branch and no Euler conversion is involved.
Json Codec<Quaternion>::Write(const Quaternion& q, SaveContext&) { return Json::array({q.x, q.y, q.z, q.w}); }

void Codec<Color>::Read(const Json& j, Color& c, LoadContext&) {
  if (j.is_string()) {
    auto parsed = Color::ParseHtml(j.get<std::string>());
    if (!parsed) throw FieldError("bad colour '" + j.get<std::string>() + "'");
    c = *parsed;
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha defaults to opaque when only three numbers are given.
    c = Color(codec_detail::ReadFloat(j[0]), codec_detail::ReadFloat(j[1]), codec_detail::ReadFloat(j[2]),
              j.size() == 4 ? codec_detail::ReadFloat(j[3]) : 1.0f);
    return;
  }
  throw FieldError("expected a colour \"#RRGGBB\" or [r, g, b, a]");
}
Json Codec<Color>::Write(const Color& c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }

void Codec<LayerMask>::Read(const Json& j, LayerMask& m, LoadContext&) {
  if (j.is_number_integer()) {
    // Read as 64 bits first, so the full mask 4294967295 fits; -1 narrows to the same bits.
    m.value = std::uint32_t(j.get<std::int64_t>());
    return;
  }
  if (j.is_array()) {
    m.value = 0;
    for (auto& n : j) {
      if (!n.is_string()) throw FieldError("layer names must be strings");
      int layer = LayerMask::NameToLayer(n.get<std::string>());
      // Stricter than LayerMask::GetMask, which skips unknown names: a misspelt layer in a data
      // file is reported.
      if (layer < 0) throw FieldError("unknown layer '" + n.get<std::string>() + "'");
      // With the default names, ["Default", "Water"] gives 1 | 16 = 17, and an empty list gives 0.
      m.value |= 1u << layer;
    }
    return;
  }
  throw FieldError("expected a layer mask (number or list of layer names)");
}
// Saved as bits, not names, so a saved mask follows layer numbers even if the layers are renamed.
Json Codec<LayerMask>::Write(const LayerMask& m, SaveContext&) { return m.value; }

void Codec<AnimationCurve>::Read(const Json& j, AnimationCurve& c, LoadContext&) {
  // Accepts both a bare list and the {"keys": [...]} form that Write produces.
  const Json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
  if (!keys.is_array()) throw FieldError("expected a curve: a list of keys [time, value, inTangent, outTangent]");
  std::vector<Keyframe> frames;
  bool smooth = true;
  for (auto& k : keys) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
      throw FieldError("a curve key is [time, value] or [time, value, inTangent, outTangent]");
    }
    Keyframe f{codec_detail::ReadFloat(k[0]), codec_detail::ReadFloat(k[1]), 0, 0};
    if (k.size() == 4) {
      f.inTangent = codec_detail::ReadFloat(k[2]);
      f.outTangent = codec_detail::ReadFloat(k[3]);
      // One key with tangents turns smoothing off for the whole curve. In [[0, 0], [1, 1, 2, 2]]
      // the first key then keeps tangents of 0.
      smooth = false;
    }
    frames.push_back(f);
  }
  if (smooth) {
    std::vector<std::pair<float, float>> points;
    for (auto& f : frames) points.emplace_back(f.time, f.value);
    c = AnimationCurve::Smooth(points);
  } else {
    c = AnimationCurve(frames);
  }
}
Json Codec<AnimationCurve>::Write(const AnimationCurve& c, SaveContext&) {
  Json keys = Json::array();
  // Tangents are written for each key, so reading the curve back doesn't smooth it again.
  for (auto& k : c.keys()) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
  return Json{{"keys", keys}};
}

void Codec<Gradient>::Read(const Json& j, Gradient& g, LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a gradient {colorKeys, alphaKeys}");
  // A list that is absent leaves the gradient's current keys alone; one that is present replaces
  // them, even when empty.
  if (j.contains("colorKeys")) {
    g.colorKeys.clear();
    for (auto& k : j["colorKeys"]) {
      if (!k.is_array() || k.size() != 2) throw FieldError("a colour key is [colour, time]");
      Gradient::ColorKey key;
      Codec<Color>::Read(k[0], key.color, ctx);
      key.time = codec_detail::ReadFloat(k[1]);
      g.colorKeys.push_back(key);
    }
  }
  if (j.contains("alphaKeys")) {
    g.alphaKeys.clear();
    for (auto& k : j["alphaKeys"]) {
      if (!k.is_array() || k.size() != 2) throw FieldError("an alpha key is [alpha, time]");
      g.alphaKeys.push_back({codec_detail::ReadFloat(k[0]), codec_detail::ReadFloat(k[1])});
    }
  }
}
Json Codec<Gradient>::Write(const Gradient& g, SaveContext& ctx) {
  Json ck = Json::array(), ak = Json::array();
  for (auto& k : g.colorKeys) ck.push_back(Json::array({Codec<Color>::Write(k.color, ctx), k.time}));
  for (auto& k : g.alphaKeys) ak.push_back(Json::array({k.alpha, k.time}));
  return Json{{"colorKeys", ck}, {"alphaKeys", ak}};
}

void Codec<std::vector<bool>>::Read(const Json& j, std::vector<bool>& v, LoadContext& ctx) {
  if (!j.is_array()) throw FieldError("expected an array of booleans");
  v.clear();
  for (auto& x : j) {
    // std::vector<bool> packs its elements and can't hand out a bool&, so each value is read into
    // a local first.
    bool b = false;
    Codec<bool>::Read(x, b, ctx);
    v.push_back(b);
  }
}
Json Codec<std::vector<bool>>::Write(const std::vector<bool>& v, SaveContext&) {
  Json a = Json::array();
  for (bool b : v) a.push_back(b);
  return a;
}

// Values pass through the Transform's accessors and are local to the parent. "rotation" and
// "euler" are two views of the same rotation, so setting one also changes the other.
void Transform::Reflect(FieldTable<Transform>& t) {
  t.Property<Vector3>(
       "position", [](const Transform& x) { return x.localPosition(); },
       [](Transform& x, Vector3 v) { x.SetLocalPosition(v); })
      .Property<Quaternion>(
          "rotation", [](const Transform& x) { return x.localRotation(); },
          [](Transform& x, Quaternion q) { x.SetLocalRotation(q); })
      .Property<Vector3>(
          "euler", [](const Transform& x) { return x.localEulerAngles(); },
          [](Transform& x, Vector3 e) { x.SetLocalEulerAngles(e); })
      .Property<Vector3>(
          "scale", [](const Transform& x) { return x.localScale(); },
          [](Transform& x, Vector3 s) { x.SetLocalScale(s); });
}

// Has to run before scene data refers to "Transform" by name.
void RegisterSceneTypes() { RegisterComponent<Transform>("Transform"); }

}  // namespace vexo
