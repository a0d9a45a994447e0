/*
 * Turns touches, mouse, keys and controller into throttle, steering and skill presses once per
 * frame. Update handles pause and restart first, then raycasts the pointers against the on-screen
 * controls, merges in the keys and the controller, passes one RaceDriverFrame through the recorder
 * or replay, and writes the result to the car. LazyLoad connects the page to a car and its skills
 * and needs the skill slots that Awake looks up. Explosived arms the race start again, and the
 * next pedal or skill press triggers it. A smaller component at the end drives the same controller
 * from configurable bindings.
 */
#include "game/car/NiboCarMobileInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/SkillInputUI.h"
#include "game/race/RaceDriver.h"
#include "game/car/SpeedPanel.h"
#include "game/race/AdvertSignals.h"
#include "game/race/RaceHost.h"
#include "game/race/RaceServices.h"

namespace vexo {

// --- SteeringArrow -------------------------------------------------------------------

void SteeringArrow::Update() {
  if (following) transform()->SetPosition(following->position());
}

// Turns the arrow by a signed angle in degrees, shown as 90 at most to either side, on top of the
// followed transform's local rotation. It normally eases there, but a touch that crosses behind
// the car snaps: going from 170 to -170 the arrow must jump from +90 to -90, where easing would
// sweep it through half a circle.
void SteeringArrow::RotateArrow(float angle) {
  if (!following) return;
  const float s = Mathf::Sign(angle);
  const float a = std::abs(angle);
  const Vector3 base = following->localEulerAngles();
  if (a > 90 && s != arrowSign) {
    transform()->SetLocalRotation(Quat::Euler(base + Vector3(0, 90 * s, 0)));
  } else {
    const float turn = a > 90 ? 90 * s : angle;
    const Quaternion target = Quat::Euler(base + Vector3(0, turn, 0));
    transform()->SetLocalRotation(
        Quat::Slerp(transform()->localRotation(), target, Mathf::Clamp01(Time::deltaTime() * rotateInterpolation)));
  }
  // Centre is stored as 0, which matches neither side, so a turn of more than 90 degrees straight
  // from centre snaps as well.
  arrowSign = angle == 0 ? 0.0f : s;
}

// --- NiboCarMobileInput --------------------------------------------------------------

void NiboCarMobileInput::Reflect(FieldTable<NiboCarMobileInput>& t) {
  using M = NiboCarMobileInput;
  t.Base<CanvasUI>()
      .Field("simulateTouchWithMouse", &M::simulateTouchWithMouse)
      .Field("steeringWheel", &M::steeringWheel)
      .Field("steeringWheelTouchArea", &M::steeringWheelTouchArea)
      .Field("steeringBlock", &M::steeringBlock)
      .Field("steeringWheelMultiplier", &M::steeringWheelMultiplier)
      .Field("gasPedal", &M::gasPedal)
      .Field("skillPanel_1", &M::skillPanel_1)
      .Field("skillPanel_2", &M::skillPanel_2)
      .Field("arrowToPadel", &M::arrowToPadel)
      .Field("steeringWheelIdleSprite", &M::steeringWheelIdleSprite)
      .Field("gasPedalIdleSprite", &M::gasPedalIdleSprite)
      .Field("steeringWheelTouchedSprite", &M::steeringWheelTouchedSprite)
      .Field("gasPedalTouchedSprite", &M::gasPedalTouchedSprite)
      .Field("steeringArrowTemplates", &M::steeringArrowTemplates)
      .Field("speedPanel", &M::speedPanel)
      .Field("pauseKey", &M::pauseKey)
      .Field("hideTouchControlsForKeys", &M::hideTouchControlsForKeys)
      .Field("restartKey", &M::restartKey);
}

// Degrees from a to b, positive counterclockwise with y up: the dot product gives the size and the
// cross product the sign. From (0,1) to (1,0) the cross product is 0*0 - 1*1 = -1, so the result
// is -90. A zero-length vector gives 0.
float NiboCarMobileInput::SignedAngle(Vector2 a, Vector2 b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  // Rounding can push the ratio just past 1, where acos returns NaN.
  const float cosine = Mathf::Clamp(glm::dot(a, b) / (la * lb), -1, 1);
  const float unsignedAngle = std::acos(cosine) * Mathf::Rad2Deg;
  return unsignedAngle * Mathf::Sign(a.x * b.y - a.y * b.x);
}

// Steering from -1 (left) to 1 (right) for a touch on the wheel area. The offset from the pivot is
// divided by the area's scaled size, so a wide area counts as if it were square. With heading
// (0,1) and multiplier 1, a touch straight to the right is 90 degrees and gives 1, and one at 45
// degrees gives 0.5; a multiplier of 2 reaches full lock at 45 already. angleOut receives the
// angle before the multiplier, and 0 on each early return.
float NiboCarMobileInput::SteeringFromTouch(const Graphic& area, Vector2 point, Vector2 heading, float multiplier,
                                            float* angleOut) {
  if (angleOut) *angleOut = 0;
  const RectTransform* rt = area.rectTransform();
  if (!rt) return 0;
  Vector3 pivot = rt->position();
  const Vector2 c(std::round(pivot.x), std::round(pivot.y));
  const auto r = rt->rect();
  const Vector3 scale = rt->lossyScale();
  const float w = r.width * scale.x, h = r.height * scale.y;
  // A zero-size area or a touch right on the pivot has no direction.
  if (!(std::abs(w) > 0) || !(std::abs(h) > 0)) return 0;
  const Vector2 d((point.x - c.x) / w, (point.y - c.y) / h);
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || (d.x == 0 && d.y == 0)) return 0;
  const float angle = SignedAngle(d, heading);
  if (!std::isfinite(angle)) return 0;
  if (angleOut) *angleOut = angle;
  return Mathf::Clamp(angle * multiplier / 90.0f, -1, 1);
}

