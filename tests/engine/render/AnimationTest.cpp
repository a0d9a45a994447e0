// Animator state machines, clip sampling and events, and the simple clip player.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Animator.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// A component that logs the animation events it receives.
class EventLog : public Behaviour {
 public:
  std::vector<std::pair<std::string, float>> calls;  // name, game time
  void Fire() { calls.push_back({"Fire", Time::time()}); }
  void Ended() { calls.push_back({"Ended", Time::time()}); }
};

class AnimationFixture : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the JSON in the tests refers to these
  // names. An event called OnFire is logged as "Fire" and FireEnded as "Ended". The probe property
  // writes its value to the object's local z scale, where a test can read it back.
  static void SetUpTestSuite() {
    RegisterRenderTypes();
    RegisterAnimationEvent<EventLog>("OnFire", &EventLog::Fire);
    RegisterAnimationEvent<EventLog>("FireEnded", &EventLog::Ended);
    AnimationProperties::Register(
        "EventLog.probe", [](GameObject&) { return 0.0f; },
        [](GameObject& g, float v) { g.transform()->SetLocalScale(Vector3(1, 1, v)); });
  }
  World world;
  // The default step of 0.125 s is exact in binary, so eight frames add up to exactly 1 s and
  // events at 0.25 or 1.0 fall on a frame's end without rounding drift.
  void Run(int frames, double dt = 0.125) {
    for (int i = 0; i < frames; ++i) world.RunFrame(dt);
  }
};

// Both curves address a child called "Head", so a test that checks the pose must create one under
// the animated object. Fire moves its z from 0 to -1 at 0.5 s and back by 1 s. Its last event
// shares the time of the exit transition, which tests that the event isn't lost when the state
// ends. Fast has no clip and is reached from any state once Speed exceeds 5.
std::shared_ptr<AnimatorController> TurretController() {
  return AnimatorController::FromJson(nlohmann::json::parse(R"({
    "parameters": [ { "name": "Fire", "type": "Trigger" }, { "name": "Speed", "type": "Float" } ],
    "defaultState": "Idle",
    "states": [
      { "name": "Idle", "clip": { "loop": true, "length": 1,
          "curves": [ { "path": "Head", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 0]] } ] } },
      { "name": "Fire", "clip": { "length": 1,
          "curves": [ { "path": "Head", "property": "localPosition.z", "keys": [[0, 0], [0.5, -1], [1, 0]], "interpolation": "linear" } ],
          "events": [ { "time": 0.25, "function": "OnFire" }, { "time": 1.0, "function": "FireEnded" } ] } },
      { "name": "Fast" }
    ],
    "transitions": [
      { "from": "Idle", "to": "Fire", "conditions": [ { "parameter": "Fire", "mode": "If" } ] },
      { "from": "Fire", "to": "Idle", "hasExitTime": true, "exitTime": 1 },
      { "from": "Any", "to": "Fast", "conditions": [ { "parameter": "Speed", "mode": "Greater", "threshold": 5 } ] }
    ] })"), "turret");
}

