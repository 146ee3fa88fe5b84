#pragma once

#include <functional>
#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/GtkViewBase.h"

namespace wrenlight::gtk {

// A check box with its title, over GtkCheckButton. Only the user's clicks fire the toggle
// handler, not the program's setChecked.
class CheckBoxWidget : public platform::CheckBox, public GtkViewBase {
 public:
  explicit CheckBoxWidget(std::string title = {});
  ~CheckBoxWidget() override;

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
