// A save file SQLite cannot read is set aside and replaced by the copy taken
// at the last clean start, or failing that by the records that still read.
// The copies themselves only ever move forward.
#include "engine/storage/StoreRecovery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SaveDirectoryLock.h"
#include "engine/storage/SqliteConnection.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using Records = std::map<std::string, std::string>;

// Enough records to fill several pages, so that damage can miss some of them.
Records SomeRecords(const std::string& generation) {
  Records records;
  for (int i = 0; i < 60; ++i) records["record" + std::to_string(i)] = generation + std::string(300, char('a' + i % 26));
  return records;
}

Records ReadAll(KeyValueStore& store) {
  Records records;
  for (const auto& key : store.Keys()) records[key] = store.GetString(key);
  return records;
}

class StoreRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexo-recovery-XXXXXX";
    dir_ = mkdtemp(pattern);
    previous_ = Log::SetSink([this](Log::Level, const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    Log::SetSink(previous_);
    fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / KeyValueStore::kFileName; }

  // A clean start with `first` (the copy is taken), then `later` saved in that run.
  void PlayTwoRuns(const Records& first, const Records& later) {
    {
      auto store = OpenOrRecoverStore(file());
      for (const auto& [k, v] : first) store->SetString(k, v);
    }
    auto store = OpenOrRecoverStore(file());
    for (const auto& [k, v] : later) store->SetString(k, v);
  }

  fs::path dir_;
  std::vector<std::string> log_;
  Log::Sink previous_;
};

struct Damage {
  const char* name;
  void (*apply)(const fs::path& file);
};

const Damage kDamages[] = {
    {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3 + 100); }},
    {"random pages",
     [](const fs::path& f) {
       std::string bytes = ReadFileBytes(f);
       std::mt19937 rng(7);
       const size_t pages = bytes.size() / 4096;
       for (size_t page : {size_t(0), size_t(2), pages - 1}) {
         for (size_t i = 0; i < 4096; ++i) bytes[page * 4096 + i] = char(rng());
       }
       WriteBytes(f, bytes);
     }},
    {"foreign file", [](const fs::path& f) { WriteBytes(f, "\x89PNG\r\n\x1a\n not a save at all " + std::string(9000, 'x')); }},
};

TEST_F(StoreRecoveryTest, DamagedStoreComesBackAsTheCopyFromTheLastCleanStart) {
  const Records clean = SomeRecords("run1:");
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_.clear();
    PlayTwoRuns(clean, SomeRecords("run2:"));
    damage.apply(file());
    const std::string damagedBytes = ReadFileBytes(file());

    auto store = OpenOrRecoverStore(file());
    EXPECT_EQ(ReadAll(*store), clean);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("restored the copy from the last clean start"), std::string::npos) << log_[0];
    const fs::path kept = file().string() + ".damaged";
    EXPECT_NE(log_[0].find(kept.string()), std::string::npos) << log_[0];
    EXPECT_EQ(ReadFileBytes(kept), damagedBytes);
    // The restored store is used normally and the next start is clean.
    store->SetString("after", "1");
    store.reset();
    log_.clear();
    EXPECT_EQ(OpenOrRecoverStore(file())->GetString("after"), "1");
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(StoreRecoveryTest, WithoutACopyTheRecordsThatStillReadAreKept) {
  const Records records = SomeRecords("only:");
  { auto store = OpenOrRecoverStore(file()); for (const auto& [k, v] : records) store->SetString(k, v); }
  fs::remove(BackupPathOf(file()));
  // Damage the last page only: the records on the other pages still read.
  std::string bytes = ReadFileBytes(file());
  for (size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = char(i * 37);
  WriteBytes(file(), bytes);

  auto store = OpenOrRecoverStore(file());
  const Records salvaged = ReadAll(*store);
  EXPECT_GT(salvaged.size(), records.size() / 2);
  EXPECT_LT(salvaged.size(), records.size());
  for (const auto& [key, value] : salvaged) EXPECT_EQ(records.at(key), value) << key;
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("records that still read"), std::string::npos) << log_[0];

  // A second damage keeps the first damaged file and takes the next name.
  store.reset();
  fs::remove(BackupPathOf(file()));
  WriteBytes(file(), "garbage");
  log_.clear();
  EXPECT_TRUE(ReadAll(*OpenOrRecoverStore(file())).empty());
  EXPECT_TRUE(fs::exists(file().string() + ".damaged.2"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("a new save was started"), std::string::npos) << log_[0];
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// The owner's record check of these tests: a value starting with "bad" is damaged.
std::optional<std::string> RefuseBad(const std::string&, const std::string& text) {
  if (text.rfind("bad", 0) == 0) return std::string("reads 'bad'");
  return std::nullopt;
}

// What can be found where the store should be, each made over a store that
// has a good copy from an earlier start.
struct Intruder {
  const char* name;
  std::function<void(const fs::path& file)> make;
  bool keptAside;  // false: nothing was there to move
};

const Intruder kIntruders[] = {
    {"empty file", [](const fs::path& f) { fs::resize_file(f, 0); }, true},
    {"store with no records", [](const fs::path& f) { Sql(f, "DELETE FROM prefs"); }, true},
    {"database with nothing in it",
     [](const fs::path& f) {
       fs::remove(f);
       Sql(f, "PRAGMA user_version = 3");
     },
     true},
    {"another program's database",
     [](const fs::path& f) {
       fs::remove(f);
       Sql(f, "CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO photos (name) VALUES ('cat')");
     },
     true},
    {"folder",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_directories(f / "inside");
     },
     true},
    {"link to nothing",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_symlink(f.parent_path() / "gone" / "save.db", f);
     },
     true},
    {"pipe",
     [](const fs::path& f) {
       fs::remove(f);
       ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
     },
     true},
    {"damaged file",
     [](const fs::path& f) { WriteBytes(f, "SQLite format 3" + std::string(1, '\0') + std::string(5000, '\x7f')); }, true},
    {"missing after a restore cut short",
     [](const fs::path& f) {
       fs::remove(f);
       WriteBytes(f.string() + ".restoring", "SQLite format 3");  // the copy had only begun
     },
     false},
};

