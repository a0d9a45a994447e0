#pragma once
// Small helpers for colours, positions and material blend modes.
#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace vexo {

class Graphic;
class Material;

class Utility {
 public:
  enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

  // Sets the alpha of the graphic's colour, keeping red, green and blue.
  static Graphic* ChangeAlpha(Graphic* graphic, float newAlpha);
  static Color GetNewAlpha(Color c, float newAlpha);
  static Vector3 GetNewPositionX(Vector3 p, float value);
  static Vector3 GetNewPositionY(Vector3 p, float value);
  static Vector3 GetNewPositionZ(Vector3 p, float value);
  // Configures a material of the standard lit shader for a blend mode; other values change nothing.
  static void SetupMaterialWithBlendMode(Material* material, BlendMode blendMode);
  // count + amount, held at the int limits instead of wrapping (wallet counts).
  static int SaturatingAdd(int count, int amount);
};

}  // namespace vexo
