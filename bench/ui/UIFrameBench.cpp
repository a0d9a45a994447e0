// The leaderboard's worst case: a canvas of 500 elements (50 rows of images
// and labels in a scrolling, masked, laid-out list). Measures the main-thread
// CPU time of one UI frame: layout, two raycasts and building and submitting
// the draw (GL when a context can be made, offscreen; else the draw list only).
//
//   bench_ui [--json FILE] [--frames N]
#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UIRenderer.h"

using namespace vexo;

namespace {

// Thread CPU time leaves out the spells in which this thread is blocked or preempted, so other
// load on the machine disturbs the figures less than wall time would. Work done on other threads,
// such as a driver's, is not counted either. 2 s and 500,000 ns give 2000.5.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

RectTransform* Make(Transform* parent, const char* name, Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 pos,
                    Vector2 size) {
  GameObject* go = GameObject::Create(name);
  auto* rt = go->SetTransformType<RectTransform>();
  rt->SetParent(parent, false);
  rt->SetAnchors(amin, amax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

// snprintf keeps g++ 12's -Wrestrict false alarm on string concatenation away.
std::string Fmt(const char* fmt, int a, int b = 0) {
  // snprintf cuts the text at 63 characters instead of overrunning the buffer. With a one-number
  // format the extra argument b is passed and ignored.
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The LayoutElement fixes the column's preferred width whatever the text, so columns line up from
// row to row. The label is no raycast target, which leaves the row's background image as the one
// to hit.
Text* Label(Transform* parent, const char* name, float width, const std::string& text) {
  RectTransform* rt = Make(parent, name, {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {width, 40});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetFontSize(26);
  t->SetAlignment(TextAnchor::MiddleLeft);
  t->SetText(text);
  t->raycastTarget = false;
  rt->gameObject()->AddComponent<LayoutElement>()->preferredWidth = width;
  return t;
}

// The pointers are borrowed: the labels belong to the world's objects, so a Board must not be used
// after its World is gone. The index in times is the row number.
struct Board {
  int elements = 0;
  std::vector<Text*> times;
};

// Builds panel, content and rows from the outside in, because each Make call needs its parent's
// transform.
Board BuildLeaderboard(Transform* canvas) {
  Board b;
  RectTransform* panel = Make(canvas, "board", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {900, 600});
  panel->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.1f, 0.15f, 1));
  panel->gameObject()->AddComponent<Mask>();
  auto* scroll = panel->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = Make(panel, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* list = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  list->spacing = 4;
  list->childForceExpandHeight = false;
  // The content's height follows its rows: 50 * 56 plus 49 gaps of 4 is 2996 units against the
  // panel's 600, so most rows lie outside the mask.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  scroll->content = content;
  // Canvas, panel and content. With 10 for each of the 50 rows the count ends at 503; it is kept
  // by hand, so change it along with the tree.
  b.elements = 3;
  for (int i = 0; i < 50; ++i) {
    // A row: background, medal, rank, name, time, crown, car, stage, gem count, highlight = 10 elements.
    RectTransform* row = Make(content, "row", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 56});
    row->gameObject()->AddComponent<Image>()->SetColor(i % 2 ? Color(0.2f, 0.2f, 0.3f, 1) : Color(0.25f, 0.25f, 0.35f, 1));
    row->gameObject()->AddComponent<Button>();
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->padding = {8, 8, 4, 4};
    h->spacing = 8;
    h->childForceExpandWidth = false;
    auto* le = row->gameObject()->AddComponent<LayoutElement>();
    le->preferredHeight = 56;
    RectTransform* medal = Make(row, "medal", {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {40, 40});
    medal->gameObject()->AddComponent<Image>()->SetColor(Color(1, 0.8f, 0.2f, 1));
    medal->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 40;
    Label(row, "rank", 60, Fmt("%d", i + 1));
    // Every third row, from row 0, has a Korean name, so the text covers Hangul as well as Latin
    // glyphs; row 1 reads "Player 1037".
    Label(row, "name", 260, i % 3 ? Fmt("Player %d", 1000 + i * 37) : Fmt("드라이버%d", i));
    b.times.push_back(Label(row, "time", 140, Fmt("01:2%d:45", i % 10)));
    RectTransform* crown = Make(row, "crown", {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {32, 32});
    crown->gameObject()->AddComponent<Image>()->SetColor(Color(1, 0.85f, 0, 1));
    crown->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 32;
    Label(row, "car", 120, Fmt("Nibo %d", i % 4));
    Label(row, "stage", 60, Fmt("S%d", i % 12));
    Label(row, "gems", 60, Fmt("%d", i * 13 % 500));
    RectTransform* hi = Make(row, "highlight", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    auto* hiImg = hi->gameObject()->AddComponent<Image>();
    hiImg->SetColor(Color(1, 1, 1, 0.05f));
    hiImg->raycastTarget = false;
    // Keeps the highlight out of the row's columns, so it can stretch over the whole row by its
    // anchors.
    hi->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    b.elements += 10;
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  int frames = 600;
  for (int i = 1; i < argc; ++i) {
    // A flag without a value after it is ignored, as is an unknown argument. The floor of 10
    // frames also catches text that atoi reads as 0, so the median below has samples to pick from.
    if (!std::strcmp(argv[i], "--json") && i + 1 < argc) jsonPath = argv[++i];
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
  }

  // GL when it can be had (offscreen without a display).
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Both stay null if a step below fails, and the run then goes on without a renderer.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    // SDL applies these attributes when the window and context are created, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("bench_ui", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
  }
  std::unique_ptr<UIRenderer> renderer;
  if (context) renderer = std::make_unique<UIRenderer>();

  double result = 0, headless = 0;
  int elements = 0;
  {
    // The inner block destroys the world and its UI before the renderer and the GL context are
    // torn down.
    World world;
    RegisterUITypes();
    InstallUI(world);
    UISystem& ui = world.GetOrAddSystem<UISystem>();
    EventSystem& events = world.GetOrAddSystem<EventSystem>();
    ui.SetScreenSize(1280, 720);
    GameObject* cgo = GameObject::Create("Canvas");
    cgo->SetTransformType<RectTransform>();
    cgo->AddComponent<Canvas>();
    cgo->AddComponent<CanvasScaler>();
    cgo->AddComponent<GraphicRaycaster>();
    Board board = BuildLeaderboard(cgo->transform());
    elements = board.elements;
    UIDrawList list;
    std::vector<RaycastResult> hits;
    // One label changes per frame, so the text and layout work cannot all be skipped. Frame 60
    // writes "01:20:70" into row 10; within a pass a row gets a different text each time it comes
    // round.
    auto frame = [&](int f, bool draw) {
      board.times[size_t(f % 50)]->SetText(Fmt("01:%d:%d", 10 + f % 50, 10 + f % 90));
      ui.UpdateLayout();
      events.RaycastAll({640, 360}, hits);
      events.RaycastAll({300, 500}, hits);
      ui.BuildDrawList(list);
      if (draw && renderer) {
        renderer->Draw(list, 1280, 720);
      }
    };
    for (int f = 0; f < 60; ++f) frame(f, true);  // warm the glyph atlas and the GL buffers
    // Waits for the warm-up's GL work, so that it does not run on into the timed frames.
    if (renderer) glFinish();
    // Returns the median, which a few slow frames barely move. An even count takes the upper of
    // the two middle values: of 600 frames, ms[300].
    auto measure = [&](bool draw) {
      std::vector<double> ms;
      for (int f = 0; f < frames; ++f) {
        double t0 = ThreadCpuMs();
        frame(f, draw);
        ms.push_back(ThreadCpuMs() - t0);
        // Comes after the sample has been stored, so the wait is not part of any frame's time.
        if (draw && renderer && f % 30 == 0) glFinish();  // keep the driver's queue short
      }
      std::sort(ms.begin(), ms.end());
      return ms[ms.size() / 2];
    };
    // The pass without drawing runs in both cases; with no renderer its median also serves as the
    // main result.
    headless = measure(false);
    result = renderer ? measure(true) : headless;
    std::printf("elements %d, vertices %zu, draw commands %zu\n", elements, list.vertices.size(), list.commands.size());
  }
  std::printf("ui_frame_cpu_ms %.3f (median of %d frames, %s)\n", result, frames,
              renderer ? "with GL submission" : "no GL context: draw list only");
  std::printf("ui_frame_cpu_ms without GL %.3f\n", headless);
  // The renderer has to go while its GL context still exists, and the context before its window.
  renderer.reset();
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << "{\"ui_frame_cpu_ms\": " << result << ", \"ui_frame_cpu_ms_headless\": " << headless
        << ", \"ui_bench_elements\": " << elements << "}\n";
    if (!out) return 1;
  }
  return 0;
}
