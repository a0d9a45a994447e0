/*
 * Pins the XML text that saved state is stored as, in both directions. Writing is compared
 * character by character, while reading is checked to be lenient about layout and missing or
 * unknown elements but strict about malformed values, encoding and size. The level tests share one
 * sample object and its expected text, which have to be changed together; the remaining tests
 * build their own input.
 */
#include "game/data/SerializableHelper.h"

#include <gtest/gtest.h>

#include "game/data/CurrencyState.h"
#include "game/data/LevelState.h"
#include "game/data/PlayerState.h"

namespace vexo {
namespace {

// Exact expected output: two-space indentation, newline separators and none after the closing root
// tag. The second stage covers the special forms, with & and < and > escaped in its id and an
// empty list written as a self-closing element.
const char* kLevelText =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<LevelState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <levelIndexPlayed>2</levelIndexPlayed>\n"
    "  <hasPlayedStages>\n"
    "    <StageSaveState>\n"
    "      <id>1</id>\n"
    "      <earnedBlueCube>\n"
    "        <boolean>true</boolean>\n"
    "        <boolean>false</boolean>\n"
    "        <boolean>true</boolean>\n"
    "      </earnedBlueCube>\n"
    "      <score>-3150</score>\n"
    "      <isCompleted>true</isCompleted>\n"
    "      <crown>1</crown>\n"
    "    </StageSaveState>\n"
    "    <StageSaveState>\n"
    "      <id>b&amp;&lt;2&gt;</id>\n"
    "      <earnedBlueCube />\n"
    "      <score>0</score>\n"
    "      <isCompleted>false</isCompleted>\n"
    "      <crown>-1</crown>\n"
    "    </StageSaveState>\n"
    "  </hasPlayedStages>\n"
    "</LevelState>";

// Object form of kLevelText. The second stage sets only its id and its list, so the 0, false and
// -1 in the text are the defaults of StageSaveState.
LevelState SampleLevel() {
  LevelState level;
  level.levelIndexPlayed = 2;
  StageSaveState first("1");
  first.earnedBlueCube = {true, false, true};
  first.score = -3150;
  first.isCompleted = true;
  first.crown = 1;
  StageSaveState second("b&<2>");
  // A new stage starts with three entries, so without this the text would hold three boolean
  // elements instead of an empty one.
  second.earnedBlueCube.clear();
  level.hasPlayedStages = {first, second};
  return level;
}

TEST(SerializableHelperTest, LevelStateIsWrittenInTheStoredForm) {
  EXPECT_EQ(SerializableHelper::Serialize(SampleLevel()), kLevelText);
  EXPECT_EQ(SerializableHelper::Deserialize<LevelState>(kLevelText), SampleLevel());
}

// A number at its default is still written, and an empty list keeps its element, which lets a
// reader tell an empty list from a missing one.
TEST(SerializableHelperTest, EmptyListIsAnEmptyElement) {
  EXPECT_EQ(SerializableHelper::Serialize(LevelState()),
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
            "<LevelState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
            "  <levelIndexPlayed>0</levelIndexPlayed>\n"
            "  <hasPlayedStages />\n"
            "</LevelState>");
}

TEST(SerializableHelperTest, PlayerStateIsWrittenInTheStoredForm) {
  PlayerState player;
  player.ownCars = {"001", "003"};
  player.selectedCarId = "";
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<PlayerState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <ownCars>\n"
      "    <string>001</string>\n"
      "    <string>003</string>\n"
      "  </ownCars>\n"
      "  <selectedCarId />\n"
      "</PlayerState>";
  EXPECT_EQ(SerializableHelper::Serialize(player), text);
  PlayerState back = SerializableHelper::Deserialize<PlayerState>(text);
  // The constructor already puts "001" in the list, so reading has to replace the contents;
  // appending would give "001", "001", "003".
  EXPECT_EQ(back.ownCars, (std::vector<std::string>{"001", "003"})) << "the stored list, no default car added";
  EXPECT_EQ(back.selectedCarId, "");
}

// The two times are optional texts with three distinct states: absent gives no element, empty
// gives a self-closing element, and anything else is written as it stands. Reading has to keep
// absent and empty apart, or a wallet would not compare equal after a round trip.
TEST(SerializableHelperTest, CurrencyStateLeavesAbsentTimesOut) {
  CurrencyState wallet;
  const std::string fresh =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<CurrencyState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <gem>0</gem>\n"
      "  <spanner>10</spanner>\n"
      "</CurrencyState>";
  EXPECT_EQ(SerializableHelper::Serialize(wallet), fresh);
  CurrencyState back = SerializableHelper::Deserialize<CurrencyState>(fresh);
  EXPECT_FALSE(back.nextSpannerTime.has_value());
  EXPECT_FALSE(back.lastSpannerTime.has_value());

  wallet.gem = -40;
  wallet.spanner = 17;
  wallet.nextSpannerTime = "2026-12-23 04:12:07";
  wallet.lastSpannerTime = "";
  const std::string withTimes =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<CurrencyState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <gem>-40</gem>\n"
      "  <spanner>17</spanner>\n"
      "  <nextSpannerTime>2026-12-23 04:12:07</nextSpannerTime>\n"
      "  <lastSpannerTime />\n"
      "</CurrencyState>";
  EXPECT_EQ(SerializableHelper::Serialize(wallet), withTimes);
  EXPECT_EQ(SerializableHelper::Deserialize<CurrencyState>(withTimes), wallet) << "an empty text stays present";
}

TEST(SerializableHelperTest, ReadingToleratesMissingExtraAndReorderedElements) {
  // Reordered fields, an unknown element, attributes, another declaration,
  // no namespaces, a record missing most fields and compact whitespace.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><LevelState version=\"7\">"
      "<hasPlayedStages>"
      "<StageSaveState><crown>0</crown><unknown>x</unknown><id>2</id>"
      "<earnedBlueCube><boolean> true </boolean><note/><boolean>0</boolean></earnedBlueCube></StageSaveState>"
      "<StageSaveState/>"
      "<Other><id>ignored</id></Other>"
      "</hasPlayedStages>"
      "<extra><levelIndexPlayed>9</levelIndexPlayed></extra>"
      "</LevelState>";
  LevelState level = SerializableHelper::Deserialize<LevelState>(text);
  EXPECT_EQ(level.levelIndexPlayed, 0) << "a nested look-alike is not the field";
  // Only the two StageSaveState elements count and the Other element between the tags is skipped.
  // The assertion stops the test before an index past the end.
  ASSERT_EQ(level.hasPlayedStages.size(), 2u);
  const StageSaveState& a = level.hasPlayedStages[0];
  EXPECT_EQ(a.id, "2");
  EXPECT_EQ(a.crown, 0);
  // Traced through the input: " true " is trimmed to true, the note element is skipped, and "0"
  // reads as false, leaving two items.
  EXPECT_EQ(a.earnedBlueCube, (std::vector<bool>{true, false})) << "the stored items replace the default three";
  EXPECT_EQ(a.score, 0);
  EXPECT_FALSE(a.isCompleted);
  // The comparison with a fresh object also covers the crown of -1 and the three default list
  // entries.
  EXPECT_EQ(level.hasPlayedStages[1], StageSaveState()) << "an empty record keeps every default";

  // There is no XML declaration here at all, and the text is still accepted.
  PlayerState player = SerializableHelper::Deserialize<PlayerState>("<PlayerState><selectedCarId>002</selectedCarId></PlayerState>");
  EXPECT_EQ(player.selectedCarId, "002");
  EXPECT_EQ(player.ownCars, (std::vector<std::string>{"001"})) << "a missing list keeps the constructor's value";
}

// Each input must raise SerializationError; falling back to defaults would let a damaged save pass
// for an empty one.
TEST(SerializableHelperTest, UnreadableTextIsAnError) {
  const std::string good = SerializableHelper::Serialize(SampleLevel());
  // Most rows break one thing in otherwise readable text, so the named cause is what gets refused.
  // The foreign root is well-formed XML for another type, 99999999999 is above the int maximum of
  // 2147483647, and the last row is plain whitespace inside a valid root, refused only for its 2
  // << 20 = 2097152 spaces.
  const struct {
    const char* what;
    // The byte cases differ in kind: ff never occurs in UTF-8, c0 af spells a one-byte character
    // in two, ed 95 lacks its third byte, and ed a0 80 encodes the surrogate U+D800.
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not XML", "garbage {\"level\": 1}"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"foreign root", SerializableHelper::Serialize(PlayerState())},
      {"bad int", "<LevelState><levelIndexPlayed>two</levelIndexPlayed></LevelState>"},
      {"int overflow", "<LevelState><levelIndexPlayed>99999999999</levelIndexPlayed></LevelState>"},
      {"bad bool", "<LevelState><hasPlayedStages><StageSaveState><isCompleted>yes</isCompleted></StageSaveState>"
                   "</hasPlayedStages></LevelState>"},
      // Read, these would reach the JSON writers, which stop the game on them.
      {"invalid UTF-8", "<LevelState><hasPlayedStages><StageSaveState><id>\xff\xfe</id></StageSaveState>"
                        "</hasPlayedStages></LevelState>"},
      {"overlong UTF-8", "<LevelState><hasPlayedStages><StageSaveState><id>\xc0\xaf</id></StageSaveState>"
                         "</hasPlayedStages></LevelState>"},
      {"UTF-8 cut short", "<LevelState><hasPlayedStages><StageSaveState><id>\xed\x95</id></StageSaveState>"
                          "</hasPlayedStages></LevelState>"},
      {"surrogate", "<LevelState><hasPlayedStages><StageSaveState><id>\xed\xa0\x80</id></StageSaveState>"
                    "</hasPlayedStages></LevelState>"},
      {"document type", "<?xml version=\"1.0\"?><!DOCTYPE LevelState [<!ENTITY a \"aaaa\">]>"
                        "<LevelState><levelIndexPlayed>1</levelIndexPlayed></LevelState>"},
      {"longer than a record", "<LevelState>" + std::string(2 << 20, ' ') + "</LevelState>"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(SerializableHelper::Deserialize<LevelState>(c.text), SerializationError) << c.what;
  }
  // Text in other scripts is read as it is.
  const std::string korean = "<PlayerState><selectedCarId>\xec\xb0\xa8 \xf0\x9f\x9a\x97</selectedCarId></PlayerState>";
  // Complete three-byte and four-byte sequences come back byte for byte, so the encoding check
  // refuses malformed text and not everything outside ASCII.
  EXPECT_EQ(SerializableHelper::Deserialize<PlayerState>(korean).selectedCarId, "\xec\xb0\xa8 \xf0\x9f\x9a\x97");
}

}  // namespace
}  // namespace vexo
