#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "platform/Windows.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Alerts as GTK message dialogs and file panels as GtkFileChooserNative.
//
// An alert's first button is its default and answers kFirstButtonResponse, the next one
// more; the default button sits at the right end, as GNOME places it. Escape (or the
// window manager's close) answers like the last button when there are several, the
// Cancel-like place, and like the only button otherwise. Alerts skip the taskbar; one on its
// own is modal to every window of the program and stays above them all, a sheet is modal to
// and kept over its window. None of them waits: each answers through its completion on the
// main loop, so that no loop of its own runs inside the caller.
//
// File panels only offer JSON documents when asked to; a saved name without an extension
// gets ".json", asking first when that file exists. Panels are modeless and report on the
// main loop. Anything still open when this object goes is closed without a report.
class DesktopDialogs : public platform::Dialogs {
 public:
  DesktopDialogs();
  ~DesktopDialogs() override;
  DesktopDialogs(const DesktopDialogs&) = delete;
  DesktopDialogs& operator=(const DesktopDialogs&) = delete;

  void beginAlert(const platform::Alert& alert,
                  std::function<void(int response)> completion) override;
  void beginSheet(const platform::Alert& alert, platform::Window& parent,
                  std::function<void(int response)> completion) override;
  void beginSheetOverView(const platform::Alert& alert, platform::View& view,
                          std::function<void(int response)> completion) override;
  void runOpenPanel(const platform::FilePanel& panel,
                    std::function<void(std::optional<std::string> path)> completion) override;
  void runSavePanel(const platform::FilePanel& panel,
                    std::function<void(std::optional<std::string> path)> completion) override;

 private:
  struct Session;

  // How an alert is shown besides its parent.
  struct Presentation {
    // Escape and the window's close button answer kDismissedResponse, not the last button.
    bool answersDismissal = false;
    // Kept above other windows, the program's floating ones too.
    bool keptAbove = false;
  };

  static void onSheetResponse(GtkDialog* dialog, gint response, gpointer session);
  void beginSheetFor(const platform::Alert& alert, GtkWindow* parent, Presentation presentation,
                     std::function<void(int response)> completion);
  // Keeps `session` and shows its dialog, whose answer goes to `onResponse`.
  void presentDialog(std::unique_ptr<Session> session,
                     void (*onResponse)(GtkDialog* dialog, gint response, gpointer session));
  static void onPanelResponse(GtkNativeDialog* dialog, gint response, gpointer session);
  void runPanel(const platform::FilePanel& panel, bool save,
                std::function<void(std::optional<std::string> path)> completion);
  // Asks before the file at `path`, which the user did not choose by its full name, gets
  // replaced; `completion` gets the path once the user agrees, and the panel opens again
  // when not.
  void confirmReplacing(std::string path, const platform::FilePanel& panel,
                        std::function<void(std::optional<std::string> path)> completion);
  static void onReplaceResponse(GtkDialog* dialog, gint response, gpointer session);
  void endSession(Session* session);

  std::list<std::unique_ptr<Session>> sessions_;
};

}  // namespace wrenlight::gtk
