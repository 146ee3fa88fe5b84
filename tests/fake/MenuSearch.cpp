/*
 * Looks up menu entries by title and runs their actions for tests. The path form of choose
 * resolves its entry through findItem, then passes it to the other overload, which checks that it
 * can be chosen.
 */
#include "tests/fake/MenuSearch.h"

#include <gtest/gtest.h>

namespace wrenlight::fake {
namespace {

std::string joined(const std::vector<std::string>& titlePath) {
  std::string text;
  for (const std::string& title : titlePath) {
    text += (text.empty() ? "" : " > ") + title;
  }
  return text;
}

}  // namespace

// The result points into the menu, so it lasts only while the menu is unchanged. An empty path
// gives null, and among equal titles in one level the first wins.
const platform::MenuItem* findItem(const platform::Menu& menu,
                                   const std::vector<std::string>& titlePath) {
  const platform::Menu* level = &menu;
  const platform::MenuItem* found = nullptr;
  for (const std::string& title : titlePath) {
    // Cleared for each level, so that a missing child of an existing entry gives null and not its
    // parent.
    found = nullptr;
    for (const platform::MenuItem& item : *level) {
      if (!item.isSeparator() && item.title == title) {
        found = &item;
        break;
      }
    }
    if (!found) {
      return nullptr;
    }
    level = &found->submenu;
  }
  return found;
}

bool choose(const platform::Menu& menu, const std::vector<std::string>& titlePath) {
  const platform::MenuItem* item = findItem(menu, titlePath);
  if (!item) {
    ADD_FAILURE() << "no menu entry " << joined(titlePath);
    return false;
  }
  return choose(*item);
}

bool choose(const platform::MenuItem& item) {
  if (!item.isEffectivelyEnabled() || !item.action) {
    ADD_FAILURE() << "the menu entry \"" << item.title << "\" cannot be chosen";
    return false;
  }
  const platform::MenuItem chosen = item;
  chosen.action();
  return true;
}

std::vector<std::string> titles(const platform::Menu& menu) {
  std::vector<std::string> result;
  for (const platform::MenuItem& item : menu) {
    result.push_back(item.isSeparator() ? "---" : item.title);
  }
  return result;
}

}  // namespace wrenlight::fake
