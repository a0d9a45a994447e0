#pragma once
// The car's sound: an idle hum that fades as the car speeds up, a running
// note on snow or on any other ground, a drift screech and the blast.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"
#include "game/race/RaceEngineAudio.h"

namespace vexo {

class NiboCarVisuals;

class EngineAudio : public RaceEngineAudio {
 public:
  static void Reflect(FieldTable<EngineAudio>& t);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // The standstill mix, so a car that starts on ground without a surface
  // component (which keeps the last mix) never plays every loop at full volume.
  void Start() override;
  void Update() override;

  void PauseAudio() override;
  void UnPauseAudio() override;

  // --- authored
  Ref<AudioSource> idleSound;
  Ref<AudioSource> runningSoundSnow;
  Ref<AudioSource> runningSoundIce;
  Ref<AudioSource> drift;
  float runningSoundMaxVolume = 1;
  float runningSoundMaxPitch = 1;
  Ref<AudioSource> explosion;

  // --- runtime
  Ref<NiboCarVisuals> car;
  bool driftPlaying = false;

 private:
  void Blast();
  void StopDrift();
  // The running note on the snow or the ice source at volume v and pitch p; the other silent.
  void SetRunningNote(bool snow, float v, float p);
  EventToken blastToken_ = 0;
  Ref<Object> blastSource_;
};

}  // namespace vexo
