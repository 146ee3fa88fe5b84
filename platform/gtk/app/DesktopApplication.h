#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/Application.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/app/EventFilter.h"
#include "platform/gtk/app/KeyEquivalents.h"

namespace wrenlight::gtk {

// The process as a GTK application: the GTK main loop, idle tasks and timeouts on the
// GLib main context, and the main menu's key equivalents, which work in every window of
// the program (the popover, dialogs and GTK's own file chooser included) because they are
// looked at before GTK hands the key press to a window. Entries that run an action take
// their keys there; the editing commands let the focused widget have the key first and are
// sent to it only when nothing in its window took the key. GTK must be initialised
// (gtk_init) before this is made.
class DesktopApplication : public platform::Application {
 public:
  DesktopApplication();
  ~DesktopApplication() override;
  DesktopApplication(const DesktopApplication&) = delete;
  DesktopApplication& operator=(const DesktopApplication&) = delete;

  int run(std::function<void()> didFinishLaunching) override;
  void terminate() override;
  // The windows follow the program's rules by themselves (the popover and dialogs skip the
  // taskbar, nothing opens at start), so this only records the mode.
  void setAccessoryMode() override { accessory_ = true; }
  bool isAccessory() const { return accessory_; }
  // Presents the window the program has just brought forward, if it is still shown; no other.
  void activate() override;
  void setMainMenu(const platform::Menu& menu) override;
  void postToMainQueue(std::function<void()> task) override;
  std::unique_ptr<platform::Timer> scheduleTimer(double seconds,
                                                 std::function<void()> task) override;
  platform::Point pointerLocation() const override;
  platform::Rect workArea() const override;
  // What /proc/self/exe leads to.
  std::filesystem::path executablePath() const override;
  std::filesystem::path userConfigFolder() const override;

 private:
  struct PostedTask;

  static gboolean runPostedTask(gpointer task);
  static void freePostedTask(gpointer task);
  bool filterEvent(GdkEvent* event);
  bool handleKeyEquivalent(const GdkEventKey& event);
  void watchForUnhandledKeys(GtkWindow* window);
  static gboolean onUnhandledKey(GtkWidget* window, GdkEventKey* event, gpointer self);

  KeyEquivalents keyEquivalents_;
  EventFilter filter_;
  // The windows an editing key has come to, each with its handler for the keys nothing in it
  // took.
  std::unordered_map<GtkWindow*, SignalConnection> unhandledKeys_;
  // The tasks posted and not yet run, each with its source; removing a source frees its task.
  std::unordered_map<PostedTask*, SourceId> postedTasks_;
  SourceId launchSource_;
  std::function<void()> didFinishLaunching_;
  bool accessory_ = false;
  bool terminated_ = false;
};

}  // namespace wrenlight::gtk
