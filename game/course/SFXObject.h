#pragma once
// A thing that makes its own noise (a floor, a pick-up): one of its clips as
// a one-shot on its own source, so repeated plays overlap.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class SFXObject : public Behaviour {
 public:
  static void Reflect(FieldTable<SFXObject>& t);

  void OnEnable() override;
  // One clip: that one; several: a uniformly random one; none: silence.
  virtual void PlaySound();

  // --- authored
  Ref<AudioSource> source;
  std::vector<std::shared_ptr<const AudioClip>> clips;
  bool playOnEnable = false;
};

}  // namespace vexo
