// Frame time of a stage-sized scene on the real renderer: 2,000 boxes,
// 20 particle emitters, one shadow-casting light, 1280 × 720.
//   bench_render [--json FILE] [--frames N] [--boxes N] [--no-shadows] [--no-particles] [--screenshot PNG]
// (--screenshot keeps every frame for a read-back, so its timings are not the real ones.)
// (VEXO_SHADOW_RES, VEXO_SHADOW_DIST and VEXO_BENCH_SOLID=1 vary the shadow map
// and drop the sky, to see what each part costs.)
// Without a display it re-runs itself under xvfb-run (or falls back to
// SDL's offscreen EGL driver). It then measures itself a second time with
// LP_NUM_THREADS=1 (llvmpipe on one thread) in a child process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "UnderXvfb.h"

using namespace vexo;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Set from the command line in main before Measure runs, and read while the stage is built.
bool g_noShadows = false, g_noParticles = false;
std::string g_screenshot;
int g_boxes = 2000;

// The grid holds 50 * 40 = 2,000 pieces, so a larger g_boxes still gives 2,000 and a smaller one
// stops partway through a row. Fixed seed and fixed layout make each run draw the same stage.
void BuildStage(World& world) {
  (void)world;
  std::shared_ptr<const Mesh> box = AssetDatabase::Load<Mesh>("mesh/box");
  // Four materials are shared by all boxes in turn, so neighbours differ in colour while the
  // number of distinct materials stays small.
  std::vector<std::shared_ptr<const Material>> materials;
  for (Color c : {Color(0.85f, 0.85f, 0.9f), Color(0.9f, 0.5f, 0.2f), Color(0.3f, 0.6f, 0.9f), Color(0.5f, 0.8f, 0.4f)}) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    m->SetFlatShading(true);
    materials.push_back(m);
  }
  // A winding course 50 boxes wide and 40 long: floor tiles, walls and obstacles.
  RandomSource rng(7);
  int count = 0;
  for (int z = 0; z < 40 && count < g_boxes; ++z) {
    for (int x = 0; x < 50 && count < g_boxes; ++x, ++count) {
      GameObject* go = GameObject::Create("Piece");
      // Every seventh column and every ninth row is raised to a random height; the rest is flat
      // floor.
      const float h = (x % 7 == 0 || z % 9 == 0) ? rng.Range(1.0f, 4.0f) : 0.5f;
      // For a box mesh one unit high this keeps all undersides at -0.5: h = 0.5 has its top at 0,
      // h = 4 at 3.5. Spacing of 3 against a width of 2.8 leaves gaps of 0.2.
      go->transform()->SetPosition({float(x) * 3 - 75, h * 0.5f - 0.5f, float(z) * 3 - 20});
      go->transform()->SetLocalScale({2.8f, h, 2.8f});
      go->AddComponent<MeshFilter>()->SetSharedMesh(box);
      go->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[size_t(count) % materials.size()]);
    }
  }
  for (int i = 0; i < (g_noParticles ? 0 : 20); ++i) {
    GameObject* go = GameObject::Create("Fx");
    // Four rows of five emitters, 8 units apart, at x from -16 to 16 and z from 0 to 24.
    go->transform()->SetPosition({float(i % 5) * 8 - 16, 1, float(i / 5) * 8});
    go->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 30;
    ps->startLifetime = {1, 2};
    ps->startSpeed = {2, 4};
    ps->startSize = {0.3f, 0.6f};
    // Alternating the blend mode makes the frame pay for both kinds.
    ps->blend = i % 2 ? ParticleBlend::Additive : ParticleBlend::Alpha;
  }
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>()->shadows = g_noShadows ? LightShadows::None : LightShadows::Soft;
  sun->transform()->SetEulerAngles({50, 30, 0});
  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->farClipPlane = 300;
  if (getenv("VEXO_BENCH_SOLID")) cam->GetComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  cam->transform()->SetPosition({0, 22, -18});
  cam->transform()->SetEulerAngles({50, 0, 0});
}

// Times are in milliseconds. castersDrawn and staticRedraws add up over all timed frames, while
// the other counts come from the last frame alone.
struct Result {
  double frameMs = 0, cpuMs = 0, prepareMs = 0;
  double frameMsP95 = 0;
  int drawCalls = 0, instances = 0, culled = 0, casters = 0, castersDrawn = 0, staticRedraws = 0;
  std::string renderer;
};

