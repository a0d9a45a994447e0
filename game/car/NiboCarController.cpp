#include "game/car/NiboCarController.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/race/RaceHost.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/car/NiboCarSurface.h"

namespace vexo {

namespace {

float ZeroSign(float x) { return x == 0.0f ? 0.0f : Mathf::Sign(x); }

const NiboCarSurfaceParameters& DefaultRecord() {
  static const NiboCarSurfaceParameters record(1.0f);
  return record;
}

AnimationCurve FlatCurve(std::initializer_list<std::pair<float, float>> points) {
  std::vector<Keyframe> keys;
  for (auto& [t, v] : points) keys.push_back(Keyframe{t, v, 0, 0});
  return AnimationCurve(std::move(keys));
}

}  // namespace

void NiboCarController::Reflect(FieldTable<NiboCarController>& t) {
  using C = NiboCarController;
  t.Field("colliderRadius", &C::colliderRadius)
      .Field("colliderLocalPosition", &C::colliderLocalPosition)
      .Field("bodyMass", &C::bodyMass)
      .Field("gravityMode", &C::gravityMode)
      .Field("gravityVelocity", &C::gravityVelocity)
      .Field("maxGravity", &C::maxGravity)
      .Field("maxSlopeAngle", &C::maxSlopeAngle)
      .Field("sideFriction", &C::sideFriction)
      .Field("collidableLayers", &C::collidableLayers)
      .Field("accelerationCurve", &C::accelerationCurve)
      .Field("maxAccelerationForward", &C::maxAccelerationForward)
      .Field("maxSpeedForward", &C::maxSpeedForward)
      .Field("maxAccelerationReverse", &C::maxAccelerationReverse)
      .Field("maxSpeedReverse", &C::maxSpeedReverse)
      .Field("brakeStrength", &C::brakeStrength)
      .Field("slopeFriction", &C::slopeFriction)
      .Field("maxSteering", &C::maxSteering)
      .Field("steeringMultiplierInAir", &C::steeringMultiplierInAir)
      .Field("steeringBySpeed", &C::steeringBySpeed)
      .Field("forwardFriction", &C::forwardFriction)
      .Field("lateralFriction", &C::lateralFriction);
}

NiboCarController::NiboCarController()
    : accelerationCurve(FlatCurve({{0.0f, 1.0f}, {1.0f, 0.0f}})),
      steeringBySpeed(FlatCurve({{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}})) {}

void NiboCarController::Awake() {
  body.Reset(GetComponent<Rigidbody>());
  sphereCollider.Reset(GetComponent<SphereCollider>());
}

// Every car uses the same frictionless, bounceless material. It is provided
// to the asset database under a path so that a live car can still be cloned
// (cloning writes the collider's material as an asset reference).
static std::shared_ptr<PhysicMaterial> CarPhysicMaterial() {
  static constexpr const char* kPath = "physics/nibo_car_frictionless";
  static std::weak_ptr<PhysicMaterial> shared;
  if (auto existing = shared.lock(); existing && AssetDatabase::PathOf(existing.get()) == kPath) return existing;
  auto material = std::make_shared<PhysicMaterial>();
  material->bounciness = 0;
  material->staticFriction = 0;
  material->dynamicFriction = 0;
  material->bounceCombine = PhysicMaterialCombine::Minimum;
  material->frictionCombine = PhysicMaterialCombine::Minimum;
  AssetDatabase::Provide<PhysicMaterial>(kPath, material);
  shared = material;
  return material;
}

void NiboCarController::Start() {
  customPhysicMaterial = CarPhysicMaterial();

  Transform* t = transform();
  groundRotation = t->rotation();
  crossForward = t->forward();
  crossRight = t->right();
  crossUp = t->up();

  Vector3 size{0};
  if (auto* box = GetComponent<BoxCollider>()) {
    size = Vec3::Scale(box->size(), t->lossyScale());
    box->SetEnabled(false);
  }
  mBounds.emplace(t->position(), size);

  // Physics steps run before the first Update of a frame, so the body has to
  // be set up before the first step rather than only in Update.
  ConfigureBody();
}

void NiboCarController::ConfigureBody() {
  if (Rigidbody* rb = body.get()) {
    if (rb->mass() != bodyMass) rb->SetMass(bodyMass);
    if (rb->drag() != 0) rb->SetDrag(0);
    if (rb->angularDrag() != 0) rb->SetAngularDrag(0);
    if (rb->constraints() != RigidbodyConstraints::FreezeRotation) rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    if (rb->useGravity()) rb->SetUseGravity(false);
    if (rb->isKinematic()) rb->SetIsKinematic(false);
    if (rb->interpolation() != RigidbodyInterpolation::Extrapolate) rb->SetInterpolation(RigidbodyInterpolation::Extrapolate);
    if (rb->collisionDetectionMode() != CollisionDetectionMode::ContinuousDynamic) {
      rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    }
  }
  if (SphereCollider* sc = sphereCollider.get()) {
    // Setters rebuild the shape; only call them when something changed.
    if (sc->radius() != colliderRadius) sc->SetRadius(colliderRadius);
    if (sc->center() != colliderLocalPosition) sc->SetCenter(colliderLocalPosition);
    if (sc->isTrigger()) sc->SetIsTrigger(false);
    if (sc->sharedMaterial() != customPhysicMaterial) sc->SetSharedMaterial(customPhysicMaterial);
  }
}

void NiboCarController::Update() {
  ConfigureBody();
  if (mBounds) mBounds->Sync(transform()->position());

  const float dt = Time::deltaTime();
  if (boostCount <= 0) {
    boostMultiplier = 1;
    boostCount = 0;
    boostAddend = Vec3::zero;
  } else {
    boostCount -= dt;
  }
  if (invisibleCount > 0) invisibleCount -= dt;

  UpdateInput();
}

void NiboCarController::UpdateInput() {
  if (!surfaceParameters) return;
  // Ice and blocked ice keep the throttle open, but only while a race runs:
  // in Intro the clock is stopped and the car must not drive off on its own.
  if (!RaceHost::RaceRunningOrNoStage()) return;
  if (surfaceParameters->surfaceType == SurfaceType::Force) {
    inputSteering = 0;
    inputMotor = 1;
  } else if (surfaceParameters->surfaceType == SurfaceType::Ice) {
    inputMotor = 1;
  }
}

bool NiboCarController::CheckBodyOnExplosionSurface() const {
  return surfaceParameters && surfaceParameters->surfaceType == SurfaceType::Bomb;
}

// One physics step, in this order: probe the ground, apply the bomb and
// obstacle rules (either may end the step), refine the ground normal, read the
// velocity in the ground's frame, steer, choose the gravity direction, drive,
// add gravity or the push, slide along a wall, and write the velocity.
void NiboCarController::FixedUpdate() {
  Rigidbody* rb = body.get();
  SphereCollider* sc = sphereCollider.get();
  if (!rb || !sc) return;
  const float dt = Time::fixedDeltaTime();
  const float r = sc->radius();
  const Vector3 c = transform()->TransformPoint(sc->center());

  ProbeGround(c, r);
  if (BlowsUpThisStep()) return;
  RefineGroundNormal(c, r);
  Vector3 v = rb->velocity();
  ReadGroundFrame(v);
  MoveRotation(maxSteering * inputSteering, dt);
  gravityDirection = (gravityMode == GRAVITY_MODE::TowardsGround && onGround) ? -crossUp : Vec3::down;
  if (onGround) Drive(v, dt);
  AddGravityOrPush(v, dt);
  SlideAlongWall(v, dt);

  // The body moves with this velocity in the physics step that follows; the
  // contacts of that step fill the contact report read by the next one, and
  // the push was for this step only.
  rb->SetVelocity(v);
  ClearContactReport();
  boostAddend = Vec3::zero;
}

// Ground: a sphere cast just below the collider finds what the car stands
// on. Ground steeper than maxSlopeAngle counts as air; the surface record of
// the ground (or the default one, on plain ground or in the air) scales
// everything below for this step.
void NiboCarController::ProbeGround(const Vector3& c, float r) {
  surfaceParameters.reset();
  onGround = false;
  crossUp = transform()->up();
  RaycastHit hit;
  if (Physics::SphereCast(c, r * (1 - GroundCheckSkinWidthDelta), Vec3::down, hit,
                          r * (GroundCheckSkinWidthDelta + GroundCheckDistanceDelta), collidableLayers,
                          QueryTriggerInteraction::Ignore)) {
    crossUp = hit.normal;
    if (Vec3::Angle(hit.normal, Vec3::up) <= maxSlopeAngle) {
      onGround = true;
      if (hit.collider) {
        if (auto* surface = hit.collider->gameObject()->GetComponentInParent<NiboCarSurface>()) {
          surfaceParameters = surface->parameters;
          hitSurface = true;
        }
      }
    }
  }
  if (!surfaceParameters) {
    surfaceParameters = DefaultRecord();
    hitSurface = false;
  }
}

// Bomb ground blows the car up after bombFloorCheckFrame steps on it in a
// row (a touch while bouncing does not), and so does being inside an
// obstacle volume unless invisible. Either ends the step: the car is gone.
bool NiboCarController::BlowsUpThisStep() {
  if (CheckBodyOnExplosionSurface()) {
    bombFloorCount -= 1;
    if (bombFloorCount <= 0) {
      Bomb();
      return true;
    }
  } else {
    bombFloorCount = bombFloorCheckFrame;
  }
  ForgetVanishedObstacles();
  if (enteredObstacle >= 1 && invisibleCount <= 0) {
    Bomb();
    return true;
  }
  return false;
}

// The cast's normal alone follows every edge the sphere touches; averaging
// it with the planes through four ray hits around the car (on the world
// diagonals) gives the slope of the ground under the whole car.
void NiboCarController::RefineGroundNormal(const Vector3& c, float r) {
  static constexpr float kA[4] = {1, 1, -1, -1};   // forward / back
  static constexpr float kB[4] = {-1, 1, -1, 1};   // left / right
  Vector3 h[4];
  bool got[4];
  for (int i = 0; i < 4; ++i) {
    Vector3 origin = c + Vector3(r * kB[i], 0, r * kA[i]);
    RaycastHit rh;
    got[i] = Physics::Raycast(origin, Vec3::down, rh, 2 * r, collidableLayers, QueryTriggerInteraction::Ignore);
    h[i] = rh.point;
  }
  Vector3 a{0}, b{0};
  if (got[0] && got[1] && got[2]) a = Vec3::Normalized(Vec3::Cross(h[1] - h[0], h[2] - h[0]));
  if (got[1] && got[3] && got[2]) b = Vec3::Normalized(Vec3::Cross(h[3] - h[1], h[2] - h[1]));
  crossUp = Vec3::Normalized(crossUp + a + b);
}

// Velocity in the ground's frame, and the slope as a fraction of a right
// angle (positive nose down); the visuals and the sound read these too.
void NiboCarController::ReadGroundFrame(const Vector3& v) {
  Transform* t = transform();
  groundVelocity = Vec3::Magnitude(Vector3(v.x, 0, v.z));
  crossForward = Vec3::Cross(-crossUp, t->right());
  crossRight = Vec3::Cross(-crossUp, t->forward());
  forwardVelocity = Vec3::Dot(v, crossForward);
  rightVelocity = Vec3::Dot(v, crossRight);
  groundRotation = Quat::LookRotation(crossForward, crossUp);
  float pitch = Quat::ToEuler(groundRotation).x;
  if (pitch > 180) pitch -= 360;
  slopeDelta = Mathf::Clamp(pitch, -90, 90) / 90.0f;
}

// Driving, on the ground only: rolling friction when coasting or pushing
// against the motion, grip against sliding sideways, then the throttle's
// acceleration, made harder uphill and easier downhill, and scaled by the
// surface and any boost.
void NiboCarController::Drive(Vector3& v, float dt) const {
  const NiboCarSurfaceParameters& s = *surfaceParameters;
  if (inputMotor == 0 || Mathf::Sign(inputMotor) != Mathf::Sign(forwardVelocity)) {
    float f = std::min(std::fabs(forwardVelocity), dt * forwardFriction * s.forwardFrictionMultiplier);
    v -= crossForward * Mathf::Sign(forwardVelocity) * f;
  }
  float l = std::min(std::fabs(rightVelocity), dt * lateralFriction * s.lateralFrictionMultiplier);
  v -= crossRight * Mathf::Sign(rightVelocity) * l;
  float k = std::max(0.0f, 1 + Mathf::Sign(inputMotor) * slopeDelta * slopeFriction);
  float a = Acceleration(k * s.accelerationMultiplier * boostMultiplier, k * s.speedMultiplier * boostMultiplier);
  v += crossForward * inputMotor * a * dt;
}

// Gravity adds gravityVelocity per second until the car falls at
// maxGravity; a booster floor's push instead replaces the whole velocity
// for this one step (a launch or a jump).
void NiboCarController::AddGravityOrPush(Vector3& v, float dt) const {
  float g = std::min(std::max(0.0f, maxGravity + v.y), dt * gravityVelocity);
  if (boostAddend != Vec3::zero) {
    v = boostAddend;
  } else {
    v += gravityDirection * g;
  }
}

// A wall takes away the velocity that drives into it and scrapes off only a
// little of the velocity along it: the scrape is kWallScrape x sideFriction of
// the speed the wall stopped (the hit's own speed, then whatever the car keeps
// pushing into it), so a glancing hit keeps most of its speed and a car that
// slides along a wall loses next to nothing. A nose (or, reversing, a tail)
// that points into the wall is turned along it, as a scraping body would be,
// so a car held against a wall with the throttle open drives on along it;
// only a square hit leaves no way to turn and stops the car.
void NiboCarController::SlideAlongWall(Vector3& v, float dt) {
  if (!hitSideStay) return;
  Vector3 n(hitSideNormal_.x, 0, hitSideNormal_.z);
  if (Vec3::Magnitude(n) < 1e-3f) return;
  n = Vec3::Normalized(n);

  const float into = Vec3::Dot(v, n);
  if (into < 0) v -= n * into;
  const float stopped = hitSideForce + std::max(0.0f, -into);
  Vector3 along = v - n * Vec3::Dot(v, n);
  along.y = 0;
  const float alongSpeed = Vec3::Magnitude(along);
  if (alongSpeed > 1e-4f) {
    const float scrape = std::min(alongSpeed, kWallScrape * sideFriction * stopped);
    v -= along * (scrape / alongSpeed);
  }

  Rigidbody* rb = body.get();
  if (!rb) return;
  const Quaternion rotation = rb->rotation();
  Vector3 nose = rotation * Vec3::forward;
  nose.y = 0;
  if (Vec3::Magnitude(nose) < 1e-3f) return;
  nose = Vec3::Normalized(nose);
  const float travel = forwardVelocity < 0 ? -1.0f : 1.0f;
  const float facing = Vec3::Dot(nose * travel, n);  // below 0: pointing into the wall
  Vector3 tangent = nose - n * Vec3::Dot(nose, n);
  if (facing >= 0 || Vec3::Magnitude(tangent) < kSquareHit) return;
  tangent = Vec3::Normalized(tangent);
  float turn = glm::degrees(std::atan2(tangent.x, tangent.z) - std::atan2(nose.x, nose.z));
  while (turn > 180) turn -= 360;
  while (turn < -180) turn += 360;
  const float step = kWallTurnRate * dt;
  turn = Mathf::Clamp(turn, -step, step);
  const float yaw = Quat::ToEuler(rotation).y;
  rb->MoveRotation(Quat::Euler(0, yaw + turn, 0));
}

float NiboCarController::Acceleration(float am, float sm) const {
  if (sm == 0 || isBraking()) return brakeStrength;
  float f = std::fabs(forwardVelocity) / (getMaxSpeed() * sm);
  if (f > 1) return -(getMaxAcceleration() * am);
  if (f < 0) return getMaxAcceleration() * am;
  return accelerationCurve.Evaluate(f) * getMaxAcceleration() * am;
}

void NiboCarController::MoveRotation(float steering, float deltaTime) {
  Transform* t = transform();
  const float y = t->eulerAngles().y;
  const NiboCarSurfaceParameters& s = getSurfaceParameters();
  if (!s.useSteeringForce) {
    t->SetRotation(Quat::Euler(0, y + steering * deltaTime, 0));
    return;
  }
  float k = (onGround ? 1.0f : steeringMultiplierInAir) * (forwardVelocity < 0 ? -1.0f : 1.0f) *
            steeringBySpeed.Evaluate(std::fabs(forwardVelocity) / getMaxSpeed()) * s.steeringMultiplier;
  if (Rigidbody* rb = body.get()) rb->MoveRotation(Quat::Euler(0, y + steering * deltaTime * k, 0));
}

// --- contacts and triggers ---------------------------------------------------------

void NiboCarController::OnTriggerEnter(Collider& other) {
  if (!other.gameObject()->CompareTag("Obstacle")) return;
  enteredObstacle += 1;
  obstacleVolumes_.push_back(Ref<Collider>(&other));
}

void NiboCarController::OnTriggerExit(Collider& other) {
  if (!other.gameObject()->CompareTag("Obstacle")) return;
  // A volume already dropped as vanished must not be counted out twice.
  for (auto it = obstacleVolumes_.begin(); it != obstacleVolumes_.end(); ++it) {
    if (it->get() == &other) {
      obstacleVolumes_.erase(it);
      if (enteredObstacle > 0) enteredObstacle -= 1;
      return;
    }
  }
}

void NiboCarController::ForgetVanishedObstacles() {
  SphereCollider* own = sphereCollider.get();
  for (size_t i = 0; i < obstacleVolumes_.size();) {
    Collider* volume = obstacleVolumes_[i].get();
    bool present = volume && own && Physics::IsOverlapping(*volume, *own);
    if (present) {
      ++i;
      continue;
    }
    obstacleVolumes_.erase(obstacleVolumes_.begin() + long(i));
    if (enteredObstacle > 0) enteredObstacle -= 1;
  }
}

void NiboCarController::OnCollisionEnter(const Collision& collision) { ReportContact(collision, true); }
void NiboCarController::OnCollisionStay(const Collision& collision) { ReportContact(collision, false); }

// A contact whose normal is steeper than maxSlopeAngle is a side (a wall), a
// flatter one is ground. The side force is the speed the car hit the wall
// with, or while it keeps pressing along it, the speed the wall took away in
// that step; a landing's force is the downward speed it arrived with.
void NiboCarController::ReportContact(const Collision& collision, bool entered) {
  if (collision.contacts.empty()) return;
  if (collision.collider && collision.collider->isTrigger()) return;
  Vector3 normal{0}, point{0};
  for (const ContactPoint& cp : collision.contacts) {
    normal += cp.normal;
    point += cp.point;
  }
  point /= float(collision.contacts.size());
  normal = Vec3::Normalized(normal);
  if (normal == Vec3::zero) return;
  const bool side = Vec3::Angle(normal, Vec3::up) > maxSlopeAngle;
  const float mass = body ? std::max(body->mass(), 1e-6f) : 1.0f;
  if (side) {
    float approach = std::max(0.0f, -Vec3::Dot(collision.relativeVelocity, normal));
    float pressed = Vec3::Magnitude(collision.impulse) / mass;
    float force = std::max(approach, pressed);
    if (entered) hitSide = true;
    hitSideStay = true;
    if (force >= hitSideForce) {
      hitSideForce = force;
      hitSidePosition = point;
      hitSideNormal_ = normal;
    }
  } else if (entered) {
    hitGround = true;
    hitGroundForce = std::max(hitGroundForce, std::max(0.0f, -collision.relativeVelocity.y));
  }
}

void NiboCarController::ClearContactReport() {
  hitSideStay = false;
  hitSide = false;
  hitGround = false;
  hitSideForce = 0;
  hitGroundForce = 0;
  hitSidePosition = Vec3::zero;
  hitSideNormal_ = Vec3::zero;
}

// --- operations ----------------------------------------------------------------------

void NiboCarController::OnBooster(float duration, float speedMultiply) {
  boostMultiplier = speedMultiply;
  boostCount = duration;
}

void NiboCarController::OnBooster(float duration, float speedMultiply, const Vector3& addend) {
  OnBooster(duration, speedMultiply);
  boostAddend = addend;
}

void NiboCarController::StopBooster() {
  boostMultiplier = 1;
  boostCount = 0;
  boostAddend = Vec3::zero;
}

void NiboCarController::StopInvisible() {
  if (invisibleCount > 0) invisibleCount = 0;
}

void NiboCarController::clearVelocity() {
  if (Rigidbody* rb = getBody()) rb->SetVelocity(Vec3::zero);
}

void NiboCarController::ResetController() {
  inputSteering = 0;
  canMove = true;
  enteredObstacle = 0;
  obstacleVolumes_.clear();
  bombFloorCount = bombFloorCheckFrame;
  if (Rigidbody* rb = getBody()) rb->SetVelocity(Vec3::zero);
  StopBooster();
  StopInvisible();
}

void NiboCarController::Bomb() { BlowUp(false); }
void NiboCarController::Fall() { BlowUp(true); }

void NiboCarController::BlowUp(bool fell) {
  auto* explosive = GetComponentInParent<NiboCarExplosiveBody>(true);
  if (!explosive || explosive->hasExploded()) return;
  explosive->explode(fell);
  canMove = false;
}

// --- read-outs -------------------------------------------------------------------------

Rigidbody* NiboCarController::getBody() {
  if (!body) body.Reset(GetComponent<Rigidbody>());
  return body.get();
}

Bounds NiboCarController::getBounds() const { return mBounds ? mBounds->GetBounds() : Bounds(); }

const NiboCarSurfaceParameters& NiboCarController::getSurfaceParameters() const {
  return surfaceParameters ? *surfaceParameters : DefaultRecord();
}

SurfaceType NiboCarController::getSurfaceType() const { return getSurfaceParameters().surfaceType; }

float NiboCarController::getMaxSpeed() const {
  return ZeroSign(forwardVelocity) == -1 ? maxSpeedReverse : maxSpeedForward;
}
float NiboCarController::getMaxAcceleration() const {
  return ZeroSign(forwardVelocity) == -1 ? maxAccelerationReverse : maxAccelerationForward;
}
float NiboCarController::getForwardVelocityDelta() const { return std::fabs(forwardVelocity) / getMaxSpeed(); }
float NiboCarController::getGroundVelocityDelta() const { return groundVelocity / getMaxSpeed(); }

float NiboCarController::getLocalSpeed() const {
  const Rigidbody* rb = body.get();
  if (!rb) return 0;
  Vector3 v = rb->velocity();
  float d = Vec3::Dot(transform()->forward(), v);
  return d > 0.1f ? Vec3::Magnitude(v) / getMaxSpeed() : 0.0f;
}

// Holding a bend of radius R at speed v takes a yaw rate of v / R, which the
// steering gives up to maxSteering, and a pull of v^2 / R towards the bend's
// centre, which the tyres give up to lateralFriction.
float NiboCarController::CornerSpeed(float radius) const {
  const float turn = glm::radians(maxSteering) * radius;
  const float grip = std::sqrt(std::max(0.0f, lateralFriction * radius));
  return std::min(turn, grip);
}

float NiboCarController::getVelocityDirection() const { return ZeroSign(forwardVelocity); }
float NiboCarController::getMotorDirection() const { return ZeroSign(inputMotor); }

bool NiboCarController::isBraking() const {
  return inputMotor != 0 && ZeroSign(forwardVelocity) == -Mathf::Sign(inputMotor);
}

Vector3 NiboCarController::getBodyPosition() const { return transform()->position(); }
Quaternion NiboCarController::getBodyRotation() const { return transform()->rotation(); }

Vector3 NiboCarController::getGroundPosition() const {
  float r = sphereCollider ? sphereCollider->radius() : colliderRadius;
  return getBodyPosition() + Vec3::down * r;
}

}  // namespace vexo
