#pragma once
// Keyed animation of a tree of objects: curves on local position, Euler
// rotation and scale of the object or of a child ("path" relative to the
// animated object, "" for itself), curves on named float properties (the
// property registry; modules add their own, e.g. "CanvasGroup.alpha"), and
// events that call a named handler on the components of the animated object.
//
// Clip assets are "<path>.json":
//   { "format": "vexo-clip/1", "length": 1, "loop": false,
//     "curves": [ { "path": "Head", "property": "localPosition.y",
//                   "keys": [[0, 0], [0.5, 1]], "interpolation": "smooth" } ],
//     "events": [ { "time": 0.5, "function": "Fire" } ] }
// Key lists are [time, value] pairs or {"time", "value", "inTangent", "outTangent"}
// objects; interpolation is "smooth" (default), "linear" or "constant".
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/scene/GameObject.h"

namespace vexo {

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  float floatParameter = 0;
  int intParameter = 0;
  std::string stringParameter;
};

struct AnimationCurveBinding {
  std::string path;
  std::string property;
  AnimationCurve curve;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationCurveBinding> curves;
  std::vector<AnimationEvent> events;  // kept sorted by time

  void AddEvent(AnimationEvent e);
  // Applies every curve at `time` to `root` and its children (no events).
  void SampleAnimation(GameObject& root, float time) const;

  // Throws AssetError naming the file and the problem.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& where);
  static std::shared_ptr<AnimationClip> LoadFile(const std::string& file);
};

// Float properties that clips can key, by name. Built in: localPosition.x/y/z,
// localEulerAngles.x/y/z, localScale.x/y/z (applied together per transform)
// and "active" (> 0.5 activates the object).
namespace AnimationProperties {
using Getter = std::function<float(GameObject&)>;
using Setter = std::function<void(GameObject&, float)>;
void Register(const std::string& name, Getter get, Setter set);
struct Entry {
  Getter get;
  Setter set;
};
const Entry* Find(const std::string& name);
bool IsTransformChannel(const std::string& name);
}  // namespace AnimationProperties

// Named handlers that clip events call on the components of the animated object.
namespace AnimationEvents {
using Handler = std::function<bool(Component&, const AnimationEvent&)>;  // false: not this type
void RegisterErased(const std::string& name, Handler handler);
// Calls every handler named like the event on every component of `target`;
// returns how many ran.
int Fire(GameObject& target, const AnimationEvent& event);
}  // namespace AnimationEvents

// Registers `T::method` as the handler of events named `name` on objects that have a T.
template <typename T>
void RegisterAnimationEvent(const std::string& name, void (T::*method)()) {
  AnimationEvents::RegisterErased(name, [method](Component& c, const AnimationEvent&) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) return false;
    (t->*method)();
    return true;
  });
}
template <typename T>
void RegisterAnimationEvent(const std::string& name, std::function<void(T&, const AnimationEvent&)> fn) {
  AnimationEvents::RegisterErased(name, [fn](Component& c, const AnimationEvent& e) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) return false;
    fn(*t, e);
    return true;
  });
}

// Plays one clip on an object tree: binds its curves once, samples, and
// raises the events passed between two times. Used by Animator and Animation.
class ClipPlayback {
 public:
  void Bind(GameObject& root, std::shared_ptr<const AnimationClip> clip);
  const AnimationClip* clip() const { return clip_.get(); }
  // Samples at `time` (wrapped or clamped as the clip says).
  void Sample(float time);
  // Raises events with prevTime < t <= time (t >= 0 when `fromStart`), unwrapping loops.
  void FireEvents(float prevTime, float time, bool fromStart);
  // Puts back what the clip changed as it was when first bound.
  void RestoreDefaults();
  float WrapTime(float time) const;

 private:
  struct TransformTarget {
    Ref<Transform> transform;
    const AnimationCurve* channels[9] = {};  // pos xyz, euler xyz, scale xyz
    Vector3 defaults[3];
  };
  struct PropertyTarget {
    Ref<GameObject> object;
    const AnimationProperties::Entry* entry = nullptr;
    const AnimationCurve* curve = nullptr;
    float defaultValue = 0;
  };
  Ref<GameObject> root_;
  std::shared_ptr<const AnimationClip> clip_;
  std::vector<TransformTarget> transforms_;
  std::vector<PropertyTarget> properties_;
};

}  // namespace vexo
