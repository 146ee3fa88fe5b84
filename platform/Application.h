#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/Menu.h"

namespace wrenlight::platform {

// A pending one-shot timer; destroying it or `invalidate` cancels it.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
};

// The process as a desktop application.
class Application {
 public:
  virtual ~Application() = default;

  // Runs the main loop; `didFinishLaunching` runs once the loop is up. Returns when the
  // application terminates, with the process's exit status.
  virtual int run(std::function<void()> didFinishLaunching) = 0;
  // Ends the main loop. An alert still open is never answered: it goes with the program, and
  // whatever it was about is left as it was.
  virtual void terminate() = 0;

  // No taskbar entry and no window of its own; windows can still take the keyboard.
  virtual void setAccessoryMode() = 0;
  // Makes the program the one in front for the window it is opening (shown right before or
  // right after this): that window comes ahead of other applications' windows. The program's
  // other windows stay where they are, and minimised ones stay minimised.
  virtual void activate() = 0;
  // The application menu. It is never shown; its key equivalents reach the focused control.
  virtual void setMainMenu(const Menu& menu) = 0;

  // Runs `task` on a later pass of the main loop.
  virtual void postToMainQueue(std::function<void()> task) = 0;
  // Runs `task` once, `seconds` from now, on the main loop.
  virtual std::unique_ptr<Timer> scheduleTimer(double seconds, std::function<void()> task) = 0;

  // The pointer's position on the screen.
  virtual Point pointerLocation() const = 0;
  // The part of the main screen that windows are given: the screen less the panels along its
  // edges.
  virtual Rect workArea() const = 0;

  // The program's own executable file as an absolute path, what the desktop runs to start
  // it again; empty when the system does not say.
  virtual std::filesystem::path executablePath() const = 0;
  // The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), where the desktop
  // keeps, among much else, the programs it starts at login.
  virtual std::filesystem::path userConfigFolder() const = 0;
};

// The per-user preferences store.
class Defaults {
 public:
  virtual ~Defaults() = default;
  virtual std::optional<std::string> string(std::string_view key) const = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view key) = 0;
  // The file the preferences are kept in (watched for other programs' changes); empty when
  // they are kept in none.
  virtual std::filesystem::path location() const = 0;
  // Reads the file again after another program changed it. A file that is gone or cannot be
  // read leaves the preferences as they were.
  virtual void reload() = 0;
};

// The user's other programs.
class Workspace {
 public:
  virtual ~Workspace() = default;
  // Hands a URL to the user's default handler for it (a web address: the default browser).
  virtual void openURL(const std::string& url) = 0;
};

}  // namespace wrenlight::platform
