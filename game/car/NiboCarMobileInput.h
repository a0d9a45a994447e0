#pragma once
// The driving page: a direction wheel, a gas pedal and two skill buttons.
// Touching the wheel area steers the car towards the touched direction (the
// wheel graphic always shows the car's heading, screen up being world +z);
// holding the pedal gives full throttle; on a desktop the arrows or WASD do
// the same. The first pedal (or up key) or skill touch of a run starts the race. Runs before the car controller (CarExecutionOrder).
// A key or a controller hides the wheel, the pedal and its hint (the skill
// buttons stay: they show the skills' cool-down and their keys); the next touch
// or mouse press on the hidden controls shows them again and acts as usual.
#include <memory>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/CanvasUI.h"
#include "game/car/NiboSkill.h"

namespace vexo {

class NiboCarController;
class NiboCarVisuals;
class SkillInputUI;
class SpeedPanel;

// The world arrow at the car that shows the steered direction.
class SteeringArrow : public Behaviour {
 public:
  static void Reflect(FieldTable<SteeringArrow>& t) {
    t.Field("rotateInterpolation", &SteeringArrow::rotateInterpolation);
  }
  void Update() override;
  void SetChaseObject(Transform* t) { following.Reset(t); }
  void RotateArrow(float angle);

  float rotateInterpolation = 1;
  Ref<Transform> following;
  float arrowSign = 0;
};

class NiboCarMobileInput : public CanvasUI {
 public:
  static void Reflect(FieldTable<NiboCarMobileInput>& t);
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void LazyLoad(NiboCarVisuals* owner, std::shared_ptr<const NiboSkill> skillA,
                std::shared_ptr<const NiboSkill> skillB);
  void Explosived();
  void Respawned();
  void FinishRace();
  void CastSkill_1(int index);
  void ResetSkillCooltime();
  void OpenAd() { playingAd = true; }
  // Shows or hides the wheel, the pedal and the pedal's hint; hidden, they still take touches.
  void ShowTouchControls(bool shown);
  bool touchControlsShown() const { return touchControlsShown_; }
  void ClosedAd() { playingAd = false; }

  // Steering for a touch at `point` on the wheel's touch area `area`, for a
  // car heading `heading` (x, z). 0 for a touch on the pivot or a zero-size area.
  static float SteeringFromTouch(const Graphic& area, Vector2 point, Vector2 heading, float multiplier,
                                 float* angleOut = nullptr);
  // The angle from `a` to `b` in degrees, positive when b lies counter-clockwise of a.
  static float SignedAngle(Vector2 a, Vector2 b);

  // --- authored
  bool simulateTouchWithMouse = true;
  Ref<RectTransform> steeringWheel;
  Ref<RectTransform> steeringWheelTouchArea;
  Ref<RectTransform> steeringBlock;
  float steeringWheelMultiplier = 2;
  Ref<RectTransform> gasPedal;
  Ref<RectTransform> skillPanel_1;
  Ref<RectTransform> skillPanel_2;
  Ref<Image> arrowToPadel;
  std::shared_ptr<const Sprite> steeringWheelIdleSprite;
  std::shared_ptr<const Sprite> gasPedalIdleSprite;
  std::shared_ptr<const Sprite> steeringWheelTouchedSprite;
  std::shared_ptr<const Sprite> gasPedalTouchedSprite;
  std::shared_ptr<const Prefab> steeringArrowTemplates;
  Ref<SpeedPanel> speedPanel;
  KeyCode pauseKey = KeyCode::T;
  bool hideTouchControlsForKeys = true;
  KeyCode restartKey = KeyCode::R;  // also a controller's Back button

  // --- runtime
  Ref<NiboCarController> carController;
  Ref<SteeringArrow> steeringArrow;
  Ref<GraphicRaycaster> raycaster;
  Ref<Image> steeringWheelImage;
  Ref<Image> gasPedalImage;
  Ref<SkillInputUI> skill_1;
  Ref<SkillInputUI> skill_2;
  bool enableSkill_1 = false;
  bool enableSkill_2 = false;
  bool stopTimer = true;
  bool steeringBlockTouched = false;
  bool playingAd = false;
  std::vector<Vector2> pointers;
  std::vector<RaycastResult> results;

 private:
  void PauseGame();
  bool KeyOrControllerPressed();
  bool PressOnTouchControls();
  bool touchControlsShown_ = true;
  float lastPadAxis_ = 0;
  EventToken adOpenToken_ = 0;
  EventToken adCloseToken_ = 0;
};

// Keyboard and controller driving for desktops: arrows or WASD, the left
// stick, and the triggers (through the "Vertical" axis).
enum class InputType { None = 0, Axis = 1, RawAxis = 2, Key = 3, Button = 4 };
VEXO_ENUM(InputType, {InputType::None, "None"}, {InputType::Axis, "Axis"}, {InputType::RawAxis, "RawAxis"},
          {InputType::Key, "Key"}, {InputType::Button, "Button"})

struct InputValue {
  static void Reflect(FieldTable<InputValue>& t) {
    t.Field("type", &InputValue::type).Field("name", &InputValue::name).Field("invert", &InputValue::invert);
  }
  // 0..1.
  float Value() const;
  InputType type = InputType::None;
  std::string name;
  bool invert = false;
};

class NiboCarStandardInput : public Behaviour {
 public:
  static void Reflect(FieldTable<NiboCarStandardInput>& t);
  void Update() override;

  Ref<NiboCarController> carController;
  InputValue forwardInput{InputType::RawAxis, "Vertical", false};
  InputValue steerRightInput{InputType::RawAxis, "Horizontal", false};
  InputValue steerLeftInput{InputType::RawAxis, "Horizontal", true};
};

}  // namespace vexo
