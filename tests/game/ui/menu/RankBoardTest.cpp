/*
 * Plays the server for the leaderboard page: the fake backend keeps the callbacks of a request,
 * and a test calls them when it wants the answer or the failure to arrive. The page turns the
 * entries into at most fifty rows, marks the player's own row and fills the summary with rank and
 * record. Answers may come late, so tests also deliver them after a newer request or after the
 * page is gone. Open leaves exactly that waiting state: board on show, request sent, no answer
 * yet.
 */
#include "game/ui/menu/LevelSelectScreen.h"
#include "game/ui/menu/RankBoard.h"
#include "tests/game/ui/menu/MenuTestKit.h"

namespace vexo::menu_test {
namespace {

class RankBoardTest : public MenuTest {
 protected:
  // Ends with a request for stage 1 still pending; each test decides how it is answered. The
  // ASSERT on pendingResult matters because calling an empty std::function throws.
  void Open() {
    OpenMenu();
    board = Find<RankBoard>();
    ASSERT_TRUE(board);
    board->OnEnable();  // subscribed while active (already is); harmless again
    // The stage select's leaderboard button.
    Find<LevelSelectButton>()->ShowLeaderboard();
    Frame();
    ASSERT_EQ(menu->currentPage(), board);
    ASSERT_EQ(backend.requestedBoard, "Stage1Leaderboard");
    ASSERT_TRUE(backend.pendingResult);
  }
  // Scores are the negated time in hundredths of a second, so a faster run has the higher score.
  // Entry 1 has -1001, which is 10 seconds and 1 hundredth and shows as 00:10:01.
  static std::vector<MenuRankEntry> Entries(int n) {
    std::vector<MenuRankEntry> out;
    for (int i = 0; i < n; ++i) out.push_back({"Racer" + std::to_string(i + 1), "p" + std::to_string(i + 1), -(1000 + i)});
    return out;
  }
  int RowsShown() const {
    int n = 0;
    // Looks at each row's own flag, so the count does not depend on whether the page around it is
    // active.
    for (auto& row : board->rankBox) n += row->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  RankBoard* board = nullptr;
};

TEST_F(RankBoardTest, ResultsOfZeroTwoAndSixtyEntries) {
  Open();
  ASSERT_EQ(board->rankBox.size(), 50u);
  EXPECT_EQ(board->mapName->GetText(), "Stage 1");
  backend.pendingResult({});
  EXPECT_EQ(RowsShown(), 0);
  EXPECT_TRUE(Shown(board->noOneMessage.get())) << "an empty board says so";
  EXPECT_EQ(board->myRank->GetText(), "Not ranked");
  EXPECT_EQ(board->myRecord->GetText(), "-");
  EXPECT_TRUE(Shown(board->myRank.get()));

  Find<LevelSelectButton>()->ShowLeaderboard();
  EXPECT_FALSE(Shown(board->noOneMessage.get())) << "hidden when a board opens";
  backend.pendingResult(Entries(2));
  EXPECT_EQ(RowsShown(), 2);
  EXPECT_FALSE(Shown(board->noOneMessage.get()));
  EXPECT_TRUE(Shown(board->rankBox[0]->medalImage.get()));
  EXPECT_EQ(board->rankBox[1]->medalImage->sprite, board->medalSprites[1]);
  EXPECT_EQ(board->rankBox[1]->record->GetText(), "00:10:01");

  Find<LevelSelectButton>()->ShowLeaderboard();
  EXPECT_EQ(RowsShown(), 0) << "a new board hides the old rows";
  // Sixty entries meet fifty row objects; the ten beyond the last row have to be dropped without
  // running off the end.
  backend.pendingResult(Entries(60));
  EXPECT_EQ(RowsShown(), 50);
}

TEST_F(RankBoardTest, TheOwnRowIsHighlightedAndNamesArePlainText) {
  Open();
  auto entries = Entries(5);
  // Index 3 becomes the player's own entry. The rank shown is the index plus one, 4, which is past
  // the medals, and the score -1003 gives 00:10:03.
  entries[3].playerId = "me";
  entries[1].displayName.reset();
  entries[2].displayName = "<color=#FF0000>BIG</color><size=200>";
  backend.pendingResult(entries);
  EXPECT_TRUE(board->rankBox[3]->background->gameObject()->activeSelf());
  EXPECT_FALSE(Shown(board->rankBox[3]->medalImage.get()));
  EXPECT_FALSE(board->rankBox[2]->background->gameObject()->activeSelf());
  EXPECT_EQ(board->myRank->GetText(), "4");
  EXPECT_EQ(board->myRecord->GetText(), "00:10:03");
  EXPECT_EQ(board->rankBox[1]->userName->GetText(), "p2") << "no display name: the player id";
  Text* injected = board->rankBox[2]->userName.get();
  EXPECT_EQ(injected->GetText(), "<color=#FF0000>BIG</color><size=200>");
  EXPECT_FALSE(injected->richText);
  // Equal sizes mean that the tags went through layout as ordinary characters; had rich text been
  // read, they would be missing from the list.
  EXPECT_EQ(injected->GetChars().size(), injected->GetText().size()) << "every tag character is shown, none is read";
}

TEST_F(RankBoardTest, FailureShowsTheErrorOnly) {
  Open();
  backend.pendingFailure();
  EXPECT_TRUE(Shown(board->errorMessage.get()));
  EXPECT_EQ(RowsShown(), 0);
  EXPECT_FALSE(Shown(board->myRank.get()));
}

// The player asks for one stage's board, then another's before the first
// answer came: the late answer of the first must not fill the second's page.
TEST_F(RankBoardTest, AnOlderRequestsAnswerNeverShowsUnderANewerBoard) {
  Open();
  // Copied before the second request, because that request replaces the backend's pending
  // callbacks with its own.
  auto older = backend.pendingResult;
  auto olderFailure = backend.pendingFailure;
  LevelItem second = Stage("2");
  board->OnDisplayLeaderBoard(std::make_shared<const LevelItem>(second));
  ASSERT_EQ(backend.requestedBoard, "Stage2Leaderboard");
  auto newer = backend.pendingResult;
  // Both late callbacks are delivered while the newer request is still open, so rows, error and
  // own rank all have to stay hidden until the newer answer comes.
  older(Entries(3));
  olderFailure();
  EXPECT_EQ(RowsShown(), 0);
  EXPECT_FALSE(Shown(board->errorMessage.get()));
  EXPECT_FALSE(Shown(board->myRank.get()));
  newer(Entries(1));
  EXPECT_EQ(RowsShown(), 1);
  EXPECT_EQ(board->mapName->GetText(), "Stage 2");
}

TEST_F(RankBoardTest, AnAnswerAfterLeavingTheMenuIsDropped) {
  Open();
  auto late = backend.pendingResult;
  auto lateFailure = backend.pendingFailure;
  // A Ref turns false once its object is destroyed, whereas the raw board pointer would dangle
  // after the scene change and must not be used from there on.
  const Ref<RankBoard> page(board);
  SceneManager::LoadSceneNow(world, "UIGallery");  // the player left "Main"
  Frame();
  ASSERT_FALSE(page) << "the page went with the menu";
  // Taken after the page is gone and before the late answers, so a handler that still ran would
  // raise the count.
  const int reads = backend.userIdReads;
  late(Entries(3));
  lateFailure();
  EXPECT_EQ(backend.userIdReads, reads) << "no handler ran on the destroyed page (a result reads the player's id)";

  // The same answer on a page still open does read it: the count above can fail.
  Open();
  const int readsOpen = backend.userIdReads;
  backend.pendingResult(Entries(3));
  EXPECT_GT(backend.userIdReads, readsOpen);
}

}  // namespace
}  // namespace vexo::menu_test