// Has to run before LazyLoad, which enables a skill only if its slot was found here and otherwise
// hides the panel.
void NiboCarMobileInput::Awake() {
  if (skillPanel_1) skill_1.Reset(skillPanel_1->gameObject()->GetComponent<SkillInputUI>());
  if (skillPanel_2) skill_2.Reset(skillPanel_2->gameObject()->GetComponent<SkillInputUI>());
}

void NiboCarMobileInput::Start() {
  GraphicRaycaster* found = GetComponent<GraphicRaycaster>();
  if (!found && mCanvas) found = mCanvas->gameObject()->GetComponent<GraphicRaycaster>();
  if (!found) found = gameObject()->AddComponent<GraphicRaycaster>();
  raycaster.Reset(found);
  if (steeringWheel) steeringWheelImage.Reset(steeringWheel->gameObject()->GetComponentInChildren<Image>(true));
  if (gasPedal) gasPedalImage.Reset(gasPedal->gameObject()->GetComponentInChildren<Image>(true));
}

void NiboCarMobileInput::OnEnable() {
  adOpenToken_ = AdvertSignals::onAdOpening().Subscribe(this, [this] { OpenAd(); });
  adCloseToken_ = AdvertSignals::onAdClosed().Subscribe(this, [this] { ClosedAd(); });
}

void NiboCarMobileInput::OnDisable() {
  AdvertSignals::onAdOpening().Unsubscribe(adOpenToken_);
  AdvertSignals::onAdClosed().Unsubscribe(adCloseToken_);
}

void NiboCarMobileInput::PauseGame() {
  RaceServices::Pause().RaisePause();
  if (RaceHost* host = RaceHost::Current()) host->PauseRace();
}

void NiboCarMobileInput::ShowTouchControls(bool shown) {
  touchControlsShown_ = shown;
  // A group at alpha 0 draws nothing but still takes the raycasts that bring the controls back.
  for (Transform* t : {static_cast<Transform*>(steeringWheelTouchArea.get()), static_cast<Transform*>(gasPedal.get()),
                       arrowToPadel ? arrowToPadel->transform() : nullptr}) {
    if (!t) continue;
    CanvasGroup* group = t->gameObject()->GetComponent<CanvasGroup>();
    if (!group) group = t->gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(shown ? 1.0f : 0.0f);
  }
}

