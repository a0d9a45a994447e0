/*
 * Runs the leaderboard service in-process against SQLite and against a real Redis, handing it
 * encoded requests and checking the status, error code and decoded answer. The fixture builds a
 * new store and service for each test, and its helpers wrap login, submit and board reads so that
 * the tests read as player actions. Time is a plain number the service reads through a callback,
 * so ticket expiry and rate refills happen when a test moves it, without sleeping. Scores are
 * negative hundredths of a second: -3000 is a 30 second lap, and the larger value ranks higher. A
 * separate test opens a hand-made SQLite file with an older table layout.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>

#include "game/services/protocol/BackendProtocol.h"
#include "game/services/protocol/LeaderboardService.h"
#include "game/services/protocol/SqliteLeaderboardStore.h"
#include "server/RedisLeaderboardStore.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/StoreKind.h"

namespace vexo::backend {
namespace {

using vexo::testing::RedisServer;
using vexo::testing::TempDir;
using vexo::testing::StoreKind;
using vexo::testing::StoreKindName;

// The service core on each store, with a clock the test moves.
class ServiceCoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // The folder, and with it the database file or the Redis instance, belongs to one test, so
  // accounts and scores don't carry over to the next.
  void SetUp() override {
    if (GetParam() == StoreKind::Redis) {
      redis.emplace(dir.path());
      store = std::make_unique<RedisLeaderboardStore>(redis->address());
    } else {
      store = std::make_unique<SqliteLeaderboardStore>(dir.path() / "boards.db");
    }
    ServiceOptions options;
    options.ticketLifetimeMs = 60'000;
    // A ticket can spend 20 requests at once and regains one per second of test time. Tests that
    // leave the clock alone have to stay within those 20 per ticket.
    options.ratePerSecond = 1;
    options.rateBurst = 20;
    // Captures the fixture, not the value, so a later change to now reaches the service already
    // built.
    options.nowMs = [this] { return now; };
    service = std::make_unique<LeaderboardService>(*store, options);
  }

  WireResponse Call(const std::string& path, const std::string& body, const std::string& ticket = "") {
    return service->Handle({path, body, ticket});
  }
  LoginAnswer Login(const std::string& credential) {
    WireResponse r = Call(kLoginPath, Encode(LoginRequest{credential, "VEXO", true, true}));
    // ASSERT macros need a void function, so a failed login is recorded here and an empty answer
    // is returned; the test then goes on with an empty ticket.
    EXPECT_EQ(r.status, 200) << r.body;
    return Decode<LoginAnswer>(r.body).value_or(LoginAnswer{});
  }
  int Submit(const std::string& ticket, const std::string& board, int value) {
    return Call(kStatisticsPath, Encode(StatisticsRequest{{{board, value}}}), ticket).status;
  }
  std::vector<LeaderboardRow> Board(const std::string& ticket, const std::string& board) {
    // Asks for 50 rows from the top, the largest count accepted: the forged-request cases show 51
    // refused.
    WireResponse r = Call(kLeaderboardPath, Encode(LeaderboardRequest{board, 0, 50}), ticket);
    EXPECT_EQ(r.status, 200) << r.body;
    return Decode<LeaderboardAnswer>(r.body).value_or(LeaderboardAnswer{}).leaderboard;
  }

  // Members are destroyed in reverse order: the service goes before the store it was given, the
  // store before the Redis server it talks to, and the folder last. Keep the declarations in this
  // order.
  TempDir dir{"service-core"};
  std::optional<RedisServer> redis;
  std::unique_ptr<LeaderboardStore> store;
  std::unique_ptr<LeaderboardService> service;
  std::int64_t now = 1'000'000;
};

// Follows two accounts through login, naming and scoring. Each login replaces the account's
// ticket, so the test has to take over the new one before it continues.
TEST_P(ServiceCoreTest, AccountsNamesAndBestScores) {
  LoginAnswer first = Login("device-credential-aaaa-0001");
  EXPECT_TRUE(first.newlyCreated);
  EXPECT_TRUE(first.hasProfile);
  EXPECT_FALSE(first.displayName);
  EXPECT_EQ(first.playerId.size(), 16u);
  EXPECT_EQ(first.ticket.size(), 64u);
  LoginAnswer again = Login("device-credential-aaaa-0001");
  // The credential identifies the account: the same one gives the same player id, with a different
  // ticket.
  EXPECT_EQ(again.playerId, first.playerId);
  EXPECT_FALSE(again.newlyCreated);
  EXPECT_NE(again.ticket, first.ticket);
  EXPECT_EQ(Submit(first.ticket, "Stage1Leaderboard", -3000), 401) << "a new login revokes the old ticket";
  first.ticket = again.ticket;
  LoginAnswer other = Login("device-credential-bbbb-0002");
  EXPECT_NE(other.playerId, first.playerId);

  EXPECT_EQ(Call(kDisplayNamePath, Encode(DisplayNameRequest{"Alpha"}), first.ticket).status, 200);
  WireResponse taken = Call(kDisplayNamePath, Encode(DisplayNameRequest{"Alpha"}), other.ticket);
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(DecodeError(taken).code, kNameNotAvailable);
  // Renaming frees the old name for others.
  EXPECT_EQ(Call(kDisplayNamePath, Encode(DisplayNameRequest{"Alpha2"}), first.ticket).status, 200);
  EXPECT_EQ(Call(kDisplayNamePath, Encode(DisplayNameRequest{"Alpha"}), other.ticket).status, 200);
  // Logging in again is how the stored name is read back. It also revokes the ticket in use, hence
  // the reassignment below.
  LoginAnswer third = Login("device-credential-aaaa-0001");
  EXPECT_EQ(third.displayName, "Alpha2");
  first.ticket = third.ticket;

  EXPECT_EQ(Submit(first.ticket, "Stage1Leaderboard", -3000), 200);
  // A worse score is still answered with 200; the board check below shows that -3000 was kept.
  EXPECT_EQ(Submit(first.ticket, "Stage1Leaderboard", -4000), 200);  // slower: kept out
  EXPECT_EQ(Submit(other.ticket, "Stage1Leaderboard", -2500), 200);
  auto rows = Board(first.ticket, "Stage1Leaderboard");
  ASSERT_EQ(rows.size(), 2u);
  // -2500 is 25 seconds and beats -3000, so the second account leads although it submitted last.
  EXPECT_EQ(rows[0].playerId, other.playerId);
  EXPECT_EQ(rows[0].displayName, "Alpha");
  EXPECT_EQ(rows[0].statValue, -2500);
  EXPECT_EQ(rows[1].playerId, first.playerId);
  EXPECT_EQ(rows[1].statValue, -3000);
  // A valid stage board without scores is an empty list with status 200, not an error.
  EXPECT_TRUE(Board(first.ticket, "Stage2Leaderboard").empty());
}

TEST_P(ServiceCoreTest, ForgedRequestsAreRefused) {
  LoginAnswer player = Login("device-credential-aaaa-0001");
  LoginAnswer victim = Login("device-credential-bbbb-0002");
  ASSERT_EQ(Submit(victim.ticket, "Stage1Leaderboard", -2000), 200);
  // A well-formed body, shared by the ticket cases so that the ticket is the one thing wrong with
  // them.
  const std::string stats = Encode(StatisticsRequest{{{"Stage1Leaderboard", -1000}}});
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    std::string ticket;
    int status;
    int code;
  };
  // Status and code are both checked because several faults share a status: -6000 and a value too
  // large for int both give 400, but the first is an invalid statistic and the second an invalid
  // request. The oversized body is all spaces, which is not JSON either, so 413 shows that size is
  // judged before content. The clock stands still, and the player's ticket appears in nine cases
  // plus two later calls, within its burst of 20; many more such cases could run into 429.
  const Case cases[] = {
      {"no ticket", kStatisticsPath, stats, "", 401, kNotAuthenticated},
      {"random ticket", kStatisticsPath, stats, std::string(64, 'a'), 401, kNotAuthenticated},
      {"a credential as ticket", kStatisticsPath, stats, "device-credential-bbbb-0002", 401, kNotAuthenticated},
      {"positive value", kStatisticsPath, Encode(StatisticsRequest{{{"Stage1Leaderboard", 500}}}), player.ticket, 400,
       kInvalidStatistic},
      {"zero", kStatisticsPath, Encode(StatisticsRequest{{{"Stage1Leaderboard", 0}}}), player.ticket, 400,
       kInvalidStatistic},
      {"60 seconds", kStatisticsPath, Encode(StatisticsRequest{{{"Stage1Leaderboard", -6000}}}), player.ticket, 400,
       kInvalidStatistic},
      {"no stage board", kStatisticsPath, Encode(StatisticsRequest{{{"Stage-1Leaderboard", -1000}}}), player.ticket,
       400, kInvalidStatistic},
      {"value out of int", kStatisticsPath, R"({"statistics":[{"name":"Stage1Leaderboard","value":-99999999999}]})",
       player.ticket, 400, kInvalidRequest},
      {"not JSON", kStatisticsPath, "{statistics", player.ticket, 400, kInvalidRequest},
      {"oversized body", kStatisticsPath, std::string(kMaxBodyBytes + 1, ' '), player.ticket, 413, kBodyTooLarge},
      {"51 rows", kLeaderboardPath, Encode(LeaderboardRequest{"Stage1Leaderboard", 0, 51}), player.ticket, 400,
       kInvalidRequest},
      {"wrong title", kLoginPath, Encode(LoginRequest{"device-credential-cccc-0003", "OTHER", true, true}), "", 400,
       kInvalidRequest},
      {"short credential", kLoginPath, Encode(LoginRequest{"1234", "VEXO", true, true}), "", 400, kInvalidRequest},
      {"unknown path", "/v1/admin", "{}", player.ticket, 404, kNotFound},
  };
  for (const Case& c : cases) {
    WireResponse r = Call(c.path, c.body, c.ticket);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(DecodeError(r).code, c.code) << c.what;
  }
  // A body naming another player still acts for the ticket's player only.
  WireResponse named = Call(
      kStatisticsPath,
      R"({"playerId":")" + victim.playerId + R"(","statistics":[{"name":"Stage1Leaderboard","value":-1000}]})",
      player.ticket);
  EXPECT_EQ(named.status, 200);
  auto rows = Board(player.ticket, "Stage1Leaderboard");
  // Had the playerId in the body counted, the victim would hold -1000 and the board would have one
  // row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].playerId, player.playerId);
  EXPECT_EQ(rows[0].statValue, -1000);
  EXPECT_EQ(rows[1].playerId, victim.playerId);
  EXPECT_EQ(rows[1].statValue, -2000) << "the victim's best is untouched";

  // An expired ticket is refused; a new login gives a working one.
  now += 60'001;
  // The clock is now 60,001 ms past the login, one more than the ticket lifetime.
  EXPECT_EQ(Submit(player.ticket, "Stage1Leaderboard", -900), 401);
  EXPECT_EQ(Submit(Login("device-credential-aaaa-0001").ticket, "Stage1Leaderboard", -900), 200);
}

TEST_P(ServiceCoreTest, EachTicketHasItsOwnRateLimit) {
  LoginAnswer busy = Login("device-credential-aaaa-0001");
  LoginAnswer calm = Login("device-credential-bbbb-0002");
  int limited = 0;
  // The clock is still, so nothing refills: the first 20 submits use up the burst and the last 5
  // get 429. The values run from -1000 to -1024, all in range, so none is refused for another
  // reason.
  for (int i = 0; i < 25; ++i) limited += Submit(busy.ticket, "Stage1Leaderboard", -1000 - i) == 429;
  EXPECT_EQ(limited, 5) << "a burst of 20";
  EXPECT_EQ(Submit(calm.ticket, "Stage1Leaderboard", -1000), 200);
  now += 2000;  // two tokens back at one a second
  EXPECT_EQ(Submit(busy.ticket, "Stage1Leaderboard", -1000), 200);
  EXPECT_EQ(Submit(busy.ticket, "Stage1Leaderboard", -1000), 200);
  // The two regained tokens are spent, so the third request is refused.
  EXPECT_EQ(Submit(busy.ticket, "Stage1Leaderboard", -1000), 429);
}

// Uses a second service on the fixture's store, with limits low enough to reach in a few logins.
// Each pair is the refill per second and the burst.
TEST_P(ServiceCoreTest, LoginsAreLimitedByAddressAndCredentialAndEachAccountHasOneTicket) {
  ServiceOptions options;
  options.ticketLifetimeMs = 60'000;
  options.loginsPerAddress = {1, 4};
  options.loginsPerCredential = {1, 3};
  options.accountsPerAddress = {0.1, 2};
  options.nowMs = [this] { return now; };
  LeaderboardService limited(*store, options);
  const auto login = [&](const std::string& credential, const std::string& address) {
    WireRequest request{kLoginPath, Encode(LoginRequest{credential, "VEXO", true, true}), "", address};
    return limited.Handle(request).status;
  };
  struct Step {
    const char* what;
    const char* credential;
    const char* address;
    int status;
  };
  const Step steps[] = {
      {"a first account", "device-credential-aaaa-0001", "10.0.0.1", 200},
      {"a second account", "device-credential-bbbb-0002", "10.0.0.1", 200},
      {"a third account from that address", "device-credential-cccc-0003", "10.0.0.1", 429},
      {"an existing account from it", "device-credential-aaaa-0001", "10.0.0.1", 200},
      {"a fifth login from it", "device-credential-bbbb-0002", "10.0.0.1", 429},
      {"the third account elsewhere", "device-credential-cccc-0003", "10.0.0.2", 200},
      {"one credential from a third address", "device-credential-aaaa-0001", "10.0.0.3", 200},
      {"and a fourth", "device-credential-aaaa-0001", "10.0.0.4", 429},
  };
  for (const Step& step : steps) EXPECT_EQ(login(step.credential, step.address), step.status) << step.what;
  now += 10'000;
  // Ten seconds at one per second is more than enough for the credential limit that refused the
  // last step.
  EXPECT_EQ(login("device-credential-aaaa-0001", "10.0.0.4"), 200) << "the limits refill";

  // However often an account logs in, it holds one ticket; expired ones go in one sweep.
  now += 60'001;
  // Three accounts logged in, one of them four times, yet SQLite has three tickets to remove. The
  // Redis count is not checked; on both stores a second sweep must find nothing.
  const std::size_t swept = limited.SweepExpiredTickets();
  if (GetParam() == StoreKind::Sqlite) {
    EXPECT_EQ(swept, 3u);
  }
  EXPECT_EQ(limited.SweepExpiredTickets(), 0u);
}

TEST_P(ServiceCoreTest, NamesWithMetacharactersArePlainText) {
  // The names hold an SQL statement end, a JSON string end, markup tags, and non-ASCII text with a
  // literal backslash escape and printf directives. Each must come back unchanged.
  const std::string names[] = {
      "'); DROP TABLE players;--",
      "\"},\"statValue\":1,{\"x\":\"",
      "<color=red>Boss</color><size=80>",
      "가나다 \\u0000 %s%n",
  };
  int i = 0;
  for (const std::string& name : names) {
    LoginAnswer player = Login("device-credential-meta-000" + std::to_string(i++));
    ASSERT_EQ(Call(kDisplayNamePath, Encode(DisplayNameRequest{name}), player.ticket).status, 200) << name;
    // i has already been incremented, so the scores are -1001 to -1004. They fall in the order of
    // names, which is why row k can be compared with names[k] below.
    ASSERT_EQ(Submit(player.ticket, "Stage4Leaderboard", -1000 - i), 200);
  }
  // Reading a board needs a ticket, so the first player logs in again.
  auto rows = Board(Login("device-credential-meta-0000").ticket, "Stage4Leaderboard");
  ASSERT_EQ(rows.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[size_t(k)].displayName, names[k]);
  EXPECT_EQ(Login("device-credential-meta-0000").displayName, names[0]) << "the players table is still there";
}

// A boards file from before name keys: the keys are added on opening, so an
// old name still guards its look-alikes.
TEST(SqliteStoreTest, AnOlderFileGetsTheKeysOfItsNames) {
  TempDir dir("old-boards");
  const auto file = dir.path() / "boards.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The table has no column for name keys. One player has a name and the other NULL, so opening
  // the file meets both kinds of row.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE players(player_id TEXT PRIMARY KEY, credential TEXT NOT NULL UNIQUE,"
                         " display_name TEXT UNIQUE);"
                         "INSERT INTO players VALUES('p1', 'c1', 'Alice'), ('p2', 'c2', NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  SqliteLeaderboardStore store(file);
  // Differs from Alice only in case, and is refused because the key added on opening ignores case.
  EXPECT_FALSE(store.SetDisplayName("p2", "alice"));
  EXPECT_TRUE(store.SetDisplayName("p2", "Bob"));
  EXPECT_EQ(store.DisplayNameOf("p1"), "Alice");
  SqliteLeaderboardStore again(file);  // opening once more changes nothing
  // Bob was stored through the first store object, so the refusal shows that its key is in the
  // file and case is ignored there too.
  EXPECT_FALSE(again.SetDisplayName("p1", "BOB"));
}

// Runs each TEST_P once per store. The Redis half needs redis-server to be found on the PATH.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceCoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis), StoreKindName());

}  // namespace
}  // namespace vexo::backend
