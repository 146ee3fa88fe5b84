/*
 * Shows alerts, file panels and the question before a file is replaced without blocking: the
 * caller gets its answer through a completion. What is open is held as a Session in sessions_, and
 * the signal handlers get a raw pointer to it. Alerts go through beginSheetFor and presentDialog
 * to onSheetResponse. Panels go through runPanel to onPanelResponse, which may pass the completion
 * on to confirmReplacing, and a refused replacement leads back to runPanel. The handlers take what
 * they need out of the session, end it and call the completion last, so nothing touches the
 * session after that.
 */
#include "platform/gtk/windows/DesktopDialogs.h"

#include <cstring>
#include <vector>

#include "model/Translation.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "platform/gtk/windows/DesktopWindow.h"
#include "platform/gtk/windows/Presenting.h"

namespace wrenlight::gtk {

// One open dialog or panel with what its answer needs. Either dialog or chooser is set, not both.
// Signal handlers hold its address, so it lives on the heap and stays put until endSession frees
// it.
struct DesktopDialogs::Session {
  DesktopDialogs* owner = nullptr;
  // An alert, with its accessory view, which outlives the dialog; or the question whether a
  // file may be replaced.
  GObjectPtr<GtkWidget> dialog;
  // Keeps the view alive while its widget sits in the dialog.
  std::shared_ptr<platform::View> accessory;
  // Counts the OK button that an alert without buttons is given.
  std::size_t buttonCount = 0;
  // Escape and the window's close button answer kDismissedResponse, not the last button.
  bool answersDismissal = false;
  std::function<void(int)> alertCompletion;
  // A file panel, or the question after one.
  GObjectPtr<GtkFileChooserNative> chooser;
  // A copy, as the panel may have to be shown again after the caller's own is gone.
  platform::FilePanel panel;
  bool save = false;
  std::function<void(std::optional<std::string>)> panelCompletion;
  // The file the question is about.
  std::string replacing;
  // Disconnected before the dialog is destroyed, so that no late response reaches a session on its
  // way out.
  SignalConnection response;
};

namespace {

// Button titles are mnemonics to GTK; the program's titles are plain text.
std::string escapeMnemonic(const std::string& title) {
  // A doubled underscore shows as one: "my_file" becomes "my__file".
  std::string result;
  for (char c : title) {
    result += c;
    if (c == '_') {
      result += '_';
    }
  }
  return result;
}

std::vector<std::string> buttonTitles(const platform::Alert& alert) {
  // An alert always has a way out.
  return alert.buttons.empty() ? std::vector<std::string>{tr("OK")} : alert.buttons;
}

// Return in a field of a dialog presses its default button, as in every desktop dialog.
void letEntriesActivateDefault(GtkWidget* widget) {
  if (GTK_IS_ENTRY(widget)) {
    gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
  }
  if (GTK_IS_CONTAINER(widget)) {
    // The returned list is ours to free; the widgets in it are not. Going down through each
    // container finds entries at any depth.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* link = children; link; link = link->next) {
      letEntriesActivateDefault(GTK_WIDGET(link->data));
    }
    g_list_free(children);
  }
}

// The dialog of an alert; the caller owns it. The accessory view's widget is packed into
// the message area, to be taken out again before the dialog goes.
GtkWidget* newAlertDialog(const platform::Alert& alert, GtkWindow* parent) {
  // A critical alert warns whatever its buttons; otherwise a choice makes it a question and a
  // single button plain information.
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (alert.style == platform::AlertStyle::Critical) {
    type = GTK_MESSAGE_WARNING;
  } else if (alert.buttons.size() > 1) {
    type = GTK_MESSAGE_QUESTION;
  }
  // GTK can tie the dialog's life to a parent only when there is one.
  const auto flags =
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | (parent ? GTK_DIALOG_DESTROY_WITH_PARENT : 0));
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, flags, type, GTK_BUTTONS_NONE, "%s", alert.message.c_str());
  if (!alert.informativeText.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             alert.informativeText.c_str());
  }
  const std::vector<std::string> titles = buttonTitles(alert);
  // Added from the last, so that the first (the default) ends up at the right.
  for (std::size_t index = titles.size(); index-- > 0;) {
    // The response follows the title's index, not the order of adding: of three titles the last is
    // added first and answers kFirstButtonResponse + 2. The caller can therefore read the answer
    // as an index into its own list.
    gtk_dialog_add_button(GTK_DIALOG(dialog), escapeMnemonic(titles[index]).c_str(),
                          platform::kFirstButtonResponse + static_cast<int>(index));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), platform::kFirstButtonResponse);
  if (GtkWidget* button =
          gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), platform::kFirstButtonResponse)) {
    // The default button stands out, in red when it confirms something that cannot be
    // taken back (a critical alert with a choice).
    if (titles.size() > 1) {
      // A lone button gets no emphasis, as there is nothing to tell it apart from.
      gtk_style_context_add_class(gtk_widget_get_style_context(button),
                                  alert.style == platform::AlertStyle::Critical
                                      ? GTK_STYLE_CLASS_DESTRUCTIVE_ACTION
                                      : GTK_STYLE_CLASS_SUGGESTED_ACTION);
    }
    // Only a first choice: initialFocus below may move the focus on.
    gtk_widget_grab_focus(button);
  }
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_position(window, parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  if (alert.accessoryView) {
    if (GtkWidget* accessory = DesktopView::widgetOf(*alert.accessoryView)) {
      // The widget may still sit in another container, and GTK packs only a widget without a
      // parent.
      DesktopView::detach(accessory);
      GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
      gtk_box_pack_start(GTK_BOX(area), accessory, FALSE, FALSE, 0);
      letEntriesActivateDefault(accessory);
    }
  }
  // Comes after the accessory is packed, as the field to focus is usually inside it and has to be
  // in the window by then.
  if (alert.initialFocus) {
    if (GtkWidget* focus = DesktopView::widgetOf(*alert.initialFocus)) {
      gtk_widget_grab_focus(focus);
    }
  }
  return dialog;
}

