#pragma once
// A small offline synthesiser for a program's own sounds: oscillators,
// envelopes, filters, drums and the loop tools, all on mono float buffers at
// kRate. Everything is deterministic (own random source), so a clip is the
// same on every machine and every run.
#include <cstdint>
#include <vector>

namespace vexo::synth {

constexpr int kRate = 44100;

using Buffer = std::vector<float>;

// Samples for a duration in seconds (rounded).
std::int64_t Samples(double seconds);
// Equal temperament, A4 = 69 = 440 Hz.
float Midi(float note);

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  // Uniform in [-1, 1).
  float Next();
  // Uniform in [0, 1).
  float Unit();

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Saw, Square, Noise };

// One note: an oscillator with an ADSR envelope, optional exponential glide,
// vibrato, detuned unison and a low-pass that can sweep.
struct Tone {
  Wave wave = Wave::Sine;
  float freq = 440;
  float freqEnd = 0;  // 0: no glide; else glides exponentially over `duration`
  float amp = 0.5f;
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 1;  // level after decay
  float duration = 0.2f;  // until release begins
  float release = 0.05f;
  float cutoff = 0;     // low-pass Hz, 0: none
  float cutoffEnd = 0;  // 0: fixed cutoff
  float resonance = 0.7f;
  float vibratoHz = 0;
  float vibratoSemitones = 0;
  int unison = 1;  // voices spread over `detuneCents`
  float detuneCents = 0;
  std::uint32_t seed = 1;  // noise and random phases
};

// Adds `tone` into `out` from `startSeconds`; with `wrap` the part past the
// end continues at the start (loops), otherwise it is cut.
void AddTone(Buffer& out, double startSeconds, const Tone& tone, bool wrap = false);

// Drum hits for the music loops.
void Kick(Buffer& out, double at, float amp, bool wrap);
void Snare(Buffer& out, double at, float amp, std::uint32_t seed, bool wrap);
void Hat(Buffer& out, double at, float amp, float length, std::uint32_t seed, bool wrap);

// Topology-preserving state-variable filter (stable while its cutoff moves).
class Svf {
 public:
  void Set(float cutoffHz, float q);
  // Returns low-pass; band and high are kept in the last* fields.
  float Process(float x);
  float lastBand = 0, lastHigh = 0;

 private:
  float k_ = 1.4f, a1_ = 1, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

enum class FilterKind { LowPass, BandPass, HighPass };
// Filters the whole buffer with a cutoff moving exponentially from `from` to `to`.
void FilterSweep(Buffer& b, FilterKind kind, float from, float to, float q);

// Amplitude helpers.
void Scale(Buffer& b, float gain);
void NormalizePeak(Buffer& b, float peak);
// Linear fades at both ends so a one-shot starts and ends at zero.
void FadeEdges(Buffer& b, double fadeInSeconds, double fadeOutSeconds);
// Removes the DC offset: the mean for loops (keeps them seamless), a gentle
// 20 Hz high-pass for one-shots (keeps their silent ends).
void RemoveMean(Buffer& b);
void BlockDc(Buffer& b);
// Soft saturation that keeps |x| < 1.
void SoftClip(Buffer& b, float drive);

// Loops. `b` holds the loop plus extra material past `loopSamples`:
// CrossfadeLoop blends the extra into the loop's start (continuous sounds);
// FoldTail adds it onto the start (music: notes ringing over the bar line).
// Either way b ends with exactly `loopSamples` and joins itself without a step.
void CrossfadeLoop(Buffer& b, std::int64_t loopSamples);
void FoldTail(Buffer& b, std::int64_t loopSamples);

}  // namespace vexo::synth
