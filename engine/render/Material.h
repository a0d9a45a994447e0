#pragma once
// Surface settings of a renderer, with the property, keyword, tag and queue
// interface of a mature engine's standard lit shader, which the renderer
// honours:
//   "_SrcBlend", "_DstBlend"  BlendMode factors (One/Zero: no blending)
//   "_ZWrite"                 depth writes on (1) or off (0)
//   "_Cutoff"                 alpha-test threshold, with keyword _ALPHATEST_ON
//   _ALPHAPREMULTIPLY_ON      colour multiplied by alpha before blending
//   renderQueue               > 2500 draws in the transparent pass, back to front;
//                             -1 means the shader's default (2000)
// Assets: "<path>.json" with {"format": "vexo-material/1", "shader": "Standard",
// "color": "#RRGGBBAA", "texture": {"asset": "textures/x"}, "floats": {...},
// "keywords": [...], "tags": {...}, "renderQueue": 3000, "flatShading": true}.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace vexo {

// Blend factors, numbered as a mature engine's BlendMode.
enum class BlendFactor : int {
  Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5,
  OneMinusSrcColor = 6, DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10,
};
using BlendMode = BlendFactor;

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int GeometryLast = 2500;  // queues above are drawn as transparent
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Material {
 public:
  // Shaders: "Standard" (lit), "Unlit", "Particles" (unlit, for particle quads).
  explicit Material(std::string shaderName = "Standard");

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shaderName) { shader_ = std::move(shaderName); ++version_; }
  std::string name;

  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, const Color& c);

  std::shared_ptr<const Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<const Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
  std::shared_ptr<const Texture2D> GetTexture(const std::string& property) const;
  void SetTexture(const std::string& property, std::shared_ptr<const Texture2D> texture);

  // Ints are stored as floats, as in a mature engine.
  float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value);
  int GetInt(const std::string& property) const { return int(GetFloat(property)); }
  void SetInt(const std::string& property, int value) { SetFloat(property, float(value)); }
  bool HasProperty(const std::string& property) const;

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  const std::set<std::string>& shaderKeywords() const { return keywords_; }

  // An empty value removes the override.
  void SetOverrideTag(const std::string& tag, const std::string& value);
  std::string GetTag(const std::string& tag, bool searchFallbacks = false, const std::string& defaultValue = "") const;

  // The queue in effect (the shader's default for -1).
  int renderQueue() const { return renderQueue_ < 0 ? RenderQueue::Geometry : renderQueue_; }
  int rawRenderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; ++version_; }
  bool isTransparentQueue() const { return renderQueue() > RenderQueue::GeometryLast; }

  // Faceted lighting from the triangles instead of the mesh normals.
  bool flatShading() const { return flatShading_; }
  void SetFlatShading(bool flat) { flatShading_ = flat; ++version_; }

  // Grows on every change (the renderer batches by material identity, not version).
  std::uint64_t version() const { return version_; }

  // Throws AssetError naming the file and the problem.
  static std::shared_ptr<Material> LoadFile(const std::string& file);

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, std::shared_ptr<const Texture2D>> textures_;
  std::set<std::string> keywords_;
  std::map<std::string, std::string> tags_;
  int renderQueue_ = -1;
  bool flatShading_ = false;
  std::uint64_t version_ = 1;
};

}  // namespace vexo
