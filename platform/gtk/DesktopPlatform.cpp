/*
 * Puts together the desktop backend from one set of folders. The services are members built once
 * with the platform, while popovers, windows and file watches are made anew at each call and
 * handed to the caller.
 */
#include "platform/gtk/DesktopPlatform.h"

#include <glib.h>

#include <utility>

#include "platform/gtk/services/DesktopFileWatch.h"
#include "platform/gtk/windows/DesktopPopover.h"
#include "platform/gtk/windows/DesktopWindow.h"

namespace wrenlight::gtk {

// Only composes paths; it creates no folder. With XDG_DATA_HOME unset, GLib answers
// ~/.local/share, so userData becomes ~/.local/share/Wrenlight.
DesktopPlatformFolders DesktopPlatformFolders::forCurrentUser(std::filesystem::path programData) {
  DesktopPlatformFolders folders;
  folders.programData = std::move(programData);
  folders.userData = std::filesystem::path(g_get_user_data_dir()) / "Wrenlight";
  folders.userCache = std::filesystem::path(g_get_user_cache_dir()) / "Wrenlight";
  folders.userConfig = std::filesystem::path(g_get_user_config_dir()) / "Wrenlight";
  return folders;
}

// Members are built in the order the header declares them, whatever the order here. images_ has to
// stay ahead of statusBar_, which is given its icon theme path, and log_ ahead of webEngine_,
// which is given its address.
DesktopPlatform::DesktopPlatform(const DesktopPlatformFolders& folders)
    : defaults_((folders.userConfig / "settings.ini").string(), fileSystem_),
      images_(folders.programData.string()),
      statusBar_(images_.iconThemePath(), TemplateIconFolder::defaultPath()),
      webEngine_(LazyWebEngine::defaultModulePaths(),
                 {folders.userData / "WebKit", folders.userCache / "WebKit", &log_}),
      http_(folders.userCache / "HTTP") {}

DesktopPlatform::~DesktopPlatform() = default;

std::shared_ptr<platform::Popover> DesktopPlatform::makePopover() {
  return std::make_shared<DesktopPopover>();
}

std::shared_ptr<platform::Window> DesktopPlatform::makeWindow(platform::Rect contentRect,
                                                              platform::WindowStyle style) {
  return std::make_shared<DesktopWindow>(contentRect, style);
}

// The caller is the sole owner of the watch; the platform keeps no pointer to it.
std::unique_ptr<platform::FileWatch> DesktopPlatform::watchFile(const std::filesystem::path& file,
                                                                std::function<void()> changed) {
  return std::make_unique<DesktopFileWatch>(file, std::move(changed), log_);
}

}  // namespace wrenlight::gtk
