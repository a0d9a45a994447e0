#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Font.h"
#include "engine/ui/UIMeshGraphic.h"
#include "UITestUtil.h"

namespace vexo::test {
namespace {

struct Tri {
  Vector2 p[3];
  Color c;
  float Area() const { return (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x); }
  Vector2 Centre() const { return (p[0] + p[1] + p[2]) / 3.0f; }
};

class UIMeshGraphicTest : public UIFixture {
 public:
  UIMeshGraphic* MakeBox(Vector2 pos, Vector3 scale, const Quaternion& rotation, Color materialColor) {
    RectTransform* rt = Box(canvas->transform(), "Model", pos, Vector2(100, 100));
    rt->SetLocalScale(scale);
    rt->SetLocalRotation(rotation);
    auto* g = rt->gameObject()->AddComponent<UIMeshGraphic>();
    g->SetMesh(Mesh::Box());
    auto mat = std::make_shared<Material>();
    mat->SetColor(materialColor);
    g->SetMaterial(mat, 0);
    return g;
  }

  std::vector<Tri> Draw() {
    Layout();
    UIDrawList list;
    UI().BuildDrawList(list);
    std::vector<Tri> out;
    for (const UIDrawCommand& cmd : list.commands) {
      EXPECT_EQ(cmd.texture, Font::SolidTexture().get());
      for (std::uint32_t i = cmd.firstIndex; i + 2 < cmd.firstIndex + cmd.indexCount; i += 3) {
        Tri t;
        for (int k = 0; k < 3; ++k) t.p[k] = list.vertices[list.indices[i + k]].position;
        const auto& v = list.vertices[list.indices[i]];
        t.c = Color(v.rgba[0] / 255.0f, v.rgba[1] / 255.0f, v.rgba[2] / 255.0f, v.rgba[3] / 255.0f);
        out.push_back(t);
      }
    }
    return out;
  }