// Takes the accessory view out and destroys the dialog.
void destroyAlertDialog(GtkWidget* dialog, const std::shared_ptr<platform::View>& accessory) {
  // Destroying a container destroys its children too, so the accessory's widget has to leave first
  // for its view to remain usable.
  if (accessory) {
    if (GtkWidget* widget = DesktopView::widgetOf(*accessory)) {
      DesktopView::detach(widget);
    }
  }
  gtk_widget_destroy(dialog);
}

// Maps whatever GTK reports to one of the buttons. With three buttons, the first three responses
// pass unchanged and a close (a negative response) gives kFirstButtonResponse + 2; with one button
// a close gives that button.
int alertResponse(gint response, std::size_t buttonCount) {
  const int count = static_cast<int>(buttonCount);
  if (response >= platform::kFirstButtonResponse &&
      response < platform::kFirstButtonResponse + count) {
    return response;
  }
  // Escape or the window manager's close: the Cancel-like last button of several.
  return platform::kFirstButtonResponse + (count > 1 ? count - 1 : 0);
}

std::string fileName(const std::string& path) {
  // GLib returns a new string, which is copied and then freed.
  gchar* name = g_path_get_basename(path.c_str());
  std::string result = name;
  g_free(name);
  return result;
}

// The dot needs something on both sides: "a.json" and "notes.txt" have an extension, while ".json"
// and "notes." do not.
bool hasExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// The question whether the file at `path` may be replaced; the caller owns it.
GtkWidget* newReplaceDialog(const std::string& path) {
  // Only the folder's own name is shown: for "/data/docs/a.json" the folder is "/data/docs" and
  // the name "docs".
  gchar* folder = g_path_get_dirname(path.c_str());
  gchar* folderName = g_path_get_basename(folder);
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
      formatText(tr("A file named “%s” already exists. Do you want to replace it?"),
                 {fileName(path)})
          .c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      formatText(tr("The file already exists in “%s”. Replacing it will overwrite its contents."),
                 {folderName})
          .c_str());
  g_free(folderName);
  g_free(folder);
  // The underscores in these titles are meant as mnemonics, so they do not go through
  // escapeMnemonic.
  gtk_dialog_add_button(GTK_DIALOG(dialog), tr("_Cancel").c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), tr("_Replace").c_str(), GTK_RESPONSE_ACCEPT);
  // Return must not overwrite a file by accident, so Cancel is the default.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  return dialog;
}

}  // namespace

DesktopDialogs::DesktopDialogs() = default;

// Closes whatever is still open. The completions are dropped without being called.
DesktopDialogs::~DesktopDialogs() {
  for (const auto& session : sessions_) {
    session->response.disconnect();
    if (session->dialog) {
      destroyAlertDialog(session->dialog.get(), session->accessory);
    }
    if (session->chooser) {
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(session->chooser.get()));
    }
  }
}

