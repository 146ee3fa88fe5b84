#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Menu.h"
#include "platform/Windows.h"

namespace wrenlight::platform {

enum class MouseButton { Left, Right, Middle };

enum class ImagePosition { ImageOnly, NoImage };

// One icon in the desktop's tray (the panel's notification area).
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  virtual void setImage(std::shared_ptr<Image> image) = 0;
  virtual std::shared_ptr<Image> image() const = 0;
  // Text shown in place of an image (an emoji, a letter), in `font`.
  virtual void setTitle(std::string title) = 0;
  virtual std::string title() const = 0;
  virtual void setFont(Font font) = 0;
  virtual void setImagePosition(ImagePosition position) = 0;
  // A badge over whatever the item shows (its picture or its text), kept while the picture
  // changes; none takes it away. A template picture with a badge is drawn in the desktop's
  // text colour, as a panel would draw it, since the badge has colours of its own.
  virtual void setBadge(std::optional<Badge> badge) = 0;
  virtual std::optional<Badge> badge() const = 0;
  virtual void setToolTip(std::string toolTip) = 0;
  virtual std::string toolTip() const = 0;
  // What a screen reader announces for the item, where its title does not say it (an item
  // that shows only a picture). Empty: the item goes by its title, or else its tool tip.
  virtual void setAccessibleName(std::string name) = 0;
  virtual std::string accessibleName() const = 0;

  // A click on the item when it has no attached menu.
  virtual void setClickHandler(std::function<void(MouseButton button)> handler) = 0;
  // A menu that opens on any click; while one is attached the click handler is not called.
  virtual void setMenu(std::optional<Menu> menu) = 0;
  // For items without an attached menu: the menu the desktop may show by itself on a
  // secondary click (many trays never report such clicks). Asked again whenever it may be
  // shown, and after `refreshContextMenu`.
  virtual void setContextMenuProvider(std::function<std::optional<Menu>()> provider) = 0;
  virtual void refreshContextMenu() = 0;
  // Pops `menu` up at the item now, as a context menu.
  virtual void popUpMenu(const Menu& menu) = 0;

  // Where a popover for this item should hang from: the item as last clicked.
  virtual Anchor anchor() const = 0;
};

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // A new item, known to the desktop under `stableId` (the same across runs).
  virtual std::shared_ptr<StatusItem> makeStatusItem(std::string stableId) = 0;
  virtual void removeStatusItem(StatusItem& item) = 0;
};

}  // namespace wrenlight::platform
