#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Makes the GTK views. While it exists, the screen has the few style rules the views need
// beyond the theme's (small toolbar buttons, table rows).
class DesktopWidgets : public platform::Widgets {
 public:
  // The default arguments are the interface's.
  DesktopWidgets();
  ~DesktopWidgets() override;
  DesktopWidgets(const DesktopWidgets&) = delete;
  DesktopWidgets& operator=(const DesktopWidgets&) = delete;

  std::shared_ptr<platform::Label> makeLabel(std::string text = {}) override;
  std::shared_ptr<platform::TextField> makeTextField() override;
  std::shared_ptr<platform::TextField> makeSearchField() override;
  std::shared_ptr<platform::Button> makeButton(std::string title = {}) override;
  std::shared_ptr<platform::CheckBox> makeCheckBox(std::string title = {}) override;
  std::shared_ptr<platform::PopUpButton> makePopUpButton() override;
  std::shared_ptr<platform::Spinner> makeSpinner() override;
  std::shared_ptr<platform::ImageView> makeImageView() override;
  std::shared_ptr<platform::Separator> makeSeparator() override;
  std::shared_ptr<platform::DragStrip> makeDragStrip(platform::Cursor cursor) override;
  std::shared_ptr<platform::Stack> makeStack(platform::Orientation orientation) override;
  std::shared_ptr<platform::Grid> makeGrid() override;
  std::shared_ptr<platform::Overlay> makeOverlay() override;
  std::shared_ptr<platform::Table> makeTable() override;
  // The natural height of the theme's buttons and entries, the taller of the two, measured
  // once.
  double regularControlHeight() override;

 private:
  void useStyles();

  // The program's style sheet, added with the first widget.
  GObjectPtr<GtkCssProvider> styles_;
  int controlHeight_ = 0;
};

}  // namespace wrenlight::gtk
