#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Windows.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// An ordinary top-level window over GtkWindow. Closing it (from the program or the window
// manager) hides it; the window lives as long as its owner holds it. Positions are the
// window's content area's, as GTK's static gravity places them, and frames add the window
// manager's decorations, as last measured.
class DesktopWindow : public platform::Window {
 public:
  DesktopWindow(platform::Rect contentRect, platform::WindowStyle style);
  ~DesktopWindow() override;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  GtkWindow* gtkWindow() const { return GTK_WINDOW(window_.get()); }
  // The GTK window behind a window of this backend, or null.
  static GtkWindow* gtkWindowOf(platform::Window& window);

  void setTitle(std::string title) override;
  std::string title() const override { return title_; }
  void setLevel(platform::WindowLevel level) override;
  platform::WindowLevel level() const override { return level_; }
  void setContent(std::shared_ptr<platform::View> content) override;
  std::shared_ptr<platform::View> content() const override { return content_; }
  platform::Rect frame() const override;
  void setFrame(platform::Rect frame) override;
  void setContentSize(platform::Size size) override;
  void center() override;
  void makeKeyAndOrderFront() override;
  bool isVisible() const override;
  void close() override;
  void setWillCloseHandler(std::function<void()> handler) override;
  void setTransientFor(const platform::View& owner) override;

 private:
  struct Decorations {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };

  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onRealize(GtkWidget* widget, gpointer self);
  void closeWindow();
  // Measures where the window is while it is on screen, so that a hidden window still
  // knows its frame.
  void rememberGeometry() const;
  Decorations decorations() const;

  GObjectPtr<GtkWidget> window_;
  GtkWidget* holder_;  // owned by the window
  platform::WindowStyle style_;
  std::string title_;
  platform::WindowLevel level_ = platform::WindowLevel::Normal;
  std::shared_ptr<platform::View> content_;
  mutable platform::Point contentOrigin_;
  platform::Size contentSize_;
  mutable Decorations decorations_;
  std::function<void()> onWillClose_;
  SignalConnection delete_;
  SignalConnection realize_;
};

}  // namespace wrenlight::gtk
