#include "platform/gtk/widgets/DesktopTextField.h"

#include <algorithm>

#include "platform/Callbacks.h"
#include "platform/gtk/widgets/Layout.h"
#include "platform/gtk/widgets/TextStyle.h"

namespace wrenlight::gtk {

DesktopTextField::DesktopTextField(Kind kind)
    : DesktopView(kind == Kind::Search ? gtk_search_entry_new() : gtk_entry_new()),
      undo_(std::make_unique<EntryUndoStack>(entry())) {
  activate_ = SignalConnection(entry(),
                               g_signal_connect(entry(), "activate", G_CALLBACK(onActivate), this));
  changed_ =
      SignalConnection(entry(), g_signal_connect(entry(), "changed", G_CALLBACK(onChanged), this));
  // "is-focus" is whether the entry is its window's focus widget, which stays so while the
  // window as a whole is in the background; "has-focus" would also change then.
  focusMoved_ = SignalConnection(
      entry(), g_signal_connect(entry(), "notify::is-focus", G_CALLBACK(onFocusMoved), this));
  undo_->setAppliedHandler([this] { userChanged(); });
  // No minimum width of GTK's own (150 pixels): a field in a row shrinks with the row, as
  // far as its border and padding allow. Its natural width stays as it was.
  gtk_entry_set_width_chars(entry(), 0);
}

void DesktopTextField::setFixedSize(std::optional<double> width, std::optional<double> height) {
  DesktopView::setFixedSize(width, height);
  givenWidth_ = width;
  fitPlaceholder();
  GtkStyleContext* context = gtk_widget_get_style_context(widget());
  if (height) {
    gtk_style_context_add_class(context, kFixedHeightStyleClass);
  } else {
    gtk_style_context_remove_class(context, kFixedHeightStyleClass);
  }
}

DesktopTextField::~DesktopTextField() {
  activate_.disconnect();
  changed_.disconnect();
  focusMoved_.disconnect();
}

void DesktopTextField::setText(std::string text) {
  settingText_ = true;
  gtk_entry_set_text(entry(), text.c_str());
  settingText_ = false;
  undo_->reset();
}

std::string DesktopTextField::text() const {
  return gtk_entry_get_text(entry());
}

void DesktopTextField::setPlaceholder(std::string placeholder) {
  gtk_entry_set_placeholder_text(entry(), placeholder.empty() ? nullptr : placeholder.c_str());
  fitPlaceholder();
}

void DesktopTextField::fitPlaceholder() {
  // A width chosen for the English placeholder may be too narrow for a translation of it: the
  // field grows to show its whole placeholder, measured in its own font.
  if (!givenWidth_) {
    return;
  }
  int needed = 0;
  const char* placeholder = gtk_entry_get_placeholder_text(entry());
  if (placeholder && *placeholder) {
    g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(widget(), placeholder);
    pango_layout_get_pixel_size(layout, &needed, nullptr);
    GtkStyleContext* context = gtk_widget_get_style_context(widget());
    const GtkStateFlags state = gtk_style_context_get_state(context);
    GtkBorder padding{};
    GtkBorder border{};
    gtk_style_context_get_padding(context, state, &padding);
    gtk_style_context_get_border(context, state, &border);
    // The cursor's width besides, so that the last letter is not cut by a pixel.
    constexpr int kCursorRoom = 2;
    needed += padding.left + padding.right + border.left + border.right + kCursorRoom;
  }
  int height = -1;
  gtk_widget_get_size_request(widget(), nullptr, &height);
  gtk_widget_set_size_request(widget(), std::max(toPixels(*givenWidth_), needed), height);
}

std::string DesktopTextField::placeholder() const {
  const char* text = gtk_entry_get_placeholder_text(entry());
  return text ? text : "";
}

void DesktopTextField::setFont(platform::Font font) {
  PangoAttrList* attributes = newFontAttributes(font);
  gtk_entry_set_attributes(entry(), attributes);
  pango_attr_list_unref(attributes);
}

void DesktopTextField::setEditable(bool editable) {
  gtk_editable_set_editable(GTK_EDITABLE(entry()), editable);
}

void DesktopTextField::setSubmitHandler(std::function<void()> handler) {
  onSubmit_ = std::move(handler);
}

void DesktopTextField::setChangeHandler(std::function<void()> handler) {
  onChange_ = std::move(handler);
}

void DesktopTextField::setEndEditingHandler(std::function<void()> handler) {
  onEndEditing_ = std::move(handler);
}

void DesktopTextField::focus() {
  gtk_widget_grab_focus(widget());
}

void DesktopTextField::onActivate(GtkEntry*, gpointer self) {
  auto* field = static_cast<DesktopTextField*>(self);
  platform::callHandler(field->onSubmit_);
}

void DesktopTextField::onFocusMoved(GObject*, GParamSpec*, gpointer self) {
  auto* field = static_cast<DesktopTextField*>(self);
  if (!gtk_widget_is_focus(field->widget())) {
    platform::callHandler(field->onEndEditing_);
  }
}

void DesktopTextField::onChanged(GtkEditable*, gpointer self) {
  auto* field = static_cast<DesktopTextField*>(self);
  // The program's own text and the two halves of an undo are not edits of their own.
  if (field->settingText_ || field->undo_->isApplying()) {
    return;
  }
  field->userChanged();
}

void DesktopTextField::userChanged() {
  platform::callHandler(onChange_);
}

}  // namespace wrenlight::gtk
