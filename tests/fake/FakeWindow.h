#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Windows.h"
#include "tests/fake/FakeView.h"

namespace wrenlight::fake {

// A window on a 1920 by 1080 screen. The arithmetic is kept plain: a titled window's frame
// is its content rectangle plus a title bar of 28 points on top (an untitled one has none),
// and the content view always fills the content rectangle.
class FakeWindow : public platform::Window, public FakeViewHost {
 public:
  static constexpr double kTitleBarHeight = 28;
  static constexpr platform::Rect kScreen{{0, 0}, {1920, 1080}};

  FakeWindow(platform::Rect contentRect, platform::WindowStyle style);
  ~FakeWindow() override;

  void setTitle(std::string title) override { title_ = std::move(title); }
  std::string title() const override { return title_; }
  void setLevel(platform::WindowLevel level) override { level_ = level; }
  platform::WindowLevel level() const override { return level_; }
  // Keeps the content's top left corner where it is and takes the view's frame size.
  void setContent(std::shared_ptr<platform::View> content) override;
  std::shared_ptr<platform::View> content() const override { return content_; }
  platform::Rect frame() const override;
  void setFrame(platform::Rect frame) override;
  void setContentSize(platform::Size size) override;
  void center() override;
  void makeKeyAndOrderFront() override;
  bool isVisible() const override { return visible_; }
  // Runs the will-close handler, then hides the window.
  void close() override;
  void setWillCloseHandler(std::function<void()> handler) override {
    willClose_ = std::move(handler);
  }
  // Remembered only.
  void setTransientFor(const platform::View& owner) override { transientFor_ = &owner; }

  // ---- for tests ----
  platform::Rect initialContentRect() const { return initialContentRect_; }
  platform::Rect contentRect() const { return contentRect_; }
  platform::WindowStyle style() const { return style_; }
  int orderFrontCount() const { return orderFrontCount_; }
  int centerCount() const { return centerCount_; }
  int closeCount() const { return closeCount_; }
  // The view given to setTransientFor, if any.
  const platform::View* transientFor() const { return transientFor_; }
  // The user clicks the close button; false when the window has none or is not shown.
  bool userCloses();

  // FakeViewHost
  void releaseChild(FakeView& child) override;
  FakeWindow* hostWindow() const override { return const_cast<FakeWindow*>(this); }
  FakePopover* hostPopover() const override { return nullptr; }

 private:
  double titleBarHeight() const { return style_.titled ? kTitleBarHeight : 0; }
  void fillContent();

  platform::Rect initialContentRect_;
  platform::Rect contentRect_;
  platform::WindowStyle style_;
  std::string title_;
  platform::WindowLevel level_ = platform::WindowLevel::Normal;
  std::shared_ptr<platform::View> content_;
  bool visible_ = false;
  bool closing_ = false;
  int orderFrontCount_ = 0;
  int centerCount_ = 0;
  int closeCount_ = 0;
  std::function<void()> willClose_;
  const platform::View* transientFor_ = nullptr;
};

}  // namespace wrenlight::fake
