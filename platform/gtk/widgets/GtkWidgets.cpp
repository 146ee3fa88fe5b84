/*
 * Creates the GTK view behind each kind of platform widget and installs the style rules those
 * views rely on. The constructor loads one style sheet and adds it to the default screen, and the
 * destructor takes the same provider off again. In between, the make methods return new views and
 * keep no reference to them, so the caller decides how long a view lives.
 */
#include "platform/gtk/widgets/GtkWidgets.h"

#include <string>

#include "platform/gtk/widgets/ButtonWidget.h"
#include "platform/gtk/widgets/CheckBoxWidget.h"
#include "platform/gtk/widgets/DragStripWidget.h"
#include "platform/gtk/widgets/GridWidget.h"
#include "platform/gtk/widgets/ImageViewWidget.h"
#include "platform/gtk/widgets/LabelWidget.h"
#include "platform/gtk/widgets/OverlayWidget.h"
#include "platform/gtk/widgets/PopUpButtonWidget.h"
#include "platform/gtk/widgets/SeparatorWidget.h"
#include "platform/gtk/widgets/SpinnerWidget.h"
#include "platform/gtk/widgets/StackWidget.h"
#include "platform/gtk/widgets/TableWidget.h"
#include "platform/gtk/widgets/TextFieldWidget.h"

namespace wrenlight::gtk {
namespace {

// The selectors are built from the class names the widgets themselves declare, so a renamed class
// cannot leave its rule behind. Each selector also names the element type (button, list, box),
// which keeps the rules off other elements that carry the same class.
std::string styleSheet() {
  const std::string toolbar = std::string("button.") + ButtonWidget::kToolbarStyleClass;
  const std::string list = std::string("list.") + TableWidget::kListStyleClass;
  const std::string header = std::string("box.") + TableWidget::kHeaderStyleClass;
  // Toolbar buttons sit in a tight row: no minimum of the theme's, so that a 16-pixel icon
  // with its padding and border makes exactly the 26-pixel button the toolbar asks for. Table
  // rows line up with the header's columns.
  return toolbar + " { padding: 2px 4px; min-height: 0; min-width: 0; }\n" + list +
         " row { padding: 0 6px; }\n" + header + " { padding: 3px 6px; }\n";
}

}  // namespace

// The new provider arrives with one reference, which styles_ takes over; the screen holds its own
// while the provider is added.
GtkWidgets::GtkWidgets() : styles_(GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new())) {
  const std::string css = styleSheet();
  // The length -1 means that the text ends at its null byte. No error is asked for, so a rule that
  // fails to parse is not reported here.
  gtk_css_provider_load_from_data(styles_.get(), css.c_str(), -1, nullptr);
  // Without a display there is no default screen, and the rules are then not added anywhere. The
  // application priority puts them above the theme's and below the user's own style sheet.
  if (GdkScreen* screen = gdk_screen_get_default()) {
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(styles_.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

// The provider has to come off the screen explicitly: the screen's reference would keep the rules
// in force after styles_ is gone.
GtkWidgets::~GtkWidgets() {
  if (GdkScreen* screen = gdk_screen_get_default()) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(styles_.get()));
  }
}

std::shared_ptr<platform::Label> GtkWidgets::makeLabel(std::string text) {
  return std::make_shared<LabelWidget>(std::move(text));
}

std::shared_ptr<platform::TextField> GtkWidgets::makeTextField() {
  return std::make_shared<TextFieldWidget>(TextFieldWidget::Kind::Plain);
}

// The same class as the plain text field; only the kind passed to it differs.
std::shared_ptr<platform::TextField> GtkWidgets::makeSearchField() {
  return std::make_shared<TextFieldWidget>(TextFieldWidget::Kind::Search);
}

std::shared_ptr<platform::Button> GtkWidgets::makeButton(std::string title) {
  return std::make_shared<ButtonWidget>(std::move(title));
}

std::shared_ptr<platform::CheckBox> GtkWidgets::makeCheckBox(std::string title) {
  return std::make_shared<CheckBoxWidget>(std::move(title));
}

std::shared_ptr<platform::PopUpButton> GtkWidgets::makePopUpButton() {
  return std::make_shared<PopUpButtonWidget>();
}

std::shared_ptr<platform::Spinner> GtkWidgets::makeSpinner() {
  return std::make_shared<SpinnerWidget>();
}

std::shared_ptr<platform::ImageView> GtkWidgets::makeImageView() {
  return std::make_shared<ImageViewWidget>();
}

std::shared_ptr<platform::Separator> GtkWidgets::makeSeparator() {
  return std::make_shared<SeparatorWidget>();
}

std::shared_ptr<platform::DragStrip> GtkWidgets::makeDragStrip(platform::Cursor cursor) {
  return std::make_shared<DragStripWidget>(cursor);
}

// The orientation is handed over at creation, as the stack is built for one direction.
std::shared_ptr<platform::Stack> GtkWidgets::makeStack(platform::Orientation orientation) {
  return std::make_shared<StackWidget>(orientation);
}

std::shared_ptr<platform::Grid> GtkWidgets::makeGrid() {
  return std::make_shared<GridWidget>();
}

std::shared_ptr<platform::Overlay> GtkWidgets::makeOverlay() {
  return std::make_shared<OverlayWidget>();
}

std::shared_ptr<platform::Table> GtkWidgets::makeTable() {
  return std::make_shared<TableWidget>();
}

}  // namespace wrenlight::gtk
