#include "platform/gtk/tray/PopupMenu.h"

#include <algorithm>
#include <string>

#include "platform/MenuLabels.h"
#include "platform/gtk/Symbols.h"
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

// A submenu made when its parent entry is first selected. Each submenu of a GtkMenu is a
// window of its own, and GTK takes longer to destroy each window the more there are (8,000
// pinned bookmarks' submenus took 5 s to destroy): so only the submenus someone opens are
// made. Until then the parent shows an arrow of its own where GTK draws a submenu's.
struct LaterSubmenu {
  std::shared_ptr<const platform::Menu> keep;
  const platform::MenuItem* entry;
  GtkWidget* arrow;
};

void onParentSelected(GtkMenuItem* item, gpointer data) {
  if (gtk_menu_item_get_submenu(item)) {
    return;
  }
  const auto* later = static_cast<LaterSubmenu*>(data);
  // GTK draws the arrow of a submenu itself from now on.
  gtk_widget_hide(later->arrow);
  gtk_menu_item_set_submenu(item, buildMenu(later->keep, later->entry->submenu));
  // GTK gives an entry's accessible object its role once, from whether it had a submenu then:
  // a screen reader is told from now on that this entry opens one.
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(item)), ATK_ROLE_MENU);
  // Selected again, the entry does what GTK does for a submenu made beforehand: it opens it
  // after the usual delay; the Right key opens it at once.
  gtk_menu_item_select(item);
}

// The arrow a parent shows until its submenu is made, as large as GTK's and as far from the
// label (`spacing` < 0: not looked up yet in this menu).
GtkWidget* withArrow(GtkWidget* item, GtkWidget* content, GtkWidget** arrow, int& spacing) {
  if (spacing < 0) {
    spacing = 0;
    gtk_widget_style_get(item, "arrow-spacing", &spacing, nullptr);
  }
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  *arrow = gtk_image_new_from_icon_name(gtk_widget_get_direction(item) == GTK_TEXT_DIR_RTL
                                            ? "pan-start-symbolic"
                                            : "pan-end-symbolic",
                                        GTK_ICON_SIZE_MENU);
  gtk_box_pack_start(GTK_BOX(row), content, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(row), *arrow, FALSE, FALSE, 0);
  return row;
}

// The icon an entry shows, or empty.
std::string_view iconOf(const platform::MenuItem& entry) {
  return entry.isSeparator() || !entry.symbol ? std::string_view()
                                              : iconNameForSymbol(*entry.symbol);
}

// `icon` (empty for a blank of its size, which keeps the labels of a menu with symbols in
// one column) before `label`.
GtkWidget* iconRow(std::string_view icon, GtkWidget* label) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* image = gtk_image_new();
  if (icon.empty()) {
    int width = 16;
    int height = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &width, &height);
    gtk_widget_set_size_request(image, width, height);
  } else {
    gtk_image_set_from_icon_name(GTK_IMAGE(image), icon.data(), GTK_ICON_SIZE_MENU);
  }
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  return row;
}

GtkWidget* buildItem(const std::shared_ptr<const platform::Menu>& keep,
                     const platform::MenuItem& entry, bool iconColumn, int& arrowSpacing) {
  if (entry.isSeparator()) {
    return gtk_separator_menu_item_new();
  }
  const std::string title = platform::shownTitle(entry.title);
  GtkWidget* item = entry.checked ? gtk_check_menu_item_new() : gtk_menu_item_new();
  if (entry.checked) {
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  }
  // The label GTK's own "_with_label" constructors make, so that a shortcut can be shown in
  // it.
  GtkWidget* label = gtk_accel_label_new(title.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  // The entry is named by its title unless it has something else to say (making its
  // accessible costs time in a menu of thousands of entries).
  if (!entry.accessibleDescription.empty() && entry.accessibleDescription != entry.title) {
    const std::string name = platform::shownTitle(entry.accessibleDescription);
    atk_object_set_name(gtk_widget_get_accessible(item), name.c_str());
  }
  if (auto shortcut = shortcutForKeyEquivalent(entry.keyEquivalent)) {
    // Shown as a hint only: a tray menu has no window whose keys it could take.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), shortcut->keyval, shortcut->modifiers());
  }
  // The symbol the exported menu names for hosts to draw, drawn here before the label: an
  // image of the item's own, not GTK's image menu item, which shows its image only where the
  // desktop's settings ask for menu images.
  GtkWidget* content = iconColumn ? iconRow(iconOf(entry), label) : label;
  gtk_widget_set_sensitive(item, entry.isEffectivelyEnabled());
  if (!entry.submenu.empty()) {
    GtkWidget* arrow = nullptr;
    gtk_container_add(GTK_CONTAINER(item), withArrow(item, content, &arrow, arrowSpacing));
    g_signal_connect_data(
        item, "select", G_CALLBACK(onParentSelected), new LaterSubmenu{keep, &entry, arrow},
        [](gpointer data, GClosure*) { delete static_cast<LaterSubmenu*>(data); }, GConnectFlags{});
    return item;
  }
  gtk_container_add(GTK_CONTAINER(item), content);
  if (entry.action) {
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
  const bool iconColumn = std::any_of(entries.begin(), entries.end(),
                                      [&](const auto& entry) { return !iconOf(entry).empty(); });
  int arrowSpacing = -1;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    GtkWidget* item = buildItem(keep, *entry, iconColumn, arrowSpacing);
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
  tearDown();
}

void PopupMenu::tearDown() {
  tearDown_.reset();
  if (GObjectPtr<GtkWidget> shown = std::move(shown_)) {
    gtk_widget_destroy(shown.get());
  }
}

void PopupMenu::onClosed(GtkMenuShell* shell, gpointer self) {
  auto* popup = static_cast<PopupMenu*>(self);
  // Only the menu shown now, not one on its way out.
  if (GTK_WIDGET(shell) == popup->shown_.get()) {
    popup->tearDown_.startIdle(onTearDown, popup);
  }
}

gboolean PopupMenu::onTearDown(gpointer self) {
  auto* popup = static_cast<PopupMenu*>(self);
  popup->tearDown_.forget();
  popup->tearDown();
  return G_SOURCE_REMOVE;
}

void PopupMenu::setMenu(std::shared_ptr<const platform::Menu> menu) {
  menu_ = std::move(menu);
}

bool PopupMenu::popUp(std::optional<platform::Point> point) {
  if (isEmpty()) {
    return false;
  }
  tearDown();
  shown_ = buildWidget(menu_);
  GtkMenu* menu = GTK_MENU(shown_.get());
  // The menu's handler ends with it, before this object.
  g_signal_connect(menu, "deactivate", G_CALLBACK(onClosed), this);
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
