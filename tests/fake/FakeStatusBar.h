#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/StatusBar.h"

namespace wrenlight::fake {

// A tray icon that records what it was given.
class FakeStatusItem : public platform::StatusItem {
 public:
  FakeStatusItem(std::string stableId, platform::Anchor anchor)
      : stableId_(std::move(stableId)), anchor_(anchor) {}

  void setImage(std::shared_ptr<platform::Image> image) override;
  std::shared_ptr<platform::Image> image() const override { return image_; }
  void setTitle(std::string title) override { title_ = std::move(title); }
  std::string title() const override { return title_; }
  void setFont(platform::Font font) override { font_ = font; }
  void setImagePosition(platform::ImagePosition position) override { imagePosition_ = position; }
  void setBadge(std::optional<platform::Badge> badge) override { badge_ = std::move(badge); }
  std::optional<platform::Badge> badge() const override { return badge_; }
  void setToolTip(std::string toolTip) override { toolTip_ = std::move(toolTip); }
  std::string toolTip() const override { return toolTip_; }
  void setAccessibleName(std::string name) override { accessibleName_ = std::move(name); }
  std::string accessibleName() const override { return accessibleName_; }
  void setClickHandler(std::function<void(platform::MouseButton)> handler) override {
    clickHandler_ = std::move(handler);
  }
  void setMenu(std::optional<platform::Menu> menu) override;
  void setContextMenuProvider(std::function<std::optional<platform::Menu>()> provider) override {
    contextMenuProvider_ = std::move(provider);
  }
  void refreshContextMenu() override { ++refreshCount_; }
  void popUpMenu(const platform::Menu& menu) override { poppedUpMenus_.push_back(menu); }
  platform::Anchor anchor() const override { return anchor_; }

  // ---- for tests ----
  const std::string& stableId() const { return stableId_; }
  std::optional<platform::Font> font() const { return font_; }
  std::optional<platform::ImagePosition> imagePosition() const { return imagePosition_; }
  // "symbol globe", "asset AppStatusBarIcon", "none"...
  std::string imageDescription() const;
  int setImageCount() const { return setImageCount_; }
  const std::optional<platform::Menu>& menu() const { return menu_; }
  int setMenuCount() const { return setMenuCount_; }
  bool hasClickHandler() const { return static_cast<bool>(clickHandler_); }
  bool hasContextMenuProvider() const { return static_cast<bool>(contextMenuProvider_); }
  int refreshContextMenuCount() const { return refreshCount_; }
  const std::vector<platform::Menu>& poppedUpMenus() const { return poppedUpMenus_; }
  void setAnchor(platform::Anchor anchor) { anchor_ = anchor; }
  bool isRemoved() const { return removed_; }
  void markRemoved() { removed_ = true; }

  // The user clicks the item: with a menu attached the menu opens (and is counted); else the
  // click handler runs. Answers false when nothing could take the click (no button, removed).
  bool click(platform::MouseButton button = platform::MouseButton::Left);
  int menuOpenCount() const { return menuOpenCount_; }
  // What the desktop would show on a secondary click: the provider's menu, if any.
  std::optional<platform::Menu> contextMenu() const;
  // Chooses an entry of the attached menu (see choose() in MenuSearch.h).
  bool choose(const std::vector<std::string>& titlePath) const;

 private:
  std::string stableId_;
  platform::Anchor anchor_;
  std::shared_ptr<platform::Image> image_;
  int setImageCount_ = 0;
  std::string title_;
  std::optional<platform::Font> font_;
  std::optional<platform::ImagePosition> imagePosition_;
  std::optional<platform::Badge> badge_;
  std::string toolTip_;
  std::string accessibleName_;
  std::function<void(platform::MouseButton)> clickHandler_;
  std::optional<platform::Menu> menu_;
  int setMenuCount_ = 0;
  std::function<std::optional<platform::Menu>()> contextMenuProvider_;
  int refreshCount_ = 0;
  std::vector<platform::Menu> poppedUpMenus_;
  int menuOpenCount_ = 0;
  bool removed_ = false;
};

// The tray. Every item made is kept (so that a test can still look at removed ones); `items`
// lists those not removed, in the order they were made. Item n hangs, by default, 32 points
// left of item n-1, from the top right of a 1920-point-wide screen.
class FakeStatusBar : public platform::StatusBar {
 public:
  std::shared_ptr<platform::StatusItem> makeStatusItem(std::string stableId) override;
  void removeStatusItem(platform::StatusItem& item) override;

  std::vector<std::shared_ptr<FakeStatusItem>> items() const;
  const std::vector<std::shared_ptr<FakeStatusItem>>& allItems() const { return allItems_; }
  // The live item known under `stableId`, or null.
  FakeStatusItem* item(const std::string& stableId) const;
  int removeCount() const { return removeCount_; }

 private:
  std::vector<std::shared_ptr<FakeStatusItem>> allItems_;
  int removeCount_ = 0;
};

}  // namespace wrenlight::fake
