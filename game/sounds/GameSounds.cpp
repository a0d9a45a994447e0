/*
 * Synthesizes the game's effects and music from tones, filtered noise and short grains. A table at
 * the end ties each sound's name, length in seconds and loop flag to the function that fills its
 * buffer, and RegisterGameSounds hands that table to the SoundBank. Looped sounds render more than
 * their length, pass the surplus to CrossfadeLoop or FoldTail, and set their peak last. One-shots
 * must let their notes die away within the length given and end with short edge fades. Noise seeds
 * are constants or come from loop counters.
 */
#include "game/sounds/GameSounds.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/synth/SoundBank.h"
#include "engine/audio/synth/Synth.h"

namespace vexo {

using namespace synth;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Multiplies by 1 + depth·sin(2π·hz·t); with whole cycles per loop it stays seamless.
void Tremolo(Buffer& b, float hz, float depth) {
  // The gain swings between 1 - depth and 1 + depth, so depth 0.3 gives 0.7 to 1.3. It can raise
  // the peak, which the callers normalize afterwards.
  for (size_t i = 0; i < b.size(); ++i) b[i] *= 1.0f + depth * std::sin(kTwoPi * hz * float(i) / kRate);
}

// Mixes over the shorter of the two lengths; the destination never grows.
void AddBuffer(Buffer& dst, const Buffer& src, float gain) {
  for (size_t i = 0; i < dst.size() && i < src.size(); ++i) dst[i] += src[i] * gain;
}

// Layers mixed together take different seeds, since equal ones would add up as copies of one
// noise.
Buffer NoiseBuffer(double seconds, std::uint32_t seed) {
  Buffer b(size_t(Samples(seconds)));
  Noise n(seed);
  for (float& s : b) s = n.Next();
  return b;
}

// Short noise bursts scattered over [from, to): crunch, crackle.
void Grains(Buffer& b, double from, double to, int count, float amp, float cutoffLow, float cutoffHigh,
            std::uint32_t seed, bool fadeWithTime) {
  // One generator supplies the place, level, decay and cutoff of each grain in turn, so adding or
  // moving a draw changes the grains after it too.
  Noise n(seed);
  for (int i = 0; i < count; ++i) {
    const double at = from + (to - from) * n.Unit();
    Tone g;
    g.wave = Wave::Noise;
    // Levels vary from 40 to 100 percent of `amp`. With fading, a grain halfway through the span
    // is halved again: from 0.02 to 1.0, that is at 0.51 seconds.
    g.amp = amp * (0.4f + 0.6f * n.Unit()) * (fadeWithTime ? float(1.0 - (at - from) / (to - from)) : 1.0f);
    g.attack = 0.001f;
    g.decay = 0.006f + 0.01f * n.Unit();
    g.sustain = 0;
    // The note ends just as its decay reaches the zero sustain, 7 to 17 ms after it starts, so the
    // release has nothing left to cut off.
    g.duration = g.decay + g.attack;
    g.release = 0.004f;
    g.cutoff = cutoffLow + (cutoffHigh - cutoffLow) * n.Unit();
    g.resonance = 1.2f;
    // Each grain gets its own seed, so the bursts do not repeat one snippet of noise.
    g.seed = seed + std::uint32_t(i) * 7919u;
    AddTone(b, at, g);
  }
}

// A running engine note around `hz`, for `seconds` (loop length + crossfade).
Buffer EngineCore(double seconds, float hz, float brightness) {
  // Three layers an octave apart: for 100 Hz a square at 50, the saw at 100 and a sine at 200.
  // They share one vibrato, so they drift in pitch together, and it completes one cycle in a
  // two-second loop. Attack and release are zero to keep the level flat where the ends are
  // crossfaded. Brightness reaches only the saw's cutoff.
  Buffer b(size_t(Samples(seconds)));
  const float len = float(seconds);
  Tone saw{.wave = Wave::Saw, .freq = hz, .amp = 0.32f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
           .release = 0, .cutoff = 900 * brightness, .resonance = 0.9f, .vibratoHz = 0.5f, .vibratoSemitones = 0.12f};
  AddTone(b, 0, saw);
  Tone sub{.wave = Wave::Square, .freq = hz / 2, .amp = 0.16f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
           .release = 0, .cutoff = 450, .resonance = 0.7f, .vibratoHz = 0.5f, .vibratoSemitones = 0.12f};
  AddTone(b, 0, sub);
  Tone second{.wave = Wave::Sine, .freq = hz * 2, .amp = 0.08f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
              .release = 0, .vibratoHz = 0.5f, .vibratoSemitones = 0.12f};
  AddTone(b, 0, second);
  // At 100 Hz this is 50 pulses a second, 100 whole cycles in the two-second loop.
  Tremolo(b, hz / 2, 0.3f);  // the cylinders' firing
  return b;
}

// Meant for a loop of whole seconds: the thumps at 30 a second and the tones at 60 and 30 Hz then
// all complete whole cycles.
Buffer EngineIdle(double seconds) {
  const double extra = 0.12;
  Buffer b(size_t(Samples(seconds + extra)));
  Noise n(11);
  // Firing thumps, 30 a second, each a little different.
  for (int k = 0; k < int((seconds + extra) * 30); ++k) {
    Tone thump{.wave = Wave::Sine, .freq = 64, .freqEnd = 46, .amp = 0.55f + 0.2f * n.Unit(), .attack = 0.002f,
               .decay = 0.03f, .sustain = 0, .duration = 0.032f, .release = 0.008f};
    // For the one-second loop k runs from 0 to 32. The last three thumps lie in the surplus, so
    // the beat carries on through the crossfade.
    AddTone(b, k / 30.0, thump);
  }
  const float len = float(seconds + extra);
  Tone body{.wave = Wave::Saw, .freq = 60, .amp = 0.3f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
            .release = 0, .cutoff = 320, .resonance = 0.8f};
  AddTone(b, 0, body);
  Tone low{.wave = Wave::Square, .freq = 30, .amp = 0.14f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
           .release = 0, .cutoff = 180};
  AddTone(b, 0, low);
  Buffer rumble = NoiseBuffer(seconds + extra, 12);
  // Equal start and end cutoffs hold the filter still; a moving one would jump at the seam.
  FilterSweep(rumble, FilterKind::LowPass, 400, 400, 0.7f);
  AddBuffer(b, rumble, 0.12f);
  // The peak is set last because the crossfade and the mean removal both change it. There is no
  // edge fade, as it would be heard as a dip on each pass.
  CrossfadeLoop(b, Samples(seconds));
  RemoveMean(b);
  NormalizePeak(b, 0.8f);
  return b;
}

// Uses the same 100 Hz engine as the ice version, so only the surface sound differs in kind. The
// two-second loop gets 161 crunches over its 2.15 seconds, unfaded, so they are as dense at the
// seam as elsewhere.
Buffer EngineRunSnow(double seconds) {
  const double extra = 0.15;
  Buffer b = EngineCore(seconds + extra, 100, 1.0f);
  // Snow packing under the tyres: dense low crunches.
  Grains(b, 0, seconds + extra, int(75 * (seconds + extra)), 0.35f, 1200, 3200, 21, false);
  CrossfadeLoop(b, Samples(seconds));
  RemoveMean(b);
  NormalizePeak(b, 0.8f);
  return b;
}

Buffer EngineRunIce(double seconds) {
  const double extra = 0.15;
  Buffer b = EngineCore(seconds + extra, 100, 1.4f);
  // Sliding on ice: a smooth hiss that swells, and a faint singing glaze.
  Buffer hiss = NoiseBuffer(seconds + extra, 31);
  FilterSweep(hiss, FilterKind::BandPass, 4800, 4800, 0.8f);
  // One swell for each two-second loop, with the hiss moving between 0.6 and 1.4 of its level.
  Tremolo(hiss, 0.5f, 0.4f);
  AddBuffer(b, hiss, 0.35f);
  // The vibrato of 1.5 Hz makes three whole cycles in two seconds, so the pitch meets itself at
  // the seam.
  Tone glaze{.wave = Wave::Sine, .freq = 1800, .amp = 0.03f, .attack = 0, .decay = 0, .sustain = 1,
             .duration = float(seconds + extra), .release = 0, .vibratoHz = 1.5f, .vibratoSemitones = 0.3f};
  AddTone(b, 0, glaze);
  CrossfadeLoop(b, Samples(seconds));
  RemoveMean(b);
  NormalizePeak(b, 0.8f);
  return b;
}

// The rates fit the 1.5-second loop: vibratos of 6 and 4 Hz make 9 and 6 cycles, and the 8 Hz
// tremolo makes 12. A new length or rate should keep these numbers whole.
Buffer Drift(double seconds) {
  const double extra = 0.15;
  const float len = float(seconds + extra);
  Buffer b(size_t(Samples(seconds + extra)));
  Tone squeal{.wave = Wave::Saw, .freq = 1050, .amp = 0.28f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
              .release = 0, .cutoff = 3000, .resonance = 1.5f, .vibratoHz = 6, .vibratoSemitones = 0.6f, .unison = 2,
              .detuneCents = 15};
  AddTone(b, 0, squeal);
  Tone upper{.wave = Wave::Square, .freq = 1580, .amp = 0.1f, .attack = 0, .decay = 0, .sustain = 1, .duration = len,
             .release = 0, .cutoff = 2600, .vibratoHz = 4, .vibratoSemitones = 0.4f};
  AddTone(b, 0, upper);
  Buffer rubber = NoiseBuffer(seconds + extra, 41);
  FilterSweep(rubber, FilterKind::BandPass, 2200, 2200, 1.2f);
  Tremolo(rubber, 8, 0.5f);
  AddBuffer(b, rubber, 0.6f);
  CrossfadeLoop(b, Samples(seconds));
  RemoveMean(b);
  NormalizePeak(b, 0.75f);
  return b;
}

Buffer Explosion(double seconds) {
  Buffer b = NoiseBuffer(seconds, 51);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = float(i) / kRate;
    // Rises over 4 ms instead of starting with a step, then falls to about 37 percent for every
    // 0.45 seconds.
    b[i] *= std::min(1.0f, t / 0.004f) * std::exp(-t / 0.45f);
  }
  FilterSweep(b, FilterKind::LowPass, 7000, 150, 0.7f);
  Buffer body = NoiseBuffer(seconds, 52);
  // Decays more slowly than the blast above, so the low rumble outlasts it. About 8 percent of the
  // envelope is still left at 2 seconds, which the closing fade takes to silence.
  for (size_t i = 0; i < body.size(); ++i) body[i] *= std::exp(-float(i) / kRate / 0.8f);
  FilterSweep(body, FilterKind::LowPass, 320, 200, 0.7f);
  AddBuffer(b, body, 1.2f);
  Tone thump{.wave = Wave::Sine, .freq = 70, .freqEnd = 28, .amp = 0.9f, .attack = 0.002f, .decay = 0.6f,
             .sustain = 0, .duration = 0.6f, .release = 0.05f};
  AddTone(b, 0, thump);
  Grains(b, 0.02, 1.0, 70, 0.5f, 2500, 6500, 53, true);
  // The offset goes before the clip, which would otherwise bend one side of the wave harder than
  // the other. The peak is set after the clip because clipping changes it.
  BlockDc(b);
  SoftClip(b, 1.6f);
  NormalizePeak(b, 0.9f);
  FadeEdges(b, 0.0005, 0.15);
  return b;
}

