/*
 * Judges whether a decoded record's values are in range and, for one that fails, builds a copy
 * that is. The small helpers return a text for the first fault they meet, or nothing, and the
 * RecordProblem overloads chain them so that one fault ends the check. The Mended overloads reuse
 * those helpers for a yes or no and drop the text, but compare cubes, score and crown directly, so
 * a changed limit there must be changed in both places. StoredRecordProblem starts from stored
 * text instead, choosing the record type by key. No state is kept between calls.
 */
#include "game/data/RecordChecks.h"

#include <algorithm>
#include <set>

#include "game/data/LevelList.h"
#include "game/data/NiboCarList.h"

namespace vexo {

namespace {

using Problem = std::optional<std::string>;

// An id as the catalogue writes them: some text, short, on one line.
Problem IdProblem(const std::string& field, const std::string& id) {
  if (id.empty()) return field + " is empty";
  if (id.size() > RecordLimits::maxIdBytes) {
    return field + " is " + std::to_string(id.size()) + " bytes long (at most " + std::to_string(RecordLimits::maxIdBytes) + ")";
  }
  // The bytes are taken as unsigned: where char is signed, the bytes of a non-ASCII UTF-8 letter
  // would be negative, fall below 0x20 and get the id refused.
  for (unsigned char c : id) {
    if (c < 0x20 || c == 0x7F) return field + " holds a control character";
  }
  return std::nullopt;
}

Problem TooMany(const std::string& field, std::size_t count, std::size_t most) {
  if (count <= most) return std::nullopt;
  return field + " has " + std::to_string(count) + " entries (at most " + std::to_string(most) + ")";
}

Problem Negative(const std::string& field, int value) {
  if (value >= 0) return std::nullopt;
  return field + " " + std::to_string(value) + " is below 0";
}

Problem IndexProblem(int index, const LevelList* stages) {
  if (index < 0) return "levelIndexPlayed " + std::to_string(index) + " is below 0";
  // With 5 stages, index 4 passes and 5 is refused. An empty catalogue is treated like a null one,
  // as it would otherwise refuse every index.
  if (stages && stages->Count() > 0 && index >= stages->Count()) {
    return "levelIndexPlayed " + std::to_string(index) + " is past the catalogue's last stage (" +
           std::to_string(stages->Count() - 1) + ")";
  }
  return std::nullopt;
}

Problem StageProblem(const StageSaveState& stage, const std::string& field) {
  if (auto p = IdProblem(field + ".id", stage.id)) return p;
  if (auto p = TooMany(field + ".earnedBlueCube", stage.earnedBlueCube.size(), RecordLimits::maxCubes)) return p;
  // A time score is the negative packed lap time.
  if (stage.score > 0) return field + ".score " + std::to_string(stage.score) + " is above 0";
  // Grades run from 0 to 3, 3 being the lowest, and -1 is what mending gives a stage that was not
  // completed. So -2 and 4 are both refused.
  if (stage.crown < -1 || stage.crown > 3) return field + ".crown " + std::to_string(stage.crown) + " is outside -1..3";
  return std::nullopt;
}

Problem TimeProblem(const std::string& field, const std::optional<std::string>& time) {
  // An absent time passes, and only the length of a present one is judged, not whether it reads as
  // a time.
  if (!time || time->size() <= RecordLimits::maxTimeBytes) return std::nullopt;
  return field + " is " + std::to_string(time->size()) + " bytes long (at most " +
         std::to_string(RecordLimits::maxTimeBytes) + ")";
}

// The catalogue-free overloads for the template above.
Problem RecordProblemOf(const LevelState& r) { return RecordProblem(r, nullptr); }
Problem RecordProblemOf(const PlayerState& r) { return RecordProblem(r, nullptr); }
Problem RecordProblemOf(const CurrencyState& r) { return RecordProblem(r); }

// Turns the exception for unreadable text into a returned reason, so callers handle unreadable and
// out-of-range records alike.
template <typename R>
Problem ReadAndCheckWithoutCatalogue(const std::string& text) {
  try {
    return RecordProblemOf(SerializableHelper::Deserialize<R>(text));
  } catch (const SerializationError& e) {
    return std::string(e.what());
  }
}

}  // namespace

Problem RecordProblem(const LevelState& record, const LevelList* stages) {
  if (auto p = IndexProblem(record.levelIndexPlayed, stages)) return p;
  // Checked before the loop, so an oversized list is refused without building a set of its ids.
  if (auto p = TooMany("hasPlayedStages", record.hasPlayedStages.size(), RecordLimits::maxStages)) return p;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < record.hasPlayedStages.size(); ++i) {
    const StageSaveState& stage = record.hasPlayedStages[i];
    const std::string field = "hasPlayedStages[" + std::to_string(i) + "]";
    if (auto p = StageProblem(stage, field)) return p;
    // Lookup by id returns the first match, so a second record with the same id would never be
    // reached.
    if (!ids.insert(stage.id).second) return field + ".id '" + stage.id + "' is there twice";
  }
  return std::nullopt;
}

