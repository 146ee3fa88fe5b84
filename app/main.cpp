#include <gtk/gtk.h>
#include <libintl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "model/BookmarkFactory.h"
#include "model/FileSystem.h"
#include "model/Translation.h"
#include "platform/ProgramFiles.h"
#include "platform/gtk/DesktopPlatform.h"
#include "platform/gtk/app/RunningCopy.h"
#include "platform/gtk/services/DesktopLogSink.h"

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

// The folder holding the translations ("<language>/LC_MESSAGES/wrenlight.mo"): the installed
// one beside an installed program, the build tree's for one run from there.
std::filesystem::path programLocaleFolder() {
  const wrenlight::platform::ProgramFiles files =
      wrenlight::platform::ProgramFiles::forRunningProgram(WRENLIGHT_BUILD_DIR);
  if (files.runsFromBuildTree()) {
    return WRENLIGHT_BUILD_LOCALE_DIR;
  }
  return files.installed(WRENLIGHT_LOCALE_FROM_BIN_DIR);
}

}  // namespace

int main(int argc, char** argv) {
  using wrenlight::CommandLine;
  g_set_prgname("wrenlight");
  g_set_application_name("Wrenlight");
  // Before any text is shown, the usage included; GTK sets the locale from the environment as
  // it takes its options.
  bindtextdomain(wrenlight::kTextDomain, programLocaleFolder().c_str());
  bind_textdomain_codeset(wrenlight::kTextDomain, "UTF-8");
  // Placing a window below a tray icon needs X11; on Wayland this runs through XWayland.
  gdk_set_allowed_backends("x11");
  // GTK takes its own options (--display and the like) out first, without opening the display,
  // so that --help and --version work without a desktop.
  gtk_parse_args(&argc, &argv);

  const CommandLine commandLine =
      CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
  switch (commandLine.request) {
    case CommandLine::Request::Help:
      std::fputs(wrenlight::tr(CommandLine::usage()).c_str(), stdout);
      return 0;
    case CommandLine::Request::Version:
      std::fputs(CommandLine::versionLine().c_str(), stdout);
      return 0;
    case CommandLine::Request::Misuse:
      std::fprintf(stderr, "wrenlight: %s\n\n%s", commandLine.error.c_str(),
                   wrenlight::tr(CommandLine::usage()).c_str());
      return CommandLine::kMisuseExitStatus;
    case CommandLine::Request::Run:
      break;
  }

  // Before anything of the user's is read or a tray item made: a second start only hands its
  // command line to the copy that runs and ends, leaving everything to that one.
  wrenlight::gtk::RunningCopy runningCopy(WRENLIGHT_APP_ID);
  if (!runningCopy.claim()) {
    return runningCopy.handOver(argc, argv);
  }
  gtk_init(&argc, &argv);

  wrenlight::gtk::DesktopPlatform platform(
      wrenlight::gtk::DesktopPlatformFolders::forCurrentUser(programDataFolder()));
  wrenlight::PosixFileSystem fileSystem;
  wrenlight::SystemBookmarkFactory factory;
  const std::filesystem::path dataFolder =
      std::filesystem::path(g_get_user_data_dir()) / "Wrenlight";
  wrenlight::AppDelegate delegate(platform, dataFolder, fileSystem, factory);
  runningCopy.setCommandLineHandler([&delegate](const std::vector<std::string>& arguments) {
    // The start that handed it over has read it already; but one of another version of the
    // program may ask for what this one does not know.
    const CommandLine handedOver = CommandLine::parse(arguments);
    if (handedOver.request != CommandLine::Request::Run) {
      std::string line = "Ignored a later start's command line:";
      for (const std::string& argument : arguments) {
        line += " " + argument;
      }
      wrenlight::gtk::logDebug(line);
      return CommandLine::kMisuseExitStatus;
    }
    delegate.performCommandLineActions(handedOver.actions);
    return 0;
  });
  delegate.performCommandLineActions(commandLine.actions);
  const int status =
      platform.application().run([&delegate] { delegate.applicationDidFinishLaunching(); });
  runningCopy.setCommandLineHandler(nullptr);
  return status;
}