// A bell-like ping: a sine with a bright partial and a soft body under it.
void Ping(Buffer& b, double at, float note, float amp, float decay) {
  // The partial at 2.76 times the pitch is not a harmonic, which gives the metallic colour. It
  // decays in 0.3 of the time, so the ping starts bright and ends as a plain tone over the octave
  // below.
  const float f = Midi(note);
  AddTone(b, at, Tone{.wave = Wave::Sine, .freq = f, .amp = amp, .attack = 0.002f, .decay = decay, .sustain = 0,
                      .duration = decay, .release = 0.03f});
  AddTone(b, at, Tone{.wave = Wave::Sine, .freq = f * 2.76f, .amp = amp * 0.25f, .attack = 0.001f,
                      .decay = decay * 0.3f, .sustain = 0, .duration = decay * 0.3f, .release = 0.02f});
  AddTone(b, at, Tone{.wave = Wave::Triangle, .freq = f * 0.5f, .amp = amp * 0.3f, .attack = 0.002f,
                      .decay = decay * 0.8f, .sustain = 0, .duration = decay * 0.8f, .release = 0.03f});
}

// The ending shared by one-shots. The offset is removed before the peak is measured, and the fades
// come last so that both ends meet silence. Loops do not use it, since the fades would mark the
// seam.
Buffer Finish(Buffer b, float peak) {
  BlockDc(b);
  NormalizePeak(b, peak);
  FadeEdges(b, 0.0005, 0.01);
  return b;
}