TEST_F(StoreRecoveryTest, WhatIsFoundInsteadOfTheStoreIsSetAsideAndTheLastGoodCopyRestored) {
  const Records clean = SomeRecords("run1:");
  for (const Intruder& intruder : kIntruders) {
    SCOPED_TRACE(intruder.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    PlayTwoRuns(clean, SomeRecords("run2:"));
    const std::string copyBytes = ReadFileBytes(BackupPathOf(file()));
    intruder.make(file());
    const fs::file_type intruderType = fs::symlink_status(file()).type();
    log_.clear();

    StoreStart start;
    auto store = OpenOrRecoverStore(file(), RefuseBad, &start);
    EXPECT_TRUE(ReadAll(*store) == clean);
    EXPECT_EQ(start.outcome, StoreStart::Outcome::Restored);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], start.message);
    EXPECT_NE(log_[0].find("restored the copy from the last clean start"), std::string::npos) << log_[0];
    const fs::path aside = file().string() + ".damaged";
    if (intruder.keptAside) {
      EXPECT_EQ(fs::symlink_status(aside).type(), intruderType);
      EXPECT_NE(log_[0].find(aside.string()), std::string::npos) << log_[0];
    }
    // The copy was not overwritten with what was found.
    EXPECT_EQ(ReadFileBytes(BackupPathOf(file())), copyBytes);
    store.reset();
    log_.clear();
    start = StoreStart();
    EXPECT_TRUE(ReadAll(*OpenOrRecoverStore(file(), RefuseBad, &start)) == clean);
    EXPECT_EQ(start.outcome, StoreStart::Outcome::Opened);
    EXPECT_TRUE(log_.empty()) << log_[0];
  }
}

// Another program's database is moved aside untouched: no table of the game's is added to it.
TEST_F(StoreRecoveryTest, AnotherProgramsDatabaseIsLeftAsItWas) {
  Sql(file(), "CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO photos (name) VALUES ('cat')");
  const std::string bytes = ReadFileBytes(file());
  StoreStart start;
  auto store = OpenOrRecoverStore(file(), RefuseBad, &start);
  EXPECT_EQ(start.outcome, StoreStart::Outcome::StartedNew);
  EXPECT_TRUE(ReadAll(*store).empty());
  EXPECT_EQ(ReadFileBytes(file().string() + ".damaged"), bytes);
  EXPECT_FALSE(fs::exists(file().string() + ".damaged-wal"));
}

// Which start's records a copy holds ("one:" ...), read without changing the file.
std::string CopyOf(const fs::path& copy) {
  try {
    const auto rows = SqliteConnection(copy, SqliteConnection::ReadOnly{}).Rows();
    return rows.empty() ? "empty" : rows.front().second.text.substr(0, rows.front().second.text.find(':') + 1);
  } catch (const StorageError&) {
    return "unreadable";
  }
}

