#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "platform/gtk/app/DesktopApplication.h"
#include "platform/gtk/services/GioWorkspace.h"
#include "platform/gtk/services/GtkImages.h"
#include "platform/gtk/services/JournalLogSink.h"
#include "platform/gtk/services/KeyFileDefaults.h"
#include "platform/gtk/statusbar/GtkStatusBar.h"
#include "platform/gtk/web/GtkWebEngine.h"
#include "platform/gtk/web/SoupHttpClient.h"
#include "platform/gtk/widgets/GtkWidgets.h"
#include "platform/gtk/windows/GtkDialogs.h"

namespace wrenlight::gtk {

// Where the desktop backend keeps and finds things.
struct GtkPlatformFolders {
  // The program's own files (its icons), installed or in the source tree.
  std::filesystem::path programData;
  // The user's: data ($XDG_DATA_HOME/Wrenlight), caches ($XDG_CACHE_HOME/Wrenlight) and
  // settings ($XDG_CONFIG_HOME/Wrenlight).
  std::filesystem::path userData;
  std::filesystem::path userCache;
  std::filesystem::path userConfig;

  // The XDG folders of this user, and the program's data folder.
  static GtkPlatformFolders forCurrentUser(std::filesystem::path programData);
};

// The platform users run: GTK 3 and WebKitGTK on an X11 desktop with a tray. GTK must be
// initialised first.
class GtkPlatform : public platform::Platform {
 public:
  explicit GtkPlatform(const GtkPlatformFolders& folders);
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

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

  std::shared_ptr<platform::Popover> makePopover() override;
  std::shared_ptr<platform::Window> makeWindow(platform::Rect contentRect,
                                               platform::WindowStyle style) override;

 private:
  DesktopApplication application_;
  KeyFileDefaults defaults_;
  GioWorkspace workspace_;
  JournalLogSink log_;
  GtkImages images_;
  GtkStatusBar statusBar_;
  GtkWidgets widgets_;
  GtkDialogs dialogs_;
  GtkWebEngine webEngine_;
  SoupHttpClient http_;
};

}  // namespace wrenlight::gtk