Buffer Checkpoint(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  Ping(b, 0, 88, 0.5f, 0.3f);     // E6
  // Starts while the first ping still rings and is over at 0.57 seconds, inside the 0.7 of the
  // table.
  Ping(b, 0.09, 95, 0.5f, 0.45f);  // B6
  return Finish(std::move(b), 0.8f);
}

Buffer Key(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  const float notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  // Notes start 50 ms apart and overlap; the last begins at 0.15 and ends at 0.4 of the 0.6
  // seconds.
  for (int i = 0; i < 4; ++i) {
    const float f = Midi(notes[i]);
    AddTone(b, i * 0.05, Tone{.wave = Wave::Triangle, .freq = f, .amp = 0.4f, .attack = 0.001f, .decay = 0.2f,
                              .sustain = 0, .duration = 0.2f, .release = 0.05f});
    // Lies just beside the triangle's own third harmonic, so the two beat against each other
    // briefly.
    AddTone(b, i * 0.05, Tone{.wave = Wave::Sine, .freq = f * 3.01f, .amp = 0.1f, .attack = 0.001f, .decay = 0.06f,
                              .sustain = 0, .duration = 0.06f, .release = 0.02f});
  }
  return Finish(std::move(b), 0.8f);
}

Buffer Teleport(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  AddTone(b, 0, Tone{.wave = Wave::Sine, .freq = 300, .freqEnd = 2400, .amp = 0.4f, .attack = 0.05f, .decay = 0,
                     .sustain = 1, .duration = 0.65f, .release = 0.22f, .vibratoHz = 14, .vibratoSemitones = 0.8f});
  // Slightly sharp of the sine. The gap grows from 3 Hz at the start to 30 Hz at the end, so the
  // beating quickens as both climb about three octaves.
  AddTone(b, 0, Tone{.wave = Wave::Triangle, .freq = 303, .freqEnd = 2430, .amp = 0.25f, .attack = 0.05f, .decay = 0,
                     .sustain = 1, .duration = 0.65f, .release = 0.22f, .vibratoHz = 14, .vibratoSemitones = 0.8f});
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.12f, .attack = 0.1f, .decay = 0, .sustain = 1, .duration = 0.65f,
                     .release = 0.22f, .cutoff = 800, .cutoffEnd = 8000, .seed = 61});
  return Finish(std::move(b), 0.8f);
}

