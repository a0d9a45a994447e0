#pragma once
// vexo-backend's log: one JSON object per line. Request lines carry the path,
// status, time, player id and error code; never a ticket, a credential or a body.
#include <cstdio>
#include <mutex>
#include <string>

namespace vexo::backend {

struct RequestLine {
  std::string path;
  std::string remote;
  int status = 0;
  double milliseconds = 0;
  std::string playerId;
  int errorCode = 0;
  std::string detail;
};

class ServerLog {
 public:
  // Writes to `out` (kept open by the caller); `requests` false keeps only the other lines.
  ServerLog(std::FILE* out, bool requests) : out_(out), requests_(requests) {}

  void Request(const RequestLine& line);
  // level: "info", "warning" or "error".
  void Note(const char* level, const std::string& event, const std::string& message);
  void Listening(const std::string& address, int port, const std::string& store);

 private:
  void Write(const std::string& text);

  std::FILE* out_;
  bool requests_;
  std::mutex mutex_;
};

}  // namespace vexo::backend
