#pragma once
// The two stores the service tests run against.
#include <gtest/gtest.h>

namespace vexo::testing {

enum class StoreKind { Sqlite, Redis };

struct StoreKindName {
  std::string operator()(const ::testing::TestParamInfo<StoreKind>& p) const {
    return p.param == StoreKind::Sqlite ? "Sqlite" : "Redis";
  }
};

}  // namespace vexo::testing
