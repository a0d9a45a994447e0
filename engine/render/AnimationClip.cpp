/*
 * Turns JSON into keyed curves and timed events, and plays them on a tree of objects. Loading
 * checks property names against the transform channels and the registry, works out tangents and
 * sorts keys and events. Playback first binds: it resolves paths to transforms, stores pointers to
 * the curves and records the current values as defaults. Sampling and restoring work from that
 * binding and do nothing before it. Events are raised separately from sampling, so the caller
 * passes the time span that was played. The property and handler registries are global and shared
 * by all clips.
 */
#include "engine/render/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/JsonAssetFile.h"

namespace vexo {

namespace {
// The order matters: index / 3 picks position, rotation or scale and index % 3 the axis.
// localEulerAngles.y is 4, so group 1, axis 1.
const char* const kChannels[9] = {"localPosition.x",    "localPosition.y",    "localPosition.z",
                                  "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
                                  "localScale.x",       "localScale.y",       "localScale.z"};
int ChannelOf(const std::string& property) {
  for (int i = 0; i < 9; ++i) {
    if (property == kChannels[i]) return i;
  }
  return -1;
}

// A function-local static is built on first use, so other modules can register from their own
// static initialisers whatever the initialisation order.
std::map<std::string, AnimationProperties::Entry>& properties() {
  static std::map<std::string, AnimationProperties::Entry> m = [] {
    std::map<std::string, AnimationProperties::Entry> init;
    init["active"] = {[](GameObject& g) { return g.activeSelf() ? 1.0f : 0.0f; },
                      [](GameObject& g, float v) { g.SetActive(v > 0.5f); }};
    return init;
  }();
  return m;
}

std::map<std::string, std::vector<AnimationEvents::Handler>>& handlers() {
  static std::map<std::string, std::vector<AnimationEvents::Handler>> m;
  return m;
}
}  // namespace

// A second registration under the same name replaces the first. Names of transform channels have
// no effect here, because Bind looks for a channel before it asks the registry.
void AnimationProperties::Register(const std::string& name, Getter get, Setter set) {
  properties()[name] = {std::move(get), std::move(set)};
}
// The pointer stays valid while further names are registered, since std::map does not move its
// nodes. Bound playbacks rely on this, as they keep the entry.
const AnimationProperties::Entry* AnimationProperties::Find(const std::string& name) {
  auto it = properties().find(name);
  return it == properties().end() ? nullptr : &it->second;
}
bool AnimationProperties::IsTransformChannel(const std::string& name) { return ChannelOf(name) >= 0; }

void AnimationEvents::RegisterErased(const std::string& name, Handler handler) {
  handlers()[name].push_back(std::move(handler));
}

int AnimationEvents::Fire(GameObject& target, const AnimationEvent& event) {
  auto it = handlers().find(event.functionName);
  if (it == handlers().end()) return 0;
  int ran = 0;
  // Copy: a handler may add components (or register handlers) while we walk.
  std::vector<Component*> components;
  for (auto& c : target.components()) components.push_back(c.get());
  Ref<GameObject> alive(&target);
  for (Component* c : components) {
    if (!alive) break;
    Ref<Component> live(c);
    for (auto& h : it->second) {
      if (!live) break;
      if (h(*c, event)) ++ran;
    }
  }
  return ran;
}

// upper_bound places an event after those with the same time, so ties fire in the order they were
// added. The list must already be sorted when this is called.
void AnimationClip::AddEvent(AnimationEvent e) {
  auto pos = std::upper_bound(events.begin(), events.end(), e.time,
                              [](float t, const AnimationEvent& x) { return t < x.time; });
  events.insert(pos, std::move(e));
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
  ClipPlayback p;
  // Shares no ownership: the pointer aliases this with an empty owner, so nothing is deleted when
  // it goes. That suffices because the playback ends with this call.
  auto self = std::shared_ptr<const AnimationClip>(std::shared_ptr<const AnimationClip>{}, this);
  p.Bind(root, self);
  p.Sample(time);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& where) {
  auto clip = std::make_shared<AnimationClip>();
  try {
    if (!j.is_object()) throw AssetError(where + ": a clip must be an object");
    clip->name = j.value("name", "");
    clip->loop = j.value("loop", false);
    float last = 0;
    for (auto& c : j.value("curves", nlohmann::json::array())) {
      AnimationCurveBinding b;
      b.path = c.value("path", "");
      b.property = c.at("property").get<std::string>();
      // A custom property must be registered before a clip that uses it is loaded, or the load
      // fails here.
      if (ChannelOf(b.property) < 0 && !AnimationProperties::Find(b.property)) {
        throw AssetError(where + ": unknown animated property '" + b.property + "'");
      }
      const std::string interp = c.value("interpolation", "smooth");
      if (interp != "smooth" && interp != "linear" && interp != "constant") {
        throw AssetError(where + ": unknown interpolation '" + interp + "'");
      }
      std::vector<Keyframe> keys;
      for (auto& k : c.at("keys")) {
        Keyframe kf;
        if (k.is_array()) {
          kf.time = k.at(0).get<float>();
          kf.value = k.at(1).get<float>();
        } else {
          kf.time = k.at("time").get<float>();
          kf.value = k.at("value").get<float>();
          kf.inTangent = k.value("inTangent", 0.0f);
          kf.outTangent = k.value("outTangent", 0.0f);
        }
        keys.push_back(kf);
      }
      if (keys.empty()) throw AssetError(where + ": curve '" + b.property + "' has no keys");
      std::sort(keys.begin(), keys.end(), [](auto& a, auto& b2) { return a.time < b2.time; });
      // The form of the first key as listed in the file decides for the whole curve. If it is an
      // object, the tangents are kept as read and the interpolation setting has no further effect.
      const bool explicitTangents = !c.at("keys").empty() && c.at("keys")[0].is_object();
      if (!explicitTangents) {
        for (size_t i = 0; i < keys.size(); ++i) {
          float in = 0, out = 0;
          if (interp == "linear" || interp == "smooth") {
            // The lower bound on the time difference avoids a division by zero when two keys share
            // a time.
            if (i > 0) in = (keys[i].value - keys[i - 1].value) / std::max(1e-6f, keys[i].time - keys[i - 1].time);
            if (i + 1 < keys.size()) out = (keys[i + 1].value - keys[i].value) / std::max(1e-6f, keys[i + 1].time - keys[i].time);
            if (interp == "smooth") {
              // Catmull-Rom-like: the average slope of both neighbours; flat at the ends.
              float s = (i > 0 && i + 1 < keys.size()) ? (in + out) * 0.5f : 0.0f;
              in = out = s;
            }
          }
          keys[i].inTangent = in;
          keys[i].outTangent = out;
        }
        if (interp == "constant") {
          // Hold each value until just before the next key (flat keys, a step of 0.1 ms).
          std::vector<Keyframe> stepped;
          for (size_t i = 0; i < keys.size(); ++i) {
            // Keys (0, 5) and (1, 8) become (0, 5), (0.9999, 5), (1, 8). The max keeps the added
            // key from falling before the previous one when two keys are less than 0.1 ms apart.
            if (i > 0) stepped.push_back({std::max(keys[i - 1].time, keys[i].time - 1e-4f), keys[i - 1].value, 0, 0});
            stepped.push_back({keys[i].time, keys[i].value, 0, 0});
          }
          keys = std::move(stepped);
        }
      }
      last = std::max(last, keys.back().time);
      b.curve = AnimationCurve(std::move(keys));
      clip->curves.push_back(std::move(b));
    }
    for (auto& e : j.value("events", nlohmann::json::array())) {
      AnimationEvent ev;
      ev.time = e.at("time").get<float>();
      ev.functionName = e.at("function").get<std::string>();
      ev.floatParameter = e.value("float", 0.0f);
      ev.intParameter = e.value("int", 0);
      ev.stringParameter = e.value("string", "");
      last = std::max(last, ev.time);
      clip->AddEvent(std::move(ev));
    }
    // A length in the file wins even if keys or events lie beyond it. Otherwise the latest key or
    // event time is used, or 1 when that is 0.
    clip->length = j.value("length", last > 0 ? last : 1.0f);
    // Written as a negation so that NaN is rejected too. WrapTime and FireEvents divide by the
    // length.
    if (!(clip->length > 0)) throw AssetError(where + ": length must be above 0");
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(where + ": " + e.what());
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::string& file) {
  const nlohmann::json j = ReadJsonFile(file, file);
  RequireAssetFormat(j, file, "vexo-clip/1");
  return FromJson(j, file);
}

// --- playback -------------------------------------------------------------------

void ClipPlayback::Bind(GameObject& root, std::shared_ptr<const AnimationClip> clip) {
  // The targets point into the clip's curves, so clip_ must keep the clip alive and its curve list
  // must not change while bound. Defaults are read from the object as it is now: binding again in
  // mid-animation records the animated pose, unless RestoreDefaults runs first.
  root_.Reset(&root);
  clip_ = std::move(clip);
  transforms_.clear();
  properties_.clear();
  if (!clip_) return;
  for (auto& b : clip_->curves) {
    Transform* t = b.path.empty() ? root.transform() : root.transform()->Find(b.path);
    if (!t) continue;  // a missing child is skipped, as a mature engine does
    const int channel = ChannelOf(b.property);
    if (channel >= 0) {
      // Curves on the same transform share one target, so Sample can write whole vectors. If two
      // curves key the same channel, the later one wins.
      auto it = std::find_if(transforms_.begin(), transforms_.end(),
                             [&](const TransformTarget& x) { return x.transform.get() == t; });
      if (it == transforms_.end()) {
        TransformTarget target;
        target.transform.Reset(t);
        target.defaults[0] = t->localPosition();
        target.defaults[1] = t->localEulerAngles();
        target.defaults[2] = t->localScale();
        transforms_.push_back(target);
        it = transforms_.end() - 1;
      }
      it->channels[channel] = &b.curve;
    } else if (const auto* entry = AnimationProperties::Find(b.property)) {
      PropertyTarget p;
      p.object.Reset(t->gameObject());
      p.entry = entry;
      p.curve = &b.curve;
      p.defaultValue = entry->get ? entry->get(*t->gameObject()) : 0.0f;
      properties_.push_back(p);
    }
  }
}

// A looping clip of length 2 maps time 5 to 1 and time 2 to 0; without looping both give 2.
// Negative times become 0 in either case.
float ClipPlayback::WrapTime(float time) const {
  if (!clip_) return 0;
  const float len = clip_->length;
  if (clip_->loop) return std::fmod(std::max(0.0f, time), len);
  return std::clamp(time, 0.0f, len);
}

void ClipPlayback::Sample(float time) {
  if (!clip_) return;
  const float t = clip_->loop && time >= clip_->length && std::fmod(time, clip_->length) == 0 ? 0 : WrapTime(time);
  for (auto& target : transforms_) {
    Transform* tr = target.transform.get();
    if (!tr) continue;
    // Axes without a curve take their default when their group is written. A curve on
    // localPosition.y alone therefore also resets x and z to their bound values, while rotation
    // and scale stay untouched.
    Vector3 v[3] = {target.defaults[0], target.defaults[1], target.defaults[2]};
    bool any[3] = {false, false, false};
    for (int c = 0; c < 9; ++c) {
      if (target.channels[c]) {
        v[c / 3][c % 3] = target.channels[c]->Evaluate(t);
        any[c / 3] = true;
      }
    }
    if (any[0]) tr->SetLocalPosition(v[0]);
    if (any[1]) tr->SetLocalEulerAngles(v[1]);
    if (any[2]) tr->SetLocalScale(v[2]);
  }
  for (auto& p : properties_) {
    if (GameObject* g = p.object.get()) p.entry->set(*g, p.curve->Evaluate(t));
  }
}

void ClipPlayback::RestoreDefaults() {
  for (auto& target : transforms_) {
    Transform* tr = target.transform.get();
    if (!tr) continue;
    bool any[3] = {false, false, false};
    // Restores the same groups that Sample writes, so changes made elsewhere to groups without
    // curves survive.
    for (int c = 0; c < 9; ++c) any[c / 3] = any[c / 3] || target.channels[c];
    if (any[0]) tr->SetLocalPosition(target.defaults[0]);
    if (any[1]) tr->SetLocalEulerAngles(target.defaults[1]);
    if (any[2]) tr->SetLocalScale(target.defaults[2]);
  }
  for (auto& p : properties_) {
    if (GameObject* g = p.object.get()) p.entry->set(*g, p.defaultValue);
  }
}

void ClipPlayback::FireEvents(float prevTime, float time, bool fromStart) {
  if (!clip_ || clip_->events.empty() || !root_) return;
  const float len = clip_->length;
  // Copy: handlers may rebind or destroy the player.
  const std::shared_ptr<const AnimationClip> clip = clip_;
  Ref<GameObject> root = root_;
  auto fireRange = [&](float from, float to, bool includeFrom) {
    for (const auto& e : clip->events) {
      if (!root) return;
      // The start is normally excluded because the previous call already fired events at that
      // time.
      if ((e.time > from || (includeFrom && e.time >= from)) && e.time <= to) AnimationEvents::Fire(*root, e);
    }
  };
  if (!clip->loop) {
    const float to = std::min(time, len);
    // Once prevTime has reached the length, the clamped end no longer exceeds it and nothing fires
    // again.
    if (to > prevTime || (fromStart && to >= prevTime)) fireRange(prevTime, to, fromStart);
    return;
  }
  // Looping: walk loop by loop so every pass fires each event once.
  float from = prevTime;
  bool includeFrom = fromStart;
  int guard = 0;
  // With length 1, going from 0.8 to 1.3 fires (0.8, 1] and then [0, 0.3]. A call walks at most 64
  // passes; events in passes beyond that are not raised.
  while (from < time && guard++ < 64) {
    float loopStart = std::floor(from / len) * len;
    float loopEnd = loopStart + len;
    float to = std::min(time, loopEnd);
    fireRange(from - loopStart, to - loopStart, includeFrom);
    // An event at time 0 belongs to the start of the next pass, not the end of this one.
    from = to;
    includeFrom = to >= loopEnd;
    // The next call starts at this boundary with its start excluded, so the time-0 events would
    // otherwise be lost.
    if (includeFrom && from >= time) {
      // Reached a loop boundary exactly: fire the next pass's time-0 events now.
      fireRange(0, 0, true);
    }
  }
  // Starting with no time elapsed skips the loop above, so events exactly at the start time are
  // fired here.
  if (fromStart && prevTime >= time) fireRange(WrapTime(prevTime), WrapTime(prevTime), true);
}

}  // namespace vexo
