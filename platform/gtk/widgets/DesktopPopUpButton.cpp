/*
 * Keeps a combo box and a copy of its titles in step, and reports selection changes to one
 * handler. GTK emits the same signal for changes made by code and by the user, so
 * settingSelection_ is raised around the former and onChanged stays quiet.
 */
#include "platform/gtk/widgets/DesktopPopUpButton.h"

#include "platform/Callbacks.h"

namespace wrenlight::gtk {

DesktopPopUpButton::DesktopPopUpButton() : DesktopView(gtk_combo_box_text_new()) {
  changed_ = SignalConnection(widget(),
                              g_signal_connect(widget(), "changed", G_CALLBACK(onChanged), this));
}

DesktopPopUpButton::~DesktopPopUpButton() {
  // The callback holds a raw pointer to this object, so it must not outlive it.
  changed_.disconnect();
}

void DesktopPopUpButton::setItems(std::vector<std::string> titles) {
  // Clearing the list can itself change the active item, so the flag covers the whole refill.
  settingSelection_ = true;
  GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(widget());
  gtk_combo_box_text_remove_all(box);
  for (const std::string& title : titles) {
    gtk_combo_box_text_append_text(box, title.c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(box), titles.empty() ? -1 : 0);
  items_ = std::move(titles);
  settingSelection_ = false;
}

std::vector<std::string> DesktopPopUpButton::items() const {
  return items_;
}

// With three items, -1 and 3 are both ignored and the selection stays.
void DesktopPopUpButton::selectItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    return;
  }
  settingSelection_ = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(widget()), index);
  settingSelection_ = false;
}

int DesktopPopUpButton::selectedIndex() const {
  return gtk_combo_box_get_active(GTK_COMBO_BOX(widget()));
}

void DesktopPopUpButton::setSelectionHandler(std::function<void()> handler) {
  onSelect_ = std::move(handler);
}

void DesktopPopUpButton::onChanged(GtkComboBox*, gpointer self) {
  auto* button = static_cast<DesktopPopUpButton*>(self);
  if (!button->settingSelection_) {
    platform::callHandler(button->onSelect_);
  }
}

}  // namespace wrenlight::gtk
