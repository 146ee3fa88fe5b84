/*
 * Builds a platform whose services are members set up from one set of folders, and makes a new
 * popover or window at each call.
 */
#include "platform/gtk/GtkPlatform.h"

#include <glib.h>

#include "platform/gtk/windows/DesktopWindow.h"
#include "platform/gtk/windows/PopoverWindow.h"

namespace wrenlight::gtk {

GtkPlatformFolders GtkPlatformFolders::forCurrentUser(std::filesystem::path programData) {
  GtkPlatformFolders folders;
  folders.programData = std::move(programData);
  folders.userData = std::filesystem::path(g_get_user_data_dir()) / "Wrenlight";
  folders.userCache = std::filesystem::path(g_get_user_cache_dir()) / "Wrenlight";
  // The constructor adds the file name to this folder, so the settings end up in
  // Wrenlight/settings.ini under the user's configuration folder.
  folders.userConfig = std::filesystem::path(g_get_user_config_dir()) / "Wrenlight";
  return folders;
}

// The header's declaration order decides what is built first: statusBar_ reads from images_ and
// webEngine_ receives log_, so both must remain declared before their users.
GtkPlatform::GtkPlatform(const GtkPlatformFolders& folders)
    : defaults_((folders.userConfig / "settings.ini").string()),
      images_(folders.programData.string()),
      statusBar_(images_.iconThemePath()),
      webEngine_(folders.userData / "WebKit", folders.userCache / "WebKit", log_),
      http_(folders.userCache / "HTTP") {}

std::shared_ptr<platform::Popover> GtkPlatform::makePopover() {
  return std::make_shared<PopoverWindow>();
}

std::shared_ptr<platform::Window> GtkPlatform::makeWindow(platform::Rect contentRect,
                                                          platform::WindowStyle style) {
  return std::make_shared<DesktopWindow>(contentRect, style);
}

}  // namespace wrenlight::gtk
