/*
 * Simulates particles and draws them as one UI mesh. Play resets the emission clocks and emits the
 * burst, Update passes the frame time to Simulate, which emits, moves and removes particles, and
 * PopulateMesh builds discs or strips from those still alive. Positions are offsets from the
 * rect's centre, which is added only while building the mesh.
 */
#include "game/ui/stage/UIParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace vexo {

void UIParticles::Reflect(FieldTable<UIParticles>& t) {
  t.Base<Graphic>()
      .Field("burstCount", &UIParticles::burstCount)
      .Field("rate", &UIParticles::rate)
      .Field("loop", &UIParticles::loop)
      .Field("duration", &UIParticles::duration)
      .Field("playOnEnable", &UIParticles::playOnEnable)
      .Field("useUnscaledTime", &UIParticles::useUnscaledTime)
      .Field("emitSize", &UIParticles::emitSize)
      .Field("speedMin", &UIParticles::speedMin)
      .Field("speedMax", &UIParticles::speedMax)
      .Field("angleMin", &UIParticles::angleMin)
      .Field("angleMax", &UIParticles::angleMax)
      .Field("lifeMin", &UIParticles::lifeMin)
      .Field("lifeMax", &UIParticles::lifeMax)
      .Field("sizeMin", &UIParticles::sizeMin)
      .Field("sizeMax", &UIParticles::sizeMax)
      .Field("spinMax", &UIParticles::spinMax)
      .Field("gravity", &UIParticles::gravity)
      .Field("drag", &UIParticles::drag)
      .Field("fadeOut", &UIParticles::fadeOut)
      .Field("shrink", &UIParticles::shrink)
      .Field("round", &UIParticles::round)
      .Field("colors", &UIParticles::colors);
}

void UIParticles::OnEnable() {
  Graphic::OnEnable();
  if (playOnEnable) Play();
}

void UIParticles::Play() {
  playing_ = true;
  emitted_ = 0;
  rateDebt_ = 0;
  Emit(burstCount);
}

void UIParticles::Stop() { playing_ = false; }

void UIParticles::Clear() {
  particles_.clear();
  SetVerticesDirty();
}

void UIParticles::Emit(int count) {
  for (int i = 0; i < count; ++i) {
    Particle p;
    // The half turns the full box size into a reach on either side: a width of 100 gives -50 to
    // 50.
    p.position = {random_.Range(-emitSize.x, emitSize.x) * 0.5f, random_.Range(-emitSize.y, emitSize.y) * 0.5f};
    const float angle = Mathf::Deg2Rad * random_.Range(angleMin, angleMax);
    const float speed = random_.Range(speedMin, speedMax);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.rotation = random_.Range(0.0f, 360.0f);
    p.spin = random_.Range(-spinMax, spinMax);
    p.size = random_.Range(sizeMin, sizeMax);
    // The floor keeps lifetime above zero, since PopulateMesh divides by it.
    p.lifetime = p.life = std::max(0.01f, random_.Range(lifeMin, lifeMax));
    p.color = colors.empty() ? color : colors[size_t(random_.Range(0, int(colors.size())))];
    particles_.push_back(p);
  }
}

void UIParticles::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void UIParticles::Simulate(float dt) {
  if (dt <= 0) return;
  if (playing_) {
    emitted_ += dt;
    if (rate > 0) {
      // Carries the fraction of a particle between steps. At 30 per second and steps of 0.05 s the
      // debt is 1.5, so one is emitted and 0.5 kept; the next step reaches 2 and emits two.
      // Without it a low rate would round down to nothing on every step.
      rateDebt_ += rate * dt;
      const int n = int(rateDebt_);
      rateDebt_ -= float(n);
      Emit(n);
    }
    // The rate applies until duration is reached even without loop; looping only adds a new burst
    // and a new round.
    if (emitted_ >= duration) {
      if (loop) {
        emitted_ = 0;
        Emit(burstCount);
      } else {
        playing_ = false;
      }
    }
  }
  // A drag of 0.5 over 0.02 s keeps 0.99 of the speed. The floor at 0 stops a long step or a
  // strong drag from reversing the motion.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : particles_) {
    p.velocity.y += gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    p.life -= dt;
  }
  // Removed before the mesh is rebuilt, so the life ratio used there stays above zero.
  std::erase_if(particles_, [](const Particle& p) { return p.life <= 0; });
  SetVerticesDirty();
}

void UIParticles::PopulateMesh(UIMesh& mesh, const UIRect& rect, float) {
  mesh.Clear();
  const Vector2 centre = rect.center();
  const Vector2 uv(0.5f);
  for (const Particle& p : particles_) {
    const float t = p.life / p.lifetime;  // 1 at birth, 0 at death
    Color c = p.color;
    // Stays opaque until the last third of life, then falls to zero: a ratio of 0.5 is capped at
    // 1, and 0.1 gives 0.3.
    c.a *= color.a * (fadeOut ? std::min(1.0f, t * 3) : 1.0f);
    const float half = p.size * 0.5f * (shrink ? t : 1.0f);
    const Vector2 at = centre + p.position;
    // Taken before this particle adds vertices, so its triangles index its own corners.
    const auto base = std::uint32_t(mesh.vertices.size());
    if (round) {
      constexpr int kSides = 10;
      mesh.AddVertex(at, uv, c);
      for (int s = 0; s < kSides; ++s) {
        const float a = 2 * Mathf::PI * float(s) / kSides;
        mesh.AddVertex(at + Vector2(std::cos(a), std::sin(a)) * half, uv, c);
        // A fan around the centre vertex; the modulo joins the last rim vertex, base + 10, back to
        // base + 1.
        mesh.AddTriangle(base, base + 1 + std::uint32_t(s), base + 1 + std::uint32_t((s + 1) % kSides));
      }
    } else {
      const float r = Mathf::Deg2Rad * p.rotation;
      const Vector2 ax(std::cos(r) * half, std::sin(r) * half);
      // Perpendicular to ax and 0.6 as long, so a size of 10 makes a strip of 10 by 6.
      const Vector2 ay(-ax.y * 0.6f, ax.x * 0.6f);  // paper strips: a little narrower than long
      mesh.AddVertex(at - ax - ay, uv, c);
      mesh.AddVertex(at + ax - ay, uv, c);
      mesh.AddVertex(at + ax + ay, uv, c);
      mesh.AddVertex(at - ax + ay, uv, c);
      mesh.AddTriangle(base, base + 1, base + 2);
      mesh.AddTriangle(base, base + 2, base + 3);
    }
  }
  // Lets NeedsRebuild ask for one more build after the last particle is gone, which replaces the
  // old mesh with an empty one.
  drawn_ = int(particles_.size());
}

}  // namespace vexo
