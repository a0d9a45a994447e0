#include "game/ui/TextFit.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Text.h"

namespace vexo {

void FitOnOneLine(Text& label, float authored) {
  const float width = label.rectTransform() ? label.rectTransform()->rect().width : 0;
  if (width <= 0) return;
  label.SetOverflow(HorizontalWrapMode::Overflow, label.verticalOverflow);
  label.SetFontSize(authored);
  const float smallest = authored * 0.6f;
  const float preferred = label.preferredWidth();
  if (preferred <= width) return;
  // Glyph sizes round to whole pixels, so the proportional guess can still be a
  // little wide: step down from it until the text fits or the floor is reached.
  float size = std::max(std::floor(authored * width / preferred), smallest);
  label.SetFontSize(size);
  while (label.preferredWidth() > width && size - 1 >= smallest) label.SetFontSize(size -= 1);
}

}  // namespace vexo