// Needs at least one frame, as the 95th percentile indexes the sorted times directly; main
// enforces ten. The overrides from the environment are applied before the warm-up, so no timed
// frame pays for the change.
Result Measure(int frames) {
  World world;
  RegisterRenderTypes();
  RenderOptions options;
  // With vsync on, the times would follow the display's refresh rate instead of the work done.
  options.vsync = false;
  options.screenshotPath = g_screenshot;
  auto& render = world.AddSystem(std::make_unique<RenderSystem>(world, options));
  BuildStage(world);
  if (const char* res = getenv("VEXO_SHADOW_RES")) RenderSettings::Get().shadowResolution = std::atoi(res);
  if (const char* dist = getenv("VEXO_SHADOW_DIST")) RenderSettings::Get().shadowDistance = float(std::atof(dist));
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0 / 60);  // warm up: uploads, particles filling in
  std::vector<double> frame, cpu, prep;
  Result r;
  Camera* cam = Camera::main();
  for (int i = 0; i < frames; ++i) {
    // Drift the camera along the course so culling and the shadow fit change every frame.
    cam->transform()->SetPosition({std::sin(float(i) * 0.01f) * 30, 22, -18 + float(i % 200) * 0.2f});
    const auto t0 = std::chrono::steady_clock::now();
    world.RunFrame(1.0 / 60);
    // Wall time around the whole frame, whereas the two values below are the renderer's own
    // figures for parts of it.
    frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(render.stats().cpuMilliseconds);
    prep.push_back(render.stats().prepareMilliseconds);
    r.castersDrawn += render.stats().shadowCastersDrawn;
    if (render.stats().staticShadowsRedrawn) ++r.staticRedraws;
  }
  {
    std::vector<double> sorted = frame;
    std::sort(sorted.begin(), sorted.end());
    // With 300 frames this is index 285, so 14 frames were slower. With ten frames it is index 9,
    // the slowest one.
    r.frameMsP95 = sorted[sorted.size() * 95 / 100];
  }
  r.frameMs = Median(frame);
  r.cpuMs = Median(cpu);
  r.prepareMs = Median(prep);
  r.drawCalls = render.stats().drawCalls;
  r.instances = render.stats().instances;
  r.culled = render.stats().culled;
  r.casters = render.stats().shadowCasters;
  r.renderer = render.rendererName();
  if (!g_screenshot.empty()) render.SaveScreenshot(g_screenshot);
  return r;
}

// Runs this program again with one llvmpipe thread and reads its JSON.
double MeasureSingleThread(const char* self, int frames) {
  char path[] = "/tmp/vexo_bench_render_XXXXXX";
  // mkstemp creates the file under a unique name. Only the name is needed, as the child opens the
  // path itself.
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so the parent's environment is unchanged, and before exec, so llvmpipe
    // finds it when it starts.
    setenv("LP_NUM_THREADS", "1", 1);
    const std::string n = std::to_string(frames);
    // --child keeps the new process from measuring a single thread again in its turn, and limits
    // its JSON to the median read below.
    execl(self, self, "--child", "--json", path, "--frames", n.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec fails. _exit skips the exit handlers and stream flushes that belong to
    // the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double value = -1;
  std::ifstream in(path);
  // Exceptions are off, so an empty or broken file gives a discarded value rather than a throw.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_discarded() && j.contains("render_boxes_frame_ms_median")) value = j["render_boxes_frame_ms_median"].get<double>();
  std::remove(path);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  int frames = 300;
  bool child = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--json") && i + 1 < argc) jsonPath = argv[++i];
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--child")) child = true;
    else if (!std::strcmp(argv[i], "--no-shadows")) g_noShadows = true;  // to see what each part costs
    else if (!std::strcmp(argv[i], "--no-particles")) g_noParticles = true;
    else if (!std::strcmp(argv[i], "--boxes") && i + 1 < argc) g_boxes = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) g_screenshot = argv[++i];
  }
  // Comes before Measure, since the renderer needs a display or a fallback by then, and gets the
  // original arguments so that a re-run keeps its options.
  vexo::bench::RunUnderXvfbWithoutADisplay(argc, argv);
  Result r;
  try {
    r = Measure(frames);
  } catch (const std::exception& e) {
    std::cerr << "bench_render: " << e.what() << "\n";
    return 1;
  }
  nlohmann::json out;
  out["render_boxes_frame_ms_median"] = r.frameMs;
  if (!child) {
    out["render_boxes_cpu_ms_median"] = r.cpuMs;
    out["render_boxes_prepare_ms_median"] = r.prepareMs;
    out["render_boxes_frame_ms_p95"] = r.frameMsP95;
    // Skipped with a screenshot, whose read-back distorts the timings. A failed measurement leaves
    // its key out of the JSON instead of writing -1.
    const double single = g_screenshot.empty() ? MeasureSingleThread(argv[0], frames) : -1;
    if (single >= 0) out["render_boxes_frame_ms_median_lp1"] = single;
    std::cout << "renderer: " << r.renderer << "\n"
              << "draw calls " << r.drawCalls << ", renderers drawn " << r.instances << ", culled " << r.culled << ", shadow casters " << r.casters << "\n"
              << "still casters' shadow map redrawn in " << r.staticRedraws << " of " << frames << " frames, "
              << r.castersDrawn / frames << " casters drawn per frame on average\n"
              << out.dump(2) << std::endl;
  }
  // A child prints nothing to stdout, so this file is the only way its result reaches the parent.
  if (!jsonPath.empty()) {
    std::ofstream f(jsonPath);
    f << out.dump(2) << "\n";
  }
  return 0;
}
