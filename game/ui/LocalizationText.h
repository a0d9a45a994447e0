#pragma once
// Puts an authored text (one entry per language) on a label, once, on the
// component's first frame, in the language current at that moment.
#include "engine/ui/Text.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

class LocalizationText : public Behaviour {
 public:
  static void Reflect(FieldTable<LocalizationText>& t) {
    t.Field("contentContainer", &LocalizationText::contentContainer).Field("tmp", &LocalizationText::tmp);
  }

  void Start() override { LocalizeText(); }
  void LocalizeText();

  // --- authored
  SimpleLocalizeContainer contentContainer;
  Ref<Text> tmp;  // the label; the one on the same object when not set
};

}  // namespace vexo
