#include <gtest/gtest.h>

#include "model/Presets.h"
#include "model/Text.h"

namespace wrenlight {
namespace {

TEST(Presets, EditorAgentRowForStoredAgents) {
  EXPECT_EQ(editorAgentSelection(std::nullopt).row, 0u);
  EXPECT_EQ(kEditorAgentPresets[editorAgentSelection(std::string(kChromeAgent)).row].label,
            "Chrome (macOS)");
  EXPECT_EQ(editorAgentSelection(std::string(kIPhoneAgent)).row, 5u);

  for (const std::string& custom :
       {std::string("MyAgent/1.0"), std::string(), std::string(kDefaultUserAgent)}) {
    EditorAgentSelection selection = editorAgentSelection(custom);
    EXPECT_EQ(selection.row, kCustomAgentRow) << custom;
    EXPECT_EQ(selection.customAgent, custom);
  }
}

TEST(Presets, EditorRowsStoreTheirAgentAndCustomTextIsTrimmed) {
  EXPECT_EQ(agentForEditorRow(0, "ignored"), std::nullopt);
  EXPECT_EQ(agentForEditorRow(3, ""), std::string(kFirefoxAgent));
  EXPECT_EQ(agentForEditorRow(kCustomAgentRow, "  Agent/2 \n"), "Agent/2");
  EXPECT_EQ(agentForEditorRow(kCustomAgentRow, " \t\n"), std::nullopt);
}

TEST(Presets, MenuChecksOnlyExactMatchesAndAbsenceForTheDefaultRow) {
  auto checkedRows = [](const std::optional<std::string>& stored) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < kMenuAgentPresets.size(); ++i) {
      if (menuAgentRowIsChecked(kMenuAgentPresets[i], stored)) {
        rows.push_back(i);
      }
    }
    return rows;
  };
  EXPECT_EQ(checkedRows(std::nullopt), std::vector<std::size_t>{0});
  EXPECT_EQ(checkedRows(std::string(kChromeAgent)), std::vector<std::size_t>{2});
  EXPECT_TRUE(checkedRows(std::string("custom")).empty());
  EXPECT_TRUE(checkedRows(std::string(kChromeAgent) + " ").empty());
  // Rows 1 to 6 of both lists carry the same agents.
  for (std::size_t i = 0; i < kMenuAgentPresets.size(); ++i) {
    EXPECT_EQ(kMenuAgentPresets[i].agent, kEditorAgentPresets[i].agent);
  }
}

TEST(Presets, IconSizeRowsForStoredSizes) {
  struct Case {
    std::optional<double> stored;
    std::size_t editor;
    std::optional<std::size_t> dialog;
    int menuChecked;  // -1: none
  };
  const Case cases[] = {
      {std::nullopt, 1, 1, 1},
      {13, 0, 0, 0},
      {15.05, 1, 1, 1},
      {14.95, 1, 1, 1},
      {15.11, 1, std::nullopt, -1},
      {16, 1, std::nullopt, -1},
      {22, 3, 3, 3},
      {18, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or(-1));
    EXPECT_EQ(editorIconSizeRow(c.stored), c.editor);
    EXPECT_EQ(iconDialogSizeRow(c.stored), c.dialog);
    int checked = -1;
    int count = 0;
    for (std::size_t i = 0; i < kMenuIconSizePresets.size(); ++i) {
      if (iconSizeRowMatches(kMenuIconSizePresets[i], c.stored)) {
        checked = static_cast<int>(i);
        ++count;
      }
    }
    EXPECT_EQ(checked, c.menuChecked);
    EXPECT_LE(count, 1);
  }
}

TEST(Text, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEndsOnly) {
  EXPECT_EQ(trimWhitespaceAndNewlines(""), "");
  EXPECT_EQ(trimWhitespaceAndNewlines(" \t\r\n"), "");
  EXPECT_EQ(trimWhitespaceAndNewlines("  example.org  "), "example.org");
  EXPECT_EQ(trimWhitespaceAndNewlines("a b\n c"), "a b\n c");
  // No-break space, line separator and ideographic space are white space too.
  EXPECT_EQ(trimWhitespaceAndNewlines("\xC2\xA0x\xE2\x80\xA8\xE3\x80\x80"), "x");
  // An emoji and a stray byte are kept.
  EXPECT_EQ(trimWhitespaceAndNewlines(" \xF0\x9F\x9A\x80 "), "\xF0\x9F\x9A\x80");
  EXPECT_EQ(trimWhitespaceAndNewlines("\xFF "), "\xFF");
}

}  // namespace
}  // namespace wrenlight
