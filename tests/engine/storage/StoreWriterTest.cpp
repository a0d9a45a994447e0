// Saves are handed to the store's writer thread: reads see them at once, the
// disk gets them in order and whole, and a failing disk is reported once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaveKillTrial.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// A second connection to the same file, as another process would have.
class RawConnection {
 public:
  explicit RawConnection(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~RawConnection() { sqlite3_close(db_); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  std::string Value(const std::string& key) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::string out = "<absent>";
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class StoreWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexo-writer-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / KeyValueStore::kFileName; }
  fs::path dir_;
};

// While another connection holds the write lock the writer cannot commit:
// the main thread goes on, reads the newest value, and the hundred saves of
// one key reach the disk as far fewer commits once the lock is gone.
TEST_F(StoreWriterTest, SavesReturnAtOnceAndCoalesceWhileTheDiskIsBusy) {
  KeyValueStore store(file());
  store.SetString("wallet", "0");
  ASSERT_TRUE(store.Flush());
  RawConnection other(file());
  other.Exec("BEGIN IMMEDIATE");
  for (int i = 1; i <= 100; ++i) store.SetString("wallet", std::to_string(i));
  store.SetStrings({{"level.backup", "old"}, {"level", "new"}});
  store.DeleteKey("gone");
  EXPECT_EQ(store.GetString("wallet"), "100");
  EXPECT_EQ(store.GetString("level"), "new");
  EXPECT_FALSE(store.HasKey("gone"));
  other.Exec("COMMIT");
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(other.Value("wallet"), "100");
  EXPECT_EQ(other.Value("level"), "new");
  EXPECT_EQ(other.Value("level.backup"), "old");
  EXPECT_EQ(store.writeCount(), 103u);
}

TEST_F(StoreWriterTest, ClosingCommitsWhatIsPending) {
  {
    KeyValueStore store(file());
    for (int i = 0; i < 50; ++i) store.SetInt("count", i);
    store.SetFloat("VolumeSave", -6);
  }
  RawConnection other(file());
  EXPECT_EQ(other.Value("count"), "49");
  KeyValueStore reopened(file());
  EXPECT_EQ(reopened.GetFloat("VolumeSave"), -6);
}

// A commit the database refuses: reported once however many saves fail, the
// values stay readable, and the next save after the fault commits them all.
TEST_F(StoreWriterTest, FailingCommitIsReportedOnceAndRetried) {
  std::vector<std::string> log;
  auto previous = Log::SetSink([&](Log::Level, const std::string& line) { log.push_back(line); });
  KeyValueStore store(file());
  RawConnection other(file());
  other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
  store.SetString("CurrencySave", "a");
  EXPECT_FALSE(store.Flush());
  auto failure = store.TakeWriteFailure();
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("disk refused"), std::string::npos) << *failure;
  store.SetString("LevelSave", "b");
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.TakeWriteFailure());
  EXPECT_EQ(store.GetString("CurrencySave"), "a");
  EXPECT_EQ(log.size(), 1u);

  other.Exec("DROP TRIGGER refuse");
  store.SetString("PlayerSave", "c");
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(store.writeFailed());
  EXPECT_EQ(other.Value("CurrencySave"), "a");
  EXPECT_EQ(other.Value("LevelSave"), "b");
  Log::SetSink(previous);
}

// A file the game may not write (as another user would meet it) is refused
// when the store opens, not on the first save.
TEST_F(StoreWriterTest, FileThatCannotBeWrittenIsRefusedAtOpen) {
  { KeyValueStore store(file()); }
  chmod(dir_.c_str(), 0777);
  chmod(file().c_str(), 0444);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    try {
      KeyValueStore store(file());
      _exit(1);
    } catch (const StorageDamaged&) {
      _exit(2);
    } catch (const StorageError& e) {
      _exit(std::string(e.what()).find("read-only") != std::string::npos ? 0 : 4);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The full run of 200+ seeded trials is in the save benchmark.
TEST_F(StoreWriterTest, KilledAtRandomMomentsEveryRecordIsWholeAndNoneIsLost) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const SaveKillResult result = RunSaveKillTrial(dir_ / "trial", seed, 40000);
    EXPECT_TRUE(result.ok) << "seed " << seed << ": " << result.problem;
  }
}

}  // namespace
}  // namespace vexo
