/*
 * Checks that references notice their target's destruction and that seeded random sources repeat
 * exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"

using namespace vexo;

namespace {
class Thing : public Object {};
}  // namespace

TEST(Ref, TestsFalseOnceTheTargetIsGone) {
  Ref<Thing> ref;
  EXPECT_FALSE(ref);
  auto thing = std::make_unique<Thing>();
  ref = thing.get();
  Ref<Object> base = ref;
  EXPECT_TRUE(ref);
  EXPECT_TRUE(base == ref);
  thing.reset();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(base);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  RandomSource a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    float x = a.Range(-2.0f, 3.0f);
    EXPECT_EQ(x, b.Range(-2.0f, 3.0f));
    EXPECT_GE(x, -2.0f);
    EXPECT_LE(x, 3.0f);
    int n = a.Range(0, 4);
    EXPECT_EQ(n, b.Range(0, 4));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 4);
    differs |= c.value() != a.value();
    // Keeps b in step with a, which has just drawn a value in the comparison above; otherwise the
    // next pass would compare different positions in the sequence.
    b.value();
    EXPECT_NEAR(Vec3::Magnitude(a.onUnitSphere()), 1.0f, 1e-4f);
    b.onUnitSphere();
  }
  EXPECT_TRUE(differs);
  // An empty integer range returns its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}
