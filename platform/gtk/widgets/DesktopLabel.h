#pragma once

#include <string>

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A line of text, over GtkLabel. Text starts at the leading edge unless centred.
class DesktopLabel : public platform::Label, public DesktopView {
 public:
  explicit DesktopLabel(std::string text = {});

  void setText(std::string text) override;
  std::string text() const override;
  void setFont(platform::Font font) override;
  void setTextColor(platform::TextColor color) override;
  void setCentered(bool centered) override;
  void setTruncatesTail(bool truncates) override;
  void setTrailingAligned(bool trailing) override;
  // The label becomes the mnemonic label of the view's widget, which gives both their
  // label-for and labelled-by relations for screen readers.
  void setLabelFor(const std::shared_ptr<platform::View>& view) override;

 private:
  GtkLabel* label() const { return GTK_LABEL(widget()); }
};

}  // namespace wrenlight::gtk
