#pragma once

#include <functional>
#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A check box with its title, over GtkCheckButton. Only the user's clicks fire the toggle
// handler, not the program's setChecked.
class DesktopCheckBox : public platform::CheckBox, public DesktopView {
 public:
  explicit DesktopCheckBox(std::string title = {});
  ~DesktopCheckBox() override;

  void setTitle(std::string title) override;
  std::string title() const override;
  void setChecked(bool checked) override;
  bool isChecked() const override;
  void setToggleHandler(std::function<void()> handler) override;

 private:
  static void onToggled(GtkToggleButton* button, gpointer self);

  SignalConnection toggled_;
  std::function<void()> onToggle_;
  bool settingState_ = false;
};

}  // namespace wrenlight::gtk
