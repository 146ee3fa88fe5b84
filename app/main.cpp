#include <gtk/gtk.h>

#include <filesystem>

#include "app/AppDelegate.h"
#include "model/BookmarkFactory.h"
#include "model/FileSystem.h"
#include "platform/gtk/DesktopPlatform.h"

namespace {

// The program's icons: installed next to the program's prefix, or, for a build that was
// never installed, in the source tree.
std::filesystem::path programDataFolder() {
  const std::filesystem::path installed(WRENLIGHT_INSTALLED_DATA_DIR);
  std::error_code ignored;
  if (std::filesystem::exists(installed / "icons", ignored)) {
    return installed;
  }
  return WRENLIGHT_SOURCE_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("wrenlight");
  g_set_application_name("Wrenlight");
  // Placing a window below a tray icon needs X11; on Wayland this runs through XWayland.
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);

  wrenlight::gtk::DesktopPlatform platform(
      wrenlight::gtk::DesktopPlatformFolders::forCurrentUser(programDataFolder()));
  wrenlight::PosixFileSystem fileSystem;
  wrenlight::SystemBookmarkFactory factory;
  const std::filesystem::path dataFolder =
      std::filesystem::path(g_get_user_data_dir()) / "Wrenlight";
  wrenlight::AppDelegate delegate(platform, dataFolder, fileSystem, factory);
  return platform.application().run([&delegate] { delegate.applicationDidFinishLaunching(); });
}
