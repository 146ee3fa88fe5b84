/*
 * Checks how stored settings map to the rows in which they are chosen, for user agents and icon
 * sizes, and two text helpers, one that trims and one that gives the upper-cased first character.
 * An absent setting is a value of its own, distinct from an empty text. The editor finds a row for
 * every value, while the menus and the icon dialog may have none to mark.
 */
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

  // An empty string is a stored text and not an absent one, so it selects the custom row. So does
  // kDefaultUserAgent written out in full, since row 0 stands for nothing stored.
  for (const std::string& custom :
       {std::string("MyAgent/1.0"), std::string(), std::string(kDefaultUserAgent)}) {
    EditorAgentSelection selection = editorAgentSelection(custom);
    EXPECT_EQ(selection.row, kCustomAgentRow) << custom;
    EXPECT_EQ(selection.customAgent, custom);
  }
}

TEST(Presets, EditorRowsStoreTheirAgentAndCustomTextIsTrimmed) {
  // The text counts only for the custom row; a preset row ignores it.
  EXPECT_EQ(agentForEditorRow(0, "ignored"), std::nullopt);
  EXPECT_EQ(agentForEditorRow(3, ""), std::string(kFirefoxAgent));
  EXPECT_EQ(agentForEditorRow(kCustomAgentRow, "  Agent/2 \n"), "Agent/2");
  // Text that trims to nothing is stored as absent, so the editor shows row 0 the next time and
  // not the custom row.
  EXPECT_EQ(agentForEditorRow(kCustomAgentRow, " \t\n"), std::nullopt);
}

TEST(Presets, MenuChecksOnlyExactMatchesAndAbsenceForTheDefaultRow) {
  // Collects every checked row instead of stopping at the first, so that a second check mark fails
  // the test too.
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
    // The index comes from the menu's list, so the editor's list must be at least as long.
    EXPECT_EQ(kMenuAgentPresets[i].agent, kEditorAgentPresets[i].agent);
  }
}

TEST(Presets, IconSizeRowsForStoredSizes) {
  struct Case {
    std::optional<double> stored;
    // Not optional: a size that fits no row, such as 16, falls back to row 1.
    std::size_t editor;
    std::optional<std::size_t> dialog;
    int menuChecked;  // -1: none
  };
  // Sizes match with a small tolerance. 15.05 and 14.95 still select row 1 in all three lists,
  // while 15.11 is too far off: the editor falls back to row 1, the dialog has no row and the menu
  // checks none.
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
      // The last match wins here, so the count is needed to notice that two rows claim the same
      // size.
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
  // The stray byte is no white space, so trimming stops there and removes only the space after it.
  EXPECT_EQ(trimWhitespaceAndNewlines("\xFF "), "\xFF");
}

TEST(Text, FirstCharacterUpperCasedKeepsWhatBelongsToIt) {
  // A character is what a reader sees as one, so accents, joined emoji, selectors and skin tones
  // stay with their base. The result need not have the length of what it replaces: the dotless i
  // takes two bytes and gives the single byte "I", and one ß gives two letters.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"github", "G"},
      {"Slack", "S"},
      {"1Password", "1"},
      {" spaced", " "},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89"},                // é -> É
      {"e\xCC\x81t\xC3\xA9", "E\xCC\x81"},              // e and a combining acute accent
      {"\xC3\x9Fo", "SS"},                              // ß has no single capital
      {"\xC3\xBF", "\xC5\xB8"},                         // ÿ -> Ÿ
      {"\xC4\xB1", "I"},                                // dotless i
      {"\xC5\x82\xC3\xB3w", "\xC5\x81"},                // ł -> Ł
      {"\xC5\xBE", "\xC5\xBD"},                         // ž -> Ž
      {"\xCE\xB1", "\xCE\x91"},                         // α -> Α
      {"\xCF\x82", "\xCE\xA3"},                         // final sigma -> Σ
      {"\xCE\xAD", "\xCE\x88"},                         // έ -> Έ
      {"\xD0\xB6", "\xD0\x96"},                         // ж -> Ж
      {"\xD1\x91", "\xD0\x81"},                         // ё -> Ё
      {"\xD5\xA1", "\xD4\xB1"},                         // Armenian ayb
      {"\xE1\xBA\xA1", "\xE1\xBA\xA0"},                 // ạ -> Ạ
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5"},     // no case: unchanged
      {"\xF0\x9F\x9A\x80 Launch", "\xF0\x9F\x9A\x80"},  // 🚀
      {"\xE2\x9D\xA4\xEF\xB8\x8F love", "\xE2\x9D\xA4\xEF\xB8\x8F"},              // heart and VS16
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // skin tone
      // A family: man, joiner, woman, joiner, girl.
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7x",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
      // Two flags in a row: the first one only.
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
       "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
      {"1\xEF\xB8\x8F\xE2\x83\xA3 one", "1\xEF\xB8\x8F\xE2\x83\xA3"},  // keycap
      {"\xFFrest", "\xFF"},  // a stray byte stays as it was
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(firstCharacterUppercased(input), expected) << input;
  }
}

}  // namespace
}  // namespace wrenlight
