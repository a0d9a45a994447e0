#pragma once
// The bar of a loading screen: follows the progress of the scene load under
// way (the file being read and checked counts up to full), eased on real time
// so it never jumps backwards. Without a load it stays where it is.
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace vexo {

class LoadingProgress : public Behaviour {
 public:
  static void Reflect(FieldTable<LoadingProgress>& t);

  void OnEnable() override;
  void Update() override;
  float shown() const { return shown_; }

  // --- authored
  Ref<Image> fill;    // a filled image
  Ref<Text> percent;  // "42%"; may be empty

 private:
  void Show();
  float shown_ = 0;
  float target_ = 0;
};

}  // namespace vexo
