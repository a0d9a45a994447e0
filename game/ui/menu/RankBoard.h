#pragma once
// The leaderboard page of one stage: up to 50 rows of rank, name and time,
// medals on the first three, the player's own row highlighted and their rank
// and time below the list (or "not ranked").
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/data/LevelList.h"
#include "game/data/VexoData.h"
#include "game/ui/menu/MenuPage.h"
#include "game/ui/menu/MenuServices.h"

namespace vexo {

class Prefab;

class RankBox : public Behaviour {
 public:
  static void Reflect(FieldTable<RankBox>& t);
  void UpdateRankBox(const std::string& rankText, const std::string& name, const std::string& recordText);
  void UpdateRankBox(const std::string& rankText, const std::string& name, const std::string& recordText,
                     const std::shared_ptr<const Sprite>& medalSprite);
  void EnabledBackground(bool enabled);

  // --- authored
  Ref<Text> rank;
  Ref<Text> userName;  // other players' names: always plain text
  Ref<Text> record;
  Ref<Graphic> background;
  Ref<Image> medalImage;
};

class RankBoard : public MenuPage {
 public:
  static void Reflect(FieldTable<RankBoard>& t);
  // Asks the page (while its object is active) to show a stage's board.
  static Event<LevelList::Item>& onDisplayLeaderboard();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void Initalize();
  void OnDisplayLeaderBoard(const LevelList::Item& item);
  void OnResultLeaderboard(const std::vector<MenuRankEntry>& entries);
  void OnFailedLeaderboard();

  // --- authored
  std::shared_ptr<const Prefab> rowTemplate;
  Ref<Text> mapName;
  Ref<Text> myRank;
  Ref<Text> myRecord;
  Ref<RectTransform> contents;
  std::vector<std::shared_ptr<const Sprite>> medalSprites;
  Ref<Graphic> noOneMessage;
  Ref<Graphic> errorMessage;
  // --- runtime
  std::vector<Ref<RankBox>> rankBox;
  LevelList::Item mItem;
  int displayCount = VexoData::displayRank;

 private:
  ScopedConnection displayConn_;
  std::uint64_t request_ = 0;  // the latest board asked for; older answers are dropped
};

}  // namespace vexo