// A key pressed in the same frame as a click or a new touch does not count, because anyKeyDown
// cannot tell them apart.
bool NiboCarMobileInput::KeyOrControllerPressed() {
  bool pointer = Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2);
  for (const Touch& touch : Input::touches()) pointer = pointer || touch.phase == TouchPhase::Began;
  // anyKeyDown counts mouse buttons and touches too.
  if (Input::anyKeyDown() && !pointer) return true;
  for (int b = int(ControllerButton::A); b <= int(ControllerButton::DPadRight); ++b) {
    if (Input::GetControllerButtonDown(ControllerButton(b))) return true;
  }
  // A stick pushed or a trigger pulled past half way (once: a held stick does not fight a touch).
  float axis = 0;
  for (ControllerAxis a : {ControllerAxis::LeftX, ControllerAxis::LeftY, ControllerAxis::TriggerLeft,
                           ControllerAxis::TriggerRight}) {
    axis = std::max(axis, std::abs(Input::GetControllerAxis(a)));
  }
  // Compares with the axis value stored last time: 0.2 then 0.7 reports a push, 0.7 then 0.8 does
  // not. The stick has to fall back to 0.5 or less before it can report again.
  const bool pushed = axis > 0.5f && lastPadAxis_ <= 0.5f;
  lastPadAxis_ = axis;
  return pushed;
}

// Looks only at presses that begin in this frame, so a finger that was already resting on a
// control does not bring the faded controls back.
bool NiboCarMobileInput::PressOnTouchControls() {
  GraphicRaycaster* caster = raycaster.get();
  if (!caster) return false;
  std::vector<Vector2> presses;
  for (const Touch& touch : Input::touches()) {
    if (touch.phase == TouchPhase::Began) presses.push_back(touch.position);
  }
  if (simulateTouchWithMouse && Input::GetMouseButtonDown(0)) {
    const Vector3 m = Input::mousePosition();
    presses.emplace_back(m.x, m.y);
  }
  for (const Vector2& point : presses) {
    results.clear();
    caster->Raycast(point, results);
    for (const RaycastResult& hit : results) {
      const Graphic* graphic = hit.graphic.get();
      const RectTransform* element = graphic ? graphic->rectTransform() : nullptr;
      if (element && (element == steeringWheelTouchArea.get() || element == gasPedal.get() ||
                      element == skillPanel_1.get() || element == skillPanel_2.get())) {
        return true;
      }
    }
  }
  return false;
}

