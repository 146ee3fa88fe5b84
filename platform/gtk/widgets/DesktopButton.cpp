#include "platform/gtk/widgets/DesktopButton.h"

#include "platform/Callbacks.h"
#include "platform/gtk/services/DesktopImage.h"
#include "platform/gtk/widgets/TextStyle.h"

namespace wrenlight::gtk {

DesktopButton::DesktopButton(std::string title)
    : DesktopView(gtk_button_new()), image_(gtk_image_new()), label_(gtk_label_new(title.c_str())) {
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_halign(content, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(content), image_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), label_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(widget()), content);
  gtk_widget_show(content);
  clicked_ = SignalConnection(widget(),
                              g_signal_connect(widget(), "clicked", G_CALLBACK(onClicked), this));
  enter_ = SignalConnection(
      widget(), g_signal_connect(widget(), "enter-notify-event", G_CALLBACK(onCrossing), this));
  leave_ = SignalConnection(
      widget(), g_signal_connect(widget(), "leave-notify-event", G_CALLBACK(onCrossing), this));
  updateContent();
}

DesktopButton::~DesktopButton() {
  clicked_.disconnect();
  enter_.disconnect();
  leave_.disconnect();
}

void DesktopButton::setTitle(std::string title) {
  gtk_label_set_text(GTK_LABEL(label_), title.c_str());
  updateContent();
}

std::string DesktopButton::title() const {
  return gtk_label_get_text(GTK_LABEL(label_));
}

void DesktopButton::setImage(std::shared_ptr<platform::Image> image) {
  imageValue_ = std::move(image);
  updateContent();
}

std::shared_ptr<platform::Image> DesktopButton::image() const {
  return imageValue_;
}

void DesktopButton::setStyle(platform::ButtonStyle style) {
  style_ = style;
  GtkStyleContext* context = gtk_widget_get_style_context(widget());
  gtk_style_context_remove_class(context, GTK_STYLE_CLASS_FLAT);
  gtk_style_context_remove_class(context, kToolbarStyleClass);
  gtk_widget_unset_state_flags(widget(), GTK_STATE_FLAG_LINK);
  switch (style) {
    case platform::ButtonStyle::Rounded:
      break;
    case platform::ButtonStyle::Toolbar:
      gtk_style_context_add_class(context, GTK_STYLE_CLASS_FLAT);
      gtk_style_context_add_class(context, kToolbarStyleClass);
      break;
    case platform::ButtonStyle::Link:
      // What GtkLinkButton does: the theme draws a button in the link state as bare text.
      gtk_style_context_add_class(context, GTK_STYLE_CLASS_FLAT);
      gtk_widget_set_state_flags(widget(), GTK_STATE_FLAG_LINK, FALSE);
      break;
  }
  setTextColor(style == platform::ButtonStyle::Link ? platform::TextColor::Link : color_);
}

void DesktopButton::setFont(platform::Font font) {
  PangoAttrList* attributes = newFontAttributes(font);
  gtk_label_set_attributes(GTK_LABEL(label_), attributes);
  pango_attr_list_unref(attributes);
}

void DesktopButton::setTextColor(platform::TextColor color) {
  color_ = color;
  applyTextColor(label_, color);
}

void DesktopButton::setClickHandler(std::function<void()> handler) {
  onClick_ = std::move(handler);
}

void DesktopButton::updateContent() {
  const DesktopImage* image = DesktopImage::from(imageValue_.get());
  if (image) {
    image->applyTo(GTK_IMAGE(image_));
  } else {
    gtk_image_clear(GTK_IMAGE(image_));
  }
  gtk_widget_set_visible(image_, image != nullptr);
  const bool hasTitle = *gtk_label_get_text(GTK_LABEL(label_)) != '\0';
  gtk_widget_set_visible(label_, hasTitle || !image);
  // Themes give a button with only an image square padding through this class.
  GtkStyleContext* context = gtk_widget_get_style_context(widget());
  if (image && !hasTitle) {
    gtk_style_context_add_class(context, "image-button");
  } else {
    gtk_style_context_remove_class(context, "image-button");
  }
}

void DesktopButton::onClicked(GtkButton* widget, gpointer self) {
  auto* button = static_cast<DesktopButton*>(self);
  // The handler may let go of the button (a table row made anew by its own button); GTK
  // still finishes the click on the widget afterwards, so it lives until the main loop's
  // next pass.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, onReleaseLater, g_object_ref(widget), nullptr);
  platform::callHandler(button->onClick_);
}

gboolean DesktopButton::onReleaseLater(gpointer widget) {
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

gboolean DesktopButton::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  auto* button = static_cast<DesktopButton*>(self);
  // A link shows the hand over it, like a link on a page. The crossing arrives on the
  // button's own input window, which is the one to set it on.
  if (button->style_ == platform::ButtonStyle::Link && event->window) {
    GdkCursor* cursor = nullptr;
    if (event->type == GDK_ENTER_NOTIFY) {
      cursor = gdk_cursor_new_from_name(gdk_window_get_display(event->window), "pointer");
    }
    gdk_window_set_cursor(event->window, cursor);
    if (cursor) {
      g_object_unref(cursor);
    }
  }
  return FALSE;
}

}  // namespace wrenlight::gtk
