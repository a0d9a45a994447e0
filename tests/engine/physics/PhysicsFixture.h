/*
 * Sets up a world with physics for each test, with short ways to fill it and run it. A test builds
 * objects with colliders, adds a rigid body to those that need one, then steps the world or
 * queries it directly. Layer settings are reached through static calls and not through the world,
 * so they are reset before and after each test to keep names and collision rules from leaking into
 * the next one. A recorder component can be added to an object to log the contact messages it
 * gets.
 */
#pragma once
// A headless world with physics and small builders for test scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace vexo::test {

// Logs the physics messages its object receives: "TriggerEnter:<other tag>".
class PhysicsRecorder : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override { log.push_back("TriggerEnter:" + other.tag()); }
  void OnTriggerExit(Collider& other) override { log.push_back("TriggerExit:" + other.tag()); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("CollisionEnter:" + c.gameObject->tag());
    lastEnter = c;
  }
  void OnCollisionExit(const Collision& c) override { log.push_back("CollisionExit:" + c.gameObject->tag()); }
  void OnCollisionStay(const Collision&) override { ++stays; }
  int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

  std::vector<std::string> log;
  Collision lastEnter;
  int stays = 0;
};

class PhysicsTest : public ::testing::Test {
 public:
  PhysicsTest() {
    Layers::ResetDefaults();
    RegisterPhysicsTypes();
    physics = &InstallPhysics(world);
  }
  ~PhysicsTest() override { Layers::ResetDefaults(); }

  // Each frame lasts 0.02 s, so Step(50) advances one second and Step(0) runs nothing.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.RunFrame(0.02);
  }

  // The size is the full edge length: a centre at y = -0.5 with height 1 puts the top face at y =
  // 0.
  GameObject* Box(const Vector3& pos, const Vector3& size, const Quaternion& rot = Quaternion(1, 0, 0, 0),
                  const std::string& tag = "Untagged") {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPositionAndRotation(pos, rot);
    go->SetTag(tag);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  GameObject* Sphere(const Vector3& pos, float radius, const std::string& tag = "Untagged") {
    GameObject* go = GameObject::Create("sphere");
    go->transform()->SetPosition(pos);
    go->SetTag(tag);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    return go;
  }
  static Rigidbody* Body(GameObject* go, float mass = 1, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    return rb;
  }
  static Collider* ColliderOf(GameObject* go) { return go->GetComponent<Collider>(); }

  World world;
  PhysicsWorld* physics = nullptr;
};

// Inline lets several test sources include this definition without a clash at link time.
inline void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace vexo::test
