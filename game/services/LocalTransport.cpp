#include <mutex>

#include "game/services/BackendTransport.h"
#include "game/services/protocol/LeaderboardService.h"
#include "game/services/protocol/SqliteLeaderboardStore.h"

namespace vexo {

namespace {

// The service core in this process: the same checks and store rules as
// vexo-backend, minus HTTP. Any title id is accepted (only this game talks to it).
class LocalTransport final : public BackendTransport {
 public:
  explicit LocalTransport(std::filesystem::path file) : file_(std::move(file)) {}

  TransportResult Send(const backend::WireRequest& request, int) override {
    TransportResult result;
    if (!Open(result)) return result;
    result.response = service_->Handle(request);
    return result;
  }

 private:
  bool Open(TransportResult& result) {
    if (service_) return true;
    try {
      store_ = std::make_unique<backend::SqliteLeaderboardStore>(file_);
      service_ = std::make_unique<backend::LeaderboardService>(*store_, backend::ServiceOptions{.titleId = ""});
      return true;
    } catch (const backend::StoreUnavailable& e) {
      result.response = backend::LeaderboardService::Error(503, backend::kStoreUnavailable, e.what());
      return false;
    }
  }

  std::filesystem::path file_;
  std::unique_ptr<backend::SqliteLeaderboardStore> store_;
  std::unique_ptr<backend::LeaderboardService> service_;
};

}  // namespace

std::unique_ptr<BackendTransport> MakeLocalTransport(const std::filesystem::path& databaseFile) {
  return std::make_unique<LocalTransport>(databaseFile);
}

}  // namespace vexo
