#include "platform/gtk/widgets/DesktopWidgets.h"

#include <algorithm>
#include <string>

#include "platform/gtk/widgets/DesktopButton.h"
#include "platform/gtk/widgets/DesktopCheckBox.h"
#include "platform/gtk/widgets/DesktopDragStrip.h"
#include "platform/gtk/widgets/DesktopGrid.h"
#include "platform/gtk/widgets/DesktopImageView.h"
#include "platform/gtk/widgets/DesktopLabel.h"
#include "platform/gtk/widgets/DesktopOverlay.h"
#include "platform/gtk/widgets/DesktopPopUpButton.h"
#include "platform/gtk/widgets/DesktopSeparator.h"
#include "platform/gtk/widgets/DesktopSpinner.h"
#include "platform/gtk/widgets/DesktopStack.h"
#include "platform/gtk/widgets/DesktopTable.h"
#include "platform/gtk/widgets/DesktopTextField.h"

namespace wrenlight::gtk {
namespace {

std::string styleSheet() {
  const std::string toolbar = std::string("button.") + DesktopButton::kToolbarStyleClass;
  const std::string row = std::string("box.") + DesktopTable::kRowStyleClass;
  const std::string header = std::string("box.") + DesktopTable::kHeaderStyleClass;
  const std::string field = std::string("entry.") + DesktopTextField::kFixedHeightStyleClass;
  // Toolbar buttons sit in a tight row: no minimum of the theme's, so that a 16-pixel icon
  // with its padding and border makes exactly the 26-pixel button the toolbar asks for. Table
  // rows line up with the header's columns, and the selected one is drawn as the theme draws
  // a selected list row. A text field of a fixed height (the address field's 24 pixels) has
  // room for its text inside its border, centred, without the theme's 34-pixel minimum.
  //
  // No widget fades its text colour: GTK keeps every colour a symbolic icon was drawn in, for
  // the icon's lifetime, and a fade draws the icons of the toolbar in a dozen colours that
  // never come again each time the popover shows or a window gains or loses the focus (about
  // 4 kB a showing, without end). Backgrounds, borders and shadows still fade.
  return std::string("* { transition-property: background-color, background-image, border-color, "
                     "box-shadow, outline-color, opacity, text-shadow, -gtk-icon-shadow; }\n") +
         toolbar + " { padding: 2px 4px; min-height: 0; min-width: 0; }\n" + field +
         " { min-height: 0; padding-top: 0; padding-bottom: 0; }\n" + row +
         " { padding: 0 6px; }\n" + row +
         ":selected { background-color: @theme_selected_bg_color; }\n" + row + ":selected label, " +
         row + ":selected button { color: @theme_selected_fg_color; }\n" + header +
         " { padding: 3px 6px; }\n";
}

}  // namespace

DesktopWidgets::DesktopWidgets() = default;

DesktopWidgets::~DesktopWidgets() {
  GdkScreen* screen = gdk_screen_get_default();
  if (styles_ && screen) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(styles_.get()));
  }
}

void DesktopWidgets::useStyles() {
  // With the first widget, not at start: adding a style sheet for the screen loads the
  // desktop theme's own, which takes longer than the tray icon takes to appear.
  if (styles_) {
    return;
  }
  styles_ = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  const std::string css = styleSheet();
  gtk_css_provider_load_from_data(styles_.get(), css.c_str(), -1, nullptr);
  if (GdkScreen* screen = gdk_screen_get_default()) {
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(styles_.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

double DesktopWidgets::regularControlHeight() {
  useStyles();
  if (controlHeight_ == 0) {
    for (GtkWidget* made : {gtk_button_new_with_label("Ag"), gtk_entry_new()}) {
      auto control = GObjectPtr<GtkWidget>::retain(made);
      // A hidden widget asks for no room at all.
      gtk_widget_show(control.get());
      int natural = 0;
      gtk_widget_get_preferred_height(control.get(), nullptr, &natural);
      controlHeight_ = std::max(controlHeight_, natural);
      gtk_widget_destroy(control.get());
    }
  }
  return controlHeight_;
}

std::shared_ptr<platform::Label> DesktopWidgets::makeLabel(std::string text) {
  useStyles();
  return std::make_shared<DesktopLabel>(std::move(text));
}

std::shared_ptr<platform::TextField> DesktopWidgets::makeTextField() {
  useStyles();
  return std::make_shared<DesktopTextField>(DesktopTextField::Kind::Plain);
}

std::shared_ptr<platform::TextField> DesktopWidgets::makeSearchField() {
  useStyles();
  return std::make_shared<DesktopTextField>(DesktopTextField::Kind::Search);
}

std::shared_ptr<platform::Button> DesktopWidgets::makeButton(std::string title) {
  useStyles();
  return std::make_shared<DesktopButton>(std::move(title));
}

std::shared_ptr<platform::CheckBox> DesktopWidgets::makeCheckBox(std::string title) {
  useStyles();
  return std::make_shared<DesktopCheckBox>(std::move(title));
}

std::shared_ptr<platform::PopUpButton> DesktopWidgets::makePopUpButton() {
  useStyles();
  return std::make_shared<DesktopPopUpButton>();
}

std::shared_ptr<platform::Spinner> DesktopWidgets::makeSpinner() {
  useStyles();
  return std::make_shared<DesktopSpinner>();
}

std::shared_ptr<platform::ImageView> DesktopWidgets::makeImageView() {
  useStyles();
  return std::make_shared<DesktopImageView>();
}

std::shared_ptr<platform::Separator> DesktopWidgets::makeSeparator() {
  useStyles();
  return std::make_shared<DesktopSeparator>();
}

std::shared_ptr<platform::DragStrip> DesktopWidgets::makeDragStrip(platform::Cursor cursor) {
  useStyles();
  return std::make_shared<DesktopDragStrip>(cursor);
}

std::shared_ptr<platform::Stack> DesktopWidgets::makeStack(platform::Orientation orientation) {
  useStyles();
  return std::make_shared<DesktopStack>(orientation);
}

std::shared_ptr<platform::Grid> DesktopWidgets::makeGrid() {
  useStyles();
  return std::make_shared<DesktopGrid>();
}

std::shared_ptr<platform::Overlay> DesktopWidgets::makeOverlay() {
  useStyles();
  return std::make_shared<DesktopOverlay>();
}

std::shared_ptr<platform::Table> DesktopWidgets::makeTable() {
  useStyles();
  return std::make_shared<DesktopTable>();
}

}  // namespace wrenlight::gtk
