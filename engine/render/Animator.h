#pragma once
// Animation state machine. A controller (asset "<path>.json",
// {"format": "vexo-animator/1", ...}) names parameters, states with clips
// and transitions; the Animator plays it on its object on scaled time, in
// its Update (late in the update phase, after game code has set triggers):
//   1. advance the current state's time and raise the clip events passed;
//   2. take the first transition whose conditions hold (any-state ones
//      first); triggers it uses are consumed; the new state starts at 0;
//   3. sample the current clip.
// Transitions switch at once (no cross-fade).
//
//   { "format": "vexo-animator/1",
//     "parameters": [ { "name": "Fire", "type": "Trigger" } ],
//     "defaultState": "Idle",
//     "states": [ { "name": "Idle", "clip": "anim/idle" },
//                 { "name": "Fire", "clip": { ...inline clip... }, "speed": 1 } ],
//     "transitions": [ { "from": "Idle", "to": "Fire", "conditions": [ { "parameter": "Fire", "mode": "If" } ] },
//                      { "from": "Fire", "to": "Idle", "hasExitTime": true, "exitTime": 1 } ] }
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationClip.h"
#include "engine/scene/Reflect.h"

namespace vexo {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // "Any" for any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be null (an empty state)
  float speed = 1;
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultValue = 0;
};

class AnimatorController {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // first state when empty

  const AnimatorState* FindState(const std::string& name) const;
  // Throws AssetError naming the file and the problem.
  static std::shared_ptr<AnimatorController> LoadFile(const std::string& file);
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& where);
};

class Animator : public Behaviour {
 public:
  static void Reflect(FieldTable<Animator>& t);
  void Update() override;

  // --- authored
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  bool HasParameter(const std::string& name) const { return params_.count(name) != 0; }

  // Jumps to a state at a normalised time.
  void Play(const std::string& stateName, float normalizedTime = 0);
  // Back to the default pose, state and parameter values.
  void Rebind();
  // Advances by `deltaTime` now (0 evaluates the current pose), as a mature engine's Update(dt).
  void Evaluate(float deltaTime);

  const std::string& currentStateName() const { return current_; }
  bool IsInState(const std::string& name) const { return current_ == name; }
  float normalizedTime() const;
  float stateTime() const { return time_; }

 private:
  void EnsureBound();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Enter(const std::string& state, float time);

  std::map<std::string, float> params_;
  std::map<std::string, AnimatorParameterType> paramTypes_;
  std::map<std::string, ClipPlayback> playback_;  // per state
  const AnimatorController* bound_ = nullptr;
  std::string current_;
  float time_ = 0;
  bool entered_ = false;  // events at the state's time 0 not yet raised
};

class Animation : public Behaviour {
 public:
  static void Reflect(FieldTable<Animation>& t);
  void Start() override;
  void Update() override;

  // --- authored
  std::shared_ptr<const AnimationClip> clip;  // the default clip
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  bool playAutomatically = true;

  // Plays the default clip (or the one named) from its current time.
  bool Play();
  bool Play(const std::string& clipName);
  // Stops and rewinds.
  void Stop();
  void Rewind();
  bool isPlaying() const { return playing_; }
  bool IsPlaying(const std::string& clipName) const;
  float time() const { return time_; }
  // Applies the current clip at the current time without advancing.
  void Sample();

 private:
  const std::shared_ptr<const AnimationClip>* Find(const std::string& name) const;
  void Select(const std::shared_ptr<const AnimationClip>& c);

  ClipPlayback playback_;
  std::shared_ptr<const AnimationClip> active_;
  float time_ = 0;
  bool playing_ = false;
  bool fresh_ = true;
};

}  // namespace vexo
