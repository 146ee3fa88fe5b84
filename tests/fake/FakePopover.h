#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/Windows.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// The popover. Its content fills it: setting the content size sizes the content view.
class FakePopover : public platform::Popover, public FakeViewHost {
 public:
  void setContent(std::shared_ptr<platform::View> content) override;
  std::shared_ptr<platform::View> content() const override { return content_; }
  void setContentSize(platform::Size size) override;
  platform::Size contentSize() const override { return contentSize_; }
  void show(const platform::Anchor& anchor) override;
  bool isShown() const override { return shown_; }
  // Hides a shown popover and reports it through the did-close handler.
  void close() override;
  void makeKey() override { ++makeKeyCount_; }
  void setDidCloseHandler(std::function<void()> handler) override {
    didClose_ = std::move(handler);
  }

  // ---- for tests ----
  // Where it was last shown; none before the first show.
  const std::optional<platform::Anchor>& anchor() const { return anchor_; }
  int showCount() const { return showCount_; }
  // How often content was set, the same content again or none included.
  int setContentCount() const { return setContentCount_; }
  int closeCount() const { return closeCount_; }
  int makeKeyCount() const { return makeKeyCount_; }
  // The desktop closes a shown popover by itself on a click outside it.
  bool userClicksOutside();
  // Escape goes to `focused`, the control in the popover that has the keyboard, first; the
  // popover closes only when that did not use it. Answers whether it closed.
  bool userPressesEscape(const platform::View& focused);

  // FakeViewHost
  void releaseChild(FakeView& child) override;
  FakeWindow* hostWindow() const override { return nullptr; }
  FakePopover* hostPopover() const override { return const_cast<FakePopover*>(this); }

 private:
  std::shared_ptr<platform::View> content_;
  platform::Size contentSize_;
  std::optional<platform::Anchor> anchor_;
  bool shown_ = false;
  int showCount_ = 0;
  int setContentCount_ = 0;
  int closeCount_ = 0;
  int makeKeyCount_ = 0;
  std::function<void()> didClose_;
};

}  // namespace wrenlight::fake
