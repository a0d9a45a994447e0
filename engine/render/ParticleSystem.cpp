/*
 * Emits, ages and moves particles on the CPU and keeps a global list of enabled systems. Update
 * picks scaled or unscaled time and hands it to Step, which first advances the living particles,
 * then runs the emission clock and calls EmitOne, and finally derives each particle's current
 * colour and size. The control methods mostly just set the playing, emitting and paused flags that
 * Step obeys. Random numbers come from one generator per system, seeded on the first play or
 * manual emission.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace vexo {

namespace {
// A function-local static is built on first use, so it doesn't depend on the initialisation order
// of other globals.
std::vector<ParticleSystem*>& ParticleRegistry() {
  static std::vector<ParticleSystem*> all;
  return all;
}
// Advanced when a system with randomSeed 0 is first played or emits, so its seed follows the order
// of first use.
std::uint32_t g_seedCounter = 0;
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return ParticleRegistry(); }

void ParticleSystem::Reflect(FieldTable<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColorMin", &ParticleSystem::startColorMin)
      .Field("startColorMax", &ParticleSystem::startColorMax)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
      .Field("colorOverLifetimeEnabled", &ParticleSystem::colorOverLifetimeEnabled)
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Field("sizeOverLifetimeEnabled", &ParticleSystem::sizeOverLifetimeEnabled)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("blend", &ParticleSystem::blend)
      .Field("material", &ParticleSystem::material)
      .Field("randomSeed", &ParticleSystem::randomSeed);
}

// Erases again in case the object goes away without OnDisable; erasing an absent pointer does
// nothing.
ParticleSystem::~ParticleSystem() { std::erase(ParticleRegistry(), this); }

void ParticleSystem::Awake() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnEnable() {
  // The search keeps a repeated enable from listing the system twice.
  if (std::find(ParticleRegistry().begin(), ParticleRegistry().end(), this) == ParticleRegistry().end()) ParticleRegistry().push_back(this);
}
void ParticleSystem::OnDisable() { std::erase(ParticleRegistry(), this); }

void ParticleSystem::ForChildren(bool withChildren, void (ParticleSystem::*fn)()) {
  if (!withChildren) {
    (this->*fn)();
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) (p->*fn)();
}

// Resumes, ignores or restarts, depending on the flags. A paused system continues with its clock
// and emission state intact, one that is already emitting is left alone, and otherwise the
// emission clock starts over while particles still alive are kept.
void ParticleSystem::PlaySelf() {
  // Seeding happens once, so a later play continues the random sequence instead of repeating it.
  if (!seeded_) {
    random_.InitState(randomSeed ? randomSeed : 0x9E3779B9u + (++g_seedCounter));
    seeded_ = true;
  }
  if (paused_) {
    paused_ = false;
    playing_ = true;
    return;
  }
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  delayLeft_ = startDelay;
  emitAccumulator_ = 0;
  // One counter per burst, since Step uses the same index for both lists.
  burstFired_.assign(bursts.size(), 0);
}

void ParticleSystem::Play(bool withChildren) { ForChildren(withChildren, &ParticleSystem::PlaySelf); }

// Stopping also lifts a pause, so particles left over go on ageing until Step finds none and
// clears playing_.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  auto stop = [behavior](ParticleSystem& p) {
    p.emitting_ = false;
    p.paused_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
    // Still "playing" while the emitted particles live out their lives.
    p.playing_ = !p.particles_.empty();
  };
  if (!withChildren) {
    stop(*this);
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) stop(*p);
}

void ParticleSystem::Clear(bool withChildren) { ForChildren(withChildren, &ParticleSystem::ClearSelf); }

void ParticleSystem::Pause(bool withChildren) {
  auto pause = [](ParticleSystem& p) {
    // Just a playing system can become paused. A second call finds playing_ false and leaves the
    // pause in place.
    if (p.playing_) p.paused_ = true;
    p.playing_ = false;
  };
  if (!withChildren) {
    pause(*this);
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) pause(*p);
}

// Works without touching the playing flags: Update keeps stepping while particles exist, so these
// still age and die. The maxParticles limit applies here too.
void ParticleSystem::Emit(int count) {
  if (!seeded_) {
    random_.InitState(randomSeed ? randomSeed : 0x9E3779B9u + (++g_seedCounter));
    seeded_ = true;
  }
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  auto sim = [&](ParticleSystem& p) {
    if (restart) {
      // The flags are cleared first so that PlaySelf takes its restart path instead of resuming or
      // returning early.
      p.particles_.clear();
      p.playing_ = false;
      p.emitting_ = false;
      p.paused_ = false;
      p.PlaySelf();
    }
    // Fixed sub-steps so a long jump behaves like the frames it replaces.
    float left = seconds;
    // A jump of 0.04 s runs as two steps of 1/60 s and one of about 0.0067 s. Remainders up to a
    // microsecond are dropped, so rounding residue costs no extra step.
    while (left > 1e-6f) {
      float dt = std::min(left, 1.0f / 60.0f);
      p.Step(dt);
      left -= dt;
    }
  };
  if (!withChildren) {
    sim(*this);
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) sim(*p);
}

// Local particles are transformed at each call and so follow the emitter, while world-space ones
// were converted at birth.
Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSimulationSpace::World) return p.position;
  return transform()->TransformPoint(p.position);
}

// Adds one particle, or nothing once maxParticles is reached. The order of the random_ calls is
// part of the result: reordering them changes what a given seed produces.
void ParticleSystem::EmitOne() {
  if (int(particles_.size()) >= maxParticles) return;
  Particle p;
  Vector3 pos{0}, dir{0, 0, 1};
  switch (shape) {
    case ParticleShape::Point:
      dir = random_.onUnitSphere();
      break;
    case ParticleShape::Sphere:
      dir = random_.onUnitSphere();
      // The cube root spreads points evenly through the volume. Half the radius encloses one
      // eighth of the sphere, and cbrt(0.125) is 0.5.
      pos = dir * shapeRadius * std::cbrt(random_.value());
      break;
    case ParticleShape::Cone: {
      // Directions within the half-angle around +z, starting on the base disc.
      Vector2 disc = random_.insideUnitCircle();
      // The clamp keeps the tangent finite near 90 degrees. The same disc point sets position and
      // direction, so particles fan outwards: at 25 degrees the rim leans about 0.47 sideways per
      // unit forward, and the centre goes straight.
      float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
      pos = Vector3(disc * shapeRadius, 0);
      dir = Vec3::Normalized(Vector3(disc * spread, 1));
      break;
    }
    case ParticleShape::Box:
      // Offsets run from -0.5 to 0.5, so shapeBoxSize is the full edge length.
      pos = Vector3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) * shapeBoxSize;
      dir = {0, 0, 1};
      break;
  }
  const float speed = random_.Range(startSpeed.min, startSpeed.max);
  p.velocity = dir * speed;
  p.position = pos;
  if (simulationSpace == ParticleSimulationSpace::World) {
    p.position = transform()->TransformPoint(pos);
    p.velocity = transform()->TransformDirection(dir) * speed;
  }
  // The floor keeps the age division in Step away from zero.
  p.startLifetime = std::max(1e-4f, random_.Range(startLifetime.min, startLifetime.max));
  p.remainingLifetime = p.startLifetime;
  p.startSize = random_.Range(startSize.min, startSize.max);
  p.size = p.startSize;
  p.startColor = Color::Lerp(startColorMin, startColorMax, random_.value());
  p.color = p.startColor;
  particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
  if (paused_ || dt <= 0) return;
  // Age and move what is alive first, so a particle emitted this step starts at age zero.
  const Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
  // Local velocities live in the emitter's axes, so world-down gravity is rotated into them;
  // otherwise a tilted emitter would tilt gravity as well.
  const Vector3 localGravity = simulationSpace == ParticleSimulationSpace::Local
                                   ? transform()->InverseTransformDirection(gravity)
                                   : gravity;
  for (auto& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += localGravity * dt;
    p.position += p.velocity * dt;
  }
  // Removing the dead before emitting frees their places under maxParticles in the same step.
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

  if (playing_ && emitting_) {
    float dtLeft = dt;
    // The delay uses up part of the step: with 0.01 s left and a step of 0.016 s, emission still
    // gets 0.006 s.
    if (delayLeft_ > 0) {
      float used = std::min(delayLeft_, dtLeft);
      delayLeft_ -= used;
      dtLeft -= used;
    }
    while (dtLeft > 0 && emitting_) {
      // Cuts the step at the loop end. With duration 5, time_ 4.99 and 0.03 s left, the first pass
      // covers 0.01 s, and after the wrap a second covers 0.02 s.
      const float span = std::min(dtLeft, std::max(0.0f, duration - time_));
      time_ += span;
      dtLeft -= span;
      emitAccumulator_ += rateOverTime * span;
      // The fraction is carried over, so low rates still emit: 10 per second at 1/60 s adds about
      // 0.17 per step, or one particle roughly every sixth step.
      int n = int(emitAccumulator_);
      emitAccumulator_ -= float(n);
      for (int i = 0; i < n; ++i) EmitOne();
      for (size_t b = 0; b < bursts.size(); ++b) {
        const auto& burst = bursts[b];
        // Catches up on each cycle that is due, even several in one step. With time 1, interval
        // 0.5 and 3 cycles, it fires at 1, 1.5 and 2. A cycles value below 1 counts as 1.
        while (burstFired_[b] < std::max(1, burst.cycles)) {
          float at = burst.time + float(burstFired_[b]) * burst.interval;
          // A burst at time 0 fires on the first step of each loop.
          if (at > time_) break;
          for (int i = 0; i < burst.count; ++i) EmitOne();
          ++burstFired_[b];
        }
      }
      if (time_ >= duration) {
        if (looping) {
          time_ = 0;
          burstFired_.assign(bursts.size(), 0);
          // With a duration of zero, span is zero and dtLeft would not shrink, so this exit
          // prevents an endless loop. Bursts due at time 0 then fire once per step.
          if (span <= 0 && dtLeft > 0 && duration <= 0) break;
        } else {
          emitting_ = false;
        }
      } else {
        break;
      }
    }
  }
  // Runs after emission so that new particles get their colour and size before being drawn. Age
  // goes from 0 at birth towards 1: with 1.5 s left of 2 s it is 0.25. An empty size curve falls
  // back to the start size.
  for (auto& p : particles_) {
    float age = 1 - p.remainingLifetime / p.startLifetime;
    p.color = colorOverLifetimeEnabled ? p.startColor * colorOverLifetime.Evaluate(age) : p.startColor;
    p.size = sizeOverLifetimeEnabled && sizeOverLifetime.length() ? p.startSize * sizeOverLifetime.Evaluate(age)
                                                                   : p.startSize;
  }
  // A system that has stopped emitting counts as playing until its last particle is gone.
  if (!emitting_ && !paused_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() {
  const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Testing particles_ as well keeps leftovers and manually emitted particles moving on a system
  // that isn't playing.
  if (!playing_ && particles_.empty()) return;
  Step(dt);
}

}  // namespace vexo