void NiboCarMobileInput::Update() {
  if (playingAd) return;
  const bool keys = KeyOrControllerPressed();  // every frame: it follows the stick
  if (hideTouchControlsForKeys) {
    if (touchControlsShown_ && keys) {
      ShowTouchControls(false);
    } else if (!touchControlsShown_ && PressOnTouchControls()) {
      ShowTouchControls(true);
    }
  }
  RaceHost* host = RaceHost::Current();
  // A car page outside a stage (a test track) drives as if racing.
  const GameState state = host ? host->CurrentGameState() : GameState::Play;
  NiboCarController* car = carController.get();

  // A replay drives alone: no device reaches the car, nor pauses the race.
  RaceDriverTap* tap = RaceDriverTap::Current();
  const bool replaying = tap && tap->Replaying();
  if (replaying) {
    // nothing from the devices
  } else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(pauseKey) ||
             Input::GetControllerButtonDown(ControllerButton::Start)) {
    // An open popup takes the press for itself, so closing a dialog does not pause the race in the
    // same frame.
    if (RaceDialogs& dialogs = RaceServices::Dialogs(); dialogs.IsPopupShown()) {
      dialogs.HidePopup();
    } else if (state == GameState::Intro || state == GameState::Play) {
      PauseGame();
    }
  } else if ((Input::GetKeyDown(KeyCode::Home) || Input::GetKeyDown(KeyCode::Menu)) && state == GameState::Play) {
    PauseGame();
  } else if ((Input::GetKeyDown(restartKey) || Input::GetControllerButtonDown(ControllerButton::Back)) && host &&
             (state == GameState::Intro || state == GameState::Play)) {
    // The stage from its start line again, without a reload.
    host->RestartFromStart();
  }

  // The pause may have changed the state.
  const GameState now = host ? host->CurrentGameState() : GameState::Play;
  // The controller keeps the last values it was given, so leaving without these zeros would let
  // the car drive on with its old throttle. Intro passes through because the first pedal press is
  // what starts the race.
  if (now != GameState::Play && now != GameState::Intro) {
    if (car) {
      car->setMotor(0);
      car->setSteering(0);
    }
    return;
  }

  pointers.clear();
  steeringBlockTouched = false;

  // The wheel is read in map directions (world x and z), not relative to the car. Holding a touch
  // to the right while the car faces (0,1) steers right; once the car faces (1,0) the angle is 0
  // and the steering stops by itself.
  Vector2 heading(0, 1);
  if (car) {
    const Vector3 f = car->transform()->forward();
    heading = Vector2(f.x, f.z);
  }
  if (steeringWheel) steeringWheel->SetLocalRotation(Quat::Euler(0, 0, SignedAngle(Vector2(0, 1), heading)));

  if (!replaying) {
    for (const Touch& touch : Input::touches()) pointers.push_back(touch.position);
  }
  if (!replaying && simulateTouchWithMouse && Input::GetMouseButton(0)) {
    const Vector3 m = Input::mousePosition();
    pointers.emplace_back(m.x, m.y);
  }

  bool wheelTouched = false, pedalTouched = false, pedalOnScreen = false, skill1Touched = false, skill2Touched = false;
  float steering = 0;
  GraphicRaycaster* caster = raycaster.get();
  for (const Vector2& point : pointers) {
    if (!caster) break;
    results.clear();
    caster->Raycast(point, results);
    for (const RaycastResult& hit : results) {
      Graphic* graphic = hit.graphic.get();
      if (!graphic) continue;
      const RectTransform* element = graphic->rectTransform();
      // The order of the raycast results matters: the block refuses only wheel hits that are
      // listed after it. The flag is not cleared between pointers, so it also refuses the wheel to
      // the remaining pointers of this frame.
      if (steeringBlock && element == steeringBlock.get()) {
        steeringBlockTouched = true;
      } else if (!steeringBlockTouched && steeringWheelTouchArea && element == steeringWheelTouchArea.get()) {
        float angle = 0;
        // With several pointers on the wheel, the last one decides.
        steering = SteeringFromTouch(*graphic, point, heading, steeringWheelMultiplier, &angle);
        if (steeringArrow) steeringArrow->RotateArrow(angle);
        wheelTouched = true;
      }
      if (gasPedal && element == gasPedal.get()) pedalTouched = pedalOnScreen = true;
      if (enableSkill_1 && skillPanel_1 && element == skillPanel_1.get()) skill1Touched = true;
      if (enableSkill_2 && skillPanel_2 && element == skillPanel_2.get()) skill2Touched = true;
    }
  }

  // Desktop keys (arrows or WASD) and a controller drive like the pedal and
  // the wheel; a touch wins. Steering takes the smoothed axis, so a tap turns
  // a little and a held key reaches full lock within a third of a second.
  // Down/S and the brake trigger give throttle -1: the controller brakes, then
  // reverses, which is how a car pinned against a wall gets free.
  // On a controller A drives too, the d-pad steers (full lock) and the
  // bumpers use the skills.
  auto pad = [replaying](ControllerButton b) { return !replaying && Input::GetControllerButton(b); };
  const float keyVertical = replaying ? 0.0f : pad(ControllerButton::A) ? 1.0f : Input::GetAxisRaw("Vertical");
  // Only the sign counts: a stick at 0.3 gives the same full throttle as one at 1.
  const float keyThrottle = keyVertical > 0 ? 1.0f : keyVertical < 0 ? -1.0f : 0.0f;
  const float padSteering = (pad(ControllerButton::DPadRight) ? 1.0f : 0.0f) - (pad(ControllerButton::DPadLeft) ? 1.0f : 0.0f);
  const float keySteering =
      replaying ? 0.0f : padSteering != 0 ? padSteering : Mathf::Clamp(Input::GetAxis("Horizontal"), -1, 1);
  if (pad(ControllerButton::LeftShoulder)) skill1Touched = true;
  if (pad(ControllerButton::RightShoulder)) skill2Touched = true;
  // Reverse counts as a pedal touch too; its direction travels separately in drive.throttle.
  if (keyThrottle != 0) pedalTouched = true;
  // Q and E stand for the two skill buttons on a desktop.
  if (!replaying && Input::GetKey(KeyCode::Q)) skill1Touched = true;
  if (!replaying && Input::GetKey(KeyCode::E)) skill2Touched = true;

  // What the car gets this frame, seen (and rounded) by the run recorder, or
  // given by a replay.
  RaceDriverFrame drive;
  drive.steering = wheelTouched ? steering : keySteering;
  drive.pedal = pedalTouched;
  // Reverse needs a key or stick held back and no pointer on the pedal. Down alone gives -1, Down
  // with a finger on the pedal gives 1, and no pedal at all gives 0.
  drive.throttle = pedalTouched ? (keyThrottle < 0 && !pedalOnScreen ? -1.0f : 1.0f) : 0.0f;
  drive.skill1 = skill1Touched;
  drive.skill2 = skill2Touched;
  // Has to come after all sources are merged and before the first use, since the tap may change
  // the frame. The code below therefore takes steering, pedal and skills from drive; in a replay
  // wheelTouched is still false, so its steering goes through the second branch.
  if (tap) tap->Tap(drive);
  pedalTouched = drive.pedal;
  skill1Touched = drive.skill1;
  skill2Touched = drive.skill2;

  if (wheelTouched) {
    if (steeringWheelImage) steeringWheelImage->SetSprite(steeringWheelTouchedSprite);
    if (car) car->setSteering(drive.steering);
  } else if (drive.steering != 0) {
    // Keys, d-pad, stick and replay arrive here. With a multiplier of 2, a steering of 0.5 shows
    // the arrow at 0.5 * 90 / 2 = 22.5 degrees, the angle that SteeringFromTouch turns back into
    // 0.5.
    if (car) car->setSteering(drive.steering);
    // The arrow shows a key's turn as the touch on the wheel that would give it.
    if (steeringArrow && steeringWheelMultiplier > 0) steeringArrow->RotateArrow(drive.steering * 90 / steeringWheelMultiplier);
  } else {
    if (steeringWheelImage) steeringWheelImage->SetSprite(steeringWheelIdleSprite);
    if (car) car->setSteering(0);
    if (steeringArrow) steeringArrow->RotateArrow(0);
  }

  if (pedalTouched) {
    // Clearing stopTimer makes this a single start: a held pedal, or a skill pressed in the same
    // frame, does not call StartRace again.
    if (stopTimer) {
      if (host) host->StartRace();
      if (arrowToPadel) arrowToPadel->gameObject()->SetActive(false);
      stopTimer = false;
    }
    // The on-screen pedal is full throttle; only the keys reverse.
    if (car) car->setMotor(drive.throttle);
    if (gasPedalImage) gasPedalImage->SetSprite(gasPedalTouchedSprite);
  } else {
    if (gasPedalImage) gasPedalImage->SetSprite(gasPedalIdleSprite);
    if (car) car->setMotor(0);
  }

  const float dt = Time::deltaTime();
  // Runs once per frame for an enabled slot: OnPressed repeats for as long as the button is held,
  // and the cooldown advances after the press or idle call.
  auto runSlot = [&](bool enabled, bool touched, SkillInputUI* slot) {
    if (!enabled || !slot) return;
    if (touched) {
      if (stopTimer) {
        if (RaceHost* h = RaceHost::Current()) h->StartRace();
        stopTimer = false;
      }
      slot->OnPressed();
    } else {
      slot->OnIdle();
    }
    slot->UpdateCooltime(dt);
  };
  runSlot(enableSkill_1, skill1Touched, skill_1.get());
  runSlot(enableSkill_2, skill2Touched, skill_2.get());
}

