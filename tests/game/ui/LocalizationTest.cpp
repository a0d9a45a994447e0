/*
 * Checks how the game's texts are loaded, chosen by language, looked up, formatted and shown. A
 * LocalizationManager fills one table per language and picks the language from the device;
 * LocalizationText then writes its own entry into a Text on its first frame, while GetDynamicText
 * serves the keyed texts. Tables and language are static and outlive each test's World, so tests
 * that change them must put them back. BrokenTablesTest points the asset root at a temporary
 * folder to feed in faulty files. The last tests follow a text through formatting, rich-text
 * parsing and layout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "game/data/VexoData.h"
#include "game/ui/DynamicTextTable.h"
#include "game/ui/GameUITypes.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/TextFormat.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using Device::Language;

// Every key the game's code looks up (purchases, results, names, adverts,
// leaderboard, title, stage select, surface tips, a save that failed).
const std::set<std::string> kGameKeys = {
    "failedNotEnoughGemText", "failedNotEnoughCrownText", "successPurchaseText", "exitGameConfirmText",
    "frCrownStringForamt",    "frCubeStringForamt",       "frPerfectCrownText",  "frGreatCrownText",
    "frGoodCrownText",        "frBadCrownText",           "failedShowAD",        "offline",
    "failedNameContainAsterisk", "failedNameAlreadyExist", "failedNameNotEnoughLength", "errorText",
    "notRanked",              "loginFailed",              "notEnoughSpanner",    "surfaceFormat",
    "snowSurfaceName",        "iceSurfaceName",           "blockIceSurfaceName", "snowSurfaceDes",
    "iceSurfaceDes",          "blockIceSurfaceDes",       "saveFailedText",      "saveRestoredText",
    "savePartlyLostText",     "saveNewText",              "carBlewUpText",       "carFellText",
    "retryAtStartText",       "retryAtCheckpointText"};

// A sorted set makes the comparison independent of the order in the unordered table.
std::set<std::string> Keys(const std::unordered_map<std::string, std::string>& table) {
  std::set<std::string> out;
  for (auto& [key, text] : table) out.insert(key);
  return out;
}

// A world with the shipped assets; the device language is set per test
// through the locale variables and the --lang override, restored afterwards.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
    // Cleared after the root changes, so that no asset cached from another root is served.
    AssetDatabase::ClearCache();
    RegisterUITypes();
    RegisterGameUITypes();
    // By POSIX convention LC_ALL and LC_MESSAGES outrank LANG, so all three are removed. A value
    // from the developer's shell could otherwise hide the LANG that SetDevice writes.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      // The value is copied because the pointer from getenv may not survive a later change to the
      // environment. An empty optional marks a variable that was not set, which differs from one
      // set to an empty string.
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(var);
    }
  }
  void TearDown() override {
    for (auto& [var, value] : saved_) {
      // A variable that was missing before is removed again instead of being left empty.
      if (value) setenv(var, value->c_str(), 1);
      else unsetenv(var);
    }
    Device::OverrideLanguage("");
    // The language is static, so a test that chose Korean would otherwise pass it on to the next
    // one.
    LocalizationManager::mLanguage = Language::English;
  }

  // Sets the locale and the override together, so leaving out the second argument also drops an
  // override from an earlier call.
  static void SetDevice(const std::string& locale, const std::string& override = "") {
    setenv("LANG", locale.c_str(), 1);
    Device::OverrideLanguage(override);
  }
  // Adding the component is enough to have the texts ready: tests read the tables straight
  // afterwards, without running a frame. The language is read then too, so SetDevice must come
  // first.
  LocalizationManager* MakeManager() {
    return GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  }

  World world;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(LocalizationTest, ShippedTablesHoldEveryKeyOfTheGameInBothLanguages) {
  MakeManager();
  ASSERT_TRUE(LocalizationManager::loadCompleted);
  // Comparing whole sets catches a missing key as well as a leftover one. A new key therefore has
  // to be added to kGameKeys and to both tables.
  EXPECT_EQ(Keys(LocalizationManager::korText), kGameKeys);
  EXPECT_EQ(Keys(LocalizationManager::engText), kGameKeys);

  // The texts whose shape matters: line breaks, placeholders, rich-text tags.
  struct Case {
    const char* key;
    const char* korean;
    const char* english;
  };
  const Case cases[] = {
      {"failedNotEnoughGemText", "구매에 실패하였습니다.\n(재화 부족)", "Failed to purchase\n(Not enough gems)"},
      {"frCrownStringForamt",
       "<align=left><color={0}>{1}</color> 주행</align><line-height=0>\n<align=right> +{2}</align><line-height=1>",
       "<align=left><color={0}>{1}</color> driving</align><line-height=0>\n<align=right> +{2}</align><line-height=1>"},
      {"surfaceFormat", "지형 타입 : {0}", "Surface Type : {0}"},
      {"notEnoughSpanner", "스패너가 부족합니다.", "Not enough spanner."},
  };
  for (const Case& c : cases) {
    // at() throws on a missing key, where operator[] would add an empty entry to the shared table.
    EXPECT_EQ(LocalizationManager::korText.at(c.key), c.korean) << c.key;
    EXPECT_EQ(LocalizationManager::engText.at(c.key), c.english) << c.key;
  }
}

// A non-empty override beats the locale: ja_JP alone gives English, but with "ko" it gives Korean.
TEST_F(LocalizationTest, LanguageComesFromTheDeviceOrTheOverride) {
  struct Case {
    const char* locale;
    const char* override;
    Language expected;
    const char* loginFailed;
  };
  const Case cases[] = {
      {"ko_KR.UTF-8", "", Language::Korean, "로그인에 실패하였습니다."},
      {"en_US.UTF-8", "", Language::English, "Login failed."},
      {"ja_JP.UTF-8", "", Language::English, "Login failed."},  // any other language is English
      {"ko_KR.UTF-8", "en", Language::English, "Login failed."},
      {"ja_JP.UTF-8", "ko", Language::Korean, "로그인에 실패하였습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " --lang " + c.override);
    World scene;  // each case is a fresh process start as far as the manager can tell
    SetDevice(c.locale, c.override);
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    GameObject* labelObject = GameObject::Create("Caption");
    Text* label = labelObject->AddComponent<Text>();
    // The tmp field is left unset here, and the caption still finds the Text on its own object.
    auto* caption = labelObject->AddComponent<LocalizationText>();
    caption->contentContainer.contents = {{Language::Korean, "시작"}, {Language::English, "Start"}};
    // The caption writes its label on its first frame, so the label has no text to compare before
    // this.
    scene.RunFrame(1.0 / 60);

    EXPECT_EQ(LocalizationManager::GetLangauge(), c.expected);
    EXPECT_EQ(LocalizationManager::GetDynamicText("loginFailed"), c.loginFailed);
    EXPECT_EQ(label->GetText(), c.expected == Language::Korean ? "시작" : "Start");
  }
}

TEST_F(LocalizationTest, AuthoredLabelIsSetOnceOnItsFirstFrame) {
  SetDevice("ko_KR.UTF-8");
  MakeManager();
  GameObject* go = GameObject::Create("Caption");
  Text* label = go->AddComponent<Text>();
  auto* caption = go->AddComponent<LocalizationText>();
  caption->tmp.Reset(label);
  caption->contentContainer.contents = {{Language::Korean, "상점"}, {Language::English, "Shop"}};
  EXPECT_EQ(label->GetText(), "") << "not before the first frame";
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(label->GetText(), "상점");

  // A later language change does not touch a label already shown.
  SetDevice("en_US.UTF-8");
  MakeManager();  // a second manager re-reads the device language
  EXPECT_EQ(LocalizationManager::GetLangauge(), Language::English);
  world.RunFrame(1.0 / 60);
  // The caption copied its text on the first frame and does not write again, so the Korean word
  // stays although the language is now English.
  EXPECT_EQ(label->GetText(), "상점");

  // A container without an English entry shows nothing on an English device.
  GameObject* other = GameObject::Create("KoreanOnly");
  Text* otherLabel = other->AddComponent<Text>();
  // Starting from a visible text proves that the caption clears the label when it has no entry,
  // and does not just leave it alone.
  otherLabel->SetText("placeholder");
  auto* koreanOnly = other->AddComponent<LocalizationText>();
  koreanOnly->contentContainer.contents = {{Language::Korean, "한국어만"}};
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(otherLabel->GetText(), "");
}

TEST_F(LocalizationTest, MissingKeyIsAnErrorNamingTheKey) {
  MakeManager();
  for (Language language : {Language::Korean, Language::English}) {
    // Sets the language directly, without the device, so that the lookup is tried in both tables.
    LocalizationManager::mLanguage = language;
    try {
      (void)LocalizationManager::GetDynamicText("frCrownStringFormat");  // the correctly spelt name is not a key
      // Without this line a lookup that returned normally would let the test pass.
      ADD_FAILURE() << "a missing key must not yield a text";
    } catch (const MissingTextError& e) {
      // The quotes are part of the search, so the message must name the whole key and not just
      // contain a similar word.
      EXPECT_NE(std::string(e.what()).find("'frCrownStringFormat'"), std::string::npos) << e.what();
    }
  }
}

TEST_F(LocalizationTest, TablesAreFilledOncePerProcess) {
  LocalizationManager* manager = MakeManager();
  ASSERT_TRUE(LocalizationManager::loadCompleted);
  // The manager moves itself out of the current scene, so loading another scene does not destroy
  // it.
  EXPECT_EQ(manager->gameObject()->scene(), world.dontDestroyOnLoadScene()) << "the manager outlives its scene";
  // A marker a refill would wipe (LoadText replaces the tables as a whole).
  LocalizationManager::engText["testMarker"] = "kept";
  {
    World laterScene;  // the next scene brings its own manager
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    laterScene.RunFrame(1.0 / 60);
    EXPECT_EQ(LocalizationManager::engText.count("testMarker"), 1u);
  }
  // Creating laterScene made it the current world. GameObject::Create works on the current one, so
  // this world has to take over again before the duplicate is made.
  world.MakeCurrent();
  MakeManager();  // a duplicate in the same scene
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(LocalizationManager::engText.count("testMarker"), 1u);
  // The table outlives this test, and the test on shipped keys compares the exact set, so the
  // marker must not stay behind.
  LocalizationManager::engText.erase("testMarker");
}

// Broken text files are refused as a whole, naming the file and the key.
class BrokenTablesTest : public LocalizationTest {
 protected:
  void SetUp() override {
    // The base runs first because it sets the root to the shipped assets, which the lines below
    // then replace.
    LocalizationTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's files.
    root_ = fs::temp_directory_path() / ("vexo-ui-texts-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "text");
    AssetDatabase::SetRoot(root_);
    AssetDatabase::ClearCache();
  }
  void TearDown() override {
    // The shipped root and an empty cache come back before the folder is deleted, and the base
    // restores the environment last.
    AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
    AssetDatabase::ClearCache();
    fs::remove_all(root_);
    LocalizationTest::TearDown();
  }
  // The file name and the language inside it are separate, so a file can claim the wrong language.
  // The texts go in unescaped as the items of a JSON array.
  void Write(const std::string& name, const std::string& language, const std::string& texts) {
    std::ofstream(root_ / "text" / (name + ".json"))
        << R"({ "format": "vexo-asset/1", "type": "DynamicTextTable", "fields": { "language": ")" << language
        << R"(", "texts": [ )" << texts << " ] } }";
  }
  // Returns the message of a refused load, or an empty string if it succeeded, in which case the
  // callers' search for a word fails. Any other exception type is not caught and fails the test.
  static std::string Error() {
    try {
      LocalizationManager::LoadText();
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }

  fs::path root_;
};

TEST_F(BrokenTablesTest, MismatchedDuplicatedOrSwappedTablesAreRefused) {
  MakeManager();  // the real tables are in place
  // This must be a copy: a reference would follow the table and always compare equal.
  const auto before = LocalizationManager::engText;
  struct Case {
    const char* what;
    const char* korean;
    const char* english;
    const char* koreanLanguage;
    const char* mentions;
  };
  // In the first case Korean has a and b but English only a, so the error must name 'b'. In the
  // last case the keys match and only the declared language is wrong, so the error must name the
  // file.
  const Case cases[] = {
      {"a key missing in English", R"({"key": "a", "text": "가"}, {"key": "b", "text": "나"})",
       R"({"key": "a", "text": "A"})", "Korean", "'b'"},
      {"a key only in English", R"({"key": "a", "text": "가"})",
       R"({"key": "a", "text": "A"}, {"key": "c", "text": "C"})", "Korean", "'c'"},
      {"a repeated key", R"({"key": "a", "text": "가"}, {"key": "a", "text": "나"})", R"({"key": "a", "text": "A"})",
       "Korean", "twice"},
      {"the Korean file holding English", R"({"key": "a", "text": "A"})", R"({"key": "a", "text": "A"})", "English",
       "dynamic_ko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses the same two file names, so without this the tables cached from the
    // previous case could be read again.
    AssetDatabase::ClearCache();
    Write("dynamic_ko", c.koreanLanguage, c.korean);
    Write("dynamic_en", "English", c.english);
    const std::string error = Error();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(LocalizationManager::engText, before) << "a refused load leaves the tables alone";
  }
  AssetDatabase::ClearCache();
  Write("dynamic_ko", "Korean", R"({"key": "a", "text": "가"})");
  // The Korean file is valid at this point and the English one is left from the loop, so removing
  // it leaves one reason to fail.
  fs::remove(root_ / "text" / "dynamic_en.json");
  EXPECT_NE(Error().find("dynamic_en"), std::string::npos);
}

// The result screen's reward lines: formatted with a crown colour, the crown
// word and the reward, they must read as rich text with no tag left showing,
// the label on the left and the reward right-aligned on the same visual line.
TEST_F(LocalizationTest, RewardLinesAreRichTextTheLabelUnderstands) {
  MakeManager();
  struct Case {
    Language language;
    const char* crownLine;
    const char* cubeLine;
  };
  const Case cases[] = {
      {Language::Korean, "완벽한 주행\n +100", "큐브 수집\n +250"},
      {Language::English, "Perfect driving\n +100", "Collect cube\n +250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.language));
    LocalizationManager::mLanguage = c.language;
    // The colour fills {0}, the crown word {1} and the reward {2}, so in English the visible text
    // is "Perfect driving", a line break and " +100".
    const std::string crown =
        FormatText(LocalizationManager::GetDynamicText("frCrownStringForamt"),
                   {VexoData::crownColor[0], LocalizationManager::GetDynamicText("frPerfectCrownText"), "100"});
    const std::string cube = FormatText(LocalizationManager::GetDynamicText("frCubeStringForamt"), {"250"});
    for (const auto& [line, visible] : {std::pair{crown, c.crownLine}, std::pair{cube, c.cubeLine}}) {
      const auto chars = ParseRichText(line, 24, true);
      std::u32string shown;
      // Only the characters that would be drawn are collected, so a tag the parser did not
      // understand would show up in the comparison.
      for (const StyledChar& ch : chars) shown += ch.cp;
      EXPECT_EQ(EncodeUtf8(shown), visible);
      ASSERT_FALSE(chars.empty());
      EXPECT_EQ(chars.front().align, TextAlign::Left);
      EXPECT_EQ(chars.back().align, TextAlign::Right);
      for (const StyledChar& ch : chars) {
        if (ch.cp != U'\n') continue;
        // An assert, because the next line reads the optional and must not do so when it is empty.
        ASSERT_TRUE(ch.lineHeight.has_value());
        EXPECT_EQ(*ch.lineHeight, 0) << "the reward shares the label's visual line";
      }
    }
    // The crown word alone carries the crown's colour.
    const auto chars = ParseRichText(crown, 24, true);
    // The first character belongs to the crown word, inside the colour tag. The last is a digit of
    // the reward, outside it, and has no colour of its own.
    EXPECT_EQ(chars.front().color, Color::ParseHtml(VexoData::crownColor[0]));
    EXPECT_FALSE(chars.back().color.has_value());

    // Laid out in a label, both parts sit on one baseline, the reward at the right edge.
    World scene;
    GameObject* go = GameObject::Create("RewardLine");
    auto* rt = go->SetTransformType<RectTransform>();
    rt->SetSizeDelta({500, 60});
    Text* label = go->AddComponent<Text>();
    label->SetText(crown);
    const TextLayoutResult& layout = label->GetLayout();
    // Both lines are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(layout.lines.size(), 2u);
    // The line break has a height of 0, so the second line does not move down and shares the first
    // one's baseline.
    EXPECT_FLOAT_EQ(layout.lines[0].baseline, layout.lines[1].baseline);
    EXPECT_LT(layout.lines[0].left, layout.lines[1].left);
    EXPECT_NEAR(layout.lines[1].left + layout.lines[1].width, rt->rect().xMax(), 1.0f);
    // The inner world became current when it was built and is destroyed at the end of this pass,
    // so the fixture's world takes over again.
    world.MakeCurrent();
  }
}

// Doubled braces stand for literal ones, so "{{0}} {0}" with x gives "{0} x". An index may have
// several digits and be used more than once.
TEST(TextFormatTest, PlaceholdersAndTheirErrors) {
  EXPECT_EQ(FormatText("지형 타입 : {0}", {"눈"}), "지형 타입 : 눈");
  EXPECT_EQ(FormatText("{1}-{0}-{1}", {"a", "b"}), "b-a-b");
  EXPECT_EQ(FormatText("{{0}} {0}", {"x"}), "{0} x");
  EXPECT_EQ(FormatText("{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}), "ten");
  // With a single argument only {0} is valid. The rest are an index out of range, unpaired braces,
  // a name in place of a number, and a number too large for a 32-bit int. That last one must also
  // give invalid_argument, which the std::out_of_range thrown by std::stoi would not satisfy.
  for (const char* bad : {"{1}", "{", "{x}", "a}", "{0", "{99999999999}"}) {
    EXPECT_THROW(FormatText(bad, {"only"}), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace vexo
