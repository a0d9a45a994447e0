#pragma once
// A particle emitter drawn on a UI canvas (confetti, a tapping-finger hint, a
// burst where a gem lands). Particles live in the graphic's own rect space and
// are simulated in its Update, on scaled time unless useUnscaledTime (a hint
// shown while the game is paused must still move).
#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"

namespace vexo {

class UIParticles : public Graphic {
 public:
  static void Reflect(FieldTable<UIParticles>& t);

  struct Particle {
    Vector2 position{0};
    Vector2 velocity{0};
    float rotation = 0;  // degrees
    float spin = 0;      // degrees per second
    float size = 8;
    float life = 1;      // seconds left
    float lifetime = 1;
    Color color;
  };

  void Update() override;
  bool NeedsRebuild() override { return !particles_.empty() || drawn_ > 0; }

  // Starts emitting: the burst at once, then `rate` per second while looping.
  void Play();
  // No new particles; the live ones finish.
  void Stop();
  void Clear();
  bool isPlaying() const { return playing_; }
  int ParticleCount() const { return int(particles_.size()); }
  // Advances the simulation by `dt` (the Update uses the frame time).
  void Simulate(float dt);

  // --- authored
  int burstCount = 30;
  float rate = 0;  // per second after the burst, while playing
  bool loop = false;
  float duration = 1;  // seconds of emission per loop
  bool playOnEnable = false;
  bool useUnscaledTime = false;
  Vector2 emitSize{0};  // particles start anywhere in this box around the centre
  float speedMin = 200, speedMax = 500;
  float angleMin = 60, angleMax = 120;  // launch direction, degrees from +x
  float lifeMin = 1, lifeMax = 2;
  float sizeMin = 8, sizeMax = 16;
  float spinMax = 360;
  float gravity = -600;  // canvas units per second², +y is up
  float drag = 0.5f;     // fraction of the speed lost per second
  bool fadeOut = true;
  bool shrink = false;
  bool round = false;  // discs instead of spinning squares
  std::vector<Color> colors;  // one picked per particle; the graphic's colour when empty

 protected:
  void OnEnable() override;
  void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;

 private:
  void Emit(int count);
  std::vector<Particle> particles_;
  bool playing_ = false;
  float emitted_ = 0;  // seconds of emission so far this loop
  float rateDebt_ = 0;
  int drawn_ = 0;      // particles in the last built mesh
  RandomSource random_{0x5EED};
};

}  // namespace vexo
