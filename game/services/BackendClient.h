#pragma once
// The four leaderboard requests over a transport, off the main thread: each
// call queues the request for a worker thread and returns at once; Poll(),
// called on the main thread every frame, runs the handlers of the answers
// that have arrived. The session ticket from the last successful login is
// attached to every later request (requests queued behind a login get it too).
//
// Handlers run only inside Poll(), on the thread that calls it. Destroying the
// client waits up to kShutdownGraceMs for queued requests to be sent, then
// cancels the one in flight; handlers not yet run are dropped.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/services/BackendTransport.h"
#include "game/services/BackendTypes.h"
#include "game/services/protocol/BackendProtocol.h"

namespace vexo {

class BackendClient {
 public:
  template <typename Answer>
  using OnResult = std::function<void(const Answer&)>;
  using OnError = std::function<void(const BackendError&)>;

  static constexpr int kShutdownGraceMs = 1000;

  BackendClient(std::unique_ptr<BackendTransport> transport, int timeoutMs);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  void Login(const backend::LoginRequest& request, OnResult<backend::LoginAnswer> onResult, OnError onError);
  void UpdateDisplayName(const std::string& displayName, OnResult<backend::DisplayNameAnswer> onResult, OnError onError);
  void UpdateStatistics(std::vector<backend::StatisticUpdate> statistics, OnResult<backend::StatisticsAnswer> onResult,
                        OnError onError);
  void GetLeaderboard(const backend::LeaderboardRequest& request, OnResult<backend::LeaderboardAnswer> onResult,
                      OnError onError);

  // Runs the handlers of every answer that has arrived, in request order.
  void Poll();
  // Requests sent or queued whose handlers have not run yet.
  int pending() const;
  // Blocks until every queued request has been answered (tests and shutdown paths; never in a frame).
  void WaitIdle();

 private:
  struct Job {
    backend::WireRequest request;
    bool isLogin = false;
    // Runs on the main thread with the exchange's outcome.
    std::function<void(const TransportResult&)> deliver;
  };
  struct Done {
    std::function<void(const TransportResult&)> deliver;
    TransportResult result;
  };
  template <typename Answer>
  static std::function<void(const TransportResult&)> Deliverer(OnResult<Answer> onResult, OnError onError);
  void Queue(std::string path, std::string body, bool isLogin, std::function<void(const TransportResult&)> deliver);
  void WorkerLoop();

  std::unique_ptr<BackendTransport> transport_;
  int timeoutMs_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::string ticket_;  // guarded by mutex_
  int pending_ = 0;     // guarded by mutex_
  bool busy_ = false;   // guarded by mutex_
  bool stop_ = false;   // guarded by mutex_
  std::thread worker_;
};

}  // namespace vexo
