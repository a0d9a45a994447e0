/*
 * Checks that fields listed in a type's Reflect table can be read from JSON, written back and
 * refused with a clear message. Holder carries one field of each kind under test, among them an
 * enum, a nested struct and references. The fixture's Read matches JSON keys to the registered
 * fields, lets each one parse its value, and then runs the work that was deferred during reading.
 * One test follows values through a full round trip, the other feeds in bad ones.
 */
#include <gtest/gtest.h>

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

enum class Mode { Slow, Fast };
// Gives the text that stands for each value in JSON; other text, such as "Medium", is an error.
VEXO_ENUM(Mode, {Mode::Slow, "Slow"}, {Mode::Fast, "Fast"})

struct Limits {
  float low = 0;
  std::vector<int> steps;
  // The nested struct has its own table, so an unknown key inside "limits" is refused too.
  static void Reflect(FieldTable<Limits>& t) { t.Field("low", &Limits::low).Field("steps", &Limits::steps); }
};

class Target : public Behaviour {};

class Holder : public Behaviour {
 public:
  float speed = 1;
  Mode mode = Mode::Slow;
  Color tint;
  Limits limits;
  // In JSON both kinds of reference are an object with an id, as in {"ref": 7}; the field's type
  // decides whether the object or its component is stored.
  Ref<Target> target;
  Ref<GameObject> other;
  std::vector<bool> flags;
  static void Reflect(FieldTable<Holder>& t) {
    t.Field("speed", &Holder::speed)
        .Field("mode", &Holder::mode)
        .Field("tint", &Holder::tint)
        .Field("limits", &Holder::limits)
        .Field("target", &Holder::target)
        .Field("other", &Holder::other)
        .Field("flags", &Holder::flags);
  }
};

class ReflectTest : public testing::Test {
 protected:
  void SetUp() override {
    info = &RegisterComponent<Holder>("Holder");
    RegisterComponent<Target>("Target");
  }
  // Reads every field of `fields` into `h`, resolving ref ids through `ids`.
  void Read(Holder& h, const Json& fields, std::map<std::int64_t, Object*> ids = {}) {
    LoadContext ctx;
    // An unknown id gives null, which becomes the dangling reference error. Checking count first
    // keeps operator[] from adding an empty entry.
    ctx.resolveId = [&](std::int64_t id) -> Object* { return ids.count(id) ? ids[id] : nullptr; };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const FieldInfo* f = nullptr;
      for (auto& candidate : info->fields) {
        if (candidate.name == it.key()) f = &candidate;
      }
      // Catches unknown keys at the top level; those in nested structs are found by the field's
      // own read.
      if (!f) throw FieldError("unknown field " + it.key());
      f->read(h, it.value(), ctx);
    }
    // Must run while ctx and ids still exist, as resolveId holds ids by reference.
    for (auto& fn : ctx.deferred) fn();
  }
  World world;
  const TypeInfo* info = nullptr;
};

TEST_F(ReflectTest, ReadsEveryKindOfField) {
  GameObject* go = GameObject::Create("holder");
  auto* h = go->AddComponent<Holder>();
  GameObject* t = GameObject::Create("target");
  auto* target = t->AddComponent<Target>();
  Read(*h, Json::parse(R"({"speed": 2.5, "mode": "Fast", "tint": "#FF000080",
                           "limits": {"low": -1, "steps": [1, 2]},
                           "target": {"ref": 7}, "other": {"ref": 7}, "flags": [true, false]})"),
       {{7, t}});
  EXPECT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->mode, Mode::Fast);
  // Hex 80 is 128, and 128 / 255 is about 0.502, hence the tolerance.
  EXPECT_NEAR(h->tint.a, 0.5f, 0.01f);
  EXPECT_EQ(h->limits.steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(h->target.get(), target);  // an object id resolves to the component of the field's type
  EXPECT_EQ(h->other.get(), t);
  EXPECT_EQ(h->flags, (std::vector<bool>{true, false}));

  // Writing and reading back gives the same values.
  SaveContext save;
  // The object and its component share one id, so both references are written as 7 and resolve
  // again through the same map.
  save.idOf = [&](const Object* o) -> std::optional<std::int64_t> {
    if (o == t || o == target) return 7;
    return std::nullopt;
  };
  Json written = Json::object();
  for (auto& f : info->fields) written[f.name] = f.write(*h, save);
  auto* copy = GameObject::Create("copy")->AddComponent<Holder>();
  Read(*copy, written, {{7, t}});
  EXPECT_EQ(copy->mode, Mode::Fast);
  EXPECT_EQ(copy->limits.low, -1.0f);
  EXPECT_EQ(copy->target.get(), target);
  EXPECT_EQ(copy->tint, h->tint);
}

TEST_F(ReflectTest, BadValuesNameTheProblem) {
  auto* h = GameObject::Create("holder")->AddComponent<Holder>();
  // Each message is looked for as a part of the whole text. List positions count from zero, so the
  // "x" in [1, "x"] is reported as [1].
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"speed": "fast"})", "expected a number"},
      {R"({"mode": "Medium"})", "unknown value 'Medium'"},
      {R"({"tint": "#XYZ"})", "bad colour"},
      {R"({"limits": {"high": 1}})", "unknown field 'high'"},
      {R"({"limits": {"steps": [1, "x"]}})", "steps: [1]: expected a whole number"},
      {R"({"target": {"ref": 99}})", "dangling reference to id 99"},
      {R"({"target": 5})", "expected a reference"},
  };
  for (const auto& c : cases) {
    try {
      Read(*h, Json::parse(c.json));
      // Reached when Read accepts the value; without this line such a case would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
