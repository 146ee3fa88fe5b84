#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/Windows.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

class EventFilter;

// The window that hangs below a tray icon: undecorated, above other windows, in no taskbar
// or pager. It hangs centred below the anchor, inside the work area of the anchor's monitor,
// and above the anchor when there is no room below it (a panel at the bottom of the screen).
// Its content size is the room inside its frame: the window is larger by the frame's lines.
//
// Shown, it leaves the keyboard where it was; makeKey, or a click into it, gives it the
// keyboard. While shown it holds a grab of the pointer, and of the keyboard once it has that,
// so that a click anywhere outside it (another program, the panel, another window of ours)
// closes it, as does Escape when it has the keyboard and the focused control (a field, the page)
// did not use the key. A menu
// of the page (a <select>, a context menu) takes the grab for as long as it is open; the
// popover takes it back once the menu has gone. Every close is reported once.
//
// A window kept in front of it (a page's popup, transient for it) holds it open while shown:
// the popover lets go of its grab, so that the window and the window manager get their clicks
// (the window's frame is the window manager's), and neither clicks anywhere nor Escape close
// it; the grab comes back when the last such window goes.
//
// Every view it has shown stays in it, hidden while another one is shown or the popover is
// closed, also once it is no longer the content; it leaves only for another window or when it
// goes. So showing a page again never takes its web view out of a window and back in.
class DesktopPopover : public platform::Popover {
 public:
  DesktopPopover();
  ~DesktopPopover() override;
  DesktopPopover(const DesktopPopover&) = delete;
  DesktopPopover& operator=(const DesktopPopover&) = delete;

  GtkWindow* gtkWindow() const { return GTK_WINDOW(window_.get()); }

  void setContent(std::shared_ptr<platform::View> content) override;
  std::shared_ptr<platform::View> content() const override { return content_; }
  void setContentSize(platform::Size size) override;
  platform::Size contentSize() const override { return contentSize_; }
  void show(const platform::Anchor& anchor) override;
  bool isShown() const override { return shown_; }
  void close() override;
  void makeKey() override;
  void setDidCloseHandler(std::function<void()> handler) override;

 private:
  static gboolean onMap(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean onGrabBroken(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean onRetryGrab(gpointer self);

  struct FrameBorder {
    int width = 0;   // left and right together
    int height = 0;  // top and bottom together
  };
  FrameBorder frameBorder() const;

  bool filterEvent(GdkEvent* event);
  // Some window transient for the popover is shown.
  bool isHeldOpen() const;
  // A window of the program came or went: one held in front of the popover changes the grab.
  void windowMappedOrUnmapped();
  void place();
  void tryGrab();
  void retryGrabLater();
  void releaseGrab();

  // Makes the window the first time it is needed.
  void build();

  GObjectPtr<GtkWidget> window_;
  GtkWidget* holder_ = nullptr;  // owned by the window
  GtkWidget* column_ = nullptr;  // owned by the holder: a slot for each view shown in the popover
  std::shared_ptr<platform::View> content_;
  platform::Size contentSize_;
  platform::Anchor anchor_;
  bool shown_ = false;
  // Given the keyboard since it was last shown.
  bool key_ = false;
  bool grabbed_ = false;
  bool grabbedKeyboard_ = false;
  // A press outside was taken; the popover closes when its release arrives.
  bool closeOnRelease_ = false;
  guint retrySource_ = 0;
  std::function<void()> onDidClose_;
  std::unique_ptr<EventFilter> filter_;
  SignalConnection map_;
  SignalConnection keyPress_;
  SignalConnection grabBroken_;
  SignalConnection delete_;
};

}  // namespace wrenlight::gtk
