#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/data/AssetLink.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

struct Sprite;  // picture asset of the UI toolkit

// One stage of the stage catalogue (authored, never changed).
struct LevelItem {
  bool tutorial = false;
  int levelNumbering = 0;             // names the stage's leaderboard
  std::string id;                     // unique key; saved progress refers to it
  SimpleLocalizeContainer name;
  std::string sceneName;              // unique within the catalogue
  AssetLink<Sprite> minimap;
  std::array<int, 4> clearReward{};   // gems per crown grade
  std::vector<float> timeLimits;      // ascending lap-time thresholds, at most 3
  // No car can lap the stage faster: the leaderboard service refuses quicker
  // times. 0 (absent) for a stage without a board (the tutorial).
  float minLapSeconds = 0;

  static void Reflect(FieldTable<LevelItem>& t) {
    t.Field("tutorial", &LevelItem::tutorial)
        .Field("levelNumbering", &LevelItem::levelNumbering)
        .Field("id", &LevelItem::id)
        .Field("name", &LevelItem::name)
        .Field("sceneName", &LevelItem::sceneName)
        .Field("minimap", &LevelItem::minimap)
        .Field("clearReward", &LevelItem::clearReward)
        .Field("timeLimits", &LevelItem::timeLimits)
        .Field("minLapSeconds", &LevelItem::minLapSeconds);
  }
};

}  // namespace vexo
