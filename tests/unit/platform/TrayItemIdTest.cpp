#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/TrayItemId.h"

namespace wrenlight::platform {
namespace {

struct IdCase {
  const char* name;
  std::string stableId;
  std::string id;
};

class TrayItemIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(TrayItemIdTest, EscapesEverythingButLettersDigitsAndDashes) {
  const IdCase& c = GetParam();
  EXPECT_EQ(trayItemId(c.stableId), c.id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrayItemIdTest,
    ::testing::Values(IdCase{"ProgramItem", "wrenlight", "wrenlight"},
                      IdCase{"BookmarkWithUuid", "wrenlight-3E2432F6-CB91-45ED-B3CD-A2845159BD59",
                             "wrenlight-3E2432F6-CB91-45ED-B3CD-A2845159BD59"},
                      IdCase{"Empty", "", ""},
                      // The escape character itself is escaped, so that no two ids meet.
                      IdCase{"Underscore", "wrenlight-a_b", "wrenlight-a_5Fb"},
                      IdCase{"AlreadyLooksEscaped", "wrenlight-a_5Fb", "wrenlight-a_5F5Fb"},
                      IdCase{"SlashDotAndSpace", "wrenlight-/a.b c", "wrenlight-_2Fa_2Eb_20c"},
                      IdCase{"NulAndControl", std::string("wrenlight-\0\n", 12),
                             "wrenlight-_00_0A"},
                      // Bytes, not characters: text that is not UTF-8 comes out as plain ASCII too.
                      IdCase{"Utf8", "wrenlight-K\xC3\xB6ln", "wrenlight-K_C3_B6ln"},
                      IdCase{"InvalidUtf8", "wrenlight-\xFF\xFE", "wrenlight-_FF_FE"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TrayItemIdLimitTest, LongIdsKeepTheirStartEndInAHashAndStayApart) {
  const std::string start = "wrenlight-" + std::string(200, 'x');
  const std::string first = trayItemId(start + "1");
  const std::string second = trayItemId(start + "2");
  EXPECT_EQ(first.size(), kTrayItemIdLimit);
  EXPECT_EQ(second.size(), kTrayItemIdLimit);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 20), start.substr(0, 20));
  // The same stable id always gives the same Id: panels remember items by it.
  EXPECT_EQ(first, trayItemId(start + "1"));
  // At the limit nothing is cut; one past it is.
  EXPECT_EQ(trayItemId(std::string(kTrayItemIdLimit, 'a')), std::string(kTrayItemIdLimit, 'a'));
  EXPECT_EQ(trayItemId(std::string(kTrayItemIdLimit + 1, 'a')).size(), kTrayItemIdLimit);
  EXPECT_NE(trayItemId(std::string(kTrayItemIdLimit + 1, 'a')).substr(kTrayItemIdLimit - 17),
            std::string(17, 'a'));
  // Escapes count towards the limit.
  for (char c : trayItemId(std::string(100, '/'))) {
    EXPECT_TRUE(c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
  }
  EXPECT_EQ(trayItemId(std::string(100, '/')).size(), kTrayItemIdLimit);
}

}  // namespace
}  // namespace wrenlight::platform
