/*
 * Checks that UI3DMesh sets up a UIMeshGraphic on its object's first frame: it hands over the mesh
 * and the materials, and scales the object to the size of a given rect. Nothing happens before
 * that frame, so the tests fill the fields right after AddComponent, run one frame and then look.
 * The cases cover a graphic that is added, one that already exists, and a whole scene read from
 * JSON.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/SceneTemplate.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UIMeshGraphic.h"
#include "engine/ui/UIModule.h"
#include "game/core/CoreTypes.h"
#include "game/core/UI3DMesh.h"

namespace vexo {
namespace {

class UI3DMeshTest : public ::testing::Test {
 public:
  void SetUp() override {
    RegisterAssetsTypes();
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterCoreTypes();
    InstallUI(world);
  }
  // Create gives the object a plain transform, so it is swapped for a RectTransform before a size
  // can be set.
  static RectTransform* MakeRect(const std::string& name, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->SetTransformType<RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
  }
  static std::shared_ptr<Material> Colored(Color c) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    return m;
  }
  World world;
};

TEST_F(UI3DMeshTest, FirstFrameHandsOverMeshAndMaterialsAndTakesTheRectSize) {
  struct Case {
    const char* name;
    bool withRect;
    Vector3 expectedScale;
  } cases[] = {
      {"with a rect: its size, depth 0.1", true, {120, 80, 0.1f}},
      {"without a rect: the authored scale", false, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* frame = MakeRect("Frame", {120, 80});
    RectTransform* model = MakeRect("Model", {10, 10});
    // A scale unlike the rect's size and unlike 1, so the row without a rect can show that it was
    // left alone.
    model->SetLocalScale({2, 3, 4});
    auto* ui = model->gameObject()->AddComponent<UI3DMesh>();
    ui->TheMesh = Mesh::Box();
    ui->Materials = {Colored(Color(1, 0, 0)), Colored(Color(0, 0, 1))};
    if (c.withRect) ui->m_Rect = frame;
    EXPECT_EQ(model->localScale(), Vector3(2, 3, 4)) << "nothing happens before the first frame";

    world.RunFrame(1.0 / 60);
    EXPECT_NEAR(model->localScale().x, c.expectedScale.x, 1e-5f);
    EXPECT_NEAR(model->localScale().y, c.expectedScale.y, 1e-5f);
    EXPECT_NEAR(model->localScale().z, c.expectedScale.z, 1e-5f);
    auto* g = model->gameObject()->GetComponent<UIMeshGraphic>();
    ASSERT_NE(g, nullptr) << "the graphic is added when the object has none";
    EXPECT_EQ(g->mesh(), ui->TheMesh);
    ASSERT_EQ(g->materialCount(), 2);
    EXPECT_EQ(g->GetMaterial(0), ui->Materials[0]);
    EXPECT_EQ(g->GetMaterial(1), ui->Materials[1]);

    // Only the first frame: a later resize of the rect is not followed.
    frame->SetSizeDelta({300, 300});
    // The rect is now 300 wide, yet the model must keep 120 from the first frame. Code that
    // resizes the rect later has to update the scale itself.
    world.RunFrame(1.0 / 60);
    EXPECT_NEAR(model->localScale().x, c.expectedScale.x, 1e-5f);
    // Removed at once and not at the end of a frame, so the next row starts without these objects.
    DestroyImmediate(frame->gameObject());
    DestroyImmediate(model->gameObject());
  }
}

// An authored graphic keeps being the one used, and its material list is
// replaced, not extended, so stale slots from the authoring do not linger.
TEST_F(UI3DMeshTest, ResetsTheMaterialCountOfAnExistingGraphic) {
  RectTransform* model = MakeRect("Model", {10, 10});
  auto* g = model->gameObject()->AddComponent<UIMeshGraphic>();
  // Three slots with only the last one filled: a component that merely wrote slot 0 would leave
  // the count at 3 and the old material in slot 2.
  g->SetMaterialCount(3);
  g->SetMaterial(Colored(Color(0, 1, 0)), 2);
  auto* ui = model->gameObject()->AddComponent<UI3DMesh>();
  ui->TheMesh = Mesh::Box();
  ui->Materials = {Colored(Color(1, 1, 0))};
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(model->gameObject()->GetComponent<UIMeshGraphic>(), g);
  ASSERT_EQ(g->materialCount(), 1);
  EXPECT_EQ(g->GetMaterial(0), ui->Materials[0]);
  // Slot 2 is now beyond the count of 1, and reading it gives null instead of the old material.
  EXPECT_EQ(g->GetMaterial(2), nullptr);
}

// The fields as a scene file authors them: a reference to the rect, mesh and material assets.
TEST_F(UI3DMeshTest, AnAuthoredSceneShowsItsMeshInTheRect) {
  auto paint = Colored(Color(0.2f, 0.4f, 0.8f));
  AssetDatabase::Provide<Material>("test/ui3d_paint", std::shared_ptr<const Material>(paint));
  // References here go by id, and "m_Rect" names 2, the RectTransform component, not 1, the object
  // that carries it. The model's own rect has no size set, so the expected 150 by 50 can come only
  // from the card.
  const Json scene = Json::parse(R"({ "format": "vexo-scene/1", "objects": [
    { "id": 1, "name": "Card", "components": [
        { "type": "RectTransform", "id": 2, "fields": { "sizeDelta": [150, 50] } } ] },
    { "id": 3, "name": "Model", "components": [
        { "type": "RectTransform", "id": 4 },
        { "type": "UI3DMesh", "id": 5, "fields": {
            "m_Rect": { "ref": 2 }, "TheMesh": { "asset": "mesh/box" },
            "Materials": [ { "asset": "test/ui3d_paint" } ] } } ] } ] })");
  BuildResult built = BuildTemplate(world, *SceneTemplate::Parse(scene, "test scene"));
  // Roots follow the order of the file, so index 1 is the model.
  GameObject* model = built.roots.at(1);
  world.RunFrame(1.0 / 60);
  EXPECT_NEAR(model->transform()->localScale().x, 150, 1e-4f);
  EXPECT_NEAR(model->transform()->localScale().y, 50, 1e-4f);
  auto* g = model->GetComponent<UIMeshGraphic>();
  ASSERT_NE(g, nullptr);
  // Loading the same path again gives the same shared mesh, so comparing pointers is enough.
  EXPECT_EQ(g->mesh(), AssetDatabase::Load<Mesh>("mesh/box"));
  ASSERT_EQ(g->materialCount(), 1);
  EXPECT_EQ(g->GetMaterial(0).get(), paint.get());
}

}  // namespace
}  // namespace vexo
