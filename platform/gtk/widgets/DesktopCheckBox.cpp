/*
 * Passes a GTK check button's "toggled" signal on to one handler, except while setChecked is
 * running.
 */
#include "platform/gtk/widgets/DesktopCheckBox.h"

#include "platform/Callbacks.h"

namespace wrenlight::gtk {

DesktopCheckBox::DesktopCheckBox(std::string title)
    : DesktopView(gtk_check_button_new_with_label(title.c_str())) {
  toggled_ = SignalConnection(widget(),
                              g_signal_connect(widget(), "toggled", G_CALLBACK(onToggled), this));
}

DesktopCheckBox::~DesktopCheckBox() {
  toggled_.disconnect();
}

void DesktopCheckBox::setTitle(std::string title) {
  gtk_button_set_label(GTK_BUTTON(widget()), title.c_str());
}

// GTK may report no label as null, from which a std::string must not be built.
std::string DesktopCheckBox::title() const {
  const char* label = gtk_button_get_label(GTK_BUTTON(widget()));
  return label ? label : "";
}

// Setting an already checked box to true emits nothing, while a real change runs onToggled before
// set_active returns. Clearing the flag afterwards covers both cases.
void DesktopCheckBox::setChecked(bool checked) {
  settingState_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget()), checked);
  settingState_ = false;
}

bool DesktopCheckBox::isChecked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget()));
}

void DesktopCheckBox::setToggleHandler(std::function<void()> handler) {
  onToggle_ = std::move(handler);
}

void DesktopCheckBox::onToggled(GtkToggleButton*, gpointer self) {
  auto* box = static_cast<DesktopCheckBox*>(self);
  if (!box->settingState_) {
    platform::callHandler(box->onToggle_);
  }
}

}  // namespace wrenlight::gtk
