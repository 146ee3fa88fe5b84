#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The tray menu as this process shows it itself, as a GtkMenu: for the XEmbed tray, and
// for hosts that leave a click to the item. It reads like the exported menu: the same
// labels, check marks, symbols, disabled entries, shortcuts and submenus, and the same
// actions.
class PopupMenu {
 public:
  PopupMenu() = default;
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  void setMenu(std::shared_ptr<const platform::Menu> menu);
  bool isEmpty() const { return !menu_ || menu_->empty(); }

  // Opens the menu with its top-left corner at `point` on the screen, or at the pointer
  // when there is no point. Returns false when there is nothing to show.
  bool popUp(std::optional<platform::Point> point);

  // The GtkMenu popUp shows for `menu`, made afresh; destroying it ends what it holds.
  static GObjectPtr<GtkWidget> buildWidget(const std::shared_ptr<const platform::Menu>& menu);

 private:
  static void onClosed(GtkMenuShell*, gpointer self);
  static gboolean onTearDown(gpointer self);
  void tearDown();

  std::shared_ptr<const platform::Menu> menu_;
  // The menu shown. It goes on the main loop's next pass after it closed, when the next one
  // opens, or with this object: GTK closes a menu before it activates the chosen entry.
  GObjectPtr<GtkWidget> shown_;
  SourceId tearDown_;
};

}  // namespace wrenlight::gtk
