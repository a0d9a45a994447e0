/*
 * Builds sounds by adding them into a buffer the caller has already sized: notes and drum hits go
 * through Put, so they mix with what is there and never lengthen it. AddTone runs an oscillator,
 * an optional low-pass and an envelope per voice, while the drums shape sines and noise with
 * exponential decays. The other buffer functions rework a finished mix in place, and the two loop
 * functions also set its length. Phase, filter and noise state are local to each call, so calls
 * share nothing but the buffer.
 */
#include "engine/audio/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Band-limited step correction for the saw and square edges.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

void Put(Buffer& out, std::int64_t i, float v, bool wrap) {
  const auto n = std::int64_t(out.size());
  if (n == 0) return;
  if (i >= 0 && i < n) {
    out[size_t(i)] += v;
  } else if (wrap) {
    // The second modulo brings negative positions into range, as % keeps the sign in C++: with n =
    // 100, -3 becomes 97 and 250 becomes 50.
    out[size_t(((i % n) + n) % n)] += v;
  }
}

// Release fades from the level held at `duration`, not from sustain, so a note shorter than its
// attack does not jump. With attack 0.1 and duration 0.05 it fades from 0.5. Zero attack, decay or
// release skips its division.
float Envelope(const Tone& t, float time) {
  auto held = [&](float x) {
    if (x < t.attack) return t.attack > 0 ? x / t.attack : 1.0f;
    x -= t.attack;
    if (x < t.decay) return 1.0f - (1.0f - t.sustain) * (x / t.decay);
    return t.sustain;
  };
  if (time < t.duration) return held(time);
  const float r = t.release > 0 ? 1.0f - (time - t.duration) / t.release : 0.0f;
  return held(t.duration) * std::max(0.0f, r);
}

}  // namespace

std::int64_t Samples(double seconds) { return std::int64_t(std::llround(seconds * kRate)); }

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float Noise::Next() { return Unit() * 2.0f - 1.0f; }

float Noise::Unit() {
  // xorshift32: the same numbers on every platform.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // A float holds 24 bits exactly, so keeping the upper 24 means the result cannot round up to 1.
  return float(state_ >> 8) / float(1u << 24);
}

