// Draws a UI scene with OpenGL into an offscreen window and checks pixels.
// Run under xvfb-run or with SDL_VIDEODRIVER=offscreen (used when there is no
// DISPLAY); skipped only when no GL context can be made at all.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "UITestUtil.h"
#include "tests/kit/gl/GLKit.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIMeshGraphic.h"
#include "engine/ui/UIRenderer.h"

namespace vexo::test {
namespace {

class GLWindow {
 public:
  bool Open(int w, int h, std::string& why) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ = SDL_CreateWindow("ui test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      why = SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      why = SDL_GetError();
      return false;
    }
    return true;
  }
  ~GLWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

struct Pixel {
  int r, g, b;
};

class RenderTest : public UIFixture {
 protected:
  Pixel At(int x, int y) const {  // y up, like the UI
    const std::uint8_t* p = &pixels[(size_t(y) * 1280 + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  int BrightIn(const UIRect& r) const {
    int n = 0;
    for (int y = int(r.y); y < int(r.yMax()); ++y) {
      for (int x = int(r.x); x < int(r.xMax()); ++x) n += At(x, y).r > 200 && At(x, y).g > 200 ? 1 : 0;
    }
    return n;
  }
  // Draws the world's UI on black into the 1280 x 720 window and reads it back.
  void DrawAndReadBack(UIRenderer& renderer) {
    UIDrawList list;
    world.GetOrAddSystem<UISystem>().BuildDrawList(list);
    glViewport(0, 0, 1280, 720);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Draw(list, 1280, 720);
    glFinish();
    pixels = ReadPixelsRGBA(1280, 720);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  std::vector<std::uint8_t> pixels;
};

TEST_F(RenderTest, SceneWithTextFillButtonSliderAndInputFieldDraws) {
  GLWindow window;
  std::string why;
  if (!window.Open(1280, 720, why)) GTEST_SKIP() << "no GL context can be created here: " << why;
  SetScreen(1280, 720);
  Transform* root = canvas->transform();

  Image* bg = Make(root, "background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>();
  bg->SetColor(Color(0.1f, 0.12f, 0.2f, 1));

  Text* korean = Make(root, "korean", {0, 1}, {0, 1}, {0, 1}, {40, -40}, {900, 60})->gameObject()->AddComponent<Text>();
  korean->SetFontSize(44);
  korean->SetText("게임을 종료하시겠습니까?");
  Text* english = Make(root, "english", {0, 1}, {0, 1}, {0, 1}, {40, -110}, {900, 120})->gameObject()->AddComponent<Text>();
  english->SetFontSize(36);
  english->SetText(std::string("Time attack <color=#FFD700>01:23:45 ") + Icon::Trophy + "</color>  " + Icon::Diamond +
                   " 120  " + Icon::Wrench + " 3  " + Icon::Cube + " 5\n123<size=20>km/h</size>");

  Image* fill = Box(root, "cooldown", {-400, -60}, {160, 160})->gameObject()->AddComponent<Image>();
  fill->SetColor(Color(0.9f, 0.1f, 0.1f, 1));
  fill->SetType(ImageType::Filled);
  fill->fillMethod = FillMethod::Radial360;
  fill->SetFillAmount(0.5f);

  Image* buttonImg = Box(root, "button", {0, -60}, {220, 80})->gameObject()->AddComponent<Image>();
  buttonImg->SetColor(Color(0.2f, 0.6f, 0.9f, 1));
  buttonImg->gameObject()->AddComponent<Button>();
  Text* caption = Make(buttonImg->transform(), "caption", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
                      ->gameObject()
                      ->AddComponent<Text>();
  caption->SetFontSize(32);
  caption->SetAlignment(TextAnchor::MiddleCenter);
  caption->SetText("Play 시작");

  RectTransform* track = Box(root, "slider", {350, -60}, {300, 24});
  track->gameObject()->AddComponent<Image>()->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
  auto* slider = track->gameObject()->AddComponent<Slider>();
  RectTransform* sliderFill = Make(track, "fill", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  sliderFill->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.8f, 0.2f, 1));
  slider->fillRect = sliderFill;
  slider->SetValue(0.7f);

  RectTransform* fieldRt = Box(root, "name field", {0, -220}, {500, 70});
  fieldRt->gameObject()->AddComponent<Image>()->SetColor(Color(0.95f, 0.95f, 0.95f, 1));
  auto* field = fieldRt->gameObject()->AddComponent<InputField>();
  Text* fieldText = Make(fieldRt, "text", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10})->gameObject()->AddComponent<Text>();
  fieldText->SetColor(Color(0.1f, 0.1f, 0.1f, 1));
  fieldText->SetFontSize(36);
  fieldText->SetAlignment(TextAnchor::MiddleLeft);
  field->textComponent = fieldText;
  field->caretBlinkRate = 0;
  world.RunFrame(1.0 / 60);
  Click({640, 140});
  events().ProcessText("한글 입력");
  events().ProcessComposition("ㅎ", 1, 0);
  Layout();

  // A result-screen reward line: left and right parts on one visual line.
  Text* reward = Box(root, "reward", {0, -310}, {600, 50})->gameObject()->AddComponent<Text>();
  reward->SetFontSize(32);
  reward->SetText(
      "<align=left><color=#FFD700>Perfect</color> driving</align><line-height=0>\n<align=right> +100</align>"
      "<line-height=1>");

  UIRenderer renderer;
  ASSERT_NO_FATAL_FAILURE(DrawAndReadBack(renderer));

  // The picture, for people: written top row first.
  EXPECT_TRUE(WritePixelsPng("ui_scene.png", pixels, 1280, 720));

  // Background, and the radial fill: the left half (from the bottom, clockwise) is red.
  Pixel back = At(20, 20);
  EXPECT_NEAR(back.b, 51, 3);
  Pixel filled = At(240 - 40, 300);
  Pixel empty = At(240 + 40, 300);
  EXPECT_GT(filled.r, 200);
  EXPECT_LT(filled.g, 60);
  EXPECT_EQ(empty.r, back.r);
  // The button and its caption.
  Pixel button = At(560, 300);
  EXPECT_NEAR(button.b, 230, 3);
  EXPECT_GT(BrightIn({540, 270, 200, 60}), 100);
  // Slider: filled to 0.7 of 300 units from x = 840.
  EXPECT_GT(At(840 + 100, 300).g, 180);
  EXPECT_NEAR(At(840 + 260, 300).g, 128, 3);
  // Korean and English labels put ink where they are.
  EXPECT_GT(BrightIn({40, 620, 800, 60}), 1500);
  EXPECT_GT(BrightIn({40, 560, 400, 50}), 800);
  EXPECT_EQ(BrightIn({950, 560, 300, 120}), 0);
  // The input field shows dark text on white.
  int dark = 0;
  for (int x = 400; x < 600; ++x) {
    for (int y = 110; y < 170; ++y) dark += At(x, y).r < 80 ? 1 : 0;
  }
  EXPECT_GT(dark, 300);
  // Plain-colour images and text share the glyph atlas: the whole scene is one draw.
  EXPECT_EQ(renderer.drawCalls(), 1);
  // The reward line's two parts sit at the two ends of one row.
  EXPECT_GT(BrightIn({340, 15, 100, 50}), 150);
  EXPECT_GT(BrightIn({860, 15, 80, 50}), 150);
  EXPECT_EQ(BrightIn({340, 0, 600, 14}), 0);  // nothing on a second row below
}

// A turned box drawn through the UI pass: three lit faces over the
// background, each a flat shade of the material, with nothing spilling out.
TEST_F(RenderTest, MeshGraphicDrawsALitBox) {
  GLWindow window;
  std::string why;
  if (!window.Open(1280, 720, why)) GTEST_SKIP() << "no GL context can be created here: " << why;
  SetScreen(1280, 720);
  Transform* root = canvas->transform();
  Make(root, "background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
      ->gameObject()
      ->AddComponent<Image>()
      ->SetColor(Color(0.1f, 0.12f, 0.2f, 1));
  RectTransform* rt = Box(root, "model", {0, 0}, {200, 200});
  rt->SetLocalScale(Vector3(200));
  rt->SetLocalRotation(Quat::Euler(-25, -35, 0));
  auto* g = rt->gameObject()->AddComponent<UIMeshGraphic>();
  g->SetMesh(Mesh::Box());
  auto paint = std::make_shared<Material>();
  paint->SetColor(Color(0.9f, 0.5f, 0.1f, 1));
  g->SetMaterial(paint, 0);

  UIRenderer renderer;
  ASSERT_NO_FATAL_FAILURE(DrawAndReadBack(renderer));
  EXPECT_TRUE(WritePixelsPng("ui_mesh.png", pixels, 1280, 720));

  const Pixel back = At(20, 20);
  // The left face (towards the light), the front face and the top face: all
  // orange-ish, and the three differ in brightness.
  const Pixel left = At(640 - 60, 340), front = At(640 + 40, 330), top = At(640 + 10, 430);
  for (Pixel p : {left, front, top}) {
    EXPECT_GT(p.r, p.g);
    EXPECT_GT(p.g, p.b);
  }
  EXPECT_NE(left.r, front.r);
  EXPECT_NE(front.r, top.r);
  // Far outside the box's corners only the background shows.
  for (Vector2 q : {Vector2(640 - 220, 360), Vector2(640 + 220, 360), Vector2(640, 360 + 220), Vector2(640, 360 - 220)}) {
    Pixel p = At(int(q.x), int(q.y));
    EXPECT_EQ(p.r, back.r);
    EXPECT_EQ(p.b, back.b);
  }
}

}  // namespace
}  // namespace vexo::test
