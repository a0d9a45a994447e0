/*
 * Loads animation state machines from JSON and plays them, and also drives a simpler component
 * that plays one clip at a time. The Animator binds lazily: Evaluate, Play and the parameter
 * setters first call EnsureBound, which rebuilds parameters and playbacks when the controller
 * pointer has changed. Both components advance time, raise clip events and then sample the pose,
 * and both check after the events whether a handler destroyed them.
 */
#include "engine/render/Animator.h"

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/JsonAssetFile.h"
#include "engine/time/Time.h"

namespace vexo {

// The first of several states with the same name wins. The pointer refers into `states`, so it
// goes stale if that vector changes.
const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (auto& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Reads parameters, then states, then transitions, because each transition is checked against the
// names already read. JSON errors such as a missing key are rethrown as AssetError with `where` in
// front.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& where) {
  auto c = std::make_shared<AnimatorController>();
  try {
    for (auto& p : j.value("parameters", nlohmann::json::array())) {
      AnimatorParameter param;
      param.name = p.at("name").get<std::string>();
      const std::string type = p.value("type", "Trigger");
      if (type == "Float") param.type = AnimatorParameterType::Float;
      else if (type == "Int") param.type = AnimatorParameterType::Int;
      else if (type == "Bool") param.type = AnimatorParameterType::Bool;
      else if (type == "Trigger") param.type = AnimatorParameterType::Trigger;
      else throw AssetError(where + ": unknown parameter type '" + type + "'");
      if (p.contains("default")) {
        // Every parameter type is held as a float, so a JSON true becomes 1 and false 0.
        param.defaultValue = p["default"].is_boolean() ? (p["default"].get<bool>() ? 1.0f : 0.0f) : p["default"].get<float>();
      }
      c->parameters.push_back(param);
    }
    for (auto& s : j.at("states")) {
      AnimatorState state;
      state.name = s.at("name").get<std::string>();
      state.speed = s.value("speed", 1.0f);
      if (s.contains("clip") && !s["clip"].is_null()) {
        if (s["clip"].is_string()) {
          state.clip = AssetDatabase::Load<AnimationClip>(s["clip"].get<std::string>());
        } else {
          state.clip = AnimationClip::FromJson(s["clip"], where + ": state " + state.name);
        }
      }
      c->states.push_back(std::move(state));
    }
    c->defaultState = j.value("defaultState", c->states.empty() ? "" : c->states[0].name);
    for (auto& t : j.value("transitions", nlohmann::json::array())) {
      AnimatorTransition tr;
      tr.from = t.at("from").get<std::string>();
      tr.to = t.at("to").get<std::string>();
      tr.hasExitTime = t.value("hasExitTime", false);
      tr.exitTime = t.value("exitTime", 1.0f);
      for (auto& cond : t.value("conditions", nlohmann::json::array())) {
        AnimatorCondition ac;
        ac.parameter = cond.at("parameter").get<std::string>();
        const std::string mode = cond.value("mode", "If");
        static const std::pair<const char*, AnimatorConditionMode> modes[] = {
            {"If", AnimatorConditionMode::If},         {"IfNot", AnimatorConditionMode::IfNot},
            {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
            {"Equals", AnimatorConditionMode::Equals}, {"NotEqual", AnimatorConditionMode::NotEqual}};
        bool found = false;
        for (auto& [n, m] : modes) {
          if (mode == n) {
            ac.mode = m;
            found = true;
          }
        }
        if (!found) throw AssetError(where + ": unknown condition mode '" + mode + "'");
        ac.threshold = cond.value("threshold", 0.0f);
        bool known = false;
        for (auto& p : c->parameters) known = known || p.name == ac.parameter;
        if (!known) throw AssetError(where + ": condition on unknown parameter '" + ac.parameter + "'");
        tr.conditions.push_back(ac);
      }
      // `Any` is accepted as a source without being a state, but the target must exist because
      // Enter makes it current.
      if (tr.from != "Any" && !c->FindState(tr.from)) throw AssetError(where + ": transition from unknown state '" + tr.from + "'");
      if (!c->FindState(tr.to)) throw AssetError(where + ": transition to unknown state '" + tr.to + "'");
      c->transitions.push_back(std::move(tr));
    }
    if (!c->defaultState.empty() && !c->FindState(c->defaultState)) {
      throw AssetError(where + ": unknown default state '" + c->defaultState + "'");
    }
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(where + ": " + e.what());
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& file) {
  const nlohmann::json j = ReadJsonFile(file, file);
  RequireAssetFormat(j, file, "vexo-animator/1");
  return FromJson(j, file);
}

// --- Animator --------------------------------------------------------------------

void Animator::Reflect(FieldTable<Animator>& t) {
  t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

void Animator::EnsureBound() {
  if (bound_ == controller.get()) return;
  // Restore before the new playbacks are bound, or they would record the old animated pose as
  // their default.
  for (auto& [name, p] : playback_) p.RestoreDefaults();
  playback_.clear();
  params_.clear();
  paramTypes_.clear();
  bound_ = controller.get();
  current_.clear();
  time_ = 0;
  if (!bound_) return;
  for (auto& p : bound_->parameters) {
    // Triggers start unset whatever default was authored.
    params_[p.name] = p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue;
    paramTypes_[p.name] = p.type;
  }
  // Bind every state up front so that all of them record the same default pose.
  for (auto& s : bound_->states) playback_[s.name].Bind(*gameObject(), s.clip);
  Enter(bound_->defaultState, 0);
}

void Animator::Enter(const std::string& state, float time) {
  current_ = state;
  time_ = time;
  entered_ = true;
}

// All conditions must hold, and so must the exit time if there is one. A parameter missing from
// `params_` reads as 0.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (auto& c : t.conditions) {
    auto it = params_.find(c.parameter);
    const float v = it == params_.end() ? 0 : it->second;
    switch (c.mode) {
      case AnimatorConditionMode::If: if (v == 0) return false; break;
      case AnimatorConditionMode::IfNot: if (v != 0) return false; break;
      case AnimatorConditionMode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimatorConditionMode::Less: if (!(v < c.threshold)) return false; break;
      case AnimatorConditionMode::Equals: if (v != c.threshold) return false; break;
      case AnimatorConditionMode::NotEqual: if (v == c.threshold) return false; break;
    }
  }
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  return true;
}

// Time as a fraction of the clip: 0.5 s into a 2 s clip gives 0.25. It is not wrapped, so an exit
// time of 2 on a looping clip means two full plays. Without a clip the plain state time is
// returned.
float Animator::normalizedTime() const {
  if (!bound_) return 0;
  const AnimatorState* s = bound_->FindState(current_);
  if (!s || !s->clip) return time_;
  return time_ / s->clip->length;
}

void Animator::Evaluate(float dt) {
  EnsureBound();
  if (!bound_ || current_.empty()) return;
  // Clip events run handlers that may destroy this component; `self` then tests false and no
  // member may be touched.
  Ref<Animator> self(this);
  const AnimatorState* state = bound_->FindState(current_);
  auto& pb = playback_[current_];

  const float prev = time_;
  // Component and state speed multiply: dt 0.1 with speeds 2 and 0.5 advances 0.1 s.
  time_ += dt * speed * (state ? state->speed : 1);
  pb.FireEvents(prev, time_, entered_);
  entered_ = false;
  if (!self || bound_ != controller.get()) return;  // a handler destroyed us or swapped the controller

  // Any-state transitions first, then the current state's, in authored order.
  for (int pass = 0; pass < 2; ++pass) {
    bool switched = false;
    for (auto& t : bound_->transitions) {
      if ((pass == 0) != (t.from == "Any")) continue;
      if (pass == 1 && t.from != current_) continue;
      // Without this, an unconditional any-state transition could restart the state it has just
      // entered again and again.
      if (pass == 0 && t.to == current_ && t.conditions.empty()) continue;
      if (!ConditionsHold(t)) continue;
      // Reset the triggers used here, so that one SetTrigger causes one switch; other parameter
      // types keep their value.
      for (auto& c : t.conditions) {
        if (paramTypes_[c.parameter] == AnimatorParameterType::Trigger) params_[c.parameter] = 0;
      }
      Enter(t.to, 0);
      auto& next = playback_[current_];
      // An empty step from 0 to 0 with the entered flag raises the new state's events at time 0
      // within this evaluation.
      next.FireEvents(0, 0, true);
      entered_ = false;
      switched = true;
      break;
    }
    if (!self) return;
    if (switched) break;
  }
  playback_[current_].Sample(time_);
}

void Animator::Update() { Evaluate(Time::deltaTime()); }

// Takes a fraction of the clip: 0.5 on a 2 s clip starts at 1 s. An unknown state is ignored, and
// one without a clip starts at 0.
void Animator::Play(const std::string& stateName, float normalizedTime) {
  EnsureBound();
  if (!bound_) return;
  const AnimatorState* s = bound_->FindState(stateName);
  if (!s) return;
  Enter(stateName, s->clip ? normalizedTime * s->clip->length : 0);
}

// Clearing `bound_` keeps EnsureBound from returning early, so an assigned controller is bound
// afresh.
void Animator::Rebind() {
  for (auto& [name, p] : playback_) p.RestoreDefaults();
  bound_ = nullptr;
  playback_.clear();
  EnsureBound();
}

// Like the other setters this binds first, so a value set before the first Update is not wiped
// when that Update binds. Names the controller does not declare are ignored rather than added.
void Animator::SetTrigger(const std::string& name) {
  EnsureBound();
  if (params_.count(name)) params_[name] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  EnsureBound();
  if (params_.count(name)) params_[name] = 0;
}
void Animator::SetBool(const std::string& name, bool value) {
  EnsureBound();
  if (params_.count(name)) params_[name] = value ? 1.0f : 0.0f;
}
// The getters do not bind: before the first bind they return false or 0, whatever default was
// authored.
bool Animator::GetBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second != 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  EnsureBound();
  if (params_.count(name)) params_[name] = value;
}
float Animator::GetFloat(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 0 : it->second;
}
void Animator::SetInteger(const std::string& name, int value) { SetFloat(name, float(value)); }
// Truncates toward zero: 2.7 reads as 2.
int Animator::GetInteger(const std::string& name) const { return int(GetFloat(name)); }

// --- Animation -------------------------------------------------------------------

void Animation::Reflect(FieldTable<Animation>& t) {
  t.Field("clip", &Animation::clip).Field("clips", &Animation::clips).Field("playAutomatically", &Animation::playAutomatically);
}

void Animation::Start() {
  if (playAutomatically && clip) Play();
}

// Tries the default clip before the list. The result points at the member itself, so it is valid
// only while `clip` and `clips` stay unchanged.
const std::shared_ptr<const AnimationClip>* Animation::Find(const std::string& name) const {
  if (clip && clip->name == name) return &clip;
  for (auto& c : clips) {
    if (c && c->name == name) return &c;
  }
  return nullptr;
}

void Animation::Select(const std::shared_ptr<const AnimationClip>& c) {
  if (active_ != c) {
    // Must come before Bind, so that the new clip records unanimated values as its defaults.
    playback_.RestoreDefaults();
    active_ = c;
    playback_.Bind(*gameObject(), c);
    time_ = 0;
    fresh_ = true;
  }
}

bool Animation::Play() {
  if (!clip) return false;
  Select(clip);
  playing_ = true;
  return true;
}

bool Animation::Play(const std::string& name) {
  auto* c = Find(name);
  if (!c) return false;
  Select(*c);
  playing_ = true;
  return true;
}

void Animation::Stop() {
  playing_ = false;
  Rewind();
}

// Moves only the clock: the object keeps its last pose until the next Sample or playing Update.
void Animation::Rewind() {
  time_ = 0;
  fresh_ = true;
}

bool Animation::IsPlaying(const std::string& name) const { return playing_ && active_ && active_->name == name; }

void Animation::Sample() { playback_.Sample(time_); }

void Animation::Update() {
  if (!playing_ || !active_) return;
  Ref<Animation> self(this);
  const float prev = time_;
  time_ += Time::deltaTime();
  playback_.FireEvents(prev, time_, fresh_);
  fresh_ = false;
  if (!self) return;
  // A non-looping clip ends exactly on its last pose: with length 1, a step from 0.98 to 1.03 is
  // set back to 1 and sampled before playing stops.
  if (!active_->loop && time_ >= active_->length) {
    time_ = active_->length;
    playback_.Sample(time_);
    playing_ = false;
    return;
  }
  playback_.Sample(time_);
}

}  // namespace vexo
