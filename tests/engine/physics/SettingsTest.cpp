// The project's layer settings file.
#include <filesystem>
#include <fstream>

#include "engine/scene/AssetDatabase.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

TEST(PhysicsSettings, TheGameLayersFileLoads) {
  // The root comes first because settings are looked up under it. The load without an argument
  // then reads the project's own file instead of a test fixture.
  AssetDatabase::SetRoot(std::filesystem::path(VEXO_SOURCE_DIR) / "assets");
  LoadPhysicsSettings();
  const char* names[] = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Player",
                         "Ground", "Obstacle", "Trigger", "Projectile", "Debris", "Enemy"};
  // A name the file doesn't define yields a negative index, so the streamed name tells which layer
  // is missing.
  for (const char* n : names) EXPECT_GE(LayerMask::NameToLayer(n), 0) << n;
  int trigger = LayerMask::NameToLayer("Trigger"), player = LayerMask::NameToLayer("Player");
  EXPECT_FALSE(Layers::Collide(trigger, trigger));
  EXPECT_FALSE(Layers::Collide(trigger, LayerMask::NameToLayer("Projectile")));
  EXPECT_TRUE(Layers::Collide(trigger, player));
  EXPECT_TRUE(Layers::Collide(player, LayerMask::NameToLayer("Obstacle")));
  // The car's fireball: past the car that fires it and every trigger, into what it is shot at.
  const int fireball = LayerMask::NameToLayer("PlayerProjectile");
  EXPECT_FALSE(Layers::Collide(fireball, player));
  EXPECT_FALSE(Layers::Collide(fireball, trigger));
  EXPECT_TRUE(Layers::Collide(fireball, LayerMask::NameToLayer("Default")));
  EXPECT_TRUE(Layers::Collide(fireball, LayerMask::NameToLayer("Obstacle")));
  // The layer table outlives this test, so it is put back for the tests that follow. The checks
  // above are EXPECT, not ASSERT, so a failed one still reaches this line.
  Layers::ResetDefaults();
}

TEST(PhysicsSettings, BadEntriesNameTheFileAndTheEntry) {
  auto dir = std::filesystem::temp_directory_path() / "vexo_physics_settings";
  std::filesystem::create_directories(dir / "settings");
  AssetDatabase::SetRoot(dir);
  struct Case {
    const char* json;
    // Text the error message must contain besides the file name, so that a user can find the
    // faulty entry.
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"layers": {"40": "Far"}})", "40"},
      {R"({"layers": {"8": "Player"}, "ignoreCollisions": [["Player", "Nobody"]]})", "Nobody"},
      {R"({"gravity": [0, -9.81]})", "gravity"},
      {R"({"layers": )", "bad JSON"},
  };
  for (const Case& c : cases) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it. Each case overwrites the one before.
    std::ofstream(dir / "settings" / "bad.json") << c.json;
    try {
      LoadPhysicsSettings("settings/bad");
      // Reached only when the load accepts bad input. It records a failure without leaving the
      // loop, so the remaining cases and the cleanup still run.
      ADD_FAILURE() << c.json;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
  }
  Layers::ResetDefaults();
  AssetDatabase::SetRoot(std::filesystem::path(VEXO_SOURCE_DIR) / "assets");
}

}  // namespace
}  // namespace vexo::test
