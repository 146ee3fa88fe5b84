#pragma once

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Menu.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Serves one menu over com.canonical.dbusmenu at its own object path, for a tray host to
// show. libdbusmenu answers AboutToShow at once without asking us, so the whole tree is
// built when the menu is set, never on demand.
class MenuExporter {
 public:
  explicit MenuExporter(std::string objectPath);
  ~MenuExporter();
  MenuExporter(const MenuExporter&) = delete;
  MenuExporter& operator=(const MenuExporter&) = delete;

  const std::string& objectPath() const { return objectPath_; }

  // Replaces what the menu shows. The root item stays and only its children change, so
  // hosts that hold on to the root see a LayoutUpdated signal and ask again.
  void setMenu(std::shared_ptr<const platform::Menu> menu);
  // Folders hosts search for icons the program ships.
  void setIconThemePath(const std::string& path);
  // Runs when a host is about to show the menu itself (AboutToShow on the root, or its
  // "opened" event), which is most often all a host tells of a click on its icon.
  void setOpenedHandler(std::function<void()> handler) { onOpened_ = std::move(handler); }

 private:
  void addItems(DbusmenuMenuitem* parent, const platform::Menu& items);
  void clear();
  void opened();

  std::string objectPath_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;
  // The menu the exported items point into; kept whole so an entry's action can be handed
  // the entry itself.
  std::shared_ptr<const platform::Menu> menu_;
  std::vector<GObjectPtr<DbusmenuMenuitem>> items_;
  std::vector<SignalConnection> activations_;
  std::function<void()> onOpened_;
  // On the root, which lives as long as this object.
  std::vector<SignalConnection> rootSignals_;
};

}  // namespace wrenlight::gtk
