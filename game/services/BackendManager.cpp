/*
 * Drives every exchange with the leaderboard service. A start-up choice is stored as a transport
 * factory, and Awake calls it once to build the client. Requests are queued on that client and
 * their handlers run out of Update, so they change the name, id and login flags on the main
 * thread. A successful login settles the display name first and then sends the stored stage scores
 * again. Awake must have run on the accepted instance before requests do anything; without a
 * client they send nothing.
 */
#include "game/services/BackendManager.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/TextResources.h"
#include "game/data/GameManager.h"
#include "game/services/BackendClient.h"
#include "game/services/BackendConfig.h"
#include "game/services/ServiceNotices.h"
#include "game/services/protocol/BackendRules.h"

namespace vexo {

namespace {
// Bytes of randomness; as hex text a credential has twice as many characters, 64.
constexpr std::size_t kCredentialBytes = 32;

// A function-local static is built on first use, so a choice can be stored however early it is
// made. It stays empty until UseTransport is called.
std::function<std::unique_ptr<BackendTransport>()>& TransportFactory() {
  static std::function<std::unique_ptr<BackendTransport>()> factory;
  return factory;
}

std::unique_ptr<BackendTransport> MakeTransport() {
  if (TransportFactory()) return TransportFactory()();
  Log::Warning("backend: no service was chosen at start-up; using an embedded service that keeps nothing");
  // ":memory:" is SQLite's name for a database held in memory, so accounts and scores vanish when
  // the transport closes it.
  return MakeLocalTransport(":memory:");
}
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// BackendClient, and unique_ptr needs the full type to delete it.
BackendManager::BackendManager() = default;
BackendManager::~BackendManager() = default;

// Only stores a factory, so no file or connection is opened here. The lambdas copy the path or URL
// because they run later, in Awake, when the arguments are gone. A manager already awake keeps its
// transport.
void BackendManager::UseService(const std::string& backendFlag, const std::filesystem::path& saveDir) {
  if (backendFlag == "local") {
    const std::filesystem::path file = saveDir / "leaderboard.db";
    UseTransport([file] { return MakeLocalTransport(file); });
  } else {
    UseTransport([backendFlag] { return MakeHttpTransport(backendFlag); });
  }
}

void BackendManager::UseTransport(std::function<std::unique_ptr<BackendTransport>()> factory) {
  TransportFactory() = std::move(factory);
}

std::string BackendManager::DeviceCredential() {
  std::string credential = PlayerPrefs::GetString(kCredentialKey);
  // A missing or shortened value is replaced, and the new one is stored before it is returned, so
  // later logins present the same credential and reach the same account.
  if (credential.size() < 2 * kCredentialBytes) {
    credential = backend::RandomHex(kCredentialBytes);
    PlayerPrefs::SetString(kCredentialKey, credential);
  }
  return credential;
}

void BackendManager::Awake() {
  Singleton::Awake();
  // A duplicate stops here with client_ still null, which is why the other methods test client_
  // first.
  if (!isInstance()) return;
  DontDestroyOnLoad(gameObject());
  try {
    ReadSlangList(TextResources::Load("badwords"));
  } catch (const AssetError& e) {
    // No list: no name is refused for its words.
    Log::Warning(std::string("backend: word list not read: ") + e.what());
  }
  client_ = std::make_unique<BackendClient>(MakeTransport(), BackendConfig::requestTimeoutMs);
}

void BackendManager::OnDestroy() {
  // Pending handlers capture this, so the client goes before the rest of the manager is taken
  // down.
  client_.reset();
  Singleton::OnDestroy();
}

void BackendManager::Update() {
  if (!client_) return;
  // Answers on the next frame, however long the service takes: a headless
  // run then repeats frame for frame (the title waits for its login).
  if (answersNextFrame_) client_->WaitIdle();
  client_->Poll();
}

// Splits at each comma; the last piece runs to the end of the text. "ab,cd" gives "ab" and "cd".
// Calling it again adds to the list rather than replacing it.
void BackendManager::ReadSlangList(const std::string& text) {
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    slangList.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

bool BackendManager::SlangFiltering(const std::string& nickname) const {
  for (const std::string& word : slangList) {
    if (nickname.find(word) != std::string::npos) return true;
  }
  return false;
}

void BackendManager::DoAutoLogin() {
  if (!client_) return;
  backend::LoginRequest request;
  request.credential = DeviceCredential();
  request.titleId = BackendConfig::titleID;
  request.createAccount = true;
  // OnLoginSucceeded needs the profile to tell an account without a name from one that has chosen
  // its own.
  request.getPlayerProfile = true;
  client_->Login(
      request,
      [this](const backend::LoginAnswer& answer) {
        loginCompleted = true;
        loginSuccessed = true;
        // An absent name and an empty one are treated alike: both mean the account has no name
        // yet.
        OnLoginSucceeded(answer.playerId, answer.hasProfile, answer.displayName.value_or(""));
      },
      [](const BackendError& error) {
        // Completed is set on failure too, so code waiting for the login can go on; loginSuccessed
        // tells the outcomes apart.
        loginCompleted = true;
        loginSuccessed = false;
        Log::Warning("backend: login failed: " + error.GenerateErrorReport());
      });
}

std::string BackendManager::DefaultDisplayName(const std::string& playerId) {
  std::string tag;
  // Other characters are skipped, not counted: "a1-b2c3d4" gives "RacerA1B2C3". An id with fewer
  // than six letters or digits gives a shorter tag. The unsigned casts matter because isalnum and
  // toupper are undefined for negative char values.
  for (char c : playerId) {
    if (tag.size() == 6) break;
    if (std::isalnum(static_cast<unsigned char>(c))) tag += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return "Racer" + tag;
}

void BackendManager::SubmitDefaultName(const std::string& playerId) {
  if (!client_) return;
  // Said by nobody: the player did not ask for this name, so a refusal is no
  // notice. A taken one (another account's id starts alike) falls back to the
  // id itself, which no other account has.
  client_->UpdateDisplayName(
      DefaultDisplayName(playerId),
      [this](const backend::DisplayNameAnswer& answer) {
        userName = answer.displayName;
        onUpdateName();
      },
      [this, playerId](const BackendError& error) {
        Log::Info("backend: default name not taken: " + error.GenerateErrorReport());
        // Any other failure leaves userName at the default name that OnLoginSucceeded set.
        if (error.errorCode != backend::kNameNotAvailable || !client_) return;
        // The id is shown at once, without waiting for the second request; if that is refused as
        // well, only a log line follows.
        userName = playerId;
        onUpdateName();
        client_->UpdateDisplayName(playerId, {}, [](const BackendError& again) {
          Log::Info("backend: name not set: " + again.GenerateErrorReport());
        });
      });
}

void BackendManager::OnLoginSucceeded(const std::string& playerId, bool hasProfile, const std::string& profileName) {
  std::string displayName = playerId;
  if (hasProfile) {
    if (profileName.empty()) {
      // A new account gets a name a player can read, not its long id.
      displayName = DefaultDisplayName(playerId);
      SubmitDefaultName(playerId);
    } else {
      displayName = profileName;
    }
  }
  // Overwrites whatever name was there without raising onUpdateName; without a profile the name is
  // the plain player id.
  userName = displayName;
  userId = playerId;
  ResubmitStoredScores();
}

void BackendManager::ResubmitStoredScores() {
  // Runs inside a login handler, so client_ exists. Without a game manager or level list there is
  // nothing to send.
  if (!GameManager::instanceExists || !GameManager::instance->levelList) return;
  const GameManager& game = *GameManager::instance;
  std::vector<backend::StatisticUpdate> updates;
  for (const LevelList::Item& item : *game.levelList) {
    // A negative number marks a stage without a board of its own.
    if (!item || item->levelNumbering < 0) continue;
    const StageSaveState* saved = game.GetLevelSave(item->id);
    if (!saved || !saved->isCompleted || !backend::IsLapTimeScore(saved->score)) continue;
    updates.push_back({BackendConfig::GetLeaderBoardName(item->levelNumbering), saved->score});
  }
  // The request decoder refuses an oversized list as a whole, so the scores go out in slices. With
  // a limit of 25, 60 updates would go as 25, 25 and 10. An empty list sends nothing.
  for (size_t start = 0; start < updates.size(); start += backend::kMaxStatisticsPerRequest) {
    const size_t end = std::min(updates.size(), start + size_t(backend::kMaxStatisticsPerRequest));
    client_->UpdateStatistics({updates.begin() + std::ptrdiff_t(start), updates.begin() + std::ptrdiff_t(end)}, {},
                              [](const BackendError& error) {
                                Log::Warning("backend: stored scores not submitted: " + error.GenerateErrorReport());
                              });
  }
}

// The word list is not consulted here; a caller that wants screening uses SlangFiltering first.
void BackendManager::SubmitNameButton(const std::string& newName) {
  if (!client_) return;
  client_->UpdateDisplayName(
      newName,
      [this](const backend::DisplayNameAnswer& answer) {
        // Takes the name from the answer, not newName, so the game shows what the service reports.
        userName = answer.displayName;
        onUpdateName();
      },
      [](const BackendError& error) {
        Log::Info("backend: name not changed: " + error.GenerateErrorReport());
        ServiceNotices::Show(error.errorCode == backend::kNameNotAvailable ? "failedNameAlreadyExist" : "errorText");
      });
}

void BackendManager::SubmitScore(const std::string& boardName, int playerScore) {
  if (!client_) return;
  // Checked before sending, so a stage without a board costs no request.
  if (!backend::IsStageStatisticName(boardName)) {
    Log::Info("backend: no score submitted for '" + boardName + "' (not a stage board)");
    return;
  }
  client_->UpdateStatistics({{boardName, playerScore}}, {}, [](const BackendError& error) {
    Log::Info("backend: score not submitted: " + error.GenerateErrorReport());
  });
}

void BackendManager::RequestLeaderboard(const std::string& boardName,
                                        std::function<void(const std::vector<PlayerLeaderboardEntry>&)> onResult,
                                        std::function<void(const BackendError&)> onFailed) {
  if (!client_) {
    // Without a client the failure handler runs before this call returns, not in a later Update.
    if (onFailed) onFailed(BackendError{backend::kTransportFailure, "the backend client is closed"});
    return;
  }
  backend::LeaderboardRequest request{boardName, 0, BackendConfig::showLeaderboardCount};
  client_->GetLeaderboard(
      request,
      [onResult = std::move(onResult)](const backend::LeaderboardAnswer& answer) {
        std::vector<PlayerLeaderboardEntry> entries;
        entries.reserve(answer.leaderboard.size());
        for (const auto& row : answer.leaderboard) {
          // The order follows PlayerLeaderboardEntry's fields, which differs from that of the wire
          // row.
          entries.push_back({row.displayName, row.playerId, row.statValue, row.position});
        }
        // The rows live only for the duration of this call; a handler copies what it wants to
        // keep.
        if (onResult) onResult(entries);
      },
      std::move(onFailed));
}

}  // namespace vexo