Buffer Booster(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  // The noise filter opens over three octaves while the saw below climbs two. Both layers end at
  // 0.78 seconds, just inside the 0.8 allowed.
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.6f, .attack = 0.05f, .decay = 0.2f, .sustain = 0.6f,
                     .duration = 0.52f, .release = 0.26f, .cutoff = 400, .cutoffEnd = 3200, .resonance = 2.2f,
                     .seed = 71});
  AddTone(b, 0, Tone{.wave = Wave::Saw, .freq = 140, .freqEnd = 560, .amp = 0.25f, .attack = 0.02f, .decay = 0.1f,
                     .sustain = 0.8f, .duration = 0.52f, .release = 0.26f, .cutoff = 1500});
  return Finish(std::move(b), 0.8f);
}

Buffer SkillBoost(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  Kick(b, 0, 0.7f, false);
  // Enters 20 ms after the kick, so the kick's attack stands alone. This layer and the noise both
  // end at 0.87 of 0.9 seconds.
  AddTone(b, 0.02, Tone{.wave = Wave::Square, .freq = 110, .freqEnd = 440, .amp = 0.22f, .attack = 0.01f,
                        .decay = 0.1f, .sustain = 0.8f, .duration = 0.55f, .release = 0.3f, .cutoff = 900,
                        .cutoffEnd = 4000});
  AddTone(b, 0.02, Tone{.wave = Wave::Noise, .amp = 0.35f, .attack = 0.02f, .decay = 0.1f, .sustain = 0.7f,
                        .duration = 0.5f, .release = 0.35f, .cutoff = 1200, .cutoffEnd = 5000, .resonance = 1.5f,
                        .seed = 81});
  return Finish(std::move(b), 0.85f);
}

