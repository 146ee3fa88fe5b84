#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A choice of one item from a list, over GtkComboBoxText. Only the user's choices fire the
// selection handler. A new list selects its first item.
class DesktopPopUpButton : public platform::PopUpButton, public DesktopView {
 public:
  DesktopPopUpButton();
  ~DesktopPopUpButton() override;

  void setItems(std::vector<std::string> titles) override;
  std::vector<std::string> items() const override;
  void selectItem(int index) override;
  int selectedIndex() const override;
  void setSelectionHandler(std::function<void()> handler) override;

 private:
  static void onChanged(GtkComboBox* box, gpointer self);

  std::vector<std::string> items_;
  SignalConnection changed_;
  std::function<void()> onSelect_;
  bool settingSelection_ = false;
};

}  // namespace wrenlight::gtk