void NiboCarMobileInput::LazyLoad(NiboCarVisuals* owner, std::shared_ptr<const NiboSkill> skillA,
                                  std::shared_ptr<const NiboSkill> skillB) {
  if (!owner) return;
  carController = owner->carController;
  if (steeringArrowTemplates && carController) {
    GameObject* arrow = Instantiate(*steeringArrowTemplates);
    if (auto* sa = arrow->GetComponent<SteeringArrow>()) {
      steeringArrow.Reset(sa);
      sa->SetChaseObject(carController->transform());
    }
    // The parent comes first, because the local position and angles that follow are relative to
    // it. The angles are the same base that RotateArrow turns from.
    arrow->transform()->SetParent(owner->transform(), false);
    arrow->transform()->SetLocalPosition(Vec3::zero);
    arrow->transform()->SetLocalEulerAngles(carController->transform()->localEulerAngles());
  }
  // The skill pointer is moved into the slot and is empty afterwards, which is why the panels
  // below go by the enable flags.
  if (skillA && skill_1) {
    skill_1->SetSkill(owner, std::move(skillA));
    enableSkill_1 = true;
  }
  if (skillB && skill_2) {
    skill_2->SetSkill(owner, std::move(skillB));
    enableSkill_2 = true;
  }
  // A car with fewer skills shows no dead buttons.
  if (skillPanel_1) skillPanel_1->gameObject()->SetActive(enableSkill_1);
  if (skillPanel_2) skillPanel_2->gameObject()->SetActive(enableSkill_2);
  if (speedPanel) speedPanel->Initalize(carController.get());
}

