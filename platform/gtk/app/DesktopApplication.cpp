#include "platform/gtk/app/DesktopApplication.h"

#include <utility>

#include "platform/gtk/Pointer.h"
#include "platform/gtk/app/EditCommands.h"
#include "platform/gtk/app/MainLoopTimer.h"
#include "platform/gtk/windows/Presenting.h"

namespace wrenlight::gtk {
namespace {

// The GTK window an event arrived at, if any.
GtkWindow* windowOfEvent(GdkWindow* window) {
  if (!window) {
    return nullptr;
  }
  gpointer data = nullptr;
  gdk_window_get_user_data(gdk_window_get_toplevel(window), &data);
  return data && GTK_IS_WINDOW(data) ? GTK_WINDOW(data) : nullptr;
}

}  // namespace

struct DesktopApplication::PostedTask {
  DesktopApplication* application;
  std::function<void()> task;
};

DesktopApplication::DesktopApplication()
    : filter_([this](GdkEvent* event) { return filterEvent(event); }) {}

DesktopApplication::~DesktopApplication() {
  // Removing a source frees its task, whose captures may post another as they go: each round
  // takes the tasks out of the member before removing them.
  while (!postedTasks_.empty()) {
    std::exchange(postedTasks_, {}).clear();
  }
  unhandledKeys_.clear();
}

int DesktopApplication::run(std::function<void()> didFinishLaunching) {
  if (terminated_) {
    return 0;
  }
  didFinishLaunching_ = std::move(didFinishLaunching);
  launchSource_.startIdle(
      [](gpointer self) -> gboolean {
        auto* application = static_cast<DesktopApplication*>(self);
        application->launchSource_.forget();
        auto task = std::move(application->didFinishLaunching_);
        if (task) {
          task();
        }
        return G_SOURCE_REMOVE;
      },
      this, G_PRIORITY_DEFAULT);
  gtk_main();
  return 0;
}

void DesktopApplication::terminate() {
  terminated_ = true;
  if (gtk_main_level() > 0) {
    gtk_main_quit();
  }
}

void DesktopApplication::activate() {
  // Only the window the program is bringing forward comes forward. The commands that open a
  // window present it right before or right after this; raising any other window of the
  // program as well (the one used last, say) would un-minimise a detached window the user put
  // away and pull the bookmarks manager up from under other programs' windows.
  GtkWindow* window = pendingKeyWindow();
  if (!window || !gtk_widget_get_visible(GTK_WIDGET(window))) {
    // A command chosen again while its modal dialog waits for an answer opens nothing new:
    // the dialog is the window it brings forward.
    window = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* link = windows; link && !window; link = link->next) {
      auto* candidate = GTK_WINDOW(link->data);
      if (gtk_window_get_modal(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate))) {
        window = candidate;
      }
    }
    g_list_free(windows);
  }
  if (window) {
    presentWindow(window);
  }
}

void DesktopApplication::setMainMenu(const platform::Menu& menu) {
  keyEquivalents_.setMenu(menu);
}

void DesktopApplication::postToMainQueue(std::function<void()> task) {
  auto* posted = new PostedTask{this, std::move(task)};
  // Default priority, like other events: the task is not held up by redrawing.
  postedTasks_[posted].startIdle(runPostedTask, posted, G_PRIORITY_DEFAULT, freePostedTask);
}

gboolean DesktopApplication::runPostedTask(gpointer data) {
  auto* posted = static_cast<PostedTask*>(data);
  auto& postedTasks = posted->application->postedTasks_;
  const auto entry = postedTasks.find(posted);
  entry->second.forget();
  postedTasks.erase(entry);
  auto task = std::move(posted->task);
  if (task) {
    task();
  }
  return G_SOURCE_REMOVE;
}

void DesktopApplication::freePostedTask(gpointer data) {
  delete static_cast<PostedTask*>(data);
}

