/*
 * Checks withChoosableParents, which rebuilds a menu so that the action of an entry with a submenu
 * can still be chosen: the action moves to a copy of the entry at the top of that submenu,
 * followed by a separator. The table cases build menus with entry() and disabled() and compare
 * them as lines of text from outline(). The other tests run the actions and compare fields the
 * outline does not show.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ChoosableParents.h"

namespace wrenlight::platform {
namespace {

// A menu as one line per entry: indented by depth, "---" for a separator, then the title,
// "[key]", "(off)" when disabled, "*" when it can be chosen (it has an action).
void outline(const Menu& menu, int depth, std::vector<std::string>& lines) {
  for (const MenuItem& entry : menu) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    if (entry.isSeparator()) {
      line += "---";
    } else {
      line += entry.title;
      if (!entry.keyEquivalent.empty()) {
        line += " [" + entry.keyEquivalent + "]";
      }
      if (!entry.enabled) {
        line += " (off)";
      }
      if (entry.action) {
        line += " *";
      }
    }
    lines.push_back(line);
    // Children follow their parent directly, one level deeper. An entry without a submenu adds no
    // lines here, which ends the recursion.
    outline(entry.submenu, depth + 1, lines);
  }
}

std::vector<std::string> outline(const Menu& menu) {
  std::vector<std::string> lines;
  outline(menu, 0, lines);
  return lines;
}

// Without a vector to record into, the item gets no action, which is how headers and parents that
// cannot be chosen are made.
MenuItem entry(std::string title, std::vector<std::string>* chosen = nullptr, Menu submenu = {},
               std::string key = {}) {
  MenuItem item;
  // Copied and not moved, because the callback below still needs the title.
  item.title = title;
  item.keyEquivalent = std::move(key);
  item.submenu = std::move(submenu);
  if (chosen) {
    // The title is held by value but the vector by pointer, so the vector must outlive every item
    // that may run.
    item.action = [chosen, title] { chosen->push_back(title); };
  }
  return item;
}

struct ShapeCase {
  const char* name;
  Menu given;
  std::vector<std::string> shown;
};

// Prints the name in failure messages, as GoogleTest has no readable form of its own for this
// struct.
void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes the titles from items whose action only has to exist. The cases below store its address
// and are used after they are set up, so it cannot be a local variable.
std::vector<std::string> ignored;

class ChoosableParentsTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ChoosableParentsTest, ShowsEveryParentsActionAsTheFirstEntryOfItsSubmenu) {
  EXPECT_THAT(outline(withChoosableParents(GetParam().given)),
              ::testing::ElementsAreArray(GetParam().shown));
}

MenuItem disabled(MenuItem item) {
  item.enabled = false;
  return item;
}

// In the second case "Example" has the key "1" and one child. The parent's line loses both "[1]"
// and "*", and its submenu becomes "Example [1] *", a separator and the child. A parent without an
// action gains no entry, yet its children are still reshaped at every depth. The copy of a
// disabled parent is disabled too, while the children keep their own state.
INSTANTIATE_TEST_SUITE_P(
    Menus, ChoosableParentsTest,
    ::testing::Values(
        ShapeCase{"entries_without_submenus_stay",
                  {entry("Open", &ignored, {}, "b"), MenuItem::separator(), entry("Header")},
                  {"Open [b] *", "---", "Header"}},
        ShapeCase{"a_parent_with_an_action_gets_it_as_its_first_entry_with_the_key",
                  {entry("Example", &ignored, {entry("Open in System Browser", &ignored)}, "1")},
                  {"Example", "  Example [1] *", "  ---", "  Open in System Browser *"}},
        ShapeCase{"a_parent_without_an_action_stays_but_its_children_are_shaped",
                  {entry("More", nullptr,
                         {entry("Plain", &ignored),
                          entry("Reading List", &ignored, {entry("Article", &ignored)})})},
                  {"More", "  Plain *", "  Reading List", "    Reading List *", "    ---",
                   "    Article *"}},
        ShapeCase{"a_disabled_parent_keeps_its_entry_disabled",
                  {disabled(entry("Gone", &ignored, {entry("Child", &ignored)}))},
                  {"Gone (off)", "  Gone (off) *", "  ---", "  Child *"}},
        ShapeCase{"an_empty_menu", {}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ChoosableParents, TheAddedEntryRunsTheParentsActionAndTheChildrenTheirOwn) {
  std::vector<std::string> chosen;
  const Menu shown =
      withChoosableParents({entry("Example", &chosen, {entry("Open in System Browser", &chosen)})});
  // These sizes are asserted, not merely expected, because the indexing below would otherwise run
  // past the end.
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].submenu.size(), 3u);
  EXPECT_FALSE(shown[0].action);
  shown[0].submenu[0].action();
  // Index 1 is the separator, so the original child now sits at 2.
  shown[0].submenu[2].action();
  EXPECT_THAT(chosen, ::testing::ElementsAre("Example", "Open in System Browser"));
}

TEST(ChoosableParents, TheParentAndItsAddedEntryShowWhatTheParentShows) {
  // The empty title is deliberate: it must stay empty on both entries and not be filled in from
  // the address.
  MenuItem parent = entry("", &ignored, {entry("Child", &ignored)});
  parent.checked = true;
  parent.symbol = platform::Symbol::Pin;
  parent.accessibleDescription = "https://untitled.example/";
  parent.command = EditCommand::Copy;
  const Menu shown = withChoosableParents({parent});
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].submenu.size(), 3u);
  // The parent and its copy go through the same checks, so a field that reaches only one of them
  // fails.
  for (const MenuItem* copy : {&shown[0], &shown[0].submenu[0]}) {
    EXPECT_EQ(copy->title, "");
    EXPECT_TRUE(copy->checked);
    EXPECT_EQ(copy->symbol, platform::Symbol::Pin);
    EXPECT_EQ(copy->accessibleDescription, "https://untitled.example/");
    EXPECT_EQ(copy->command, EditCommand::Copy);
  }
}

}  // namespace
}  // namespace wrenlight::platform
