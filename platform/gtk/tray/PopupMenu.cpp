#include "platform/gtk/tray/PopupMenu.h"

#include "platform/MenuLabels.h"
#include "platform/gtk/tray/MenuText.h"

namespace wrenlight::gtk {
namespace {

struct Activation {
  std::shared_ptr<const platform::Menu> menu;
  const platform::MenuItem* item;
};

void onActivate(GtkMenuItem*, gpointer data) {
  // Copies first: the action may replace the menu or remove the tray item, and with it
  // this widget and its handler.
  const Activation activation = *static_cast<Activation*>(data);
  if (activation.item->action) {
    activation.item->action();
  }
}

GtkWidget* buildMenu(const std::shared_ptr<const platform::Menu>& keep,
                     const platform::Menu& entries);

GtkWidget* buildItem(const std::shared_ptr<const platform::Menu>& keep,
                     const platform::MenuItem& entry) {
  if (entry.isSeparator()) {
    return gtk_separator_menu_item_new();
  }
  const std::string title = platform::shownTitle(entry.title);
  GtkWidget* item = entry.checked ? gtk_check_menu_item_new_with_label(title.c_str())
                                  : gtk_menu_item_new_with_label(title.c_str());
  if (entry.checked) {
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  }
  // The entry is named by its title unless it has something else to say (making its
  // accessible costs time in a menu of thousands of entries).
  if (!entry.accessibleDescription.empty() && entry.accessibleDescription != entry.title) {
    const std::string name = platform::shownTitle(entry.accessibleDescription);
    atk_object_set_name(gtk_widget_get_accessible(item), name.c_str());
  }
  if (auto shortcut = shortcutForKeyEquivalent(entry.keyEquivalent)) {
    // Shown as a hint only: a tray menu has no window whose keys it could take.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), shortcut->keyval, shortcut->modifiers());
    }
  }
  gtk_widget_set_sensitive(item, entry.isEffectivelyEnabled());
  if (!entry.submenu.empty()) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(keep, entry.submenu));
  } else if (entry.action) {
    // The handler's data goes with the widget.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(onActivate), new Activation{keep, &entry},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags{});
  }
  return item;
}

GtkWidget* buildMenu(const std::shared_ptr<const platform::Menu>& keep,
                     const platform::Menu& entries) {
  GtkWidget* menu = gtk_menu_new();
  // Two of GTK's habits made a long menu take time growing with the square of its length:
  // it keeps a menu's items in a list that it walks to the end for every item appended, and
  // for every item added it looks back past the hidden items before it for a shown one. So
  // the items go in from the last to the first, each put in front, and each shown already.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    GtkWidget* item = buildItem(keep, *entry);
    gtk_widget_show_all(item);
    gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show(menu);
  return menu;
}

}  // namespace

GObjectPtr<GtkWidget> PopupMenu::buildWidget(const std::shared_ptr<const platform::Menu>& menu) {
  return GObjectPtr<GtkWidget>::retain(buildMenu(menu, *menu));
}

PopupMenu::~PopupMenu() {
  if (shown_) {
    gtk_widget_destroy(shown_.get());
  }
}

void PopupMenu::setMenu(std::shared_ptr<const platform::Menu> menu) {
  menu_ = std::move(menu);
}

bool PopupMenu::popUp(std::optional<platform::Point> point) {
  if (isEmpty()) {
    return false;
  }
  if (shown_) {
    gtk_widget_destroy(shown_.get());
    shown_.reset();
  }
  shown_ = buildWidget(menu_);
  GtkMenu* menu = GTK_MENU(shown_.get());
  GdkEvent* event = gtk_get_current_event();
  if (!event) {
    // A host's click arrives over D-Bus, not as a GTK event. GTK wants an event to take the
    // grab with; one naming no button and no time does that without pretending a press.
    event = gdk_event_new(GDK_BUTTON_PRESS);
    GdkWindow* root = gdk_screen_get_root_window(gdk_screen_get_default());
    event->button.window = GDK_WINDOW(g_object_ref(root));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    if (GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default())) {
      gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    }
  }
  if (point) {
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = gdk_screen_get_root_window(screen);
    const GdkRectangle at{static_cast<int>(point->x), static_cast<int>(point->y), 1, 1};
    gtk_menu_popup_at_rect(menu, root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, event);
  } else {
    gtk_menu_popup_at_pointer(menu, event);
  }
  gdk_event_free(event);
  return true;
}

}  // namespace wrenlight::gtk
