#pragma once
// A mixer: a tree of groups, each with a volume in decibels, and named
// parameters exposed to code. A source routed to a group (its
// outputAudioMixerGroup) is scaled by that group and every group above it.
//
// Mixers are assets ({"asset": "audio/main_mixer"}) and, as in a mature
// engine, their parameters are live, shared state: SetFloat on the asset
// changes the sound of every source routed through it, and the value stays
// for the rest of the run (across scene loads). That is why the setters are
// const: the const asset is a handle to that state.
//
// A group is referred to as "<mixer path>#<group name>", e.g.
// {"asset": "audio/main_mixer#Music"}.
//
// Files: "<path>.json" =
//   { "format": "vexo-asset/1", "type": "AudioMixer",
//     "groups": [ {"name": "Master"}, {"name": "Music", "parent": "Master", "volume": 0} ],
//     "exposed": [ {"name": "Master", "group": "Master"} ] }
// The built-in "audio/main_mixer" has groups Master, Music and Effects
// (both under Master), each exposed under its own name.
#include <memory>
#include <string>
#include <vector>

namespace vexo {

class AudioMixer;

namespace Decibel {
// The floor: this value and anything below is silence.
constexpr float kSilence = -80.0f;
// Exposed parameters are clamped to [kSilence, kMaximum].
constexpr float kMaximum = 20.0f;
// 10^(dB/20); 0 at or below kSilence.
float ToLinear(float decibels);
// 20·log10(gain), kSilence for gain 0 or less.
float FromLinear(float gain);
}  // namespace Decibel

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const AudioMixerGroup* parent() const { return parent_; }
  const AudioMixer& audioMixer() const { return *mixer_; }
  float volumeDecibels() const { return volumeDb_; }
  // Linear gain of this group times every group above it.
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  std::string name_;
  const AudioMixerGroup* parent_ = nullptr;
  const AudioMixer* mixer_ = nullptr;
  mutable float volumeDb_ = 0;
  float defaultDb_ = 0;
};

class AudioMixer {
 public:
  struct GroupDesc {
    std::string name;
    std::string parent;  // "" for the root
    float volume = 0;    // dB
  };
  struct ExposedDesc {
    std::string name;
    std::string group;
  };
  // Parents must come before their children; throws std::runtime_error on a
  // duplicate or unknown name.
  static std::shared_ptr<AudioMixer> Create(std::string name, const std::vector<GroupDesc>& groups,
                                            const std::vector<ExposedDesc>& exposed);
  // Master, Music and Effects.
  static std::shared_ptr<AudioMixer> CreateDefault();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }

  // Sets an exposed parameter in decibels; false when no such parameter exists.
  bool SetFloat(const std::string& parameter, float decibels) const;
  // Reads an exposed parameter; false (and `out` untouched) when unknown.
  bool GetFloat(const std::string& parameter, float& out) const;
  // Back to the authored value.
  bool ClearFloat(const std::string& parameter) const;

  const AudioMixerGroup* FindGroup(const std::string& name) const;
  // Groups whose path ("Master/Music") contains `subPath`, in authored order.
  std::vector<const AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;
  const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  AudioMixer() = default;
  std::string Path(const AudioMixerGroup& g) const;
  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<std::pair<std::string, AudioMixerGroup*>> exposed_;
};

// Registers the AudioMixer and AudioMixerGroup asset loaders (part of RegisterAudioTypes()).
void RegisterAudioMixerLoaders();

}  // namespace vexo
