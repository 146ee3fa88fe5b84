#include "platform/gtk/tray/MenuExporter.h"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

#include "platform/MenuLabels.h"
#include "platform/gtk/Symbols.h"
#include "platform/gtk/tray/MenuText.h"

namespace wrenlight::gtk {
namespace {

// What an exported item's "item-activated" handler needs: the entry, and the menu it lives
// in so that the entry outlives a menu that is replaced while its action runs.
struct Activation {
  std::shared_ptr<const platform::Menu> menu;
  const platform::MenuItem* item;
};

void onItemActivated(DbusmenuMenuitem*, guint, gpointer data) {
  // Copies first: the action may replace the menu, which disconnects this very handler.
  const Activation activation = *static_cast<Activation*>(data);
  if (activation.item->action) {
    activation.item->action(*activation.item);
  }
}

GVariant* shortcutVariant(const Shortcut& shortcut) {
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_CONTROL);
  if (shortcut.shift) {
    g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_SHIFT);
  }
  g_variant_builder_add(&keys, "s", shortcut.keyName().c_str());
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&shortcuts, g_variant_builder_end(&keys));
  return g_variant_builder_end(&shortcuts);
}

}  // namespace

MenuExporter::MenuExporter(std::string objectPath)
    : objectPath_(std::move(objectPath)),
      server_(GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(objectPath_.c_str()))),
      root_(GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new())) {
  dbusmenu_server_set_root(server_.get(), root_.get());
  // libdbusmenu emits both from the main loop once it has answered the host.
  DbusmenuMenuitem* root = root_.get();
  rootSignals_.emplace_back(
      root, g_signal_connect_swapped(root, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                                     G_CALLBACK(+[](MenuExporter* self) -> gboolean {
                                       self->opened();
                                       return FALSE;
                                     }),
                                     this));
  // The detail picks the event; returning FALSE leaves it to libdbusmenu's own handling.
  rootSignals_.emplace_back(
      root,
      g_signal_connect(
          root, DBUSMENU_MENUITEM_SIGNAL_EVENT "::" DBUSMENU_MENUITEM_EVENT_OPENED,
          G_CALLBACK(+[](DbusmenuMenuitem*, gchar*, GVariant*, guint, gpointer self) -> gboolean {
            static_cast<MenuExporter*>(self)->opened();
            return FALSE;
          }),
          this));
}

MenuExporter::~MenuExporter() {
  // The server unexports itself when it goes. It may outlive this object for a moment while
  // it still waits for the bus, but by then no handler of ours is connected.
  rootSignals_.clear();
  clear();
}

void MenuExporter::opened() {
  if (auto run = onOpened_) {
    run();
  }
}

void MenuExporter::setIconThemePath(const std::string& path) {
  const gchar* paths[] = {path.c_str(), nullptr};
  dbusmenu_server_set_icon_paths(server_.get(), path.empty() ? nullptr : const_cast<GStrv>(paths));
}

void MenuExporter::clear() {
  activations_.clear();
  for (GList* child = dbusmenu_menuitem_get_children(root_.get()); child;) {
    // Deleting unlinks the node, so step on first.
    GList* next = child->next;
    dbusmenu_menuitem_child_delete(root_.get(), DBUSMENU_MENUITEM(child->data));
    child = next;
  }
  items_.clear();
}

void MenuExporter::setMenu(std::shared_ptr<const platform::Menu> menu) {
  // The previous menu stays alive until the new one is in place, in case this runs from one
  // of its own actions.
  std::shared_ptr<const platform::Menu> previous = std::move(menu_);
  clear();
  menu_ = std::move(menu);
  if (menu_) {
    addItems(root_.get(), *menu_);
  }
  dbusmenu_menuitem_property_set(root_.get(), DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                 DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
}

void MenuExporter::addItems(DbusmenuMenuitem* parent, const platform::Menu& items) {
  for (const platform::MenuItem& entry : items) {
    auto item = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
    DbusmenuMenuitem* node = item.get();
    if (entry.isSeparator()) {
      dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
    } else {
      dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_LABEL,
                                     platform::dbusmenuLabel(entry.title).c_str());
      dbusmenu_menuitem_property_set_bool(node, DBUSMENU_MENUITEM_PROP_ENABLED,
                                          entry.isEffectivelyEnabled());
      if (entry.checked) {
        dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                       DBUSMENU_MENUITEM_TOGGLE_CHECK);
        dbusmenu_menuitem_property_set_int(node, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED);
      }
      if (auto shortcut = shortcutForKeyEquivalent(entry.keyEquivalent)) {
        dbusmenu_menuitem_property_set_variant(node, DBUSMENU_MENUITEM_PROP_SHORTCUT,
                                               shortcutVariant(*shortcut));
      }
      if (const std::string icon = iconNameForSymbol(entry.symbolName); !icon.empty()) {
        dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_ICON_NAME, icon.c_str());
      }
      if (!entry.submenu.empty()) {
        dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                       DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
        addItems(node, entry.submenu);
      } else if (entry.isEffectivelyEnabled()) {
        // A disabled entry runs nothing, even when a host sends "clicked" for it anyway.
        auto* activation = new Activation{menu_, &entry};
        const gulong handler = g_signal_connect_data(
            node, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(onItemActivated), activation,
            [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
            GConnectFlags{});
        activations_.emplace_back(node, handler);
      }
    }
    dbusmenu_menuitem_child_append(parent, node);
    items_.push_back(std::move(item));
  }
}

}  // namespace wrenlight::gtk
