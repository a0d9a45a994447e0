#pragma once
// The tooltip panel: an optional header and a body, placed at a screen point.
// Short texts size the panel to the text; texts longer than
// characterWrapLimit switch on the layout element, which wraps them at its
// authored preferred width.
#include <string>

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace vexo {

class Tooltip : public Behaviour {
 public:
  static void Reflect(FieldTable<Tooltip>& t) {
    t.Field("headerField", &Tooltip::headerField)
        .Field("contentField", &Tooltip::contentField)
        .Field("layoutElement", &Tooltip::layoutElement)
        .Field("characterWrapLimit", &Tooltip::characterWrapLimit);
  }

  // `position` is a world point (screen pixels on an overlay canvas).
  void SetText(const Vector3& position, const std::string& content, const std::string& header = "");

  void Awake() override { rectTransform(); }

  // --- authored
  Ref<Text> headerField;
  Ref<Text> contentField;
  Ref<LayoutElement> layoutElement;
  int characterWrapLimit = 40;  // characters (code points)

 private:
  RectTransform* rectTransform();
  Ref<RectTransform> rect_;
};

}  // namespace vexo
