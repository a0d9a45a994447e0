/*
 * Moves leaderboard requests to one worker thread and brings their answers back. A request method
 * encodes its message, wraps both handlers in one deliverer and queues a job; the worker sends
 * jobs one at a time, in order, and appends each outcome to done_; Poll then runs the deliverers
 * on its caller's thread. mutex_ guards the queues, the ticket and the flags, and is released
 * while the transport works and while handlers run.
 */
#include "game/services/BackendClient.h"

#include "engine/core/Log.h"

namespace vexo {

using namespace backend;

BackendClient::BackendClient(std::unique_ptr<BackendTransport> transport, int timeoutMs)
    : transport_(std::move(transport)), timeoutMs_(timeoutMs) {
  // Started in the body, when every member exists, because the loop uses the mutex, the queue and
  // the flags straight away.
  worker_ = std::thread([this] { WorkerLoop(); });
}

BackendClient::~BackendClient() {
  {
    // A score sent just before the game quits still gets a moment to leave.
    std::unique_lock lock(mutex_);
    // The wait releases the lock, so the worker can go on emptying the queue; with nothing queued
    // or in flight it ends at once.
    idle_.wait_for(lock, std::chrono::milliseconds(kShutdownGraceMs), [&] { return jobs_.empty() && !busy_; });
    stop_ = true;
    jobs_.clear();
  }
  // stop_ is already set, so when the send in flight returns, the worker leaves its loop and the
  // join below can end.
  transport_->Cancel();
  wake_.notify_all();
  worker_.join();
}

// Folds the typed handlers into one untyped callback, so jobs with different answer types share a
// queue. Decoding happens when the callback runs, in Poll, not on the worker. A transport error, a
// status other than 200 and a body that does not decode all go to onError; an empty handler is
// skipped.
template <typename Answer>
std::function<void(const TransportResult&)> BackendClient::Deliverer(OnResult<Answer> onResult, OnError onError) {
  return [onResult = std::move(onResult), onError = std::move(onError)](const TransportResult& result) {
    auto fail = [&](int code, std::string message) {
      if (onError) onError(BackendError{code, std::move(message)});
    };
    if (result.errorCode != 0) return fail(result.errorCode, result.error);
    if (result.response.status != 200) {
      ErrorAnswer error = DecodeError(result.response);
      return fail(error.code, error.message);
    }
    std::string why;
    auto answer = Decode<Answer>(result.response.body, &why);
    if (!answer) return fail(kBadAnswer, "unexpected answer from the leaderboard service: " + why);
    if (onResult) onResult(*answer);
  };
}

void BackendClient::Queue(std::string path, std::string body, bool isLogin,
                          std::function<void(const TransportResult&)> deliver) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{WireRequest{std::move(path), std::move(body), {}}, isLogin, std::move(deliver)});
    ++pending_;
  }
  wake_.notify_one();
}

void BackendClient::Login(const LoginRequest& request, OnResult<LoginAnswer> onResult, OnError onError) {
  Queue(kLoginPath, Encode(request), true, Deliverer(std::move(onResult), std::move(onError)));
}

void BackendClient::UpdateDisplayName(const std::string& displayName, OnResult<DisplayNameAnswer> onResult,
                                      OnError onError) {
  Queue(kDisplayNamePath, Encode(DisplayNameRequest{displayName}), false,
        Deliverer(std::move(onResult), std::move(onError)));
}

void BackendClient::UpdateStatistics(std::vector<StatisticUpdate> statistics, OnResult<StatisticsAnswer> onResult,
                                     OnError onError) {
  Queue(kStatisticsPath, Encode(StatisticsRequest{std::move(statistics)}), false,
        Deliverer(std::move(onResult), std::move(onError)));
}

void BackendClient::GetLeaderboard(const LeaderboardRequest& request, OnResult<LeaderboardAnswer> onResult,
                                   OnError onError) {
  Queue(kLeaderboardPath, Encode(request), false, Deliverer(std::move(onResult), std::move(onError)));
}

void BackendClient::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Read when the job is taken, not when it was queued: a login ahead of it has finished by now
    // and stored its ticket.
    job.request.ticket = ticket_;
    lock.unlock();

    TransportResult result;
    if (!job.isLogin && job.request.ticket.empty()) {
      // Never sent: the service would refuse it anyway.
      result.response = {401, Encode(ErrorAnswer{kNotAuthenticated, "not logged in"})};
    } else {
      result = transport_->Send(job.request, timeoutMs_);
    }
    std::string newTicket;
    if (job.isLogin && result.errorCode == 0 && result.response.status == 200) {
      if (auto answer = Decode<LoginAnswer>(result.response.body)) newTicket = answer->ticket;
    }

    lock.lock();
    // A failed login leaves newTicket empty, so the earlier ticket stays in use.
    if (!newTicket.empty()) ticket_ = std::move(newTicket);
    // The result enters done_ before busy_ falls, under one lock, so a caller returning from
    // WaitIdle finds it with its next Poll.
    done_.push_back(Done{std::move(job.deliver), std::move(result)});
    busy_ = false;
    idle_.notify_all();
  }
}

void BackendClient::Poll() {
  std::vector<Done> arrived;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock and run without it, because a handler may make a new request, and
    // Queue locks the same mutex.
    arrived.swap(done_);
    pending_ -= int(arrived.size());
  }
  for (Done& done : arrived) {
    try {
      done.deliver(done.result);
    } catch (const std::exception& e) {
      // A throwing handler ends its own operation, not the delivery of the others.
      Log::Error(std::string("backend answer handler failed: ") + e.what());
    }
  }
}

int BackendClient::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

void BackendClient::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stop_ || (jobs_.empty() && !busy_); });
}

}  // namespace vexo
