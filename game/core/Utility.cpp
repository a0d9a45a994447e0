/*
 * Stateless helpers: some change one component of a colour or position copy and hand it back, one
 * adds without wrapping, and one writes a material's render state from a row of settings chosen by
 * blend mode.
 */
#include "game/core/Utility.h"

#include <algorithm>
#include <limits>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace vexo {

int Utility::SaturatingAdd(int count, int amount) {
  // Formed in long long, where two ints cannot overflow: 2147483647 + 5 gives 2147483652, which
  // the clamp brings back to 2147483647.
  const long long sum = static_cast<long long>(count) + amount;
  return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Graphic* Utility::ChangeAlpha(Graphic* graphic, float newAlpha) {
  if (graphic) graphic->SetColor(GetNewAlpha(graphic->GetColor(), newAlpha));
  return graphic;
}

Color Utility::GetNewAlpha(Color c, float newAlpha) {
  c.a = newAlpha;
  return c;
}

Vector3 Utility::GetNewPositionX(Vector3 p, float value) {
  p.x = value;
  return p;
}
Vector3 Utility::GetNewPositionY(Vector3 p, float value) {
  p.y = value;
  return p;
}
Vector3 Utility::GetNewPositionZ(Vector3 p, float value) {
  p.z = value;
  return p;
}

void Utility::SetupMaterialWithBlendMode(Material* material, BlendMode blendMode) {
  if (!material) return;
  struct Setup {
    const char* renderType;
    int src, dst, zWrite;
    bool alphaTest, alphaBlend, alphaPremultiply;
    int queue;
  };
  // Not initialised here: each mode fills the whole row, and the default case returns before it is
  // read.
  Setup s;
  switch (blendMode) {
    case BlendMode::Opaque: s = {"", 1, 0, 1, false, false, false, -1}; break;
    case BlendMode::Cutout: s = {"TransparentCutout", 1, 0, 1, true, false, false, 2450}; break;
    case BlendMode::Fade: s = {"Transparent", 5, 10, 0, false, true, false, 3000}; break;
    case BlendMode::Transparent: s = {"Transparent", 1, 10, 0, false, false, true, 3000}; break;
    default: return;
  }
  material->SetOverrideTag("RenderType", s.renderType);
  material->SetInt("_SrcBlend", s.src);
  material->SetInt("_DstBlend", s.dst);
  material->SetInt("_ZWrite", s.zWrite);
  // Keywords are switched off as well as on, so a material going from Fade to Cutout loses
  // _ALPHABLEND_ON instead of keeping both.
  auto keyword = [material](const char* name, bool on) {
    if (on) {
      material->EnableKeyword(name);
    } else {
      material->DisableKeyword(name);
    }
  };
  keyword("_ALPHATEST_ON", s.alphaTest);
  keyword("_ALPHABLEND_ON", s.alphaBlend);
  keyword("_ALPHAPREMULTIPLY_ON", s.alphaPremultiply);
  material->SetRenderQueue(s.queue);
}

}  // namespace vexo
