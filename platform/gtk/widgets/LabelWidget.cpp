/*
 * Shows text in a GtkLabel, which itself holds the text; fonts and colours come from the helpers
 * in TextStyle.
 */
#include "platform/gtk/widgets/LabelWidget.h"

#include "platform/gtk/widgets/TextStyle.h"

namespace wrenlight::gtk {

LabelWidget::LabelWidget(std::string text) : GtkViewBase(gtk_label_new(text.c_str())) {
  // GtkLabel centres its text by default; labels here start at the left.
  gtk_label_set_xalign(label(), 0);
}

void LabelWidget::setText(std::string text) {
  gtk_label_set_text(label(), text.c_str());
}

std::string LabelWidget::text() const {
  return gtk_label_get_text(label());
}

void LabelWidget::setFont(platform::Font font) {
  PangoAttrList* attributes = newFontAttributes(font);
  gtk_label_set_attributes(label(), attributes);
  // The label holds its own reference to the list, so ours is released.
  pango_attr_list_unref(attributes);
}

void LabelWidget::setTextColor(platform::TextColor color) {
  applyTextColor(widget(), color);
}

void LabelWidget::setCentered(bool centered) {
  // Justification arranges the lines against each other; xalign places the whole block within the
  // label.
  gtk_label_set_justify(label(), centered ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
  gtk_label_set_xalign(label(), centered ? 0.5F : 0.0F);
}

}  // namespace wrenlight::gtk
