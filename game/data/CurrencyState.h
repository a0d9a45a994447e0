#pragma once
#include <optional>
#include <string>

#include "game/data/SerializableHelper.h"
#include "game/data/VexoData.h"

namespace vexo {

// The wallet. The two spanner times are texts that only the spanner wallet
// writes and reads; absent (nullopt) until it first stores them.
struct CurrencyState {
  int gem = 0;
  int spanner = VexoData::startSpannerAmount;
  std::optional<std::string> nextSpannerTime;
  std::optional<std::string> lastSpannerTime;

  bool operator==(const CurrencyState&) const = default;

  static constexpr const char* kXmlName = "CurrencyState";
  static void XmlFields(XmlFieldTable<CurrencyState>& t) {
    t.Field("gem", &CurrencyState::gem)
        .Field("spanner", &CurrencyState::spanner)
        .Field("nextSpannerTime", &CurrencyState::nextSpannerTime)
        .Field("lastSpannerTime", &CurrencyState::lastSpannerTime);
  }
};

}  // namespace vexo
