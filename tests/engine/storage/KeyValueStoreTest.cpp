/*
 * Tests the key-value store on real files, together with PlayerPrefs and the device identifier
 * that are built on it. Each test works in a fresh temporary folder that is removed afterwards. To
 * prove that values reach the disk, a test lets one store go out of scope, or closes PlayerPrefs,
 * and opens the same file again. Other tests cover default values, failures on opening and the
 * choice of the save folder.
 */
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/storage/DeviceIdentifier.h"
#include "engine/storage/PlayerPrefs.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vexo-storage-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // PlayerPrefs keeps its store open between calls, so it is closed before the folder is deleted
    // and before the next test begins.
    PlayerPrefs::Close();
    fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / KeyValueStore::kFileName; }
  fs::path dir_;
};

std::string ReadBytes(const fs::path& path) {
  // Binary mode and unformatted iterators keep every byte, whitespace included.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(KeyValueStoreTest, ValuesRoundTripAcrossReopen) {
  const std::string quoted = "it's a \"quoted\" key; DROP TABLE prefs; --";
  const std::string unicode = "스테이지 1 ✓ émoji 🚗";
  // The length is given because a plain C string would end at the zero byte.
  const std::string withNul("a\0b", 3);
  {
    KeyValueStore store(file());
    store.SetString(quoted, unicode);
    store.SetString(unicode, quoted);
    store.SetString("nul", withNul);
    store.SetString("empty", "");
    store.SetFloat("volume", -12.25f);
    store.SetFloat("tiny", 1.0e-30f);
    store.SetInt("count", -7);
    store.SetString("overwritten", "first");
    store.SetString("overwritten", "second");
  }
  KeyValueStore store(file());
  EXPECT_EQ(store.GetString(quoted), unicode);
  EXPECT_EQ(store.GetString(unicode), quoted);
  EXPECT_EQ(store.GetString("nul"), withNul);
  EXPECT_TRUE(store.HasKey("empty"));
  // A stored empty string is a value of its own and does not fall back to the default.
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetFloat("volume"), -12.25f);
  EXPECT_EQ(store.GetFloat("tiny"), 1.0e-30f);
  EXPECT_EQ(store.GetInt("count"), -7);
  EXPECT_EQ(store.GetString("overwritten"), "second");
  // The key written twice counts once.
  EXPECT_EQ(store.Keys().size(), 8u);  // the injection attempt did not drop anything
}

TEST_F(KeyValueStoreTest, MissingKeysAndOtherKindsGiveTheDefault) {
  KeyValueStore store(file());
  store.SetFloat("f", 2.5f);
  store.SetString("s", "text");
  EXPECT_FALSE(store.HasKey("absent"));
  EXPECT_EQ(store.GetString("absent", "d"), "d");
  EXPECT_EQ(store.GetFloat("absent", 1), 1);
  // A value is not converted between kinds: a float read as a string or an int gives the caller's
  // default, just like a missing key.
  EXPECT_EQ(store.GetString("f", "d"), "d");
  EXPECT_EQ(store.GetFloat("s", 3), 3);
  EXPECT_EQ(store.GetInt("f", 4), 4);
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
  KeyValueStore store(file());
  store.SetString("a", "1");
  store.SetFloat("b", 2);
  store.SetInt("c", 3);
  store.DeleteKey("a");
  // Deleting a key that does not exist is no error.
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_TRUE(store.Keys().empty());
}

TEST_F(KeyValueStoreTest, BatchWriteIsOneTransaction) {
  KeyValueStore store(file());
  // Compared as a difference, so writes made while opening the store do not matter.
  const auto before = store.writeCount();
  store.SetStrings({{"x", "1"}, {"y", "2"}});
  EXPECT_EQ(store.writeCount(), before + 1);
  EXPECT_EQ(store.GetString("x"), "1");
  EXPECT_EQ(store.GetString("y"), "2");
}

TEST_F(KeyValueStoreTest, UnreadableFileIsReportedAndLeftAlone) {
  std::string garbage;
  // The factor is odd, so the bytes run through all 256 values, 32 times over, and are the same on
  // each run.
  for (int i = 0; i < 8192; ++i) garbage.push_back(char((i * 131 + 7) % 256));
  {
    std::ofstream out(file(), std::ios::binary);
    out << garbage;
  }
  try {
    KeyValueStore store(file());
    FAIL() << "opened a file that is not a database";
  } catch (const StorageDamaged& e) {
    EXPECT_NE(std::string(e.what()).find(file().string()), std::string::npos) << e.what();
  }
  // The failed open must not have repaired, emptied or replaced the file.
  EXPECT_EQ(ReadBytes(file()), garbage);
}

TEST_F(KeyValueStoreTest, MissingFolderIsReportedWithThePath) {
  // The store does not create missing folders itself, unlike PlayerPrefs::Open, which is given a
  // new folder further down.
  const fs::path inside = dir_ / "no" / "such" / "folder" / "save.db";
  try {
    KeyValueStore store(inside);
    FAIL();
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(inside.string()), std::string::npos) << e.what();
  }
}

TEST_F(KeyValueStoreTest, SaveDirectoryFollowsFlagThenXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointers from getenv; afterwards those serve just to
  // tell whether a variable was set.
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  setenv("HOME", "/home/player", 1);
  // A given folder is used as it is, without "vexo" added, and wins over both variables.
  EXPECT_EQ(KeyValueStore::SaveDirectory("/given"), fs::path("/given"));
  EXPECT_EQ(KeyValueStore::SaveDirectory(""), fs::path("/data/xdg/vexo"));
  // A relative path here counts as unset, so the choice falls through to HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(KeyValueStore::SaveDirectory(""), fs::path("/home/player/.local/share/vexo"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(KeyValueStore::SaveDirectory(""), fs::path("/home/player/.local/share/vexo"));
  if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}

TEST_F(KeyValueStoreTest, PlayerPrefsReachesTheOpenedStore) {
  PlayerPrefs::Open(dir_ / "nested");
  PlayerPrefs::SetString("PlayerSave", "<x/>");
  PlayerPrefs::SetFloat("VolumeSave", -3);
  PlayerPrefs::Close();
  // Opens the file directly to show that PlayerPrefs uses the same file name and format.
  KeyValueStore store(dir_ / "nested" / KeyValueStore::kFileName);
  EXPECT_EQ(store.GetString("PlayerSave"), "<x/>");
  EXPECT_EQ(store.GetFloat("VolumeSave"), -3);
}

TEST_F(KeyValueStoreTest, DeviceIdentifierIsMadeOnceAndKept) {
  std::string first;
  {
    KeyValueStore store(file());
    first = DeviceIdentifier(store);
    // The first call makes the identifier and stores it; later ones return the stored text, also
    // after reopening.
    EXPECT_EQ(DeviceIdentifier(store), first);
  }
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  KeyValueStore reopened(file());
  EXPECT_EQ(DeviceIdentifier(reopened), first);

  KeyValueStore other(dir_ / "other.db");
  // A second store on the same machine gets another identifier, so it belongs to the save file and
  // not to the device alone.
  EXPECT_NE(DeviceIdentifier(other), first);
}

}  // namespace
}  // namespace vexo
