/*
 * Plays one clip from a list as a one-shot, on request or whenever the object is enabled with
 * playOnEnable set.
 */
#include "game/course/SFXObject.h"

#include "engine/core/Random.h"

namespace vexo {

void SFXObject::Reflect(FieldTable<SFXObject>& t) {
  t.Field("source", &SFXObject::source).Field("clips", &SFXObject::clips).Field("playOnEnable", &SFXObject::playOnEnable);
}

void SFXObject::OnEnable() {
  if (playOnEnable) PlaySound();
}

void SFXObject::PlaySound() {
  if (clips.empty() || !source) return;
  const int count = int(clips.size());
  const int index = count == 1 ? 0 : Random::Range(0, count);
  // A null entry can be drawn as well; that play is then silent.
  if (clips[size_t(index)]) source->PlayOneShot(clips[size_t(index)]);
}

}  // namespace vexo
