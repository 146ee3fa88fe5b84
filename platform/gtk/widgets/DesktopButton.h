#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A push button over GtkButton. Its content is an image and a label of its own, so that the
// title's font and colour are set the same way as a label's.
class DesktopButton : public platform::Button, public DesktopView {
 public:
  explicit DesktopButton(std::string title = {});
  ~DesktopButton() override;

  void setTitle(std::string title) override;
  std::string title() const override;
  void setImage(std::shared_ptr<platform::Image> image) override;
  std::shared_ptr<platform::Image> image() const override;
  void setStyle(platform::ButtonStyle style) override;
  void setFont(platform::Font font) override;
  void setTextColor(platform::TextColor color) override;
  void setClickHandler(std::function<void()> handler) override;

  // The style class that makes a toolbar button small; the widgets' style sheet defines it.
  static constexpr char kToolbarStyleClass[] = "wrenlight-toolbar";

 private:
  static void onClicked(GtkButton* button, gpointer self);
  static gboolean onReleaseLater(gpointer widget);
  static gboolean onCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
  void updateContent();

  GtkWidget* image_;  // owned by the button
  GtkWidget* label_;  // owned by the button
  std::shared_ptr<platform::Image> imageValue_;
  platform::ButtonStyle style_ = platform::ButtonStyle::Rounded;
  platform::TextColor color_ = platform::TextColor::Label;
  std::function<void()> onClick_;
  SignalConnection clicked_;
  SignalConnection enter_;
  SignalConnection leave_;
};

}  // namespace wrenlight::gtk