Problem RecordProblem(const PlayerState& record, const NiboCarList*) {
  if (auto p = TooMany("ownCars", record.ownCars.size(), RecordLimits::maxCars)) return p;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < record.ownCars.size(); ++i) {
    const std::string field = "ownCars[" + std::to_string(i) + "]";
    if (auto p = IdProblem(field, record.ownCars[i])) return p;
    if (!ids.insert(record.ownCars[i]).second) return field + " '" + record.ownCars[i] + "' is there twice";
  }
  return IdProblem("selectedCarId", record.selectedCarId);
}

Problem RecordProblem(const CurrencyState& record) {
  if (auto p = Negative("gem", record.gem)) return p;
  if (auto p = Negative("spanner", record.spanner)) return p;
  if (auto p = TimeProblem("nextSpannerTime", record.nextSpannerTime)) return p;
  return TimeProblem("lastSpannerTime", record.lastSpannerTime);
}

LevelState Mended(LevelState record, const LevelList* stages) {
  if (IndexProblem(record.levelIndexPlayed, stages)) record.levelIndexPlayed = 0;
  // Room is kept for a record of every catalogue stage, which the load adds
  // when it is missing.
  std::size_t othersLeft = RecordLimits::maxStages - std::min<std::size_t>(stages ? stages->Count() : 0, RecordLimits::maxStages);
  std::vector<StageSaveState> kept;
  std::set<std::string> ids;
  for (StageSaveState& stage : record.hasPlayedStages) {
    // The first usable record of an id wins, the same one a lookup would have found.
    if (IdProblem("id", stage.id) || ids.count(stage.id)) continue;
    // With 5 catalogue stages othersLeft starts at 995, and their records use none of it, so 995
    // others plus those 5 reach exactly 1000. Capping the catalogue count at maxStages keeps the
    // unsigned subtraction from wrapping. Without a catalogue, every record counts as an other.
    if (!stages || !stages->ContainsKey(stage.id)) {
      if (othersLeft == 0) continue;
      --othersLeft;
    }
    ids.insert(stage.id);
    if (stage.earnedBlueCube.size() > RecordLimits::maxCubes) stage.earnedBlueCube.resize(RecordLimits::maxCubes);
    if (stage.score > 0) stage.score = 0;
    // A crown out of range keeps the finish it stands for, at the lowest grade.
    if (stage.crown < -1 || stage.crown > 3) stage.crown = stage.isCompleted ? 3 : -1;
    kept.push_back(std::move(stage));
  }
  record.hasPlayedStages = std::move(kept);
  return record;
}

PlayerState Mended(PlayerState record, const NiboCarList*) {
  std::vector<std::string> kept;
  std::set<std::string> ids;
  for (std::string& id : record.ownCars) {
    if (kept.size() == RecordLimits::maxCars) break;
    // The set takes its own copy of the id, so moving the string into the list afterwards is fine.
    if (IdProblem("id", id) || !ids.insert(id).second) continue;
    kept.push_back(std::move(id));
  }
  record.ownCars = std::move(kept);
  if (IdProblem("selectedCarId", record.selectedCarId)) record.selectedCarId = VexoData::defaultCarId;
  return record;
}

// Negative counts become 0, so a gem count of -5000 ends as 0, while counts from 0 up stay as they
// are. The field name passed for the times is empty because only the presence of a problem matters
// here.
CurrencyState Mended(CurrencyState record) {
  record.gem = std::max(record.gem, 0);
  record.spanner = std::max(record.spanner, 0);
  // The wallet reads a time it cannot use as "now".
  if (TimeProblem("", record.nextSpannerTime)) record.nextSpannerTime.reset();
  if (TimeProblem("", record.lastSpannerTime)) record.lastSpannerTime.reset();
  return record;
}

Problem StoredRecordProblem(const std::string& key, const std::string& text) {
  const std::string suffix = ".backup";
  // The size test keeps the subtraction from wrapping on keys shorter than the suffix.
  // "LevelSave.backup" has 16 characters, so the last 7 are compared and the first 9 remain as the
  // record name.
  const bool backup = key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
  const std::string record = backup ? key.substr(0, key.size() - suffix.size()) : key;
  if (record == "LevelSave") return ReadAndCheckWithoutCatalogue<LevelState>(text);
  if (record == "PlayerSave") return ReadAndCheckWithoutCatalogue<PlayerState>(text);
  if (record == "CurrencySave") return ReadAndCheckWithoutCatalogue<CurrencyState>(text);
  // Reached by keys such as "VolumeSave" or "LevelSave.quarantine", whose text is not looked at.
  return std::nullopt;
}

}  // namespace vexo
