#include "platform/gtk/app/EditCommands.h"

#include "platform/gtk/widgets/EditTarget.h"

namespace wrenlight::gtk {
namespace {

using Command = platform::EditCommand;

bool sendToEntry(GtkWidget* entry, Command command) {
  switch (command) {
    case Command::Undo:
    case Command::Redo:
      break;
    case Command::Cut:
      g_signal_emit_by_name(entry, "cut-clipboard");
      return true;
    case Command::Copy:
      g_signal_emit_by_name(entry, "copy-clipboard");
      return true;
    case Command::Paste:
      g_signal_emit_by_name(entry, "paste-clipboard");
      return true;
    case Command::SelectAll:
      gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
      return true;
  }
  return false;
}

bool sendToTextView(GtkWidget* view, Command command) {
  switch (command) {
    case Command::Cut:
      g_signal_emit_by_name(view, "cut-clipboard");
      return true;
    case Command::Copy:
      g_signal_emit_by_name(view, "copy-clipboard");
      return true;
    case Command::Paste:
      g_signal_emit_by_name(view, "paste-clipboard");
      return true;
    case Command::SelectAll:
      g_signal_emit_by_name(view, "select-all", TRUE);
      return true;
    case Command::Undo:
    case Command::Redo:
      break;
  }
  return false;
}

bool sendToLabel(GtkWidget* label, Command command) {
  if (!gtk_label_get_selectable(GTK_LABEL(label))) {
    return false;
  }
  if (command == Command::Copy) {
    g_signal_emit_by_name(label, "copy-clipboard");
    return true;
  }
  if (command == Command::SelectAll) {
    gtk_label_select_region(GTK_LABEL(label), 0, -1);
    return true;
  }
  return false;
}

}  // namespace

bool sendEditCommand(GtkWidget* focus, Command command) {
  if (!focus) {
    return false;
  }
  // What the program adds to the widget: the undo history of its text fields, a page's undo.
  EditTarget* target = EditTarget::of(focus);
  if (target && target->performEditCommand(command)) {
    return true;
  }
  // GTK's own key bindings know the rest, but only in the layouts they match: the program's
  // key equivalents also take a letter from its place on the first layout.
  if (GTK_IS_ENTRY(focus)) {
    return sendToEntry(focus, command);
  }
  if (GTK_IS_TEXT_VIEW(focus)) {
    return sendToTextView(focus, command);
  }
  if (GTK_IS_LABEL(focus)) {
    return sendToLabel(focus, command);
  }
  return false;
}

}  // namespace wrenlight::gtk
