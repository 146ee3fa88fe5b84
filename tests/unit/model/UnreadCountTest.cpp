/*
 * Checks how an unread count is read from the start of a title and how a count is written in
 * badges, tool tips and menu titles. In a title, 0 stands both for a count of zero and for no
 * count at all. The labels stop at 99 and show "99+" for more.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/UnreadCount.h"

namespace wrenlight {
namespace {

struct TitleCase {
  const char* name;
  std::string title;
  int count;
};

class UnreadCountInTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(UnreadCountInTitleTest, ReadsOnlyALeadingCount) {
  EXPECT_EQ(unreadCountInTitle(GetParam().title), GetParam().count) << GetParam().title;
}

// A count is taken from matching round or square brackets, or bare if a middle dot or bullet and
// then a space follow. So "3\xC2\xB7 Inbox" gives 3, but with a 4 right after the dot the result
// is 0. A dash does not mark a count, which keeps "404 - Not Found" at 0. Too many digits give
// 999999 instead of overflowing.
INSTANTIATE_TEST_SUITE_P(
    Titles, UnreadCountInTitleTest,
    testing::Values(
        TitleCase{"Parentheses", "(3) Inbox", 3}, TitleCase{"Brackets", "[12] Chat", 12},
        TitleCase{"MiddleDot", "3 \xC2\xB7 Inbox", 3},
        TitleCase{"Bullet", "7 \xE2\x80\xA2 Team Chat", 7},
        TitleCase{"MiddleDotWithoutSpaceBefore", "3\xC2\xB7 Inbox", 3},
        TitleCase{"CountAlone", "(5)", 5}, TitleCase{"NoSpaceAfterTheBracket", "(4)Inbox", 4},
        TitleCase{"SpacesBefore", "  (2) Inbox", 2}, TitleCase{"LargeCount", "(1234) Inbox", 1234},
        TitleCase{"NinetyNinePlus", "(99+) Inbox", 100},
        TitleCase{"NinetyNinePlusBare", "99+ \xC2\xB7 Inbox", 100},
        TitleCase{"TooManyDigitsForANumber", "(12345678901234567890) Inbox", 999999},
        TitleCase{"Zero", "(0) Inbox", 0}, TitleCase{"NoCount", "Inbox", 0},
        TitleCase{"Empty", "", 0}, TitleCase{"CountAtTheEnd", "Inbox (3)", 0},
        TitleCase{"NumberInTheMiddle", "Top 10 songs of 2024", 0},
        TitleCase{"BracketsInTheMiddle", "Chat [12] archive", 0},
        TitleCase{"BareNumberStartingASentence", "10 things to do", 0},
        TitleCase{"ErrorPage", "404 - Not Found", 0},
        TitleCase{"YearWithADash", "1984 - Wikipedia", 0}, TitleCase{"Time", "10:30 Meeting", 0},
        TitleCase{"ProductWithADot",
                  "3\xC2\xB7"
                  "4 kit",
                  0},
        TitleCase{"UnclosedBracket", "(3 Inbox", 0},
        TitleCase{"MismatchedBrackets", "(3] Inbox", 0}, TitleCase{"Fraction", "(1/2) Slides", 0},
        TitleCase{"Negative", "(-3) Inbox", 0}, TitleCase{"Decimal", "(3.5) Rating", 0},
        TitleCase{"SpaceInsideBrackets", "( 3 ) Inbox", 0},
        TitleCase{"WordInBrackets", "[Draft] Report", 0}),
    [](const ::testing::TestParamInfo<TitleCase>& shown) { return std::string(shown.param.name); });

TEST(UnreadCount, BadgesToolTipsAndMenuTitlesShowAtMostNinetyNine) {
  EXPECT_EQ(unreadBadgeLabel(1), "1");
  EXPECT_EQ(unreadBadgeLabel(99), "99");
  // A title with "(99+)" reads as 100, so it is shown as "99+" again.
  EXPECT_EQ(unreadBadgeLabel(100), "99+");
  EXPECT_EQ(unreadToolTip(3), "3 unread");
  EXPECT_EQ(unreadToolTip(250), "99+ unread");
  EXPECT_EQ(unreadMenuSuffix(3), " (3)");
  EXPECT_EQ(unreadMenuSuffix(120), " (99+)");
  // Zero gives no suffix, not " (0)".
  EXPECT_EQ(unreadMenuSuffix(0), "");
}

}  // namespace
}  // namespace wrenlight
