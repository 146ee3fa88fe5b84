#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "model/FileSystem.h"
#include "platform/Platform.h"
#include "platform/gtk/app/DesktopApplication.h"
#include "platform/gtk/services/DesktopDefaults.h"
#include "platform/gtk/services/DesktopImages.h"
#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/services/DesktopNotifier.h"
#include "platform/gtk/services/DesktopWorkspace.h"
#include "platform/gtk/tray/DesktopStatusBar.h"
#include "platform/gtk/web/DesktopHttpClient.h"
#include "platform/gtk/web/LazyWebEngine.h"
#include "platform/gtk/widgets/DesktopWidgets.h"
#include "platform/gtk/windows/DesktopDialogs.h"

namespace wrenlight::gtk {

// Where the desktop backend keeps and finds things.
struct DesktopPlatformFolders {
  // The program's own files (its icons), installed or in the source tree.
  std::filesystem::path programData;
  // The user's: data ($XDG_DATA_HOME/Wrenlight), caches ($XDG_CACHE_HOME/Wrenlight) and
  // settings ($XDG_CONFIG_HOME/Wrenlight).
  std::filesystem::path userData;
  std::filesystem::path userCache;
  std::filesystem::path userConfig;

  // The XDG folders of this user, and the program's data folder.
  static DesktopPlatformFolders forCurrentUser(std::filesystem::path programData);
};

// The platform users run: GTK 3 and WebKitGTK (loaded with the first page) on an X11 desktop
// with a tray. GTK must be
// initialised first.
class DesktopPlatform : public platform::Platform {
 public:
  explicit DesktopPlatform(const DesktopPlatformFolders& folders);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  platform::Application& application() override { return application_; }
  platform::Defaults& defaults() override { return defaults_; }
  platform::Workspace& workspace() override { return workspace_; }
  LogSink& log() override { return log_; }
  platform::StatusBar& statusBar() override { return statusBar_; }
  platform::Images& images() override { return images_; }
  platform::Widgets& widgets() override { return widgets_; }
  platform::Dialogs& dialogs() override { return dialogs_; }
  platform::WebEngine& webEngine() override { return webEngine_; }
  platform::HttpClient& http() override { return http_; }
  platform::Notifications& notifications() override { return notifier_; }

  std::shared_ptr<platform::Popover> makePopover() override;
  std::shared_ptr<platform::Window> makeWindow(platform::Rect contentRect,
                                               platform::WindowStyle style) override;
  std::unique_ptr<platform::FileWatch> watchFile(const std::filesystem::path& file,
                                                 std::function<void()> changed) override;

 private:
  DesktopApplication application_;
  // What the settings file is written through; declared before defaults_, which keeps it.
  PosixFileSystem fileSystem_;
  DesktopDefaults defaults_;
  DesktopWorkspace workspace_;
  DesktopLogSink log_;
  // The web module's downloads keep a notifier of their own: it lives on the other side of
  // the module boundary, and a notifier holds nothing worth sharing.
  DesktopNotifier notifier_{log_};
  DesktopImages images_;
  DesktopStatusBar statusBar_;
  DesktopWidgets widgets_;
  DesktopDialogs dialogs_;
  LazyWebEngine webEngine_;
  DesktopHttpClient http_;
};

}  // namespace wrenlight::gtk