Buffer SkillInvisibility(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  for (float note : {81.0f, 85.0f, 88.0f}) {  // A major, gliding down an octave
    const float f = Midi(note);
    AddTone(b, 0, Tone{.wave = Wave::Sine, .freq = f, .freqEnd = f / 2, .amp = 0.3f, .attack = 0.08f, .decay = 0.2f,
                       .sustain = 0.7f, .duration = 0.75f, .release = 0.3f, .vibratoHz = 9,
                       .vibratoSemitones = 0.25f});
  }
  // The cutoff falls along with the gliding chord, so the air darkens as the notes sink.
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.08f, .attack = 0.1f, .decay = 0, .sustain = 1, .duration = 0.75f,
                     .release = 0.3f, .cutoff = 9000, .cutoffEnd = 2500, .seed = 91});
  // Applied to the finished mix, so the chord and the noise flutter together. The sound does not
  // loop, so the rate need not fit its length.
  Tremolo(b, 12, 0.45f);
  return Finish(std::move(b), 0.75f);
}

Buffer SkillBlink(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  AddTone(b, 0, Tone{.wave = Wave::Sine, .freq = 2200, .freqEnd = 180, .amp = 0.6f, .attack = 0.001f, .decay = 0.1f,
                     .sustain = 0.6f, .duration = 0.18f, .release = 0.14f});
  AddTone(b, 0, Tone{.wave = Wave::Square, .freq = 2200, .freqEnd = 180, .amp = 0.12f, .attack = 0.001f,
                     .decay = 0.1f, .sustain = 0.5f, .duration = 0.18f, .release = 0.14f, .cutoff = 3000});
  // A click of about 8 ms that marks the jump; the two falling tones carry on to 0.32 seconds.
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.5f, .attack = 0.0005f, .decay = 0.004f, .sustain = 0,
                     .duration = 0.004f, .release = 0.004f, .cutoff = 6000, .seed = 101});
  return Finish(std::move(b), 0.8f);
}

Buffer SkillFireball(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.7f, .attack = 0.05f, .decay = 0.3f, .sustain = 0.5f,
                     .duration = 0.6f, .release = 0.35f, .cutoff = 300, .cutoffEnd = 900, .resonance = 0.8f,
                     .seed = 111});
  // A second noise with its own seed. Its cutoff falls from 1500 to 500 while the first layer's
  // rises from 300 to 900, so the two cross.
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.3f, .attack = 0.1f, .decay = 0.2f, .sustain = 0.6f,
                     .duration = 0.5f, .release = 0.4f, .cutoff = 1500, .cutoffEnd = 500, .resonance = 2.5f,
                     .seed = 112});
  Grains(b, 0.03, 0.8, 45, 0.35f, 2000, 5000, 113, true);
  // Clipped before Finish, which sets the final peak; clipping afterwards would lower it again.
  SoftClip(b, 1.3f);
  return Finish(std::move(b), 0.85f);
}

Buffer GemSpawn(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  const float notes[] = {84, 86, 88, 91, 93};  // C major pentatonic, rising
  // Pings start 45 ms apart; the fifth begins at 0.18 and is gone by 0.36 seconds.
  for (int i = 0; i < 5; ++i) Ping(b, i * 0.045, notes[i], 0.35f, 0.15f);
  Noise n(121);
  for (int i = 0; i < 6; ++i) {
    // Six quiet glints between 4500 and 7500 Hz. The latest can start at 0.35 seconds, which still
    // leaves it room to end within 0.5.
    AddTone(b, 0.05 + 0.3 * n.Unit(), Tone{.wave = Wave::Sine, .freq = 4500 + 3000 * n.Unit(), .amp = 0.05f,
                                           .attack = 0.001f, .decay = 0.03f, .sustain = 0, .duration = 0.03f,
                                           .release = 0.01f});
  }
  return Finish(std::move(b), 0.75f);
}

Buffer GemArrive(double seconds, float note) {
  Buffer b(size_t(Samples(seconds)));
  Ping(b, 0, note, 0.5f, 0.2f);
  return Finish(std::move(b), 0.8f);
}

