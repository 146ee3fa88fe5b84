/*
 * Translates the program's fonts into Pango attributes and its text colours into style classes and
 * state flags that the theme colours.
 */
#include "platform/gtk/widgets/TextStyle.h"

namespace wrenlight::gtk {

// The caller owns the returned list and has to unref it; the list owns the attributes inserted
// into it.
PangoAttrList* newFontAttributes(platform::Font font) {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes,
                         pango_attr_size_new_absolute(static_cast<int>(font.size * PANGO_SCALE)));
  PangoWeight weight = PANGO_WEIGHT_NORMAL;
  switch (font.weight) {
    case platform::FontWeight::Regular:
      weight = PANGO_WEIGHT_NORMAL;
      break;
    case platform::FontWeight::Medium:
      weight = PANGO_WEIGHT_MEDIUM;
      break;
    case platform::FontWeight::Bold:
      weight = PANGO_WEIGHT_BOLD;
      break;
  }
  pango_attr_list_insert(attributes, pango_attr_weight_new(weight));
  return attributes;
}

void applyTextColor(GtkWidget* label, platform::TextColor color) {
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  // Every earlier colour is cleared first, since a class or flag left over would mix with the new
  // one. The plain label colour is just this cleared state.
  gtk_style_context_remove_class(style, GTK_STYLE_CLASS_DIM_LABEL);
  gtk_style_context_remove_class(style, "error");
  gtk_widget_unset_state_flags(label, GTK_STATE_FLAG_LINK);
  switch (color) {
    case platform::TextColor::Label:
      break;
    case platform::TextColor::SecondaryLabel:
      gtk_style_context_add_class(style, GTK_STYLE_CLASS_DIM_LABEL);
      break;
    case platform::TextColor::Link:
      // Themes colour links through the link state (what GtkLinkButton uses), so this follows
      // the theme, dark variants included.
      gtk_widget_set_state_flags(label, GTK_STATE_FLAG_LINK, FALSE);
      break;
    case platform::TextColor::SystemRed:
      gtk_style_context_add_class(style, "error");
      break;
  }
}

}  // namespace wrenlight::gtk
