#include "platform/gtk/widgets/DesktopLabel.h"

#include "platform/gtk/widgets/TextStyle.h"

namespace wrenlight::gtk {

DesktopLabel::DesktopLabel(std::string text) : DesktopView(gtk_label_new(text.c_str())) {
  gtk_label_set_xalign(label(), 0);
}

void DesktopLabel::setText(std::string text) {
  gtk_label_set_text(label(), text.c_str());
}

std::string DesktopLabel::text() const {
  return gtk_label_get_text(label());
}

void DesktopLabel::setFont(platform::Font font) {
  PangoAttrList* attributes = newFontAttributes(font);
  gtk_label_set_attributes(label(), attributes);
  pango_attr_list_unref(attributes);
}

void DesktopLabel::setTextColor(platform::TextColor color) {
  applyTextColor(widget(), color);
}

void DesktopLabel::setCentered(bool centered) {
  gtk_label_set_justify(label(), centered ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
  gtk_label_set_xalign(label(), centered ? 0.5F : 0.0F);
}

void DesktopLabel::setTrailingAligned(bool trailing) {
  // In a right-to-left locale GTK mirrors the alignment itself, so 1 is the trailing edge.
  gtk_label_set_xalign(label(), trailing ? 1.0F : 0.0F);
}

void DesktopLabel::setLabelFor(const std::shared_ptr<platform::View>& view) {
  // GTK keeps only a weak reference to the named widget.
  gtk_label_set_mnemonic_widget(label(), view ? DesktopView::widgetOf(*view) : nullptr);
}

void DesktopLabel::setTruncatesTail(bool truncates) {
  gtk_label_set_ellipsize(label(), truncates ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  gtk_label_set_single_line_mode(label(), truncates);
  // A truncating label takes the width its place gives it and asks for none by its text: left
  // at -1 its natural width is the whole text's, which GTK measures on every layout and which
  // would widen the window of a table cell holding a long title.
  gtk_label_set_max_width_chars(label(), truncates ? 1 : -1);
}

}  // namespace wrenlight::gtk