void DesktopDialogs::beginAlert(const platform::Alert& alert,
                                std::function<void(int response)> completion) {
  // Over everything, as nothing else of the program may be used until it is answered.
  beginSheetFor(alert, nullptr, {.keptAbove = true}, std::move(completion));
}

void DesktopDialogs::beginSheet(const platform::Alert& alert, platform::Window& parent,
                                std::function<void(int response)> completion) {
  // With the default presentation, closing the sheet answers its last button and the sheet is not
  // kept above other windows.
  beginSheetFor(alert, DesktopWindow::gtkWindowOf(parent), {}, std::move(completion));
}

void DesktopDialogs::beginSheetOverView(const platform::Alert& alert, platform::View& view,
                                        std::function<void(int response)> completion) {
  GtkWindow* parent = nullptr;
  if (GtkWidget* widget = DesktopView::widgetOf(view)) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // For a widget that is in no window, GTK returns its topmost ancestor, which need not be a
    // window. The alert then has no parent and is centred on the screen.
    if (gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) {
      parent = GTK_WINDOW(top);
    }
  }
  // The popover and a detached window may be kept above other windows: the question stays
  // above them.
  beginSheetFor(alert, parent, {.answersDismissal = true, .keptAbove = parent != nullptr},
                std::move(completion));
}

void DesktopDialogs::beginSheetFor(const platform::Alert& alert, GtkWindow* parentWindow,
                                   Presentation presentation,
                                   std::function<void(int response)> completion) {
  // The common path of the three kinds of alert. The alert is read before this returns; what the
  // answer needs later is copied into the session, so the caller's alert need not outlive the
  // call.
  auto session = std::make_unique<Session>();
  session->owner = this;
  // GTK owns a new toplevel window itself, so the session takes a reference of its own. The
  // pointer thus stays valid even if the dialog is destroyed along with its parent.
  session->dialog = GObjectPtr<GtkWidget>::retain(newAlertDialog(alert, parentWindow));
  session->accessory = alert.accessoryView;
  // Counted from the titles actually shown: an alert without buttons counts 1 here, not 0.
  session->buttonCount = buttonTitles(alert).size();
  session->answersDismissal = presentation.answersDismissal;
  session->alertCompletion = std::move(completion);
  if (presentation.keptAbove) {
    gtk_window_set_keep_above(GTK_WINDOW(session->dialog.get()), TRUE);
  }
  presentDialog(std::move(session), onSheetResponse);
}

void DesktopDialogs::presentDialog(std::unique_ptr<Session> session,
                                   void (*onResponse)(GtkDialog*, gint, gpointer)) {
  // Fetched before the session is moved into the list, which leaves the local pointer empty.
  GtkWidget* dialog = session->dialog.get();
  session->response = SignalConnection(
      dialog, g_signal_connect(dialog, "response", G_CALLBACK(onResponse), session.get()));
  // The session is listed before the dialog appears, so a response finds it there to be removed.
  sessions_.push_back(std::move(session));
  presentWindow(GTK_WINDOW(dialog));
}

void DesktopDialogs::onSheetResponse(GtkDialog*, gint response, gpointer data) {
  auto* session = static_cast<Session*>(data);
  // With two buttons, kFirstButtonResponse and the one after it are answers; anything else came
  // from Escape or from closing the window.
  const bool dismissed =
      response < platform::kFirstButtonResponse ||
      response >= platform::kFirstButtonResponse + static_cast<int>(session->buttonCount);
  const int answer = dismissed && session->answersDismissal
                         ? platform::kDismissedResponse
                         : alertResponse(response, session->buttonCount);
  // Taken out first because endSession frees the session. The completion runs last and may itself
  // begin another alert.
  auto completion = std::move(session->alertCompletion);
  session->owner->endSession(session);
  if (completion) {
    completion(answer);
  }
}

void DesktopDialogs::runOpenPanel(const platform::FilePanel& panel,
                                  std::function<void(std::optional<std::string> path)> completion) {
  runPanel(panel, false, std::move(completion));
}

void DesktopDialogs::runSavePanel(const platform::FilePanel& panel,
                                  std::function<void(std::optional<std::string> path)> completion) {
  runPanel(panel, true, std::move(completion));
}

