/*
 * Sends each request as a blocking HTTP POST and turns the outcome into either a status with a
 * body or a transport error code. One curl handle serves every call, so two Sends must not
 * overlap. Cancel touches nothing but an atomic flag, which Send reads before it starts and
 * Progress reads while the transfer runs. Write gathers the answer in a string that lives on
 * Send's stack.
 */
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "game/services/BackendTransport.h"

namespace vexo {

namespace {

// 1,048,576 bytes. An answer of exactly this size still passes; one byte more ends the transfer.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr long kConnectTimeoutMs = 2000;

// libcurl on one reused easy handle (keeps the connection alive between requests).
class HttpTransport final : public BackendTransport {
 public:
  explicit HttpTransport(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    static std::once_flag once;
    // Global set-up must come before the first easy handle and run once per process, even when
    // several transports are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    curl_ = curl_easy_init();
  }
  ~HttpTransport() override { curl_easy_cleanup(curl_); }

  // The flag is never cleared: after this, each later Send fails at once.
  void Cancel() override { cancelled_ = true; }

  TransportResult Send(const backend::WireRequest& request, int timeoutMs) override {
    TransportResult result;
    if (!curl_ || cancelled_) {
      result.errorCode = backend::kTransportFailure;
      result.error = "the HTTP client is not available";
      return result;
    }
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip before bodies over 1 KB.
    headers = curl_slist_append(headers, "Expect:");
    std::string authorization;
    if (!request.ticket.empty()) {
      authorization = "Authorization: Bearer " + request.ticket;
      headers = curl_slist_append(headers, authorization.c_str());
    }
    const std::string url = baseUrl_ + request.path;
    // Drops the last request's options but keeps the open connection, so every option has to be
    // set again below.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must stay alive until the perform
    // call returns.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    // Timeouts must not use signals, since requests run on a worker thread.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    // A 500 ms request gets 500 ms to connect; a 10000 ms one gets 2000.
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, std::min(long(timeoutMs), kConnectTimeoutMs));
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpTransport::Write);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &HttpTransport::Progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    const CURLcode code = curl_easy_perform(curl_);
    // The handle refers to this list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
      result.errorCode = code == CURLE_OPERATION_TIMEDOUT ? backend::kTimeout : backend::kTransportFailure;
      result.error = std::string("leaderboard service at ") + baseUrl_ + ": " + curl_easy_strerror(code);
      return result;
    }
    // Any HTTP status counts as delivered: a 503 leaves errorCode at 0 and is for the caller to
    // interpret.
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    result.response = {int(status), std::move(body)};
    return result;
  }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (body->size() + bytes > kMaxAnswerBytes) return 0;  // aborts the transfer
    body->append(data, bytes);
    return bytes;
  }
  // A non-zero return makes libcurl abort, which Send reports as kTransportFailure.
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpTransport*>(user)->cancelled_ ? 1 : 0;
  }

  std::string baseUrl_;
  CURL* curl_ = nullptr;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<BackendTransport> MakeHttpTransport(const std::string& baseUrl) {
  return std::make_unique<HttpTransport>(baseUrl);
}

}  // namespace vexo
