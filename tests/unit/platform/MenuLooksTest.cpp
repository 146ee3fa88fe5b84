/*
 * Checks the comparison that decides whether two menus look alike. A helper builds the same small
 * menu afresh on each call, and each case of the table makes a single change to such a copy, which
 * must then compare as different from an unchanged one. The menu is nested, so changes inside the
 * submenu have to be found as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/MenuLooks.h"

namespace wrenlight::platform {
namespace {

// A small context menu, the way a controller builds it anew each time: a switch, a submenu of
// choices and a plain entry, each with an action of its own.
Menu contextMenu() {
  const auto entry = [](std::string title, bool checked = false) {
    MenuItem item;
    item.title = std::move(title);
    item.checked = checked;
    // Empty but set: an entry without an action counts as different, as the no_action case shows.
    item.action = [] {};
    return item;
  };
  MenuItem sizes;
  sizes.title = "Icon Size";
  sizes.submenu = {entry("Small"), entry("Medium", true)};
  MenuItem copy = entry("Copy");
  copy.keyEquivalent = "c";
  copy.symbol = Symbol::SquareAndPencil;
  // The table reaches into the menu by position: 0 is the switch, 1 the separator, 2 the submenu
  // and 3 the copy entry. Changing the order here means changing those indices.
  return {entry("Always on Top", true), MenuItem::separator(), sizes, copy};
}

struct Difference {
  const char* name;
  std::function<void(Menu&)> change;
};

void PrintTo(const Difference& d, std::ostream* out) {
  *out << d.name;
}

class MenuLooksTest : public ::testing::TestWithParam<Difference> {};

TEST(MenuLooks, TheSameMenuBuiltTwiceLooksTheSameThoughItsActionsDiffer) {
  int ran = 0;
  Menu later = contextMenu();
  // ran stays 0 only if the comparison leaves the actions uncalled.
  later[0].action = [&ran] { ++ran; };
  EXPECT_TRUE(looksTheSame(contextMenu(), later));
  EXPECT_TRUE(looksTheSame({}, {}));
  EXPECT_EQ(ran, 0);
}

TEST_P(MenuLooksTest, AnyShownDifferenceAtAnyDepthMakesThemDiffer) {
  Menu changed = contextMenu();
  GetParam().change(changed);
  EXPECT_FALSE(looksTheSame(contextMenu(), changed));
  // Both orders, so that an entry too many is noticed whichever menu has it.
  EXPECT_FALSE(looksTheSame(changed, contextMenu()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MenuLooksTest,
    ::testing::Values(
        Difference{"a_check_mark", [](Menu& m) { m[0].checked = false; }},
        Difference{"a_check_mark_in_a_submenu", [](Menu& m) { m[2].submenu[0].checked = true; }},
        Difference{"a_title", [](Menu& m) { m[3].title = "Copy Link"; }},
        Difference{"a_key_equivalent", [](Menu& m) { m[3].keyEquivalent = "C"; }},
        Difference{"a_symbol", [](Menu& m) { m[3].symbol.reset(); }},
        Difference{"disabled", [](Menu& m) { m[3].enabled = false; }},
        Difference{"no_action", [](Menu& m) { m[3].action = nullptr; }},
        Difference{"an_edit_command", [](Menu& m) { m[3].command = EditCommand::Copy; }},
        Difference{"an_accessible_description",
                   [](Menu& m) { m[2].submenu[1].accessibleDescription = "Medium icons"; }},
        Difference{"a_separator_for_an_entry", [](Menu& m) { m[1] = m[3]; }},
        Difference{"an_entry_more", [](Menu& m) { m.push_back(MenuItem::separator()); }},
        Difference{"an_entry_less_in_a_submenu", [](Menu& m) { m[2].submenu.pop_back(); }},
        Difference{"entries_swapped", [](Menu& m) { std::swap(m[0], m[3]); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace wrenlight::platform
