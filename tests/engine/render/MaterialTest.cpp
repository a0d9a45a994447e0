// Material state as the game's blend-mode helper sets it, and the order in
// which the renderer draws queues.
#include <gtest/gtest.h>

#include "engine/render/DrawOrder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// Drives a Material through its tag, integer, keyword and queue setters, then checks what
// ResolveRenderState makes of them. ApplyBlendMode turns a Mode into one row of settings, and the
// first two tests build on it, once with a fresh material per mode and once with two modes in a
// row on the same one. The other tests cover which Material a MeshRenderer hands out and the order
// SortForDrawing gives mixed queues. Mode's values double as row indexes, so their order matters.
enum class Mode { Opaque, Cutout, Fade, Transparent };

// What a game's "setup material with blend mode" helper does through the Material API.
void ApplyBlendMode(Material& m, Mode mode) {
  struct Row {
    const char* tag;
    int src, dst, zwrite;
    bool test, blend, premul;
    int queue;
  };
  // Rows must stay in Mode's order, since the enum value is the index: Fade is 2 and so picks
  // source 5, destination 10, no depth writes and queue 3000.
  static const Row rows[] = {{"", 1, 0, 1, false, false, false, -1},
                             {"TransparentCutout", 1, 0, 1, true, false, false, 2450},
                             {"Transparent", 5, 10, 0, false, true, false, 3000},
                             {"Transparent", 1, 10, 0, false, false, true, 3000}};
  const Row& r = rows[int(mode)];
  m.SetOverrideTag("RenderType", r.tag);
  m.SetInt("_SrcBlend", r.src);
  m.SetInt("_DstBlend", r.dst);
  m.SetInt("_ZWrite", r.zwrite);
  // Each keyword is switched one way or the other, so one left on by an earlier mode cannot
  // survive a change of mode.
  r.test ? m.EnableKeyword("_ALPHATEST_ON") : m.DisableKeyword("_ALPHATEST_ON");
  r.blend ? m.EnableKeyword("_ALPHABLEND_ON") : m.DisableKeyword("_ALPHABLEND_ON");
  r.premul ? m.EnableKeyword("_ALPHAPREMULTIPLY_ON") : m.DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m.SetRenderQueue(r.queue);
}

TEST(MaterialTest, EachBlendModeGivesTheRendererItsState) {
  struct Case {
    Mode mode;
    const char* tag;
    bool blend;
    BlendFactor src, dst;
    bool zWrite, alphaTest, premultiply, transparent;
    int queue;
  };
  const Case cases[] = {
      {Mode::Opaque, "", false, BlendFactor::One, BlendFactor::Zero, true, false, false, false, 2000},
      {Mode::Cutout, "TransparentCutout", false, BlendFactor::One, BlendFactor::Zero, true, true, false, false, 2450},
      {Mode::Fade, "Transparent", true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, false, false, false, true, 3000},
      {Mode::Transparent, "Transparent", true, BlendFactor::One, BlendFactor::OneMinusSrcAlpha, false, false, true, true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // A new material for each case keeps one mode's settings from hiding a gap in the next.
    Material m;
    ApplyBlendMode(m, c.mode);
    EXPECT_EQ(m.GetTag("RenderType"), c.tag);
    const MaterialRenderState s = ResolveRenderState(m);
    EXPECT_EQ(s.blend, c.blend);
    EXPECT_EQ(s.src, c.src);
    EXPECT_EQ(s.dst, c.dst);
    EXPECT_EQ(s.zWrite, c.zWrite);
    // The cutoff doubles as the alpha test's switch: a negative value means no test.
    EXPECT_EQ(s.alphaCutoff >= 0, c.alphaTest);
    EXPECT_EQ(s.premultiply, c.premultiply);
    EXPECT_EQ(s.transparentQueue, c.transparent);
    EXPECT_EQ(m.renderQueue(), c.queue);
    // Fade and Transparent both resolve to blending, but Transparent gets there through the
    // premultiply keyword, so this one is on for Fade alone.
    EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), c.mode == Mode::Fade);
  }
}

TEST(MaterialTest, FadeThenOpaqueRestoresDepthWritesKeywordsAndQueue) {
  Material m;
  ApplyBlendMode(m, Mode::Fade);
  ApplyBlendMode(m, Mode::Opaque);
  EXPECT_EQ(m.GetInt("_ZWrite"), 1);
  EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
  // The raw value keeps the -1 that was set, while renderQueue() turns it into the Geometry queue.
  EXPECT_EQ(m.rawRenderQueue(), -1);
  EXPECT_EQ(m.renderQueue(), RenderQueue::Geometry);
  EXPECT_EQ(m.GetTag("RenderType", false, "none"), "none");
  EXPECT_FALSE(ResolveRenderState(m).blend);
}

TEST(MaterialTest, RendererMaterialMakesAnInstanceSharedMaterialDoesNot) {
  World world;
  auto shared = std::make_shared<Material>();
  shared->SetColor(Color::red());
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  // This has to be checked before material() is called, because that call changes what
  // sharedMaterial() returns for this renderer.
  EXPECT_EQ(ra->sharedMaterial(), shared.get());
  Material* inst = ra->material();
  EXPECT_NE(inst, shared.get());
  inst->SetColor(Color::blue());
  EXPECT_EQ(shared->color(), Color::red());
  EXPECT_EQ(rb->sharedMaterial()->color(), Color::red());
  EXPECT_EQ(ra->sharedMaterial(), inst);  // the instance is what the renderer now uses
  EXPECT_EQ(ra->material(), inst);        // and it is made only once
}

TEST(DrawOrderTest, OpaqueByQueueThenStateNearFirstTransparentFarFirst) {
  struct Item {
    const char* name;
    DrawSortKey key;
  };
  std::vector<Item> items = {
      {"glassNear", {3000, 9, 1, 0, true, 5}},    {"boxFar", {2000, 1, 1, 0, true, 50}},
      {"overlay", {4000, 9, 1, 0, true, 100}},   {"glassFar", {3000, 9, 1, 0, true, 40}},
      {"boxNear", {2000, 1, 1, 0, true, 3}},     {"cutout", {2450, 2, 1, 0, true, 1}},
      {"otherMaterial", {2000, 2, 1, 0, true, 1}}, {"background", {1000, 5, 1, 0, true, 500}},
  };
  // Sorts the items in place and returns how many belong to the opaque part. Here 1000, three
  // times 2000 and 2450 make five, and the 3000 and 4000 items follow.
  const size_t opaque = SortForDrawing(items, [](const Item& i) { return i.key; });
  std::vector<std::string> order;
  for (auto& i : items) order.push_back(i.name);
  EXPECT_EQ(opaque, 5u);
  // otherMaterial is nearest at 1 yet comes after boxFar at 50, because the key's second number, 2
  // against 1, outranks distance within a queue. In the 3000 queue the order turns round, with 40
  // before 5.
  EXPECT_EQ(order, (std::vector<std::string>{"background", "boxNear", "boxFar", "otherMaterial", "cutout", "glassFar",
                                             "glassNear", "overlay"}));
}

}  // namespace
}  // namespace vexo