Buffer Victory(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  // The release of 0.45 seconds is longer than the 0.13 between the opening notes, so they ring
  // into each other and into the chord.
  auto brass = [&](double at, float note, float duration, float amp) {
    AddTone(b, at, Tone{.wave = Wave::Saw, .freq = Midi(note), .amp = amp, .attack = 0.03f, .decay = 0.2f,
                        .sustain = 0.7f, .duration = duration, .release = 0.45f, .cutoff = 1100, .cutoffEnd = 2600,
                        .resonance = 0.8f, .vibratoHz = 5, .vibratoSemitones = 0.08f, .unison = 2,
                        .detuneCents = 8});
  };
  brass(0.0, 67, 0.11f, 0.25f);  // G4
  brass(0.13, 72, 0.11f, 0.25f);  // C5
  brass(0.26, 76, 0.11f, 0.25f);  // E5
  // The chord lasts until 0.4 + 1.6 + 0.45 = 2.45 seconds, inside the 2.6 of the table; a longer
  // note needs a longer entry there.
  for (float note : {72.0f, 76.0f, 79.0f, 84.0f}) brass(0.4, note, 1.6f, 0.2f);  // C major
  brass(0.4, 48, 1.6f, 0.22f);                                                  // C3 under it
  Kick(b, 0.4, 0.6f, false);
  Hat(b, 0.4, 0.3f, 1.6f, 131, false);
  return Finish(std::move(b), 0.85f);
}

Buffer UiClick(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  AddTone(b, 0, Tone{.wave = Wave::Noise, .amp = 0.6f, .attack = 0.0003f, .decay = 0.002f, .sustain = 0,
                     .duration = 0.002f, .release = 0.003f, .cutoff = 5000, .seed = 141});
  AddTone(b, 0, Tone{.wave = Wave::Sine, .freq = 1800, .amp = 0.5f, .attack = 0.0005f, .decay = 0.025f, .sustain = 0,
                     .duration = 0.025f, .release = 0.01f});
  // The same steps as Finish with shorter fades, because the whole sound is 0.06 seconds and its
  // tone is over at 0.035.
  BlockDc(b);
  NormalizePeak(b, 0.7f);
  FadeEdges(b, 0.0003, 0.005);
  return b;
}

Buffer UiSelect(double seconds) {
  Buffer b(size_t(Samples(seconds)));
  AddTone(b, 0, Tone{.wave = Wave::Square, .freq = Midi(81), .amp = 0.3f, .attack = 0.002f, .decay = 0.03f,
                     .sustain = 0.7f, .duration = 0.06f, .release = 0.02f, .cutoff = 3500});
  // Seven semitones above the first note, a fifth. It ends at 0.19 of 0.2 seconds, so there is
  // hardly room to lengthen it.
  AddTone(b, 0.07, Tone{.wave = Wave::Square, .freq = Midi(88), .amp = 0.3f, .attack = 0.002f, .decay = 0.03f,
                        .sustain = 0.7f, .duration = 0.08f, .release = 0.04f, .cutoff = 3500});
  return Finish(std::move(b), 0.7f);
}

// ---- music ------------------------------------------------------------------

struct Chord {
  // A MIDI note number, like the voicing; both tunes play the bass an octave below it. MusicMenu
  // uses all four voices, MusicStage only the first three.
  float root;                  // bass note
  std::array<float, 4> notes;  // voicing, the last may repeat
};