TEST_F(StoreRecoveryTest, CopiesNeverGoBackwards) {
  const auto backup = BackupPathOf(file());
  const auto older = BackupGenerationsOf(file())[1];
  auto startWith = [&](const Records& records) {
    auto store = OpenOrRecoverStore(file(), RefuseBad);
    for (const auto& [k, v] : records) store->SetString(k, v);
  };
  // A first start has nothing worth a copy.
  startWith(SomeRecords("one:"));
  EXPECT_FALSE(fs::exists(backup));
  startWith(SomeRecords("two:"));
  EXPECT_EQ(CopyOf(backup), "one:");
  startWith({{"record7", "bad bytes"}});  // this start's copy is still good
  EXPECT_EQ(CopyOf(backup), "two:");
  EXPECT_EQ(CopyOf(older), "one:") << "the copy before stays";

  // A store with a record its owner refuses makes no copy (the owner mends
  // the record and says so).
  const std::string before = ReadFileBytes(backup), olderBefore = ReadFileBytes(older);
  StoreStart start;
  OpenOrRecoverStore(file(), RefuseBad, &start);
  EXPECT_EQ(ReadFileBytes(backup), before);
  EXPECT_EQ(ReadFileBytes(older), olderBefore);
  EXPECT_EQ(start.outcome, StoreStart::Outcome::Opened);

  // A copy that is itself no good is replaced, but never moved over the good older one.
  startWith({{"record7", "mended"}});  // this start still sees the bad record
  WriteBytes(backup, "garbage");
  startWith({});
  EXPECT_EQ(ReadFileBytes(older), olderBefore);
  EXPECT_EQ(KeyValueStore(file()).GetString("record7"), "mended");
  EXPECT_EQ(CopyOf(backup), "two:");

  // With the newest copy gone bad as well as the store, the older one is restored.
  WriteBytes(backup, "garbage");
  WriteBytes(file(), "garbage");
  log_.clear();
  EXPECT_TRUE(ReadAll(*OpenOrRecoverStore(file(), RefuseBad)) == SomeRecords("one:"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("from the clean start before the last"), std::string::npos) << log_[0];
}

TEST_F(StoreRecoveryTest, ARecordLostFromTheStoreIsFoundInTheNewestCopyThatHasIt) {
  {
    auto store = OpenOrRecoverStore(file());
    store->SetString("LevelSave", "first");
  }
  {
    auto store = OpenOrRecoverStore(file());  // copy: LevelSave=first
    store->SetString("LevelSave", "bad second");
    store->SetString("LevelSave.backup", "second");
  }
  OpenOrRecoverStore(file());  // copy: the bad one; the older copy: first
  auto accept = [](const std::string& text) { return !RefuseBad("", text); };
  EXPECT_EQ(FindInBackups(file(), {"LevelSave", "LevelSave.backup"}, accept), "second");
  EXPECT_EQ(FindInBackups(file(), {"LevelSave"}, accept), "first");
  EXPECT_EQ(FindInBackups(file(), {"PlayerSave"}, accept), std::nullopt);
  fs::remove(BackupPathOf(file()));
  WriteBytes(BackupGenerationsOf(file())[1], "garbage");
  EXPECT_EQ(FindInBackups(file(), {"LevelSave"}, accept), std::nullopt);
}

// --- one game per save folder ------------------------------------------------

// Runs `body` in a child process and returns its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// (The child only takes a lock: the store it inherits has no writer thread there.)
TEST_F(StoreRecoveryTest, ASecondLockOnTheSaveFolderIsRefusedUntilTheFirstLetsGo) {
  PlayerPrefs::Open(dir_);
  const auto secondLock = [&] {
    return InChild([&] {
      try {
        SaveDirectoryLock lock(dir_);
        return 0;
      } catch (const SaveInUse& e) {
        return std::string(e.what()).find("another process is using the save folder '" + dir_.string() + "'") != std::string::npos
                   ? 1
                   : 2;
      }
    });
  };
  EXPECT_EQ(secondLock(), 1);
  // The same process opening its own folder again keeps its lock.
  EXPECT_NO_THROW(PlayerPrefs::Open(dir_));
  EXPECT_EQ(secondLock(), 1);
  PlayerPrefs::Close();
  EXPECT_EQ(secondLock(), 0) << "closed, the folder is free again";
}

TEST_F(StoreRecoveryTest, AGameThatWasKilledLeavesTheFolderFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    SaveDirectoryLock lock(dir_);
    char c = 1;
    [[maybe_unused]] ssize_t n = write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_THROW(SaveDirectoryLock{dir_}, SaveInUse);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_NO_THROW(SaveDirectoryLock{dir_});
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace vexo
