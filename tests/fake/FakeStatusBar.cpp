/*
 * Stands in for a tray whose items only store what they are given, while a test clicks them and
 * chooses menu entries. The bar owns each item it makes and never drops one. Removal only sets a
 * flag on the item, which then refuses clicks and no longer turns up in items() or item().
 */
#include "tests/fake/FakeStatusBar.h"

#include <gtest/gtest.h>

#include "platform/Callbacks.h"
#include "tests/fake/FakeImages.h"
#include "tests/fake/MenuSearch.h"

namespace wrenlight::fake {
namespace {

constexpr double kScreenWidth = 1920;
constexpr double kItemSize = 24;
constexpr double kItemPitch = 32;

}  // namespace

void FakeStatusItem::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  ++setImageCount_;
}

void FakeStatusItem::setMenu(std::optional<platform::Menu> menu) {
  menu_ = std::move(menu);
  ++setMenuCount_;
}

std::string FakeStatusItem::imageDescription() const {
  return describe(image_);
}

bool FakeStatusItem::click(platform::MouseButton button) {
  if (removed_) {
    return false;
  }
  // An attached menu takes the click whichever button was used, and the click handler does not
  // run.
  if (menu_) {
    ++menuOpenCount_;
    return true;
  }
  platform::callHandler(clickHandler_, button);
  return true;
}

std::optional<platform::Menu> FakeStatusItem::contextMenu() const {
  if (!contextMenuProvider_) {
    return std::nullopt;
  }
  return contextMenuProvider_();
}

bool FakeStatusItem::choose(const std::vector<std::string>& titlePath) const {
  if (!menu_) {
    ADD_FAILURE() << "the status item " << stableId_ << " has no menu";
    return false;
  }
  // A copy: choosing an entry may well replace the menu.
  const platform::Menu shown = *menu_;
  return fake::choose(shown, titlePath);
}

std::shared_ptr<platform::StatusItem> FakeStatusBar::makeStatusItem(std::string stableId) {
  // Removed items count too, so a place is never given out twice. The first item starts at 1920 -
  // 32 * 1 = 1888 and the second at 1856, each 24 wide with a gap of 8.
  const double index = static_cast<double>(allItems_.size());
  const platform::Anchor anchor{
      {{kScreenWidth - kItemPitch * (index + 1), 0}, {kItemSize, kItemSize}}};
  auto item = std::make_shared<FakeStatusItem>(std::move(stableId), anchor);
  allItems_.push_back(item);
  return item;
}

void FakeStatusBar::removeStatusItem(platform::StatusItem& item) {
  ++removeCount_;
  for (const auto& made : allItems_) {
    // Matched by identity, not by stable id, since a removed item and a live one may share an id.
    if (made.get() == &item) {
      made->markRemoved();
      return;
    }
  }
  ADD_FAILURE() << "removeStatusItem() with an item this status bar did not make";
}

std::vector<std::shared_ptr<FakeStatusItem>> FakeStatusBar::items() const {
  std::vector<std::shared_ptr<FakeStatusItem>> live;
  for (const auto& item : allItems_) {
    if (!item->isRemoved()) {
      live.push_back(item);
    }
  }
  return live;
}

// The pointer is not owning, but stays valid as long as the bar does, even after the item is
// removed.
FakeStatusItem* FakeStatusBar::item(const std::string& stableId) const {
  for (const auto& candidate : allItems_) {
    if (!candidate->isRemoved() && candidate->stableId() == stableId) {
      return candidate.get();
    }
  }
  return nullptr;
}

}  // namespace wrenlight::fake
