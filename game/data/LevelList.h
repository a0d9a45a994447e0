#pragma once
// The stage catalogue: an authored data asset, read as a list (catalogue
// order, the order of the stage select) and as a dictionary by stage id at
// the same time. Every write fails with "Level List is read only".
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/data/CatalogueErrors.h"
#include "game/data/LevelItem.h"

namespace vexo {

class LevelList {
 public:
  using Item = std::shared_ptr<const LevelItem>;
  using Pair = std::pair<std::string, Item>;

  LevelList() = default;
  // Builds the catalogue and its id index; throws CatalogueError when an
  // entry has an empty id or one that another entry has.
  explicit LevelList(std::vector<LevelItem> levels);

  // --- list
  int Count() const { return int(levels_.size()); }
  bool IsReadOnly() const { return true; }
  // Throws std::out_of_range outside 0..Count-1.
  const Item& operator[](int index) const;
  // Position of that very record (not an equal copy); -1 for null or absent.
  int IndexOf(const LevelItem* item) const;
  int IndexOf(const Item& item) const { return IndexOf(item.get()); }
  bool Contains(const LevelItem* item) const { return IndexOf(item) >= 0; }
  bool Contains(const Item& item) const { return IndexOf(item) >= 0; }
  // Copies the entries into array[index...]; throws std::out_of_range when they do not fit.
  void CopyTo(std::vector<Item>& array, int index) const;
  const std::vector<Item>& levels() const { return levels_; }
  std::vector<Item>::const_iterator begin() const { return levels_.begin(); }
  std::vector<Item>::const_iterator end() const { return levels_.end(); }

  // --- dictionary
  // Throws KeyNotFoundError for an id that is not in the catalogue.
  const Item& operator[](const std::string& id) const;
  std::vector<std::string> Keys() const;
  std::vector<Item> Values() const;
  bool ContainsKey(const std::string& id) const { return index_.count(id) != 0; }
  bool TryGetValue(const std::string& id, Item& out) const;
  // The id is present and maps to that very record.
  bool Contains(const Pair& pair) const;
  void CopyTo(std::vector<Pair>& array, int index) const;
  // (id, item) pairs in catalogue order.
  const std::vector<Pair>& Pairs() const { return pairs_; }

  // First entry, in order, whose sceneName is exactly `scene`; null when none.
  Item GetLevelByScene(const std::string& scene) const;

  // --- writes: each throws NotSupportedError("Level List is read only") and changes nothing
  [[noreturn]] void Set(int index, const Item& item);
  [[noreturn]] void Set(const std::string& id, const Item& item);
  [[noreturn]] void Insert(int index, const Item& item);
  [[noreturn]] void RemoveAt(int index);
  [[noreturn]] void Add(const Item& item);
  [[noreturn]] void Add(const Pair& pair);
  [[noreturn]] void Add(const std::string& id, const Item& item);
  [[noreturn]] void Clear();
  [[noreturn]] bool Remove(const Item& item);
  [[noreturn]] bool Remove(const Pair& pair);
  [[noreturn]] bool Remove(const std::string& id);

  static constexpr const char* kReadOnlyMessage = "Level List is read only";

  // Authored field "levels": the entries in catalogue order. The index is
  // rebuilt every time the asset is loaded.
  static void Reflect(FieldTable<LevelList>& t);

 private:
  void Build(std::vector<LevelItem> levels);
  [[noreturn]] static void ReadOnly();

  std::vector<Item> levels_;
  std::vector<Pair> pairs_;
  std::unordered_map<std::string, Item> index_;  // m_LevelDictionary
};

}  // namespace vexo
