#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "model/LogSink.h"
#include "platform/Application.h"
#include "platform/FileWatch.h"
#include "platform/Graphics.h"
#include "platform/Notifications.h"
#include "platform/StatusBar.h"
#include "platform/Views.h"
#include "platform/Web.h"
#include "platform/Windows.h"

namespace wrenlight::platform {

// Everything the program asks of the desktop and the web engine, in one place. The GTK
// backend is what users run; tests use a headless fake.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual Application& application() = 0;
  virtual Defaults& defaults() = 0;
  virtual Workspace& workspace() = 0;
  virtual LogSink& log() = 0;
  virtual StatusBar& statusBar() = 0;
  virtual Images& images() = 0;
  virtual Widgets& widgets() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual WebEngine& webEngine() = 0;
  virtual HttpClient& http() = 0;
  virtual Notifications& notifications() = 0;

  virtual std::shared_ptr<Popover> makePopover() = 0;
  // A window whose content area starts at `contentRect` (screen coordinates).
  virtual std::shared_ptr<Window> makeWindow(Rect contentRect, WindowStyle style) = 0;
  // Watches `file` (see FileWatch) until the returned watch is destroyed; `changed` runs on
  // the main loop after each change.
  virtual std::unique_ptr<FileWatch> watchFile(const std::filesystem::path& file,
                                               std::function<void()> changed) = 0;
};

}  // namespace wrenlight::platform
