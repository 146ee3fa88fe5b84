#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/StatusBar.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TemplateIconFolder.h"
#include "platform/gtk/tray/TrayIcon.h"
#include "platform/gtk/tray/WatcherRegistrations.h"

namespace wrenlight::gtk {

class DesktopImage;

// A status item as a tray icon: a StatusNotifierItem where the panel hosts them, an XEmbed
// icon elsewhere. Images and texts are drawn into the icon at their size, centred in a
// panel-high picture, so that the user's icon sizes still show.
class DesktopStatusItem : public platform::StatusItem {
 public:
  // Symbolic icons are looked up in `iconThemePath`; template SVG images are written into
  // `templateIcons` for the panel to find.
  DesktopStatusItem(std::string stableId, std::string iconThemePath,
                    std::shared_ptr<const TemplateIconFolder> templateIcons,
                    std::shared_ptr<WatcherRegistrations> registrations);
  ~DesktopStatusItem() override;
  DesktopStatusItem(const DesktopStatusItem&) = delete;
  DesktopStatusItem& operator=(const DesktopStatusItem&) = delete;

  void setImage(std::shared_ptr<platform::Image> image) override;
  std::shared_ptr<platform::Image> image() const override { return image_; }
  void setTitle(std::string title) override;
  std::string title() const override { return title_; }
  void setFont(platform::Font font) override;
  void setImagePosition(platform::ImagePosition position) override;
  void setBadge(std::optional<platform::Badge> badge) override;
  std::optional<platform::Badge> badge() const override { return badge_; }
  void setToolTip(std::string toolTip) override;
  std::string toolTip() const override { return toolTip_; }
  void setAccessibleName(std::string name) override;
  std::string accessibleName() const override { return accessibleName_; }
  void setClickHandler(std::function<void(platform::MouseButton)> handler) override;
  void setMenu(std::optional<platform::Menu> menu) override;
  void setContextMenuProvider(std::function<std::optional<platform::Menu>()> provider) override;
  void refreshContextMenu() override;
  void popUpMenu(const platform::Menu& menu) override;
  platform::Anchor anchor() const override;

  // Takes the icon off the panel for good; the object stays, inert. The icon goes on the
  // next pass of the main loop, since this may run inside the icon's own menu action, whose
  // answer to the panel is still to be sent.
  void removeFromTray();

 private:
  void scheduleRedraw();
  void redraw();
  // Whether the item shows its image rather than its text.
  bool showsImage() const;
  // What the item shows, at `scale` pixels per point.
  GObjectPtr<GdkPixbuf> draw(double scale) const;
  // The item's title on the desktop, which is also what a screen reader reads for it: its
  // accessible name, else its text, else its tool tip.
  std::string shownTitle() const;
  void exportMenu();

  // Whether the panel was given `picture` as a symbolic icon to draw in its own colour.
  bool showAsSymbolicIcon(const DesktopImage& picture);

  std::unique_ptr<TrayIcon> tray_;
  // The pending redraw, if one is.
  SourceId redrawSource_;
  // What was last given to the tray: the picture at one pixel a point, and the screen's scale.
  GObjectPtr<GdkPixbuf> drawnAtOne_;
  int drawnScale_ = 0;
  std::string iconThemePath_;
  std::shared_ptr<const TemplateIconFolder> templateIcons_;
  std::shared_ptr<platform::Image> image_;
  std::string title_;
  platform::Font font_;
  platform::ImagePosition position_ = platform::ImagePosition::ImageOnly;
  std::optional<platform::Badge> badge_;
  std::string toolTip_;
  std::string accessibleName_;
  std::function<void(platform::MouseButton)> onClick_;
  std::optional<platform::Menu> attachedMenu_;
  std::function<std::optional<platform::Menu>()> contextMenuProvider_;
};

class DesktopStatusBar : public platform::StatusBar {
 public:
  DesktopStatusBar(std::string iconThemePath, std::string templateIconPath)
      : iconThemePath_(std::move(iconThemePath)),
        templateIcons_(std::make_shared<TemplateIconFolder>(std::move(templateIconPath))) {}

  std::shared_ptr<platform::StatusItem> makeStatusItem(std::string stableId) override;
  void removeStatusItem(platform::StatusItem& item) override;

 private:
  std::string iconThemePath_;
  std::shared_ptr<const TemplateIconFolder> templateIcons_;
  // Every item of the program registers with the watcher in its turn.
  std::shared_ptr<WatcherRegistrations> registrations_ = std::make_shared<WatcherRegistrations>();
};

}  // namespace wrenlight::gtk
