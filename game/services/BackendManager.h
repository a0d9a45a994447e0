#pragma once
// The game's one client of the leaderboard service: logs in with this
// install's credential, keeps the player's id and display name, changes the
// name, submits stage scores, fetches leaderboards and screens names against
// the "badwords" word list. Lives in the title scene and survives scene changes.
//
// Every request returns at once; its handlers run later on the main thread
// (in this component's Update), so they may touch the UI directly.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"
#include "game/services/BackendTypes.h"

namespace vexo {

class BackendClient;
class BackendTransport;

class BackendManager : public Singleton<BackendManager> {
 public:
  static void Reflect(FieldTable<BackendManager>&) {}

  // --- runtime
  std::string userName = "TestPlayer";
  std::string userId;
  // Raised after a successful display-name change.
  Event<> onUpdateName;
  std::vector<std::string> slangList;
  // A login answer (success or failure) has arrived / it was a success. Never reset in a run.
  static inline bool loginCompleted = false;
  static inline bool loginSuccessed = false;

  BackendManager();
  ~BackendManager() override;

  // Singleton registration, survives scene changes, reads the word list, opens the client.
  void Awake() override;
  // Runs the handlers of arrived answers.
  void Update() override;
  void OnDestroy() override;

  // Logs in with this install's credential, creating the account when new.
  // A new account is named after its player id. After every successful login
  // the stored best score of each completed stage is submitted again.
  void DoAutoLogin();
  static bool GetLoginCompleted() { return loginCompleted; }
  static bool GetLoginSuccessed() { return loginSuccessed; }
  const std::string& GetUserName() const { return userName; }
  const std::string& GetUserID() const { return userId; }

  // Asks the service to change the display name. Success: userName follows and
  // onUpdateName is raised; failure: a notice (failedNameAlreadyExist for a taken
  // name, errorText otherwise) and userName is kept.
  void SubmitNameButton(const std::string& newName);
  // The name a new account gets: "Racer" and the first six letters or digits
  // of its id, upper case (within the name rules, and readable).
  static std::string DefaultDisplayName(const std::string& playerId);
  // Updates one stage statistic; the service keeps the best. Success and failure
  // are ignored. A name that is no stage board (a stage without a catalogue
  // entry gives "Stage-1Leaderboard") submits nothing.
  void SubmitScore(const std::string& boardName, int playerScore);
  // The first showLeaderboardCount rows of a board, best first.
  void RequestLeaderboard(const std::string& boardName,
                          std::function<void(const std::vector<PlayerLeaderboardEntry>&)> onResult,
                          std::function<void(const BackendError&)> onFailed);
  // True when `nickname` contains an entry of slangList (exact, case-sensitive).
  bool SlangFiltering(const std::string& nickname) const;
  // Appends every comma-separated piece of `text` to slangList, untrimmed, empty pieces too.
  void ReadSlangList(const std::string& text);

  // Which service managers opened from now on talk to (--backend): "local" for
  // the embedded service in <saveDir>/leaderboard.db, else a vexo-backend URL.
  static void UseService(const std::string& backendFlag, const std::filesystem::path& saveDir);
  // Tests: managers opened from now on use transports made by `factory`.
  static void UseTransport(std::function<std::unique_ptr<BackendTransport>()> factory);
  // This install's random login credential, made on first use and kept in the
  // key-value store (never shown, never logged).
  static std::string DeviceCredential();
  static constexpr const char* kCredentialKey = "vexo.backendCredential";

  // When on, every request is answered on the frame after it was made (the
  // frame waits for the service); headless runs use it so they repeat.
  static void SetAnswersNextFrame(bool on) { answersNextFrame_ = on; }

  // The client behind this manager (tests wait on it).
  BackendClient* client() const { return client_.get(); }

 private:
  void SubmitDefaultName(const std::string& playerId);
  void OnLoginSucceeded(const std::string& playerId, bool hasProfile, const std::string& profileName);
  void ResubmitStoredScores();

  std::unique_ptr<BackendClient> client_;
  static inline bool answersNextFrame_ = false;
};

}  // namespace vexo