// Title and menus: 100 bpm, eight relaxed bars of seventh chords.
Buffer MusicMenu(double seconds) {
  // Eight bars of 2.4 seconds make 19.2, the length the table gives this tune. A new tempo must be
  // entered in both places, or the loop no longer turns over on the beat.
  const double beat = 0.6, bar = 4 * beat;
  const Chord chords[8] = {{48, {60, 64, 67, 71}}, {45, {57, 60, 64, 67}}, {41, {57, 60, 64, 65}},
                           {43, {55, 59, 62, 64}}, {48, {60, 64, 67, 71}}, {45, {57, 60, 64, 67}},
                           {50, {57, 60, 62, 65}}, {43, {55, 59, 62, 65}}};
  // Two seconds beyond the loop leave room for notes still sounding at its end: the last pads run
  // 0.65 seconds over.
  Buffer b(size_t(Samples(seconds + 2.0)));
  for (int k = 0; k < 8; ++k) {
    const double t0 = k * bar;
    const Chord& c = chords[k];
    for (float n : c.notes) {
      AddTone(b, t0, Tone{.wave = Wave::Saw, .freq = Midi(n), .amp = 0.075f, .attack = 0.25f, .decay = 0.6f,
                          .sustain = 0.75f, .duration = float(bar - 0.05), .release = 0.7f, .cutoff = 1400,
                          .resonance = 0.6f, .unison = 2, .detuneCents = 12, .seed = std::uint32_t(k * 10 + n)});
    }
    // In beats from the start of the bar. The third note is an octave higher and falls half a beat
    // before the next bar, leading into it.
    const double bassAt[] = {0, 2, 3.5};
    const float bassNote[] = {c.root, c.root, c.root + 12};
    for (int i = 0; i < 3; ++i) {
      const float f = Midi(bassNote[i] - 12);
      AddTone(b, t0 + bassAt[i] * beat, Tone{.wave = Wave::Sine, .freq = f, .amp = 0.32f, .attack = 0.005f,
                                             .decay = 0.25f, .sustain = 0.6f, .duration = float(beat * 0.9),
                                             .release = 0.08f});
      AddTone(b, t0 + bassAt[i] * beat, Tone{.wave = Wave::Saw, .freq = f, .amp = 0.14f, .attack = 0.005f,
                                             .decay = 0.2f, .sustain = 0.5f, .duration = float(beat * 0.9),
                                             .release = 0.08f, .cutoff = 500});
    }
    // Indexes into the chord's notes, one for each eighth, so the pattern follows the harmony. It
    // is played an octave above the pads.
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int e = 0; e < 8; ++e) {
      AddTone(b, t0 + e * beat / 2, Tone{.wave = Wave::Triangle, .freq = Midi(c.notes[size_t(arp[e])] + 12),
                                         .amp = 0.07f, .attack = 0.002f, .decay = 0.2f, .sustain = 0,
                                         .duration = 0.2f, .release = 0.05f});
    }
    Kick(b, t0, 0.55f, false);
    Kick(b, t0 + 2 * beat, 0.5f, false);
    // An extra soft kick in every second bar keeps the pattern from repeating bar by bar.
    if (k % 2 == 1) Kick(b, t0 + 2.5 * beat, 0.35f, false);
    Snare(b, t0 + beat, 0.3f, std::uint32_t(200 + k), false);
    Snare(b, t0 + 3 * beat, 0.3f, std::uint32_t(300 + k), false);
    // The hats between the beats are louder than those on them. The seed counts on through the
    // bars, so no two hats share one.
    for (int e = 0; e < 8; ++e) Hat(b, t0 + e * beat / 2, e % 2 ? 0.12f : 0.08f, 0.05f, std::uint32_t(400 + k * 8 + e), false);
  }
  // Folding comes first because it adds the tail to the opening of the loop and so changes the
  // level there. Mean, clip and peak then work on the loop as it will be heard.
  FoldTail(b, Samples(seconds));
  RemoveMean(b);
  SoftClip(b, 1.1f);
  NormalizePeak(b, 0.8f);
  return b;
}

