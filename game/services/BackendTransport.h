#pragma once
// Carries one request to the leaderboard service and brings its answer back.
// Two ends: the embedded local service (the service core on a SQLite file
// beside the save, so the game works offline) and HTTP/JSON to vexo-backend.
// The backend client calls Send on its worker thread only, one request at a time.
#include <filesystem>
#include <memory>
#include <string>

#include "game/services/protocol/BackendProtocol.h"

namespace vexo {

struct TransportResult {
  backend::WireResponse response;  // valid when errorCode is 0
  int errorCode = 0;               // backend::kTransportFailure or kTimeout
  std::string error;
};

class BackendTransport {
 public:
  virtual ~BackendTransport() = default;
  // Blocks until the answer or the timeout.
  virtual TransportResult Send(const backend::WireRequest& request, int timeoutMs) = 0;
  // Makes a blocked Send return soon; any thread (the client calls it when it shuts down).
  virtual void Cancel() {}
};

// The embedded service on `databaseFile` (opened on first use; a file that
// cannot be opened fails each request with kStoreUnavailable).
std::unique_ptr<BackendTransport> MakeLocalTransport(const std::filesystem::path& databaseFile);
// vexo-backend at `baseUrl` (http://host:port, no trailing path).
std::unique_ptr<BackendTransport> MakeHttpTransport(const std::string& baseUrl);

}  // namespace vexo