void DesktopDialogs::runPanel(const platform::FilePanel& panel, bool save,
                              std::function<void(std::optional<std::string> path)> completion) {
  // Each panel gets a fresh session, also when it is shown again after a refused replacement.
  auto session = std::make_unique<Session>();
  session->owner = this;
  session->panel = panel;
  session->save = save;
  session->panelCompletion = std::move(completion);
  // GTK's own button titles, in the desktop's language.
  session->chooser = GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      panel.title.empty() ? nullptr : panel.title.c_str(), nullptr,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(session->chooser.get());
  // A file passes the filter if either rule matches, so a .json file is shown even where its type
  // is not recognised. The chooser takes over the new filter.
  if (panel.jsonOnly) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, tr("JSON documents").c_str());
    gtk_file_filter_add_mime_type(filter, "application/json");
    gtk_file_filter_add_pattern(filter, "*.json");
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // The user's documents rather than wherever the program was started from.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // GLib returns null when no documents folder is configured, and a configured one may not exist;
  // the home folder serves in both cases.
  const char* folder =
      documents && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents : g_get_home_dir();
  gtk_file_chooser_set_current_folder(chooser, folder);
  if (save) {
    // Covers the name as the user typed it; onPanelResponse asks again when it adds an extension.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!panel.proposedName.empty()) {
      // GTK accepts a proposed name only when saving.
      gtk_file_chooser_set_current_name(chooser, panel.proposedName.c_str());
    }
  }
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(session->chooser.get());
  // The rest of the program stays usable while the panel is open.
  gtk_native_dialog_set_modal(dialog, FALSE);
  session->response = SignalConnection(
      dialog, g_signal_connect(dialog, "response", G_CALLBACK(onPanelResponse), session.get()));
  sessions_.push_back(std::move(session));
  gtk_native_dialog_show(dialog);
}

void DesktopDialogs::onPanelResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* session = static_cast<Session*>(data);
  DesktopDialogs* owner = session->owner;
  // Stays empty when the panel is cancelled, and also when the chosen file has no local path. The
  // completion then gets no path.
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      g_free(chosen);
    }
  }
  // Copied, as the session it belongs to is freed a few steps on.
  const platform::FilePanel panel = session->panel;
  const bool save = session->save;
  auto completion = std::move(session->panelCompletion);
  owner->endSession(session);

  // A typed "notes" becomes "notes.json", while "notes.txt" keeps the extension the user chose.
  if (path && save && panel.jsonOnly && !hasExtension(fileName(*path))) {
    // The chooser asked about the name as typed; the file written is another one.
    *path += ".json";
    if (g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
      // The completion moves on with the question and is not called here, so the caller still gets
      // one answer.
      owner->confirmReplacing(std::move(*path), panel, std::move(completion));
      return;
    }
  }
  if (completion) {
    completion(std::move(path));
  }
}

void DesktopDialogs::confirmReplacing(
    std::string path, const platform::FilePanel& panel,
    std::function<void(std::optional<std::string> path)> completion) {
  auto session = std::make_unique<Session>();
  session->owner = this;
  session->dialog = GObjectPtr<GtkWidget>::retain(newReplaceDialog(path));
  // Kept for showing the panel again if the user declines.
  session->panel = panel;
  session->panelCompletion = std::move(completion);
  // Moved only now, after the dialog's text has been made from it.
  session->replacing = std::move(path);
  presentDialog(std::move(session), onReplaceResponse);
}

void DesktopDialogs::onReplaceResponse(GtkDialog*, gint response, gpointer data) {
  auto* session = static_cast<Session*>(data);
  DesktopDialogs* owner = session->owner;
  // This copy and the two moves below have to come before endSession, which frees their source.
  platform::FilePanel again = session->panel;
  std::string path = std::move(session->replacing);
  auto completion = std::move(session->panelCompletion);
  owner->endSession(session);
  // Closing the question counts as declining, like Cancel.
  if (response != GTK_RESPONSE_ACCEPT) {
    // Not replaced: the panel again, with the name the file would have had.
    again.proposedName = fileName(path);
    // For a typed "notes" the panel now proposes "notes.json". That name has its extension
    // already, so the chooser's own overwrite question covers it from here on.
    owner->runPanel(again, true, std::move(completion));
    return;
  }
  if (completion) {
    completion(std::move(path));
  }
}

// Closes the dialog or panel and frees the session; the caller's pointer is invalid afterwards.
void DesktopDialogs::endSession(Session* session) {
  session->response.disconnect();
  if (session->dialog) {
    destroyAlertDialog(session->dialog.get(), session->accessory);
  }
  if (session->chooser) {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(session->chooser.get()));
  }
  // Has to be last, as erasing the entry destroys the session used above. Entries are compared by
  // address, so other open dialogs are left alone.
  sessions_.remove_if([session](const auto& entry) { return entry.get() == session; });
}

}  // namespace wrenlight::gtk
