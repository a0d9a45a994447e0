#pragma once
// Easing curves: map a progress fraction 0..1 to an eased fraction (0 at 0,
// 1 at 1; back and elastic overshoot in between).
#include "engine/scene/Reflect.h"

namespace vexo {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

VEXO_ENUM(Ease, {Ease::Linear, "Linear"}, {Ease::InQuad, "InQuad"}, {Ease::OutQuad, "OutQuad"},
          {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"},
          {Ease::InOutCubic, "InOutCubic"}, {Ease::InSine, "InSine"}, {Ease::OutSine, "OutSine"},
          {Ease::InOutSine, "InOutSine"}, {Ease::InExpo, "InExpo"}, {Ease::OutExpo, "OutExpo"},
          {Ease::InOutExpo, "InOutExpo"}, {Ease::InBack, "InBack"}, {Ease::OutBack, "OutBack"},
          {Ease::InOutBack, "InOutBack"}, {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"},
          {Ease::InOutElastic, "InOutElastic"}, {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
          {Ease::InOutBounce, "InOutBounce"})

// Eased fraction for progress `t` (clamped to 0..1).
float EaseValue(Ease ease, float t);

}  // namespace vexo
