// Fuzz target: a scene file as the scene manager loads it (read, parse,
// build), into a world that already shows a good scene. Every input must load
// or be refused with a scene error that leaves the good scene as it was;
// anything else (a crash, another exception, a changed world) aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "tests/engine/assets/AssetsTestKit.h"

using namespace vexo;

namespace {

std::filesystem::path g_root;
World* g_world = nullptr;

[[noreturn]] void Refuse(const std::string& what) {
  std::fprintf(stderr, "scene file fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/vexo-fuzz-scene-XXXXXX";
  if (!mkdtemp(pattern)) Refuse("no temporary folder");
  g_root = pattern;
  // The assets tests' good fixture folder: prefabs and data assets that scenes refer to.
  std::filesystem::copy(std::filesystem::path(VEXO_SOURCE_DIR) / "tests/engine/assets/fixtures/good", g_root,
                        std::filesystem::copy_options::recursive);
  assets_test::RegisterTestTypes();
  AssetDatabase::SetRoot(g_root);
  Log::SetSink([](Log::Level, const std::string&) {});
  g_world = new World();
  std::atexit([] {
    delete g_world;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  World& world = *g_world;
  if (SceneManager::GetActiveScene().name() != "Level") SceneManager::LoadSceneNow(world, "Level");
  const size_t before = world.objectCount();
  std::ofstream(g_root / "scenes/Fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  try {
    SceneManager::LoadSceneNow(world, "Fuzz");
    if (SceneManager::GetActiveScene().name() != "Fuzz") Refuse("a loaded scene is not the active one");
    for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
  } catch (const SceneError&) {
    if (world.objectCount() != before) Refuse("a refused scene changed the world");
    if (SceneManager::GetActiveScene().name() != "Level") Refuse("a refused scene replaced the good one");
  } catch (const std::exception& e) {
    Refuse(std::string("an exception other than a scene error: ") + e.what());
  }
  return 0;
}
