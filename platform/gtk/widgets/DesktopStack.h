#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// Children in a row or a column, over GtkBox. GtkBox knows one spacing for all children,
// so the spacing (and the custom spacing after a child) is laid out as margins: after every
// shown child but the last shown one. The insets are the margins of an inner box, because
// the stack's own margins belong to whatever container shows it.
class DesktopStack : public platform::Stack, public DesktopView {
 public:
  explicit DesktopStack(platform::Orientation orientation);
  ~DesktopStack() override;

  void setSpacing(double spacing) override;
  void setAlignment(platform::Alignment alignment) override;
  void setInsets(platform::Insets insets) override;
  void addArrangedView(std::shared_ptr<platform::View> view,
                       platform::StackItem item = {}) override;
  void setCustomSpacing(double spacing, const platform::View& after) override;
  void removeAllArrangedViews() override;
  std::vector<std::shared_ptr<platform::View>> arrangedViews() const override;

 private:
  struct Child {
    std::shared_ptr<platform::View> view;
    GtkWidget* widget = nullptr;
    platform::StackItem item;
    std::optional<double> spacingAfter;
    SignalConnection visibilityWatch;
  };

  static void onChildVisibility(GObject* object, GParamSpec* property, gpointer self);
  void layOutMargins();
  void applyAlignment(GtkWidget* widget) const;

  bool horizontal_;
  GtkWidget* box_;  // owned by the stack's widget
  double spacing_ = 0;
  platform::Alignment alignment_ = platform::Alignment::Fill;
  std::vector<std::unique_ptr<Child>> children_;
};

}  // namespace wrenlight::gtk
