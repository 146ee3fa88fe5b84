#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Views.h"

namespace wrenlight::fake {

class FakeView;
class FakeWindow;
class FakePopover;

// Whatever shows a fake view: a container, a table, a window or the popover. A view shows in
// one place at a time, so a view that moves is first released by its old host.
class FakeViewHost {
 public:
  virtual ~FakeViewHost() = default;
  // Expires with the host, so that views it showed (and someone else still holds) know it
  // is gone without the host having to tell them.
  std::weak_ptr<const void> lifetime() const { return lifetime_; }
  // Forgets `child`, which is moving to another host.
  virtual void releaseChild(FakeView& child) = 0;
  // The window this host shows in, directly or further up; none in the popover.
  virtual FakeWindow* hostWindow() const = 0;
  virtual FakePopover* hostPopover() const = 0;

 private:
  std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
};

// What every fake view records. Nothing is laid out: a view's frame size is the size it was
// last given (by `setFrameSize`, or by the window or popover it fills); before that, its fixed
// size where it has one, else zero.
class FakeView : public virtual platform::View {
 public:
  FakeView() = default;
  FakeView(const FakeView&) = delete;
  FakeView& operator=(const FakeView&) = delete;

  void setFixedSize(std::optional<double> width, std::optional<double> height) override;
  platform::Size frameSize() const override;
  void setFrameSize(platform::Size size) override;
  void setHidden(bool hidden) override { hidden_ = hidden; }
  bool isHidden() const override { return hidden_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool isEnabled() const override { return enabled_; }
  void setToolTip(std::string toolTip) override { toolTip_ = std::move(toolTip); }
  std::string toolTip() const override { return toolTip_; }
  void setAccessibleName(std::string name) override { accessibleName_ = std::move(name); }
  std::string accessibleName() const override { return accessibleName_; }
  platform::Window* window() const override;

  // Whether the control (a page that closes its own dialog, say) takes Escape when it has the
  // keyboard; see FakePopover::userPressesEscape.
  void setUsesEscape(bool uses) { usesEscape_ = uses; }
  bool usesEscape() const { return usesEscape_; }

  std::optional<double> fixedWidth() const { return fixedWidth_; }
  std::optional<double> fixedHeight() const { return fixedHeight_; }
  int setFrameSizeCount() const { return setFrameSizeCount_; }
  FakeWindow* fakeWindow() const;
  // The popover this view shows in, directly or nested; none elsewhere.
  FakePopover* popover() const;
  // The container (or table) this view is a child of; none at the top or when not shown.
  FakeView* parentView() const;
  // Whether a user could reach the view: neither it nor any container around it is hidden or
  // disabled.
  bool isInteractive() const;

  // The views shown inside this one, in order (empty for plain controls).
  virtual std::vector<std::shared_ptr<platform::View>> children() const { return {}; }

  // ---- for hosts ----
  // The fake behind a platform view, if it is one.
  static FakeView* from(const platform::View* view);
  static FakeView* from(const std::shared_ptr<platform::View>& view) { return from(view.get()); }
  // Moves the view into `host`, releasing it from the host that showed it before.
  void moveTo(FakeViewHost* host);
  // Called by `host` when it lets go of the view (or goes away itself).
  void leave(const FakeViewHost* host);
  FakeViewHost* host() const { return hostLifetime_.expired() ? nullptr : host_; }

  // Only a host sizes the views it fills; this records no call.
  void fillTo(platform::Size size) { frameSize_ = size; }

 private:
  std::optional<double> fixedWidth_;
  std::optional<double> fixedHeight_;
  std::optional<platform::Size> frameSize_;
  int setFrameSizeCount_ = 0;
  bool hidden_ = false;
  bool usesEscape_ = false;
  bool enabled_ = true;
  std::string toolTip_;
  std::string accessibleName_;
  FakeViewHost* host_ = nullptr;
  std::weak_ptr<const void> hostLifetime_;
};

// A fake view that shows others.
class FakeContainerView : public FakeView, public FakeViewHost {
 public:
  FakeWindow* hostWindow() const override { return fakeWindow(); }
  FakePopover* hostPopover() const override { return popover(); }

 protected:
  // Makes this the host of `view` (a view that is no fake is simply kept).
  void adopt(const std::shared_ptr<platform::View>& view);
  void disown(const std::shared_ptr<platform::View>& view) const;
};

}  // namespace wrenlight::fake
