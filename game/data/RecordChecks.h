#pragma once
// The ranges a saved record's values keep. The game never writes a value
// outside them, so a stored record outside them was damaged or edited: the
// game manager treats it like a record that cannot be read (its backup, an
// earlier start's copy, else this record mended), with a log line naming the
// field.
//
// Stage and car ids are checked for their form only: a record of a stage or
// car the catalogue no longer has is kept (the stage or car may come back).
#include <cstddef>
#include <optional>
#include <string>

#include "game/data/CurrencyState.h"
#include "game/data/LevelState.h"
#include "game/data/PlayerState.h"

namespace vexo {

class LevelList;
class NiboCarList;

struct RecordLimits {
  static constexpr std::size_t maxStages = 1000;   // stage records (the catalogue has a handful)
  static constexpr std::size_t maxCubes = 64;      // cube flags of one stage
  static constexpr std::size_t maxCars = 1000;     // owned cars
  static constexpr std::size_t maxIdBytes = 64;    // a stage or car id
  static constexpr std::size_t maxTimeBytes = 64;  // a spanner time text
};

// Nothing when the record is inside its ranges, else what is not, naming the
// field ("gem -5000 is below 0"). A null catalogue skips the checks that need it.
std::optional<std::string> RecordProblem(const LevelState& record, const LevelList* stages);
std::optional<std::string> RecordProblem(const PlayerState& record, const NiboCarList* cars);
std::optional<std::string> RecordProblem(const CurrencyState& record);

// The record brought inside its ranges, changing only what is outside them
// (for a record that has no good copy anywhere).
LevelState Mended(LevelState record, const LevelList* stages);
PlayerState Mended(PlayerState record, const NiboCarList* cars);
CurrencyState Mended(CurrencyState record);

// The save store's check of its copies (a RecordCheck, see StoreRecovery.h):
// the stage, player and wallet records and their backups must read and be in
// range (without the catalogue); every other key passes.
std::optional<std::string> StoredRecordProblem(const std::string& key, const std::string& text);

}  // namespace vexo