std::unique_ptr<platform::Timer> DesktopApplication::scheduleTimer(double seconds,
                                                                   std::function<void()> task) {
  return std::make_unique<MainLoopTimer>(seconds, std::move(task));
}

std::filesystem::path DesktopApplication::executablePath() const {
  // The kernel's own answer: argv[0] may be a bare name found on the PATH, or relative to a
  // folder the program has left.
  g_autofree gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  if (!target || !g_path_is_absolute(target)) {
    return {};
  }
  return target;
}

std::filesystem::path DesktopApplication::userConfigFolder() const {
  return g_get_user_config_dir();
}

platform::Point DesktopApplication::pointerLocation() const {
  return pointerPosition();
}

platform::Rect DesktopApplication::workArea() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return {};
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (!monitor) {
    return {};
  }
  // The window manager's work area: the monitor less the panels that reserve room on it.
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {{static_cast<double>(area.x), static_cast<double>(area.y)},
          {static_cast<double>(area.width), static_cast<double>(area.height)}};
}

bool DesktopApplication::filterEvent(GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
      return handleKeyEquivalent(event->key);
    case GDK_FOCUS_CHANGE:
      if (event->focus_change.in) {
        GtkWindow* window = windowOfEvent(event->focus_change.window);
        if (window && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL) {
          forgetPendingKeyWindow();
        }
      }
      return false;
    default:
      return false;
  }
}

bool DesktopApplication::handleKeyEquivalent(const GdkEventKey& event) {
  const platform::MenuItem* match = keyEquivalents_.match(event);
  if (!match) {
    return false;
  }
  GtkWindow* window = windowOfEvent(event.window);
  // While a dialog waits for its answer (or a menu is open), GTK lets no other window have
  // input, and gives the key to the dialog (or menu) instead; nor does the main menu.
  GtkWidget* grab = gtk_grab_get_current();
  const bool blocked = grab && gtk_widget_get_toplevel(grab) != GTK_WIDGET(window);
  if (match->command) {
    // An editing key goes its usual way: whatever has the focus gets it first (a text field,
    // a page and its scripts), and the program adds its part only where nothing took it.
    GtkWidget* receiver = blocked ? gtk_widget_get_toplevel(grab) : GTK_WIDGET(window);
    if (receiver && GTK_IS_WINDOW(receiver)) {
      watchForUnhandledKeys(GTK_WINDOW(receiver));
    }
    return false;
  }
  if (blocked || !match->action) {
    return false;
  }
  // A dialog's keys are its own; the menu's actions wait until it has been answered.
  if (window && gtk_window_get_modal(window)) {
    return false;
  }
  // A copy: the action may set a new menu, which replaces the entry.
  const platform::MenuItem item = *match;
  item.action();
  return true;
}

void DesktopApplication::watchForUnhandledKeys(GtkWindow* window) {
  // Connections of windows that have gone are empty; their places may be taken by new ones.
  std::erase_if(unhandledKeys_, [](const auto& entry) { return !entry.second; });
  if (unhandledKeys_.contains(window)) {
    return;
  }
  // After GTK's own handler, which has run the window's accelerators, the focus widget and
  // its parents, and the window's bindings: so this runs only when none of them took the
  // key. It stays, since a web view answers a key press later: WebKit hands a key its page
  // did not use to the window once more.
  unhandledKeys_.emplace(
      window, SignalConnection(window, g_signal_connect_after(window, "key-press-event",
                                                              G_CALLBACK(onUnhandledKey), this)));
}

gboolean DesktopApplication::onUnhandledKey(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  auto* application = static_cast<DesktopApplication*>(self);
  const platform::MenuItem* match = application->keyEquivalents_.match(*event);
  if (!match || !match->command) {
    return FALSE;
  }
  return sendEditCommand(gtk_window_get_focus(GTK_WINDOW(widget)), *match->command);
}

}  // namespace wrenlight::gtk