  static UIRect BoundsOf(const std::vector<Tri>& tris) {
    Vector2 lo(1e9f), hi(-1e9f);
    for (const Tri& t : tris) {
      for (Vector2 p : t.p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    return UIRect::MinMax(lo, hi);
  }
};

// Only the faces turned towards the viewer come out, each clockwise on screen.
TEST_F(UIMeshGraphicTest, EmitsFrontFacesOfABoxOnly) {
  struct Case {
    const char* name;
    Vector3 euler;
    int faces;
  } cases[] = {
      {"straight on", {0, 0, 0}, 1},
      {"turned right", {0, 30, 0}, 2},
      {"from above left", {-30, -30, 0}, 3},
      {"back to front", {0, 180, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIMeshGraphic* g = MakeBox({0, 0}, Vector3(100), Quat::Euler(c.euler), Color::white());
    auto tris = Draw();
    EXPECT_EQ(int(tris.size()), 2 * c.faces);
    for (const Tri& t : tris) EXPECT_LT(t.Area(), 0);
    DestroyImmediate(g->gameObject());
  }
}

TEST_F(UIMeshGraphicTest, LightsEachFaceByItsTurnTowardsTheLight) {
  // Straight on: material colour × (ambient + N·L) with N towards the viewer.
  UIMeshGraphic* g = MakeBox({0, 0}, Vector3(100), Quaternion(1, 0, 0, 0), Color(0.5f, 0.25f, 0.5f, 1));
  auto tris = Draw();
  ASSERT_EQ(tris.size(), 2u);
  const float k = UIMeshGraphic::kAmbient + glm::dot(Vector3(0, 0, -1), UIMeshGraphic::LightDirection());
  EXPECT_NEAR(tris[0].c.r, 0.5f * k, 1.5f / 255);
  EXPECT_NEAR(tris[0].c.g, 0.25f * k, 1.5f / 255);
  EXPECT_NEAR(tris[0].c.a, 1.0f, 1e-6f);
  DestroyImmediate(g->gameObject());

  // Turned so the left side shows: the light comes from the left, so that side is brighter.
  MakeBox({0, 0}, Vector3(100), Quat::Euler(0, -30, 0), Color(0.5f, 0.5f, 0.5f, 1));
  tris = Draw();
  ASSERT_EQ(tris.size(), 4u);
  auto [dim, bright] = std::minmax_element(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.c.r < b.c.r; });
  EXPECT_GT(bright->c.r, dim->c.r + 0.05f);
  EXPECT_LT(bright->Centre().x, dim->Centre().x);
}

// Two overlapping quads, the near one listed first: the far one must be drawn
// first or it would paint over the near one. Each quad takes its sub-mesh's material.
TEST_F(UIMeshGraphicTest, SortsTrianglesBackToFrontWithOneMaterialPerSubMesh) {
  auto mesh = std::make_shared<Mesh>();
  auto quad = [&](float z, bool facingViewer) {
    auto b = std::uint32_t(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), {{-0.5f, -0.5f, z}, {-0.5f, 0.5f, z}, {0.5f, 0.5f, z}, {0.5f, -0.5f, z}});
    if (facingViewer) {
      mesh->triangles.insert(mesh->triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    } else {
      mesh->triangles.insert(mesh->triangles.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    }
  };
  quad(-0.4f, true);   // near
  quad(0.0f, false);   // turned away: culled
  quad(0.4f, true);    // far
  mesh->subMeshes = {{0, 12}, {12, 6}};
  RectTransform* rt = Box(canvas->transform(), "Model", {0, 0}, Vector2(100, 100));
  rt->SetLocalScale(Vector3(100));
  auto* g = rt->gameObject()->AddComponent<UIMeshGraphic>();
  g->SetMesh(mesh);
  auto red = std::make_shared<Material>();
  red->SetColor(Color(1, 0, 0, 1));
  auto green = std::make_shared<Material>();
  green->SetColor(Color(0, 1, 0, 1));
  g->SetMaterialCount(2);
  g->SetMaterial(red, 0);
  g->SetMaterial(green, 1);

  auto tris = Draw();
  ASSERT_EQ(tris.size(), 4u);
  for (int i = 0; i < 2; ++i) EXPECT_GT(tris[i].c.g, 0.3f) << "far (green) first";
  for (int i = 2; i < 4; ++i) EXPECT_GT(tris[i].c.r, 0.3f) << "near (red) last";
  for (const Tri& t : tris) EXPECT_LT(t.Area(), 0);

  // Turned round, the far quad comes near: the order flips with it.
  rt->SetLocalRotation(Quat::Euler(0, 180, 0));
  tris = Draw();
  ASSERT_EQ(tris.size(), 2u) << "only the middle quad faces the viewer now";
  EXPECT_GT(tris[0].c.r, 0.3f);
}

// A unit box under a local scale of (w, h, 0.1) fills the w × h rect, wherever the rect moves.
TEST_F(UIMeshGraphicTest, FollowsTheRectTransform) {
  UIMeshGraphic* g = MakeBox({200, -100}, Vector3(120, 80, 0.1f), Quaternion(1, 0, 0, 0), Color::white());
  UIRect r = BoundsOf(Draw());
  EXPECT_NEAR(r.x, 640 + 200 - 60, 0.01f);
  EXPECT_NEAR(r.y, 360 - 100 - 40, 0.01f);
  EXPECT_NEAR(r.width, 120, 0.01f);
  EXPECT_NEAR(r.height, 80, 0.01f);

  auto* rt = g->rectTransform();
  rt->SetAnchoredPosition({-300, 50});
  rt->SetLocalScale(Vector3(40, 60, 0.1f));
  r = BoundsOf(Draw());
  EXPECT_NEAR(r.x, 640 - 300 - 20, 0.01f);
  EXPECT_NEAR(r.y, 360 + 50 - 30, 0.01f);
  EXPECT_NEAR(r.width, 40, 0.01f);
  EXPECT_NEAR(r.height, 60, 0.01f);

  // A quarter turn in the canvas plane swaps the sides on screen.
  rt->SetLocalRotation(Quat::Euler(0, 0, 90));
  r = BoundsOf(Draw());
  EXPECT_NEAR(r.width, 60, 0.01f);
  EXPECT_NEAR(r.height, 40, 0.01f);

  // Moving the canvas-side parent moves the mesh too.
  rt->SetParent(Box(canvas->transform(), "Holder", {100, 0}, Vector2(10, 10)), false);
  rt->SetAnchoredPosition({0, 0});
  r = BoundsOf(Draw());
  EXPECT_NEAR(r.center().x, 740, 0.01f);
  EXPECT_NEAR(r.center().y, 360, 0.01f);
}

TEST_F(UIMeshGraphicTest, DrawsNothingWithoutAMesh) {
  RectTransform* rt = Box(canvas->transform(), "Model", {0, 0}, Vector2(100, 100));
  rt->gameObject()->AddComponent<UIMeshGraphic>();
  EXPECT_TRUE(Draw().empty());
}

}  // namespace
}  // namespace vexo::test
