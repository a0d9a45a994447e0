// A save file SQLite cannot read is set aside and replaced by the copy taken
// at the last clean start, or failing that by the records that still read.
#include "engine/storage/StoreRecovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "engine/core/Log.h"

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