// Stages: 128 bpm, minor, driving eighth-note bass and four-on-the-floor.
Buffer MusicStage(double seconds) {
  // A beat is 0.46875 seconds and a bar 1.875, so eight bars last 15 seconds. The table repeats
  // the same expression and must change with it.
  const double beat = 60.0 / 128.0, bar = 4 * beat;
  const Chord chords[8] = {{45, {57, 60, 64, 64}}, {41, {57, 60, 65, 65}}, {48, {55, 60, 64, 64}},
                           {43, {55, 59, 62, 62}}, {45, {57, 60, 64, 64}}, {41, {57, 60, 65, 65}},
                           {43, {55, 59, 62, 62}}, {40, {56, 59, 64, 64}}};
  Buffer b(size_t(Samples(seconds + 2.0)));
  for (int k = 0; k < 8; ++k) {
    const double t0 = k * bar;
    const Chord& c = chords[k];
    // In semitones for each eighth: the third and the seventh jump up an octave.
    const int octave[8] = {0, 0, 12, 0, 0, 0, 12, 0};
    for (int e = 0; e < 8; ++e) {
      const float f = Midi(c.root - 12 + float(octave[e]));
      // Sounds for 0.2 seconds with its release, less than the 0.234 of an eighth, so a short gap
      // separates the bass notes.
      AddTone(b, t0 + e * beat / 2, Tone{.wave = Wave::Saw, .freq = f, .amp = 0.2f, .attack = 0.003f, .decay = 0.12f,
                                         .sustain = 0.4f, .duration = 0.17f, .release = 0.03f, .cutoff = 900,
                                         .cutoffEnd = 400});
      AddTone(b, t0 + e * beat / 2, Tone{.wave = Wave::Sine, .freq = f, .amp = 0.25f, .attack = 0.003f, .decay = 0.1f,
                                         .sustain = 0.6f, .duration = 0.17f, .release = 0.03f});
    }
    for (int s = 0; s < 4; ++s) {
      for (int n = 0; n < 3; ++n) {
        // Chord stabs fall halfway between the kicks. Within a bar s * 7 + n reaches at most 23,
        // less than the 31 added for each bar, so every voice has its own seed.
        AddTone(b, t0 + (s + 0.5) * beat, Tone{.wave = Wave::Saw, .freq = Midi(c.notes[size_t(n)]), .amp = 0.07f,
                                               .attack = 0.004f, .decay = 0.08f, .sustain = 0.5f, .duration = 0.12f,
                                               .release = 0.08f, .cutoff = 2200, .unison = 2, .detuneCents = 10,
                                               .seed = std::uint32_t(k * 31 + s * 7 + n)});
      }
    }
    // Four sixteenths up and back through the first three notes, repeated on each beat.
    const int arp[4] = {0, 1, 2, 1};
    for (int x = 0; x < 16; ++x) {
      AddTone(b, t0 + x * beat / 4, Tone{.wave = Wave::Square, .freq = Midi(c.notes[size_t(arp[x % 4])] + 12),
                                         .amp = 0.045f, .attack = 0.002f, .decay = 0.05f, .sustain = 0.3f,
                                         .duration = 0.08f, .release = 0.04f, .cutoff = 2500});
    }
    for (int q = 0; q < 4; ++q) Kick(b, t0 + q * beat, 0.75f, false);
    Snare(b, t0 + beat, 0.42f, std::uint32_t(500 + k), false);
    Snare(b, t0 + 3 * beat, 0.42f, std::uint32_t(600 + k), false);
    for (int x = 0; x < 16; ++x) {
      // The accent is on the third sixteenth of each beat, together with the stabs and midway
      // between two kicks.
      Hat(b, t0 + x * beat / 4, x % 4 == 2 ? 0.17f : 0.05f, 0.04f, std::uint32_t(700 + k * 16 + x), false);
    }
  }
  Hat(b, 0, 0.22f, 1.4f, 999, false);  // a cymbal where the loop turns over
  // The same order as in MusicMenu, with a slightly harder clip. Notes left ringing by the last
  // bar are handled before the level is set.
  FoldTail(b, Samples(seconds));
  RemoveMean(b);
  SoftClip(b, 1.2f);
  NormalizePeak(b, 0.8f);
  return b;
}

// Each entry holds the name, the length in seconds, the loop flag and the function that is given
// that length. The flag must match how the function ends: the looped ones crossfade or fold a
// surplus, the others fade out. The lambdas supply the note, since a recipe takes only the length.
const SoundBank::Recipe kGameSounds[] = {
    {{"audio/engine_idle", 1.0, true}, EngineIdle},
    {{"audio/engine_run_snow", 2.0, true}, EngineRunSnow},
    {{"audio/engine_run_ice", 2.0, true}, EngineRunIce},
    {{"audio/drift", 1.5, true}, Drift},
    {{"audio/explosion", 2.0, false}, Explosion},
    {{"audio/checkpoint", 0.7, false}, Checkpoint},
    {{"audio/key", 0.6, false}, Key},
    {{"audio/teleport", 0.9, false}, Teleport},
    {{"audio/booster", 0.8, false}, Booster},
    {{"audio/skill_boost", 0.9, false}, SkillBoost},
    {{"audio/skill_invisibility", 1.1, false}, SkillInvisibility},
    {{"audio/skill_blink", 0.45, false}, SkillBlink},
    {{"audio/skill_fireball", 1.0, false}, SkillFireball},
    {{"audio/gem_spawn", 0.5, false}, GemSpawn},
    {{"audio/gem_arrive_1", 0.3, false}, [](double s) { return GemArrive(s, 91); }},  // G6
    {{"audio/gem_arrive_2", 0.3, false}, [](double s) { return GemArrive(s, 93); }},  // A6
    {{"audio/gem_arrive_3", 0.3, false}, [](double s) { return GemArrive(s, 96); }},  // C7
    {{"audio/victory", 2.6, false}, Victory},
    {{"audio/ui_click", 0.06, false}, UiClick},
    {{"audio/ui_select", 0.2, false}, UiSelect},
    {{"audio/music_menu", 8 * 4 * 0.6, true}, MusicMenu},
    {{"audio/music_stage", 8 * 4 * 60.0 / 128.0, true}, MusicStage},
};

}  // namespace

void RegisterGameSounds() { SoundBank::Register(kGameSounds); }

}  // namespace vexo