// Leaves the integrator state alone, so the cutoff can change in mid-signal without a restart. The
// clamp stays below half the sample rate, where the tangent would blow up.
void Svf::Set(float cutoffHz, float q) {
  const float fc = std::clamp(cutoffHz, 10.0f, 0.45f * kRate);
  const float g = std::tan(std::numbers::pi_v<float> * fc / kRate);
  k_ = 1.0f / std::max(0.1f, q);
  a1_ = 1.0f / (1.0f + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

float Svf::Process(float x) {
  const float v3 = x - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // ic1_ and ic2_ carry the filter's memory to the next sample, so one Svf must serve one signal,
  // fed in order.
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  lastBand = v1;
  lastHigh = x - k_ * v1 - v2;
  return v2;
}

void AddTone(Buffer& out, double startSeconds, const Tone& t, bool wrap) {
  const float total = t.duration + t.release;
  const std::int64_t count = Samples(total);
  const std::int64_t start = Samples(startSeconds);
  const int voices = std::max(1, t.unison);
  // Voices with unrelated phases add up in power, so dividing by the square root keeps loudness
  // about even: 4 voices at amp 0.5 get 0.25 each.
  const float voiceAmp = t.amp / std::sqrt(float(voices));
  Noise noise(t.seed * 2654435761u + 1u);
  for (int v = 0; v < voices; ++v) {
    // Runs evenly from -1 to 1: three voices with detuneCents 10 sit at -10, 0 and +10 cents.
    const float spread = voices > 1 ? (float(v) / float(voices - 1) * 2.0f - 1.0f) : 0.0f;
    const float detune = std::pow(2.0f, spread * t.detuneCents / 1200.0f);
    // Random phases keep unison voices from starting as one loud peak. A single voice starts at 0.
    float phase = voices > 1 ? noise.Unit() : 0.0f;
    Svf filter;
    const bool filtered = t.cutoff > 0;
    if (filtered) filter.Set(t.cutoff, t.resonance);
    const bool sweeps = filtered && t.cutoffEnd > 0;
    const bool glides = t.freqEnd > 0 && t.duration > 0;
    const bool wobbles = t.vibratoSemitones != 0;
    // The cap of half a cycle per sample is the highest pitch the rate can carry, and it lets the
    // single subtraction at the wrap below suffice.
    float dt = std::min(0.5f, t.freq * detune / kRate);
    for (std::int64_t i = 0; i < count; ++i) {
      const float time = float(i) / kRate;
      // Pitch and cutoff move at a control rate of 1/16 of the sample rate.
      if ((i & 15) == 0) {
        if (glides || wobbles) {
          float f = t.freq;
          // Equal ratios in equal times: 200 to 800 Hz passes 400 halfway. The pitch then stays at
          // freqEnd through the release, whereas the cutoff sweep spans the release too.
          if (glides) f *= std::pow(t.freqEnd / t.freq, std::min(1.0f, time / t.duration));
          if (wobbles) f *= std::pow(2.0f, t.vibratoSemitones * std::sin(kTwoPi * t.vibratoHz * time) / 12.0f);
          dt = std::min(0.5f, f * detune / kRate);
        }
        if (sweeps) filter.Set(t.cutoff * std::pow(t.cutoffEnd / t.cutoff, time / total), t.resonance);
      }
      float s = 0;
      switch (t.wave) {
        case Wave::Sine:
          s = std::sin(kTwoPi * phase);
          break;
        case Wave::Triangle:
          s = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
          break;
        case Wave::Saw:
          s = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
          break;
        case Wave::Square:
          // A square has two edges per cycle, so the falling one is corrected with the phase
          // shifted by half a cycle and the opposite sign.
          s = (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(phase < 0.5f ? phase + 0.5f : phase - 0.5f, dt);
          break;
        case Wave::Noise:
          s = noise.Next();
          break;
      }
      phase += dt;
      if (phase >= 1.0f) phase -= 1.0f;
      if (filtered) s = filter.Process(s);
      Put(out, start + i, s * voiceAmp * Envelope(t, time), wrap);
    }
  }
}

void Kick(Buffer& out, double at, float amp, bool wrap) {
  const std::int64_t start = Samples(at), count = Samples(0.45);
  Noise n(7);
  float phase = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const float t = float(i) / kRate;
    const float f = 45.0f + 95.0f * std::exp(-t / 0.03f);
    // The pitch falls from 140 Hz towards 45 Hz, so phase is accumulated; computing it as f * t
    // would bend the pitch wrongly.
    phase += f / kRate;
    // A 1 ms rise avoids a step at the start, and the last factor brings the decay to zero over
    // the final 20 ms.
    const float env = std::min(1.0f, t / 0.001f) * std::exp(-t / 0.14f) * std::min(1.0f, (0.45f - t) / 0.02f);
    const float click = n.Next() * std::min(1.0f, t / 0.0003f) * std::exp(-t / 0.003f) * 0.25f;
    Put(out, start + i, amp * (std::sin(kTwoPi * phase) * env + click), wrap);
  }
}

void Snare(Buffer& out, double at, float amp, std::uint32_t seed, bool wrap) {
  const std::int64_t start = Samples(at), count = Samples(0.25);
  Noise n(seed);
  Svf hp, lp;
  hp.Set(1500, 0.8f);
  lp.Set(7000, 0.7f);
  for (std::int64_t i = 0; i < count; ++i) {
    const float t = float(i) / kRate;
    const float tail = std::min(1.0f, (0.25f - t) / 0.02f);
    const float tone = std::sin(kTwoPi * 185.0f * t) * std::exp(-t / 0.045f) * 0.55f;
    // The returned low-pass is dropped on purpose; the call is made for lastHigh, which then goes
    // through the second filter.
    hp.Process(n.Next());
    const float rattle = lp.Process(hp.lastHigh) * std::exp(-t / 0.065f) * 0.8f;
    Put(out, start + i, amp * std::min(1.0f, t / 0.0008f) * tail * (tone + rattle), wrap);
  }
}

void Hat(Buffer& out, double at, float amp, float length, std::uint32_t seed, bool wrap) {
  const std::int64_t start = Samples(at), count = Samples(length);
  Noise n(seed);
  Svf hp;
  hp.Set(7500, 0.9f);
  for (std::int64_t i = 0; i < count; ++i) {
    const float t = float(i) / kRate;
    hp.Process(n.Next());
    // `length` sets both the decay time, a quarter of it, and the straight fade that ends the hit
    // at zero.
    const float env = std::min(1.0f, t / 0.0005f) * std::exp(-t / (length * 0.25f)) * (1.0f - t / length);
    Put(out, start + i, amp * hp.lastHigh * env, wrap);
  }
}

void FilterSweep(Buffer& b, FilterKind kind, float from, float to, float q) {
  Svf f;
  const double n = double(std::max<size_t>(1, b.size()));
  for (size_t i = 0; i < b.size(); ++i) {
    // Needs `from` and `to` to be positive, since their ratio is raised to a power. From 200 to
    // 3200 Hz the middle of the buffer gets 800.
    if ((i & 15) == 0) f.Set(from * std::pow(to / from, float(double(i) / n)), q);
    const float low = f.Process(b[i]);
    b[i] = kind == FilterKind::LowPass ? low : kind == FilterKind::BandPass ? f.lastBand : f.lastHigh;
  }
}

void Scale(Buffer& b, float gain) {
  for (float& s : b) s *= gain;
}

void NormalizePeak(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::fabs(s));
  // A silent buffer stays as it is, which avoids dividing by zero.
  if (m > 0) Scale(b, peak / m);
}

void FadeEdges(Buffer& b, double fadeInSeconds, double fadeOutSeconds) {
  const auto n = std::int64_t(b.size());
  // Each fade is limited to the buffer's length; where the two overlap, both gains apply.
  const std::int64_t in = std::min(n, Samples(fadeInSeconds)), out = std::min(n, Samples(fadeOutSeconds));
  for (std::int64_t i = 0; i < in; ++i) b[size_t(i)] *= float(i) / float(in);
  for (std::int64_t i = 0; i < out; ++i) b[size_t(n - 1 - i)] *= float(i) / float(out);
}

void RemoveMean(Buffer& b) {
  if (b.empty()) return;
  // Summed in double so that small samples are not lost against a large running total.
  double sum = 0;
  for (float x : b) sum += x;
  const float mean = float(sum / double(b.size()));
  for (float& x : b) x -= mean;
}

void BlockDc(Buffer& b) {
  const float r = 1.0f - kTwoPi * 20.0f / kRate;
  float x1 = 0, y1 = 0;
  for (float& x : b) {
    const float y = x - x1 + r * y1;
    // The input must be saved before x is overwritten, because x refers to the buffer itself.
    x1 = x;
    y1 = y;
    x = y;
  }
}

void SoftClip(Buffer& b, float drive) {
  // Scales so that an input of 1 comes out at 0.999 whatever the drive. The drive must not be 0,
  // as its tanh is the divisor.
  const float norm = 1.0f / std::tanh(drive);
  for (float& s : b) s = std::tanh(s * drive) * norm * 0.999f;
}

// At i = 0 the start is wholly the sample that followed the loop's end, so the repeat carries
// straight on. With a loop of 1000 and a buffer of 1200, the first 200 samples are blended. A
// buffer that is too short is padded with silence.
void CrossfadeLoop(Buffer& b, std::int64_t loopSamples) {
  const auto extra = std::int64_t(b.size()) - loopSamples;
  if (extra > 0) {
    const std::int64_t fade = std::min(extra, loopSamples);
    for (std::int64_t i = 0; i < fade; ++i) {
      // Equal power: the joined material is not correlated with the start.
      const float w = float(i) / float(fade) * (std::numbers::pi_v<float> / 2);
      b[size_t(i)] = b[size_t(i)] * std::sin(w) + b[size_t(loopSamples + i)] * std::cos(w);
    }
  }
  b.resize(size_t(loopSamples), 0.0f);
}

void FoldTail(Buffer& b, std::int64_t loopSamples) {
  // The modulo lets a tail longer than the loop go round more than once: with a loop of 100,
  // sample 250 lands on 50. loopSamples must be above 0.
  for (std::int64_t i = loopSamples; i < std::int64_t(b.size()); ++i) b[size_t((i - loopSamples) % loopSamples)] += b[size_t(i)];
  b.resize(size_t(loopSamples), 0.0f);
}

}  // namespace vexo::synth
