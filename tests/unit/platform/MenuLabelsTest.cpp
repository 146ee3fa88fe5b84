#include <gtest/gtest.h>

#include <string>

#include "platform/MenuLabels.h"

namespace wrenlight::platform {
namespace {

struct CutCase {
  const char* name;
  std::string title;
  std::size_t limit;
  std::string shown;
};

class ShownTitleTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ShownTitleTest, KeepsWholeCharactersAndMarksTheCut) {
  const CutCase& c = GetParam();
  EXPECT_EQ(shownTitle(c.title, c.limit), c.shown);
}

// Small limits keep the cases readable; the rule is the same at any limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTitleTest,
    ::testing::Values(
        CutCase{"Empty", "", 5, ""}, CutCase{"AtTheLimit", "Hello", 5, "Hello"},
        CutCase{"OneOverTheLimit", "Hello!", 5, "Hello..."},
        CutCase{"LimitOfNothing", "Hello", 0, "..."},
        // Characters are counted, not bytes.
        CutCase{"TwoByteCharactersAtTheLimit",
                "Gr\xC3\xBC\xC3\x9F"
                "e",
                5,
                "Gr\xC3\xBC\xC3\x9F"
                "e"},
        CutCase{"TwoByteCharactersCut",
                "Gr\xC3\xBC\xC3\x9F"
                "e aus K\xC3\xB6ln",
                5,
                "Gr\xC3\xBC\xC3\x9F"
                "e..."},
        CutCase{"ThreeByteCharactersCut", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE", 3,
                "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E..."},
        CutCase{"FourByteCharactersCut", "\xF0\x9F\x8C\x90\xF0\x9F\x8C\x8D\xF0\x9F\x8C\x8E", 2,
                "\xF0\x9F\x8C\x90\xF0\x9F\x8C\x8D..."},
        // A letter and its combining accent stay together, on either side of the cut.
        CutCase{"AccentAfterTheCutTakesItsLetterAlong", "Cafe\xCC\x81s", 4, "Caf..."},
        CutCase{"AccentBeforeTheCutStays", "Cafe\xCC\x81s", 5, "Cafe\xCC\x81..."},
        CutCase{"ClusterLongerThanTheLimitIsCutInside",
                "e\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85x", 3, "e\xCC\x81\xCC\x82..."},
        // Flags are pairs of regional indicators (here DE, FR, IT).
        CutCase{"CutInsideAFlagKeepsTheFlagsBefore",
                "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
                "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9",
                3, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA..."},
        CutCase{"CutBetweenFlags",
                "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
                "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9",
                4, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7..."},
        // Man, joiner, woman, joiner, girl: one family.
        CutCase{"JoinedEmojiStayWhole",
                "ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 4,
                "ab..."},
        CutCase{"SkinToneStaysWithItsEmoji", "ok\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 3, "ok..."},
        // "1", variation selector 16, combining enclosing keycap.
        CutCase{"KeycapStaysWhole", "#1\xEF\xB8\x8F\xE2\x83\xA3", 3, "#..."},
        CutCase{"DevanagariVowelSignStaysWithItsConsonant", "a\xE0\xA4\x95\xE0\xA4\xBF", 2, "a..."},
        // Leading consonant, vowel and final jamo make one Hangul syllable.
        CutCase{"HangulJamoStayTogether", "a\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 3, "a..."},
        CutCase{"LineBreakPairStaysTogether", "ab\r\ncd", 3, "ab..."},
        // Bytes that are no UTF-8 count as one character each and are never split further.
        CutCase{"StrayBytesCountOneEach",
                "\xFF\xFE"
                "abc",
                3,
                "\xFF\xFE"
                "a..."},
        CutCase{"TruncatedSequenceAtTheEnd", "ab\xE6\x97", 4, "ab\xE6\x97"},
        CutCase{"TruncatedSequenceCut", "ab\xE6\x97", 3, "ab\xE6..."}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return param.param.name; });

TEST(ShownTitle, AHugeTitleShowsItsFirstHundredCharacters) {
  const std::string huge(10'000'000, 'a');
  EXPECT_EQ(shownTitle(huge), std::string(kShownTitleCharacters, 'a') + "...");
}

TEST(ShownTitle, TheDefaultLimitCountsCharactersNotBytes) {
  std::string accents;
  for (std::size_t i = 0; i < kShownTitleCharacters; ++i) {
    accents += "\xC3\xA9";
  }
  EXPECT_EQ(shownTitle(accents), accents);
  EXPECT_EQ(shownTitle(accents + "x"), accents + "...");
}

TEST(ShownTitle, ASuffixAlwaysShowsAfterTheTitleAndTheWholeStaysWithinTheLimit) {
  const std::string suffix = " (3)";
  const std::size_t room = kShownTitleCharacters - suffix.size();
  const std::pair<std::string, std::string> cases[] = {
      {"Mail", "Mail (3)"},
      {"", " (3)"},
      {std::string(room, 'a'), std::string(room, 'a') + suffix},
      {std::string(room + 1, 'a'), std::string(room - 3, 'a') + "..." + suffix},
      {std::string(10'000, 'a'), std::string(room - 3, 'a') + "..." + suffix},
  };
  for (const auto& [title, shown] : cases) {
    EXPECT_EQ(shownTitleFollowedBy(title, suffix), shown) << title.size();
    // Shown once more where menus show titles, it stays as it is.
    EXPECT_EQ(shownTitle(shownTitleFollowedBy(title, suffix)), shown) << title.size();
  }  // Without a suffix the title stays whole, to be cut where it is shown, as any title is.
  EXPECT_EQ(shownTitleFollowedBy(std::string(10'000, 'a'), ""), std::string(10'000, 'a'));
}

TEST(DbusmenuLabel, DoublesUnderscoresOfTheShownTitle) {
  const std::pair<std::string, std::string> cases[] = {
      {"Save_as_draft", "Save__as__draft"},
      {"__init__", "____init____"},
      {"No underscore", "No underscore"},
      {"", ""},
      // The cut comes first, so a long title's label never grows past the limit's worth of
      // characters, whatever their escaping adds.
      {std::string(2 * kShownTitleCharacters, '_'),
       std::string(2 * kShownTitleCharacters, '_') + "..."},
  };
  for (const auto& [title, label] : cases) {
    EXPECT_EQ(dbusmenuLabel(title), label) << title;
  }
}

}  // namespace
}  // namespace wrenlight::platform
