/*
 * Wraps a GTK check button, using a flag held during setChecked to tell the program's changes from
 * the user's.
 */
#include "platform/gtk/widgets/CheckBoxWidget.h"

#include "platform/Callbacks.h"

namespace wrenlight::gtk {

CheckBoxWidget::CheckBoxWidget(std::string title)
    : GtkViewBase(gtk_check_button_new_with_label(title.c_str())) {
  toggled_ = SignalConnection(widget(),
                              g_signal_connect(widget(), "toggled", G_CALLBACK(onToggled), this));
}

// The signal carries a plain pointer to this object, so it is disconnected before the members go.
CheckBoxWidget::~CheckBoxWidget() {
  toggled_.disconnect();
}

void CheckBoxWidget::setTitle(std::string title) {
  gtk_button_set_label(GTK_BUTTON(widget()), title.c_str());
}

std::string CheckBoxWidget::title() const {
  const char* label = gtk_button_get_label(GTK_BUTTON(widget()));
  return label ? label : "";
}

// GTK emits "toggled" inside the set_active call, and not at all when the state stays the same, so
// the flag is cleared here and not in onToggled.
void CheckBoxWidget::setChecked(bool checked) {
  settingState_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget()), checked);
  settingState_ = false;
}

bool CheckBoxWidget::isChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget()));
}

void CheckBoxWidget::setToggleHandler(std::function<void()> handler) {
  onToggle_ = std::move(handler);
}

void CheckBoxWidget::onToggled(GtkToggleButton*, gpointer self) {
  auto* box = static_cast<CheckBoxWidget*>(self);
  if (!box->settingState_) {
    platform::callHandler(box->onToggle_);
  }
}

}  // namespace wrenlight::gtk
