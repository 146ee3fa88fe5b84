#pragma once

#include <gtk/gtk.h>

#include "platform/Menu.h"

namespace wrenlight::gtk {

// What one of the program's widgets adds to GTK's (or WebKit's) own editing: the commands of
// the main menu's editing keys that the widget leaves alone by itself, undo and redo above
// all. The program sends one only when nothing in the window took the key (see
// DesktopApplication), so a command never runs twice. The target is found from the widget
// alone, through the widget's object data, in the program and in the web module alike.
class EditTarget {
 public:
  virtual ~EditTarget() = default;

  // True when the command has been carried out (or refused with the bell) here.
  virtual bool performEditCommand(platform::EditCommand command) = 0;
  // True while the widget takes every key and would never hand back one it did not use, so
  // that a window must act on such a key before the widget has it (a web view with no page
  // yet: no web process to ask, and WebKit drops the key).
  virtual bool dropsUnusedKeys() const { return false; }

  static EditTarget* of(GtkWidget* widget) {
    return widget ? static_cast<EditTarget*>(g_object_get_data(G_OBJECT(widget), kDataKey))
                  : nullptr;
  }

 protected:
  EditTarget() = default;
  EditTarget(const EditTarget&) = delete;
  EditTarget& operator=(const EditTarget&) = delete;

  void attachTo(GtkWidget* widget) { g_object_set_data(G_OBJECT(widget), kDataKey, this); }
  void detachFrom(GtkWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), kDataKey) == this) {
      g_object_set_data(G_OBJECT(widget), kDataKey, nullptr);
    }
  }

 private:
  static constexpr char kDataKey[] = "wrenlight-edit-target";
};

}  // namespace wrenlight::gtk
