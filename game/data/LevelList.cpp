/*
 * Holds the stages in three views that Build fills together: levels_ in catalogue order, pairs_ in
 * the same order with the ids, and index_ for lookup by id. The views share one LevelItem object
 * per stage, so an item found by either route is the same pointer, which IndexOf and Contains rely
 * on. The constructor and the reflected "levels" field both go through Build; the write methods
 * only throw.
 */
#include "game/data/LevelList.h"

namespace vexo {

LevelList::LevelList(std::vector<LevelItem> levels) { Build(std::move(levels)); }

void LevelList::Build(std::vector<LevelItem> levels) {
  std::vector<Item> items;
  std::vector<Pair> pairs;
  std::unordered_map<std::string, Item> index;
  for (size_t i = 0; i < levels.size(); ++i) {
    auto item = std::make_shared<const LevelItem>(std::move(levels[i]));
    if (item->id.empty()) throw CatalogueError("level " + std::to_string(i) + " has no id");
    // emplace refuses a key that is already there and reports it in second, so of two entries with
    // the same id the later one raises the error, named by its zero-based position.
    if (!index.emplace(item->id, item).second) {
      throw CatalogueError("level " + std::to_string(i) + " repeats the id '" + item->id + "'");
    }
    // pairs gets its copy first, because the move on the following line leaves item null.
    pairs.emplace_back(item->id, item);
    items.push_back(std::move(item));
  }
  // Only a complete build replaces the catalogue.
  levels_ = std::move(items);
  pairs_ = std::move(pairs);
  index_ = std::move(index);
}

void LevelList::Reflect(FieldTable<LevelList>& t) {
  // Writing out copies the stages by value; reading in passes through Build, so loaded data meets
  // the same id checks as the constructor's.
  t.Property<std::vector<LevelItem>>(
      "levels",
      [](const LevelList& list) {
        std::vector<LevelItem> values;
        for (auto& item : list.levels_) values.push_back(*item);
        return values;
      },
      [](LevelList& list, std::vector<LevelItem> values) { list.Build(std::move(values)); });
}

const LevelList::Item& LevelList::operator[](int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("level index " + std::to_string(index) + " outside 0.." + std::to_string(Count() - 1));
  }
  return levels_[size_t(index)];
}

const LevelList::Item& LevelList::operator[](const std::string& id) const {
  auto it = index_.find(id);
  if (it == index_.end()) throw KeyNotFoundError("no level with the id '" + id + "'");
  return it->second;
}

int LevelList::IndexOf(const LevelItem* item) const {
  if (!item) return -1;
  for (size_t i = 0; i < levels_.size(); ++i) {
    if (levels_[i].get() == item) return int(i);
  }
  return -1;
}

void LevelList::CopyTo(std::vector<Item>& array, int index) const {
  // The array must already be large enough, since nothing is resized: with 3 levels and an array
  // of 5, index 2 fits and index 3 throws. The negative test comes first because the cast to
  // size_t would turn -1 into a huge number.
  if (index < 0 || size_t(index) + levels_.size() > array.size()) {
    throw std::out_of_range("the levels do not fit into the array at " + std::to_string(index));
  }
  std::copy(levels_.begin(), levels_.end(), array.begin() + index);
}

std::vector<std::string> LevelList::Keys() const {
  std::vector<std::string> keys;
  for (auto& [id, item] : pairs_) keys.push_back(id);
  return keys;
}

std::vector<LevelList::Item> LevelList::Values() const {
  std::vector<Item> values;
  for (auto& [id, item] : pairs_) values.push_back(item);
  return values;
}

bool LevelList::TryGetValue(const std::string& id, Item& out) const {
  auto it = index_.find(id);
  if (it == index_.end()) {
    out.reset();
    return false;
  }
  out = it->second;
  return true;
}

bool LevelList::Contains(const Pair& pair) const {
  auto it = index_.find(pair.first);
  // Compares the shared pointers, so an equal copy of the stage under the right id gives false.
  return it != index_.end() && it->second == pair.second;
}

void LevelList::CopyTo(std::vector<Pair>& array, int index) const {
  if (index < 0 || size_t(index) + pairs_.size() > array.size()) {
    throw std::out_of_range("the level pairs do not fit into the array at " + std::to_string(index));
  }
  std::copy(pairs_.begin(), pairs_.end(), array.begin() + index);
}

LevelList::Item LevelList::GetLevelByScene(const std::string& scene) const {
  for (auto& item : levels_) {
    if (item && item->sceneName == scene) return item;
  }
  return nullptr;
}

// Being [[noreturn]], this lets the bool overloads of Remove end without a return value.
void LevelList::ReadOnly() { throw NotSupportedError(kReadOnlyMessage); }
void LevelList::Set(int, const Item&) { ReadOnly(); }
void LevelList::Set(const std::string&, const Item&) { ReadOnly(); }
void LevelList::Insert(int, const Item&) { ReadOnly(); }
void LevelList::RemoveAt(int) { ReadOnly(); }
void LevelList::Add(const Item&) { ReadOnly(); }
void LevelList::Add(const Pair&) { ReadOnly(); }
void LevelList::Add(const std::string&, const Item&) { ReadOnly(); }
void LevelList::Clear() { ReadOnly(); }
bool LevelList::Remove(const Item&) { ReadOnly(); }
bool LevelList::Remove(const Pair&) { ReadOnly(); }
bool LevelList::Remove(const std::string&) { ReadOnly(); }

}  // namespace vexo
