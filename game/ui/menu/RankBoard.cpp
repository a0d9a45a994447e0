/*
 * Shows one stage's leaderboard in a pool of rows that is built once and reused. An event carrying
 * the stage leads to OnDisplayLeaderBoard, which blanks the page and sends a numbered request to
 * the backend. The reply comes back through one of two callbacks, which fill the rows or show the
 * error message. A reply whose number is no longer the current one is ignored.
 */
#include "game/ui/menu/RankBoard.h"

#include "engine/assets/Assets.h"
#include "engine/scene/GameObject.h"
#include "game/services/BackendConfig.h"
#include "game/ui/LocalizationManager.h"

namespace vexo {

void RankBox::Reflect(FieldTable<RankBox>& t) {
  t.Field("rank", &RankBox::rank)
      .Field("userName", &RankBox::userName)
      .Field("record", &RankBox::record)
      .Field("background", &RankBox::background)
      .Field("medalImage", &RankBox::medalImage);
}

void RankBox::UpdateRankBox(const std::string& rankText, const std::string& name, const std::string& recordText) {
  if (rank) rank->SetText(rankText);
  if (userName) {
    // A display name is whatever another player typed: never markup.
    userName->SetRichText(false);
    userName->SetText(name);
  }
  if (record) record->SetText(recordText);
  // Rows are reused, so a medal from an earlier board has to be hidden here. The overload with a
  // sprite calls this one first and then turns the image back on.
  if (medalImage) medalImage->gameObject()->SetActive(false);
}

void RankBox::UpdateRankBox(const std::string& rankText, const std::string& name, const std::string& recordText,
                            const std::shared_ptr<const Sprite>& medalSprite) {
  UpdateRankBox(rankText, name, recordText);
  if (medalImage) {
    medalImage->SetSprite(medalSprite);
    medalImage->gameObject()->SetActive(true);
  }
}

void RankBox::EnabledBackground(bool enabled) {
  if (background) background->gameObject()->SetActive(enabled);
}

// One event for the whole program, so a sender needs no pointer to the page. A board listens from
// OnEnable to OnDisable, and a stage sent while no board is enabled is not kept for later.
Event<LevelList::Item>& RankBoard::onDisplayLeaderboard() {
  static Event<LevelList::Item> event;
  return event;
}

void RankBoard::Reflect(FieldTable<RankBoard>& t) {
  t.Base<MenuPage>();
  t.Field("rowTemplate", &RankBoard::rowTemplate)
      .Field("mapName", &RankBoard::mapName)
      .Field("myRank", &RankBoard::myRank)
      .Field("myRecord", &RankBoard::myRecord)
      .Field("contents", &RankBoard::contents)
      .Field("medalSprites", &RankBoard::medalSprites)
      .Field("noOneMessage", &RankBoard::noOneMessage)
      .Field("errorMessage", &RankBoard::errorMessage);
}

void RankBoard::Awake() {
  MenuPage::Awake();
  displayCount = VexoData::displayRank;
}

void RankBoard::OnEnable() {
  displayConn_ = onDisplayLeaderboard().Connect(this, [this](LevelList::Item item) { OnDisplayLeaderBoard(item); });
}

void RankBoard::OnDisable() { displayConn_.Disconnect(); }

void RankBoard::Start() { Initalize(); }

// Called from Start and again for each board asked for, because a request can arrive before Start
// has run. Once rows exist the call does nothing, so the pool is not built twice.
void RankBoard::Initalize() {
  if (!rowTemplate || !rankBox.empty()) return;
  for (int i = 0; i < displayCount; ++i) {
    GameObject* row = Instantiate(*rowTemplate, contents ? static_cast<Transform*>(contents.get()) : transform());
    row->transform()->SetLocalScale(Vector3(1));
    row->SetActive(false);
    // The slot is filled even if the template has no RankBox; OnResultLeaderboard skips such a
    // null entry.
    rankBox.emplace_back(row->GetComponent<RankBox>());
  }
}

void RankBoard::OnDisplayLeaderBoard(const LevelList::Item& item) {
  Initalize();
  SetShown(errorMessage.get(), false);
  SetShown(noOneMessage.get(), false);
  SetShown(myRank.get(), false);
  SetShown(myRecord.get(), false);
  mItem = item;
  if (mapName && item) mapName->SetText(item->name.GetLocalizeContent(LocalizationManager::mLanguage));
  // Each row is hidden first, since a board with 5 entries shown after one with 50 would otherwise
  // keep 45 old rows.
  for (auto& row : rankBox) SetShown(row.get(), false);
  MenuBackend& backend = MenuServices::Backend();
  if (!item || !backend.Exists()) {
    OnFailedLeaderboard();
    return;
  }
  // The answer comes later: when this page is gone by then (the player left
  // the menu), or another board was asked for since, the answer is dropped,
  // so an older stage's rows never show under the newer stage's name.
  Ref<RankBoard> self(this);
  // Raised before the request goes out, so a reply that arrives during the call already matches.
  // If one stage gets number 1 and the next gets 2, the late reply to 1 finds request_ at 2 and is
  // dropped.
  const std::uint64_t request = ++request_;
  backend.RequestLeaderboard(
      BackendConfig::GetLeaderBoardName(item->levelNumbering),
      [self, request](const std::vector<MenuRankEntry>& entries) {
        // self is tested first because request_ is a member of the page and can't be read once the
        // page is gone.
        if (self && self->request_ == request) self->OnResultLeaderboard(entries);
      },
      [self, request] {
        if (self && self->request_ == request) self->OnFailedLeaderboard();
      });
}

void RankBoard::OnResultLeaderboard(const std::vector<MenuRankEntry>& entries) {
  const int n = int(entries.size());
  int own = -1;
  const std::string uid = MenuServices::Backend().UserId();
  // The shortest of the three limits wins: 12 entries fill 12 rows of a 50-row pool, and 120
  // entries fill 50.
  for (int k = 0; k < displayCount && k < n && k < int(rankBox.size()); ++k) {
    const MenuRankEntry& entry = entries[size_t(k)];
    std::string time = BackendConfig::ScoreToRecordTime(entry.statValue);
    // A player without a display name is listed by id, so the row is not left nameless.
    std::string name = entry.displayName ? *entry.displayName : entry.playerId;
    RankBox* row = rankBox[size_t(k)].get();
    if (!row) continue;
    row->gameObject()->SetActive(true);
    std::string rankText = std::to_string(k + 1);
    // Ranks 1 to 3 have k from 0 to 2. If fewer sprites are set, the remaining top ranks get a
    // plain row.
    if (k < 3 && size_t(k) < medalSprites.size()) {
      row->UpdateRankBox(rankText, name, time, medalSprites[size_t(k)]);
    } else {
      row->UpdateRankBox(rankText, name, time);
    }
    if (!uid.empty() && entry.playerId == uid) {
      row->EnabledBackground(true);
      own = k + 1;
      if (myRank) myRank->SetText(std::to_string(own));
      if (myRecord) myRecord->SetText(time);
    } else {
      // The highlight has to be switched off explicitly, as this row may have been the player's
      // own on an earlier board.
      row->EnabledBackground(false);
    }
  }
  SetShown(myRank.get(), true);
  SetShown(myRecord.get(), true);
  // An empty board says so rather than showing an empty list.
  SetShown(noOneMessage.get(), n == 0);
  // own is set only by rows drawn above, so a player whose entry lies beyond the last row also
  // gets the "notRanked" text.
  if (own == -1) {
    if (myRank) myRank->SetText(LocalizationManager::GetDynamicText("notRanked"));
    if (myRecord) myRecord->SetText("-");
  }
}

void RankBoard::OnFailedLeaderboard() { SetShown(errorMessage.get(), true); }

}  // namespace vexo