TEST_F(AnimationFixture, TriggerSwitchesStateEventsFireOnceAtTheirTimesAndExitTimeReturns) {
  GameObject* turret = GameObject::Create("Turret");
  GameObject* head = GameObject::Create("Head");
  head->transform()->SetParent(turret->transform(), false);
  auto* log = turret->AddComponent<EventLog>();
  auto* anim = turret->AddComponent<Animator>();
  anim->controller = TurretController();
  Run(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(log->calls.empty());

  anim->SetTrigger("Fire");
  Run(1);  // the trigger is taken in the same frame; the new state starts at 0
  EXPECT_EQ(anim->currentStateName(), "Fire");
  EXPECT_FALSE(anim->GetBool("Fire")) << "a trigger is consumed by the transition";
  Run(1);  // 0.125 s into Fire
  EXPECT_TRUE(log->calls.empty());
  // A quarter of the way to the key at 0.5 s: 0.125 / 0.5 * -1 = -0.25.
  EXPECT_NEAR(head->transform()->localPosition().z, -0.25f, 1e-4);
  Run(1);  // 0.25 s: the shot
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(log->calls[0].first, "Fire");
  // Events are logged in game time, not clip time: 3 frames in Idle, 1 to switch and 2 in Fire
  // make 6 * 0.125 = 0.75.
  EXPECT_NEAR(log->calls[0].second, 0.75f, 1e-4);
  Run(5);  // 0.875 s
  EXPECT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(anim->currentStateName(), "Fire");
  Run(1);  // 1.0 s: the end event, then the exit-time transition
  ASSERT_EQ(log->calls.size(), 2u);
  EXPECT_EQ(log->calls[1].first, "Ended");
  EXPECT_EQ(anim->currentStateName(), "Idle");
  // Well over two passes of the Idle loop, to show that neither the used trigger nor the events of
  // the state left behind come back.
  Run(20);
  EXPECT_EQ(log->calls.size(), 2u);

  anim->SetFloat("Speed", 6);
  Run(1);
  EXPECT_EQ(anim->currentStateName(), "Fast");
}

TEST_F(AnimationFixture, ResetTriggerAndRebindRestoreTheDefaultPose) {
  GameObject* turret = GameObject::Create("Turret");
  GameObject* head = GameObject::Create("Head");
  head->transform()->SetParent(turret->transform(), false);
  // The z of 0.5 lies outside the range of the Fire curve, 0 to -1, so finding it again at the end
  // can only mean the original pose was restored.
  head->transform()->SetLocalPosition({0, 2, 0.5f});
  auto* anim = turret->AddComponent<Animator>();
  anim->controller = TurretController();
  Run(1);
  anim->SetTrigger("Fire");
  // Both calls happen between frames, so the state machine must not see the trigger at all.
  anim->ResetTrigger("Fire");
  Run(2);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetTrigger("Fire");
  // The first frame takes the trigger and starts Fire at 0. The other three bring it to 0.375 s,
  // where z is about -0.75.
  Run(4);
  EXPECT_NE(head->transform()->localPosition().z, 0.5f);
  anim->Rebind();
  // A zero-length evaluation applies the rebound state without running a frame. Idle has no
  // position curve, so its clip can't be what brings the position back.
  anim->Evaluate(0);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(head->transform()->localPosition(), Vector3(0, 2, 0.5f));
}

TEST_F(AnimationFixture, LoopingClipRaisesItsEventsOnEveryPassAndRunsOnScaledTime) {
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
    "name": "blink", "loop": true, "length": 0.5,
    "curves": [ { "property": "EventLog.probe", "keys": [[0, 1], [0.5, 3]], "interpolation": "linear" } ],
    "events": [ { "time": 0, "function": "OnFire" }, { "time": 0.25, "function": "FireEnded" } ] })"), "test");
  GameObject* go = GameObject::Create("Arrow");
  auto* log = go->AddComponent<EventLog>();
  auto* player = go->AddComponent<Animation>();
  player->clip = clip;
  Run(1);  // Start plays it; this frame covers 0..0.125
  ASSERT_TRUE(player->isPlaying());
  Run(7);  // up to 1.0 s of clip time: two passes and the start of a third
  int fires = 0, ends = 0;
  // The conditional yields one of the two counters itself, not a copy, so the increment lands on
  // the chosen one.
  for (auto& [n, t] : log->calls) (n == "Fire" ? fires : ends)++;
  // Passes start at 0, 0.5 and 1.0 s, and the event at time 0 is due at each, including the one
  // the last frame just reaches. The event at 0.25 has come only at 0.25 and 0.75.
  EXPECT_EQ(fires, 3);
  EXPECT_EQ(ends, 2);
  // Frames keep running with the same step, but scaled time stands still, so neither the curve nor
  // the events may advance.
  world.time().timeScale = 0;
  const float z = go->transform()->localScale().z;
  Run(5);
  EXPECT_EQ(go->transform()->localScale().z, z);
  EXPECT_EQ(log->calls.size(), size_t(fires + ends));
}

TEST_F(AnimationFixture, ClipPlayerPlaysOnceStopRewindsAndReplays) {
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
    "name": "bounce", "length": 0.4,
    "curves": [ { "property": "localPosition.x", "keys": [[0, 0], [0.4, 4]], "interpolation": "linear" } ],
    "events": [ { "time": 0.2, "function": "OnFire" } ] })"), "test");
  GameObject* go = GameObject::Create("Arrow");
  auto* log = go->AddComponent<EventLog>();
  auto* player = go->AddComponent<Animation>();
  // Must be set before the first frame, since that is when a player starts by itself.
  player->playAutomatically = false;
  player->clips = {clip};
  Run(1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(player->Play("bounce"));
  EXPECT_TRUE(player->IsPlaying("bounce"));
  // Six frames are 0.75 s, well past the 0.4 s length. The position must stay on the last key
  // instead of overshooting, and the event at 0.2 s must fire although it falls between two frame
  // ends, 0.125 and 0.25.
  Run(6);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 4);
  EXPECT_EQ(log->calls.size(), 1u);
  player->Stop();
  player->Play("bounce");
  Run(1);
  // The curve moves 10 units per second, so one frame from the start gives 0.125 * 10 = 1.25. Any
  // other value would mean the replay did not begin at 0.
  EXPECT_NEAR(go->transform()->localPosition().x, 1.25f, 1e-4);
  Run(5);
  EXPECT_EQ(log->calls.size(), 2u);
  // An unknown clip name is reported by the return value, not by an exception.
  EXPECT_FALSE(player->Play("missing"));
}

TEST_F(AnimationFixture, BadControllersAndClipsAreRefusedWithTheirProblem) {
  // In order: a transition to a state that isn't declared, an unknown parameter type, a curve on a
  // property nobody registered, and a condition on an undeclared parameter.
  const char* bad[] = {
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
      R"({"parameters": [{"name": "p", "type": "Vector"}], "states": []})",
      R"({"states": [{"name": "A", "clip": {"curves": [{"property": "nope", "keys": [[0, 1]]}]}}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]})",
  };
  for (const char* text : bad) {
    // Parsing happens inside the check too, and nlohmann reports syntax errors with its own
    // exception type. A new case must therefore be well-formed JSON that is wrong only in content,
    // or it fails here.
    EXPECT_THROW(AnimatorController::FromJson(nlohmann::json::parse(text), "bad"), AssetError) << text;
  }
}

}  // namespace
}  // namespace vexo
