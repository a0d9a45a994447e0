#pragma once
// Particle emitter. It simulates in its own Update (scaled time unless
// useUnscaledTime), so counts and positions are the same with and without a
// window; the renderer draws the live particles as camera-facing quads.
#include <memory>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/scene/Reflect.h"

namespace vexo {

enum class ParticleShape { Point, Sphere, Cone, Box };
VEXO_ENUM(ParticleShape, {ParticleShape::Point, "Point"}, {ParticleShape::Sphere, "Sphere"},
          {ParticleShape::Cone, "Cone"}, {ParticleShape::Box, "Box"})
enum class ParticleSimulationSpace { Local, World };
VEXO_ENUM(ParticleSimulationSpace, {ParticleSimulationSpace::Local, "Local"}, {ParticleSimulationSpace::World, "World"})
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleBlend { Alpha, Additive };
VEXO_ENUM(ParticleBlend, {ParticleBlend::Alpha, "Alpha"}, {ParticleBlend::Additive, "Additive"})

struct FloatRange {
  float min = 0, max = 0;
  static void Reflect(FieldTable<FloatRange>& t) { t.Field("min", &FloatRange::min).Field("max", &FloatRange::max); }
};

struct ParticleBurst {
  float time = 0;
  int count = 10;
  int cycles = 1;       // how many times it fires per loop
  float interval = 0.1f;
  static void Reflect(FieldTable<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles).Field("interval", &ParticleBurst::interval);
  }
};

struct Particle {
  Vector3 position{0};  // in the simulation space
  Vector3 velocity{0};
  float startLifetime = 1;
  float remainingLifetime = 1;
  float startSize = 1;
  Color startColor = Color::white();
  float size = 1;      // after size over life
  Color color;         // after colour over life
};

class ParticleSystem : public Behaviour {
 public:
  static void Reflect(FieldTable<ParticleSystem>& t);
  ~ParticleSystem() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // --- authored
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  FloatRange startLifetime{5, 5};
  FloatRange startSpeed{5, 5};
  FloatRange startSize{1, 1};
  Color startColorMin = Color::white();
  Color startColorMax = Color::white();
  float gravityModifier = 0;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  bool useUnscaledTime = false;
  int maxParticles = 1000;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;  // cone half-angle, degrees
  Vector3 shapeBoxSize{1, 1, 1};
  bool colorOverLifetimeEnabled = false;
  Gradient colorOverLifetime;
  bool sizeOverLifetimeEnabled = false;
  AnimationCurve sizeOverLifetime;  // multiplier over normalised age 0..1
  ParticleBlend blend = ParticleBlend::Alpha;
  std::shared_ptr<const Material> material;  // optional: its texture and colour tint the quads
  std::uint32_t randomSeed = 0;              // 0: derived from creation order

  // --- control
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Pause(bool withChildren = true);
  // Emits `count` particles at once (also when stopped).
  void Emit(int count);
  // Advances by `seconds` as if that much time passed (restart: from the beginning).
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  int particleCount() const { return int(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // World position of a particle (handles local simulation).
  Vector3 WorldPosition(const Particle& p) const;

  static const std::vector<ParticleSystem*>& All();

 private:
  void Step(float dt);
  void EmitOne();
  void ForChildren(bool withChildren, void (ParticleSystem::*fn)());
  void PlaySelf();
  void ClearSelf() { particles_.clear(); }

  std::vector<Particle> particles_;
  RandomSource random_;
  float time_ = 0;        // time inside the current loop
  float delayLeft_ = 0;
  float emitAccumulator_ = 0;
  std::vector<int> burstFired_;  // cycles fired per burst in this loop
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool seeded_ = false;
};

}  // namespace vexo
