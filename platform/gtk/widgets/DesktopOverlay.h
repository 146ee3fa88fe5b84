#pragma once

#include <memory>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A main child with others laid over it, over GtkOverlay. Overlaid children take the
// pointer over their area (drag strips over a web page must), later ones above earlier.
class DesktopOverlay : public platform::Overlay, public DesktopView {
 public:
  DesktopOverlay();
  ~DesktopOverlay() override;

  void setMainView(std::shared_ptr<platform::View> view, platform::Insets margins = {}) override;
  void addOverlaidView(std::shared_ptr<platform::View> view,
                       platform::OverlayPlacement placement) override;

 private:
  void removeChild(const std::shared_ptr<platform::View>& view);

  std::shared_ptr<platform::View> main_;
  std::vector<std::shared_ptr<platform::View>> overlaid_;
};

}  // namespace wrenlight::gtk
