#include <gtk/gtk.h>

#include <filesystem>

#include "app/AppDelegate.h"
#include "model/BookmarkFactory.h"
#include "model/FileSystem.h"
#include "platform/ProgramFiles.h"
#include "platform/gtk/DesktopPlatform.h"

namespace {

// The folder holding the program's icon theme folders ("icons/hicolor/..."): the installed
// data folder beside an installed program, the source tree's for one run from the build tree.
std::filesystem::path programDataFolder() {
  const wrenlight::platform::ProgramFiles files =
      wrenlight::platform::ProgramFiles::forRunningProgram(WRENLIGHT_BUILD_DIR);
  if (files.runsFromBuildTree()) {
    return WRENLIGHT_SOURCE_DATA_DIR;
  }
  return files.installed(WRENLIGHT_DATA_FROM_BIN_DIR);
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
