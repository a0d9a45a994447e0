#pragma once
// Stage progress: one saved result per catalogue stage.
#include <string>
#include <vector>

#include "game/data/SerializableHelper.h"

namespace vexo {

struct StageSaveState {
  std::string id = "0";                                // the stage's catalogue id
  std::vector<bool> earnedBlueCube{false, false, false};  // per cube, in the stage's cube order
  int score = 0;             // best time score (negative packed lap time); meaningful once completed
  bool isCompleted = false;
  int crown = -1;            // best crown grade 0..3; -1 until finished once

  StageSaveState() = default;
  explicit StageSaveState(std::string stageId) : id(std::move(stageId)) {}
  bool operator==(const StageSaveState&) const = default;

  static constexpr const char* kXmlName = "StageSaveState";
  static void XmlFields(XmlFieldTable<StageSaveState>& t) {
    t.Field("id", &StageSaveState::id)
        .Field("earnedBlueCube", &StageSaveState::earnedBlueCube)
        .Field("score", &StageSaveState::score)
        .Field("isCompleted", &StageSaveState::isCompleted)
        .Field("crown", &StageSaveState::crown);
  }
};

struct LevelState {
  int levelIndexPlayed = 0;  // catalogue position last shown in the stage select
  std::vector<StageSaveState> hasPlayedStages;

  bool operator==(const LevelState&) const = default;

  static constexpr const char* kXmlName = "LevelState";
  static void XmlFields(XmlFieldTable<LevelState>& t) {
    t.Field("levelIndexPlayed", &LevelState::levelIndexPlayed).Field("hasPlayedStages", &LevelState::hasPlayedStages);
  }
};

}  // namespace vexo