// Hides the page until Respawned and sets stopTimer, so the race waits for a new pedal or skill
// press. The steering arrow is switched off separately because LazyLoad parents it to the car, not
// to this page.
void NiboCarMobileInput::Explosived() {
  if (mCanvas) mCanvas->SetEnabled(false);
  stopTimer = true;
  if (arrowToPadel) arrowToPadel->gameObject()->SetActive(true);
  if (steeringArrow) steeringArrow->gameObject()->SetActive(false);
  ResetSkillCooltime();
}

// Realigns the arrow with the car, as it still holds the turn it had before the explosion.
// stopTimer is left set, so the race does not start by itself.
void NiboCarMobileInput::Respawned() {
  if (mCanvas) mCanvas->SetEnabled(true);
  if (steeringArrow) {
    steeringArrow->gameObject()->SetActive(true);
    if (carController) steeringArrow->transform()->SetLocalEulerAngles(carController->transform()->localEulerAngles());
  }
}

void NiboCarMobileInput::FinishRace() {
  CanvasEnabled(false);
  if (speedPanel) speedPanel->StopPanel();
}

// The index picks the slot, 1 or 2. Any other index, a disabled slot, a slot without a skill or
// one still cooling down casts nothing.
void NiboCarMobileInput::CastSkill_1(int index) {
  SkillInputUI* slot = nullptr;
  if (index == 1 && enableSkill_1) slot = skill_1.get();
  if (index == 2 && enableSkill_2) slot = skill_2.get();
  if (!slot || !slot->mSkill) return;
  if (slot->cooltimeCount > 0) return;
  slot->CastSkill();
}

void NiboCarMobileInput::ResetSkillCooltime() {
  if (enableSkill_1 && skill_1) skill_1->ResetCooltime();
  if (enableSkill_2 && skill_2) skill_2->ResetCooltime();
}

// --- NiboCarStandardInput ------------------------------------------------------------

float InputValue::Value() const {
  float v = 0;
  switch (type) {
    case InputType::None: v = 0; break;
    case InputType::Axis: v = Input::GetAxis(name); break;
    case InputType::RawAxis: v = Input::GetAxisRaw(name); break;
    case InputType::Key: {
      int code = 0;
      try {
        // For a key, the name holds the key code as decimal text, so "32" asks for KeyCode(32).
        // Text that does not start with a number, or a number too large for an int, throws and
        // ends up as 0.
        code = std::stoi(name);
      } catch (const std::exception&) {
        code = 0;  // a binding that names no key holds nothing
      }
      v = code > 0 && Input::GetKey(KeyCode(code)) ? 1.0f : 0.0f;
      break;
    }
    case InputType::Button: v = Input::GetButton(name) ? 1.0f : 0.0f; break;
  }
  if (invert) v = -v;
  // The result stays between 0 and 1, so an axis binding reports one direction only: at -0.6 it
  // gives 0, or 0.6 with invert set. Two bindings on one axis can thus serve left and right.
  return Mathf::Clamp01(v);
}

void NiboCarStandardInput::Reflect(FieldTable<NiboCarStandardInput>& t) {
  t.Field("carController", &NiboCarStandardInput::carController)
      .Field("forwardInput", &NiboCarStandardInput::forwardInput)
      .Field("steerRightInput", &NiboCarStandardInput::steerRightInput)
      .Field("steerLeftInput", &NiboCarStandardInput::steerLeftInput);
}

// Right at 1 and left at 0.25 steer 0.75, and equal values cancel out. The motor value is never
// negative, so this input cannot ask for reverse.
void NiboCarStandardInput::Update() {
  NiboCarController* car = carController.get();
  if (!car) return;
  car->setMotor(forwardInput.Value());
  car->setSteering(steerRightInput.Value() - steerLeftInput.Value());
}

}  // namespace vexo
