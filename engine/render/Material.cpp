/*
 * Holds a material's settings in maps keyed by property name, loads them from JSON, and condenses
 * them into the blend, depth, alpha-test and queue state that drawing needs. Setters write a map
 * entry and raise version_, while getters fall back to a fixed value for a missing name and add
 * nothing. LoadFile goes through the same setters on top of the constructor's defaults, so a file
 * only has to name what differs. ResolveRenderState reads the result afresh on each call.
 */
#include "engine/render/Material.h"

#include "engine/render/DrawOrder.h"

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/JsonAssetFile.h"

namespace vexo {

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) {
  // The standard shader's defaults: opaque, depth writes on.
  floats_["_SrcBlend"] = float(BlendFactor::One);
  // Missing floats read as 0, so without these two entries the factors would be Zero/Zero, which
  // ResolveRenderState takes as blending on.
  floats_["_DstBlend"] = float(BlendFactor::Zero);
  floats_["_ZWrite"] = 1;
  // Has no effect until the _ALPHATEST_ON keyword is enabled.
  floats_["_Cutoff"] = 0.5f;
  floats_["_Mode"] = 0;
  colors_["_Color"] = Color::white();
}

Color Material::GetColor(const std::string& property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::black() : it->second;
}

void Material::SetColor(const std::string& property, const Color& c) {
  colors_[property] = c;
  // Rises even when the new value equals the old one.
  ++version_;
}

std::shared_ptr<const Texture2D> Material::GetTexture(const std::string& property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<const Texture2D> texture) {
  textures_[property] = std::move(texture);
  ++version_;
}

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& property, float value) {
  floats_[property] = value;
  ++version_;
}

bool Material::HasProperty(const std::string& property) const {
  // A texture set to null still counts as present, and "_MainTex" counts even if it was never set,
  // so true doesn't promise a non-null texture.
  return floats_.count(property) || colors_.count(property) || textures_.count(property) ||
         property == "_MainTex";
}

void Material::EnableKeyword(const std::string& keyword) {
  keywords_.insert(keyword);
  ++version_;
}

void Material::DisableKeyword(const std::string& keyword) {
  keywords_.erase(keyword);
  ++version_;
}

void Material::SetOverrideTag(const std::string& tag, const std::string& value) {
  if (value.empty()) {
    tags_.erase(tag);
  } else {
    tags_[tag] = value;
  }
  ++version_;
}

// An override wins, then the built-in "Opaque", then the default: asking for "RenderType" with
// searchFallbacks on ignores defaultValue.
std::string Material::GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const {
  auto it = tags_.find(tag);
  if (it != tags_.end()) return it->second;
  // The standard shader declares itself opaque.
  if (searchFallbacks && tag == "RenderType") return "Opaque";
  return defaultValue;
}

std::shared_ptr<Material> Material::LoadFile(const std::string& file) {
  const nlohmann::json j = ReadJsonFile(file, file);
  RequireAssetFormat(j, file, "vexo-material/1");
  static const std::set<std::string> known = {"format", "name", "shader", "color", "colors", "texture",
                                              "floats", "keywords", "tags", "renderQueue", "flatShading",
                                              kGeneratedByKey};
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Rejecting unknown keys turns a misspelt field into an error instead of a setting that is
    // silently left at its default.
    if (!known.count(it.key())) throw AssetError(file + ": unknown field '" + it.key() + "'");
  }
  auto m = std::make_shared<Material>(j.value("shader", "Standard"));
  auto parseColor = [&](const nlohmann::json& v, const std::string& what) {
    if (!v.is_string()) throw AssetError(file + ": " + what + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    auto c = Color::ParseHtml(v.get<std::string>());
    if (!c) throw AssetError(file + ": bad colour '" + v.get<std::string>() + "' in " + what);
    return *c;
  };
  try {
    m->name = j.value("name", "");
    if (j.contains("color")) m->SetColor(parseColor(j["color"], "color"));
    if (j.contains("colors")) {
      // Applied after "color", so a "_Color" entry here replaces it.
      for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it) m->SetColor(it.key(), parseColor(it.value(), it.key()));
    }
    if (j.contains("texture") && !j["texture"].is_null()) {
      const auto& t = j["texture"];
      if (!t.is_object() || !t.contains("asset")) throw AssetError(file + ": texture must be {\"asset\": \"path\"}");
      m->SetMainTexture(AssetDatabase::Load<Texture2D>(t["asset"].get<std::string>()));
    }
    if (j.contains("floats")) {
      // Blend factors are given by number: "_SrcBlend" 5 with "_DstBlend" 10 is SrcAlpha over
      // OneMinusSrcAlpha.
      for (auto it = j["floats"].begin(); it != j["floats"].end(); ++it) m->SetFloat(it.key(), it.value().get<float>());
    }
    if (j.contains("keywords")) {
      for (auto& k : j["keywords"]) m->EnableKeyword(k.get<std::string>());
    }
    if (j.contains("tags")) {
      for (auto it = j["tags"].begin(); it != j["tags"].end(); ++it) m->SetOverrideTag(it.key(), it.value().get<std::string>());
    }
    if (j.contains("renderQueue")) m->SetRenderQueue(j["renderQueue"].get<int>());
    if (j.contains("flatShading")) m->SetFlatShading(j["flatShading"].get<bool>());
  } catch (const nlohmann::json::exception& e) {
    // Values of the wrong JSON type, such as text in "floats", surface here and are rethrown with
    // the file's name.
    throw AssetError(file + ": " + e.what());
  }
  return m;
}

MaterialRenderState ResolveRenderState(const Material& m) {
  MaterialRenderState r;
  r.src = BlendFactor(m.GetInt("_SrcBlend"));
  r.dst = BlendFactor(m.GetInt("_DstBlend"));
  // One/Zero simply replaces the target's colour, so blending can stay off; any other pair turns
  // it on.
  r.blend = !(r.src == BlendFactor::One && r.dst == BlendFactor::Zero);
  r.zWrite = m.GetFloat("_ZWrite") != 0;
  // -1 marks the alpha test as off, whatever "_Cutoff" holds.
  r.alphaCutoff = m.IsKeywordEnabled("_ALPHATEST_ON") ? m.GetFloat("_Cutoff") : -1.0f;
  r.premultiply = m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
  r.queue = m.renderQueue();
  // The queue affects order only: 2500 still sorts as opaque and 2501 as transparent, but a
  // material at 3000 with default floats neither blends nor stops writing depth.
  r.transparentQueue = m.isTransparentQueue();
  return r;
}

}  // namespace vexo
