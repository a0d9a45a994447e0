/*
 * Builds mixers from descriptions or JSON files and turns group volumes in decibels into linear
 * gain. Create adds the groups in list order and ties each exposed name to a group pointer.
 * SetFloat, GetFloat and ClearFloat go through that tie to the group's current volume, which
 * EffectiveGain reads afresh on each call, so a change is heard as soon as a source next computes
 * its parameters. The loaders at the end feed Create from asset files and have to be registered
 * before such assets are loaded.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/JsonAssetFile.h"

namespace vexo {

float Decibel::ToLinear(float decibels) {
  if (!(decibels > kSilence)) return 0;  // also NaN
  // -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10.
  return std::pow(10.0f, decibels / 20.0f);
}

float Decibel::FromLinear(float gain) {
  if (!(gain > 0)) return kSilence;
  // A gain of 0.5 gives about -6 dB. Gains under 0.0001 would fall below -80 dB and are raised to
  // the floor.
  return std::max(kSilence, 20.0f * std::log10(gain));
}

float AudioMixerGroup::EffectiveGain() const {
  float gain = 1;
  // Multiplying gains is the same as adding decibels: -6 dB under a parent at -6 dB gives about
  // 0.5 * 0.5 = 0.25. One silent group on the way up makes the whole product 0.
  for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= Decibel::ToLinear(g->volumeDb_);
  return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::vector<GroupDesc>& groups,
                                               const std::vector<ExposedDesc>& exposed) {
  auto mixer = std::shared_ptr<AudioMixer>(new AudioMixer());
  mixer->name_ = std::move(name);
  if (groups.empty()) throw std::runtime_error(mixer->name_ + ": a mixer needs at least one group");
  for (auto& d : groups) {
    if (mixer->FindGroup(d.name)) throw std::runtime_error(mixer->name_ + ": duplicate group '" + d.name + "'");
    auto g = std::make_unique<AudioMixerGroup>();
    g->name_ = d.name;
    // Groups are pointed at by their children, by exposed_ and by callers. Holding them through
    // unique_ptr keeps those addresses valid while the vector grows.
    g->mixer_ = mixer.get();
    g->volumeDb_ = g->defaultDb_ = d.volume;
    if (!d.parent.empty()) {
      // Only groups already added can be found, so a group cannot name itself or a later one as
      // parent. That rules out cycles, on which EffectiveGain and Path would never end.
      g->parent_ = mixer->FindGroup(d.parent);
      if (!g->parent_) {
        throw std::runtime_error(mixer->name_ + ": group '" + d.name + "' names unknown parent '" + d.parent + "'");
      }
    }
    mixer->groups_.push_back(std::move(g));
  }
  for (auto& e : exposed) {
    auto* g = const_cast<AudioMixerGroup*>(mixer->FindGroup(e.group));
    if (!g) throw std::runtime_error(mixer->name_ + ": parameter '" + e.name + "' names unknown group '" + e.group + "'");
    for (auto& [n, _] : mixer->exposed_) {
      if (n == e.name) throw std::runtime_error(mixer->name_ + ": duplicate parameter '" + e.name + "'");
    }
    mixer->exposed_.emplace_back(e.name, g);
  }
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
  return Create("main_mixer", {{"Master", "", 0}, {"Music", "Master", 0}, {"Effects", "Master", 0}},
                {{"Master", "Master"}, {"Music", "Music"}, {"Effects", "Effects"}});
}

bool AudioMixer::SetFloat(const std::string& parameter, float decibels) const {
  for (auto& [n, g] : exposed_) {
    if (n == parameter) {
      // NaN is tested first because clamp would let it through. A request of 35 is stored as 20,
      // and -100 as -80.
      g->volumeDb_ = std::isnan(decibels) ? Decibel::kSilence : std::clamp(decibels, Decibel::kSilence, Decibel::kMaximum);
      return true;
    }
  }
  return false;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& out) const {
  for (auto& [n, g] : exposed_) {
    if (n == parameter) {
      out = g->volumeDb_;
      return true;
    }
  }
  return false;
}

bool AudioMixer::ClearFloat(const std::string& parameter) const {
  for (auto& [n, g] : exposed_) {
    if (n == parameter) {
      g->volumeDb_ = g->defaultDb_;
      return true;
    }
  }
  return false;
}

const AudioMixerGroup* AudioMixer::FindGroup(const std::string& groupName) const {
  for (auto& g : groups_) {
    if (g->name_ == groupName) return g.get();
  }
  return nullptr;
}

std::string AudioMixer::Path(const AudioMixerGroup& g) const {
  // Recurses up to the root and joins the names on the way back, giving "Master/Music" for Music.
  return g.parent_ ? Path(*g.parent_) + "/" + g.name_ : g.name_;
}

std::vector<const AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<const AudioMixerGroup*> out;
  for (auto& g : groups_) {
    // The match is on the full path, so "Master" also finds every group below it, and an empty
    // subPath finds all groups.
    if (Path(*g).find(subPath) != std::string::npos) out.push_back(g.get());
  }
  return out;
}

namespace {

std::shared_ptr<const AudioMixer> LoadMixer(const std::string& path) {
  if (!AssetDatabase::Exists(path, ".json")) {
    // A file on disk wins over the built-in mixer, which is used only when that file does not
    // exist.
    if (path == "audio/main_mixer") return AudioMixer::CreateDefault();
    return nullptr;
  }
  const auto file = AssetDatabase::FileOf(path, ".json");
  const std::string label = JsonAssetLabel(path);
  const nlohmann::json j = ReadJsonFile(file, label);
  // Missing keys, wrong types and Create's own complaints are all rethrown as an AssetError
  // carrying the file's label.
  try {
    std::vector<AudioMixer::GroupDesc> groups;
    std::vector<AudioMixer::ExposedDesc> exposed;
    for (auto& g : j.at("groups")) {
      groups.push_back({g.at("name").get<std::string>(), g.value("parent", std::string()), g.value("volume", 0.0f)});
    }
    if (j.contains("exposed")) {
      for (auto& e : j.at("exposed")) exposed.push_back({e.at("name").get<std::string>(), e.at("group").get<std::string>()});
    }
    return AudioMixer::Create(file.stem().string(), groups, exposed);
  } catch (const std::exception& e) {
    throw AssetError(AssetFileMessage(label, "", e.what()));
  }
}

}  // namespace

void RegisterAudioMixerLoaders() {
  AssetDatabase::RegisterLoader<AudioMixer>(LoadMixer);
  AssetDatabase::RegisterLoader<AudioMixerGroup>([](const std::string& path) -> std::shared_ptr<const AudioMixerGroup> {
    // Splits at the first '#': "audio/main_mixer#Music" becomes mixer "audio/main_mixer" and group
    // "Music".
    const auto hash = path.find('#');
    if (hash == std::string::npos) {
      throw AssetError("mixer group '" + path + "' should be written as \"<mixer>#<group>\"");
    }
    auto mixer = AssetDatabase::Load<AudioMixer>(path.substr(0, hash));
    const AudioMixerGroup* group = mixer->FindGroup(path.substr(hash + 1));
    if (!group) throw AssetError("mixer '" + path.substr(0, hash) + "' has no group '" + path.substr(hash + 1) + "'");
    // The group keeps its mixer alive.
    return std::shared_ptr<const AudioMixerGroup>(mixer, group);
  });
}

}  // namespace vexo
