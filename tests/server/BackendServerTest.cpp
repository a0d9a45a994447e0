/*
 * Drives a real backend process over HTTP, both through the game's own client and with hand-made
 * requests, and checks what it accepts, refuses, stores and logs. The fixture starts the optional
 * Redis, then the server, then points BackendManager at its URL, so each test begins with a
 * running service and its own directory. Send and Login bypass the game client, while OpenManager,
 * LogIn and Settle go through it. Every test runs once per store kind, so an expectation has to
 * hold for SQLite and Redis alike.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <sstream>

#include "game/data/GameManager.h"
#include "game/services/BackendConfig.h"
#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "game/services/protocol/BackendRules.h"
#include "tests/game/services/BackendFixture.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/StoreKind.h"

namespace vexo {
namespace {

using namespace vexo::testing;

// The game's backend client against a real vexo-backend process on
// 127.0.0.1, once with SQLite and once with Redis behind it.
class BackendServerTest : public BackendFixture, public ::testing::WithParamInterface<StoreKind> {
 protected:
  // Redis has to be up before StartServer, which passes its address on the command line. With the
  // SQLite parameter the optional stays empty and no --redis flag is given.
  void SetUp() override {
    BackendFixture::SetUp();
    if (GetParam() == StoreKind::Redis) redis.emplace(dir.path());
    StartServer();
  }
  // The request timeout is static and outlives the fixture, so it goes back to 5000 ms for
  // whatever test runs next in the process.
  void TearDown() override {
    BackendFixture::TearDown();
    BackendConfig::requestTimeoutMs = 5000;
  }
  // May be called again within a test to restart the service: the directory and the Redis stay the
  // same, so accounts and scores carry over, but the URL changes and is handed to BackendManager
  // anew.
  void StartServer(std::vector<std::string> args = {}) {
    if (redis) args.insert(args.end(), {"--redis", redis->address()});
    // emplace destroys a server already held before it constructs the new one, so two never run on
    // one store.
    server.emplace(dir.path(), args);
    BackendManager::UseService(server->url(), dir.path());
  }
  // Straight to the service: what a forged client could send.
  backend::WireResponse Send(const std::string& path, const std::string& body, const std::string& ticket = "") {
    auto transport = MakeHttpTransport(server->url());
    TransportResult result = transport->Send({path, body, ticket}, 5000);
    // errorCode covers the transport only. A refusal such as 401 or 413 still has errorCode 0 here
    // and reaches the caller in the response's status.
    EXPECT_EQ(result.errorCode, 0) << result.error;
    return result.response;
  }
  backend::LoginAnswer Login(const std::string& credential) {
    auto r = Send(backend::kLoginPath, backend::Encode(backend::LoginRequest{credential, "VEXO", true, true}));
    EXPECT_EQ(r.status, 200) << r.body;
    // An answer that cannot be decoded gives an empty LoginAnswer instead of a crash; its empty
    // ticket then makes the caller's next requests fail visibly.
    return backend::Decode<backend::LoginAnswer>(r.body).value_or(backend::LoginAnswer{});
  }

  // Members are destroyed in reverse order: the server goes first, then Redis, and the directory
  // both were given goes last. Keep this order when adding members.
  TempDir dir{"backend-server"};
  std::optional<RedisServer> redis;
  std::optional<BackendServer> server;
};

TEST_P(BackendServerTest, TheGameClientLogsInRenamesSubmitsAndReadsTheBoard) {
  // The rival is set up over plain HTTP, so the game client meets a taken name and a foreign score
  // that it did not create itself.
  backend::LoginAnswer rival = Login("rival-device-credential-0001");
  ASSERT_EQ(Send(backend::kDisplayNamePath, backend::Encode(backend::DisplayNameRequest{"Rival"}), rival.ticket).status,
            200);
  ASSERT_EQ(Send(backend::kStatisticsPath,
                 backend::Encode(backend::StatisticsRequest{{{"Stage2Leaderboard", -3000}}}), rival.ticket)
                .status,
            200);

  BackendManager* manager = OpenManager();
  LogIn(manager);
  ASSERT_TRUE(BackendManager::GetLoginSuccessed());
  const std::string named = BackendManager::DefaultDisplayName(manager->GetUserID());
  EXPECT_EQ(manager->GetUserName(), named) << "a new account is named after its id";

  // The name belongs to the rival, so exactly one notice is expected and the default name has to
  // survive the refusal.
  manager->SubmitNameButton("Rival");
  Settle(manager);
  EXPECT_EQ(notices, std::vector<std::string>{"text:failedNameAlreadyExist"});
  EXPECT_EQ(manager->GetUserName(), named);
  manager->SubmitNameButton("Driver");
  Settle(manager);
  EXPECT_EQ(manager->GetUserName(), "Driver");

  // Values are negated hundredths of a second, so the largest is the best. Of 35.00 s, 29.00 s and
  // 31.00 s the middle one must stay: -2900 beats the rival's -3000 and takes row 0, and the later
  // -3100 must not overwrite it.
  manager->SubmitScore("Stage2Leaderboard", -3500);
  manager->SubmitScore("Stage2Leaderboard", -2900);
  manager->SubmitScore("Stage2Leaderboard", -3100);
  Settle(manager);
  auto rows = Board(manager, "Stage2Leaderboard");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].displayName, "Driver");
  EXPECT_EQ(rows[0].playerId, manager->GetUserID());
  EXPECT_EQ(rows[0].statValue, -2900);
  EXPECT_EQ(rows[1].displayName, "Rival");
  EXPECT_EQ(rows[1].statValue, -3000);
}

TEST_P(BackendServerTest, ForgedRequestsAreRefusedOverHttp) {
  backend::LoginAnswer player = Login("forger-device-credential-01");
  const std::string stats = backend::Encode(backend::StatisticsRequest{{{"Stage1Leaderboard", -1000}}});
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    std::string ticket;
    int status;
  };
  // Each case spoils one thing only. The impossible value comes with a valid ticket, so its 400 is
  // due to the value: 12345 is positive, while real scores are negated times.
  const Case cases[] = {
      {"no ticket", backend::kStatisticsPath, stats, "", 401},
      {"random ticket", backend::kStatisticsPath, stats, backend::RandomHex(32), 401},
      {"impossible value", backend::kStatisticsPath,
       backend::Encode(backend::StatisticsRequest{{{"Stage1Leaderboard", 12345}}}), player.ticket, 400},
      {"leaderboard without ticket", backend::kLeaderboardPath,
       backend::Encode(backend::LeaderboardRequest{"Stage1Leaderboard", 0, 50}), "", 401},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.path, c.body, c.ticket).status, c.status) << c.what;

  // Bodies over 16 KB, announced or chunked, and requests that are no POST.
  const std::string big = std::string(17 * 1024, ' ');
  // 17 KB is 17408 bytes, over the limit of 16384. The first request announces its length up
  // front; the chunked one does not, so its size shows only as the body arrives.
  EXPECT_EQ(RawExchange(server->port(), HttpPost(backend::kStatisticsPath, big, player.ticket)).status, 413);
  EXPECT_EQ(RawExchange(server->port(), HttpPost(backend::kStatisticsPath, big, player.ticket, true)).status, 413);
  EXPECT_EQ(RawExchange(server->port(), HttpPost(backend::kStatisticsPath, stats, player.ticket, true)).status, 200)
      << "a chunked body under the limit is fine";
  EXPECT_EQ(RawExchange(server->port(), "GET /v1/leaderboard HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status,
            405);
  EXPECT_EQ(RawExchange(server->port(), "NOT HTTP AT ALL\r\n\r\n").status, 400);
  // The malformed requests must cost no more than their own connection; the process has to outlive
  // them.
  EXPECT_TRUE(server->process().running());
}

// Scores only for the catalogue's stages, no faster than a stage allows, and
// read exactly as sent. The warm-up straight (board 1) allows 1.20 s, Snowfield
// Dash (board 2) 10.00 s; the tutorial (0) has no board.
TEST_P(BackendServerTest, ForgedScoresAreRefused) {
  backend::LoginAnswer player = Login("forged-score-credential-01");
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    int status;
  };
  // Builds the JSON by hand and pastes the value in as text, because the cases need numbers that
  // the typed request could not carry.
  const auto stat = [](const std::string& board, const std::string& value) {
    return R"({"statistics":[{"name":")" + board + R"(","value":)" + value + "}]}";
  };
  // Snowfield Dash is tested on both sides of its floor: -999 is 9.99 s and refused, -1000 is
  // 10.00 s and accepted. The NUL is added as a one-character std::string, since inside a plain
  // literal it would end the text there. The accepted Stage1 score comes last and is the only row
  // the board may show afterwards.
  const Case cases[] = {
      {"a hundredth of a second", backend::kStatisticsPath, stat("Stage1Leaderboard", "-1"), 400},
      {"just under the floor", backend::kStatisticsPath, stat("Stage2Leaderboard", "-999"), 400},
      {"the tutorial", backend::kStatisticsPath, stat("Stage0Leaderboard", "-3000"), 400},
      {"a stage past the catalogue", backend::kStatisticsPath, stat("Stage10Leaderboard", "-3000"), 400},
      {"a million boards", backend::kStatisticsPath, stat("Stage999999Leaderboard", "-3000"), 400},
      {"2^64 - 1 (is -1 when wrapped)", backend::kStatisticsPath, stat("Stage1Leaderboard", "18446744073709551615"),
       400},
      {"a NUL and garbage after the JSON", backend::kStatisticsPath,
       stat("Stage1Leaderboard", "-3000") + std::string(1, '\0') + "garbage", 400},
      {"reading a board of no stage", backend::kLeaderboardPath,
       R"({"statisticName":"Stage999999Leaderboard","startPosition":0,"maxResultsCount":50})", 400},
      {"the floor itself", backend::kStatisticsPath, stat("Stage2Leaderboard", "-1000"), 200},
      {"a plain lap", backend::kStatisticsPath, stat("Stage1Leaderboard", "-3000"), 200},
  };
  for (const Case& c : cases) {
    const backend::WireResponse r = Send(c.path, c.body, player.ticket);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    // A refusal also has to carry a message that DecodeError can read, not just the status.
    if (c.status == 400) {
      EXPECT_NE(backend::DecodeError(r).message, "") << c.what;
    }
  }
  // Reads the board back, because a status of 400 alone does not prove that nothing was stored. A
  // stored -1 would show here as the best value in place of -3000.
  auto board = backend::Decode<backend::LeaderboardAnswer>(
      Send(backend::kLeaderboardPath, backend::Encode(backend::LeaderboardRequest{"Stage1Leaderboard", 0, 50}),
           player.ticket)
          .body);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->leaderboard.size(), 1u);
  EXPECT_EQ(board->leaderboard[0].statValue, -3000) << "no forged value took first place";
}

// Names are kept NFC and trimmed; invisible, direction-changing and non-text
// names are refused; look-alikes of a taken name are taken.
TEST_P(BackendServerTest, DisplayNamesAreNormalisedAndLookAlikesAreTaken) {
  // Keeps the logins in the order of the names, so holders[1] is Alice in the last check.
  std::vector<backend::LoginAnswer> holders;
  for (const char* name : {"UniqueName1", "Alice", "Jos\u00E9"}) {
    holders.push_back(Login(std::string("name-holder-credential-") + name));
    ASSERT_EQ(
        Send(backend::kDisplayNamePath, backend::Encode(backend::DisplayNameRequest{name}), holders.back().ticket).status,
        200)
        << name;
  }
  struct Case {
    const char* what;
    std::string name;
    int status;
    std::string stored;  // the answer's name when taken
  };
  // One account tries all the names in turn, and the two accepted ones come last. Some refusals
  // need more than a case fold: "Jose" with U+0301 composes to the taken "José", and
  // "UniqueNarne1" only looks like "UniqueName1". The 400 cases are refused for the name itself,
  // the 409 cases because somebody holds it.
  const Case cases[] = {
      {"a zero-width space alone", "\u200B", 400, ""},
      {"a single space", " ", 400, ""},
      {"a byte-order mark alone", "\uFEFF", 400, ""},
      {"a Hangul filler alone", "\u3164", 400, ""},
      {"a right-to-left override", "abc\u202Edef", 400, ""},
      {"a noncharacter", "name\uFFFF", 400, ""},
      {"another case", "uniquename1", 409, ""},
      {"a trailing space", "Alice ", 409, ""},
      {"the decomposed form", "Jose\u0301", 409, ""},
      {"a Cyrillic A", "\u0410lice", 409, ""},
      {"full-width letters", "\uFF21\uFF4C\uFF49\uFF43\uFF45", 409, ""},
      {"a zero-width space inside", "Al\u200Bice", 409, ""},
      {"rn for m", "UniqueNarne1", 409, ""},
      {"spaces around", "  Bob  ", 200, "Bob"},
      {"a decomposed new name", "Zoe\u0308", 200, "Zo\u00EB"},
  };
  backend::LoginAnswer other = Login("name-taker-credential-001");
  for (const Case& c : cases) {
    const backend::WireResponse r =
        Send(backend::kDisplayNamePath, backend::Encode(backend::DisplayNameRequest{c.name}), other.ticket);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (c.status == 200) {
      EXPECT_EQ(backend::Decode<backend::DisplayNameAnswer>(r.body).value_or(backend::DisplayNameAnswer{}).displayName,
                c.stored)
          << c.what;
    } else {
      const backend::ErrorAnswer error = backend::DecodeError(r);
      // The two refusals have different codes: 409 means the name is taken, 400 that no player may
      // have it.
      EXPECT_EQ(error.code, c.status == 409 ? backend::kNameNotAvailable : backend::kInvalidDisplayName) << c.what;
      EXPECT_FALSE(error.message.empty()) << "the popup shows why";
    }
  }
  // A holder may change the case of its own name.
  EXPECT_EQ(
      Send(backend::kDisplayNamePath, backend::Encode(backend::DisplayNameRequest{"ALICE"}), holders[1].ticket).status,
      200);
}

// One address cannot make accounts without end, and a ticket dies with the
// account's next login.
TEST_P(BackendServerTest, LoginsAreLimitedAndANewLoginRevokesTheOldTicket) {
  // The same credential logs in twice, so both tickets belong to one account and only the newer
  // may still work.
  const backend::LoginAnswer first = Login("revoked-device-credential-1");
  const backend::LoginAnswer second = Login("revoked-device-credential-1");
  const std::string stats = backend::Encode(backend::StatisticsRequest{{{"Stage1Leaderboard", -3000}}});
  EXPECT_EQ(Send(backend::kStatisticsPath, stats, first.ticket).status, 401);
  EXPECT_EQ(Send(backend::kStatisticsPath, stats, second.ticket).status, 200);

  int made = 0, limited = 0;
  // Each new credential asks for a new account, and the loop ends at the first answer other than
  // 200. The bound of 300 only stops a service that never refuses; limited would then stay 0 and
  // fail the check below.
  for (int i = 0; i < 300 && limited == 0; ++i) {
    const int status =
        Send(backend::kLoginPath,
             backend::Encode(backend::LoginRequest{"flood-device-credential-" + std::to_string(i), "VEXO", true, true}))
            .status;
    (status == 200 ? made : limited)++;
  }
  EXPECT_EQ(limited, 1);
  EXPECT_LT(made, 30) << "accounts from one address are limited";
  // Sent right after the limit was reached and from the same address, so it shows that the limit
  // holds back new accounts and not logins to old ones.
  EXPECT_EQ(Send(backend::kLoginPath,
                 backend::Encode(backend::LoginRequest{"revoked-device-credential-1", "VEXO", true, true}))
                .status,
            200)
      << "an existing account still logs in";
}

TEST_P(BackendServerTest, TheLogHoldsNoTicketOrCredential) {
  BackendManager* manager = OpenManager();
  LogIn(manager);
  manager->SubmitNameButton("Logged");
  manager->SubmitScore("Stage1Leaderboard", -1234);
  Settle(manager);
  Board(manager, "Stage1Leaderboard");
  backend::LoginAnswer other = Login("second-device-credential-x");
  // The answer does not matter, as Send checks the transport only. The point is that the log
  // records request paths, so a ticket placed there must not be copied into it.
  Send("/v1/" + other.ticket, "{}", other.ticket);  // a ticket put in the path

  const std::string log = ReadFile(server->logFile());
  // These finds come first because an empty log would pass every check for absent secrets below.
  EXPECT_NE(log.find("\"path\":\"/v1/statistics\""), std::string::npos) << log;
  EXPECT_NE(log.find(manager->GetUserID()), std::string::npos) << "player ids are logged";
  for (const std::string& secret : {BackendManager::DeviceCredential(), other.ticket,
                                    std::string("second-device-credential-x")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(log.find("Bearer"), std::string::npos);
  // Every line is one JSON object.
  std::istringstream lines(log);
  // Looks only at how a line begins and ends, which is enough to catch stray output or an entry
  // broken over two lines.
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("{\"") && line.ends_with("}")) << line;
}

TEST_P(BackendServerTest, ScoresFromWhileTheServiceWasDownReachTheBoardAfterTheNextLogin) {
  // The level's id and scene name say 0 but its numbering is 7, so the score can reach
  // Stage7Leaderboard only if the board is chosen by the numbering.
  std::vector<LevelItem> items(1);
  items[0].id = "0";
  items[0].sceneName = "Stage0";
  items[0].levelNumbering = 7;
  auto* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
  game->levelList = std::make_shared<const LevelList>(std::move(items));
  game->Load();

  // Logged in, then the service goes away; the finish still stores the best locally.
  BackendManager* manager = OpenManager();
  LogIn(manager);
  const std::string id = manager->GetUserID();
  // Stopped after the login, so the manager still holds a ticket and the score below fails for
  // want of a service, not of a login.
  EXPECT_EQ(server->process().Stop(SIGTERM), 0) << "a clean shutdown";
  EXPECT_FALSE(WaitForLine(server->logFile(), "\"stopped\"").empty());
  // Writes the result into the local save by hand, as no race is run here. This copy is what the
  // next login has to bring to the board.
  game->GetLevelSave("0")->isCompleted = true;
  game->GetLevelSave("0")->score = -4242;
  manager->SubmitScore("Stage7Leaderboard", -4242);
  Settle(manager);  // failed, and ignored

  StartServer();  // same store, new port
  // Stands in for a restart of the game. Both flags are static and would still be true from the
  // first login, so without clearing them the check on the new one would prove nothing.
  DestroyImmediate(manager->gameObject());
  managers.clear();
  BackendManager::loginCompleted = BackendManager::loginSuccessed = false;
  BackendManager* next = OpenManager();
  LogIn(next);
  ASSERT_TRUE(BackendManager::GetLoginSuccessed());
  // The direct submission failed while the service was down, so this row can only come from the
  // local save. The matching player id shows that the restarted service found the same account in
  // the kept store.
  auto rows = Board(next, "Stage7Leaderboard");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].playerId, id);
  EXPECT_EQ(rows[0].statValue, -4242);
  // This object was created by the test itself and is not among the fixture's managers, so it is
  // removed here.
  DestroyImmediate(game->gameObject());
}

// Runs every TEST_P above once per store; StoreKindName supplies the suffix that tells the two
// runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Stores, BackendServerTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis), StoreKindName());

}  // namespace
}  // namespace vexo
