#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Views.h"

namespace wrenlight::platform {

struct WindowStyle {
  bool titled = true;
  bool closable = true;
  bool miniaturizable = false;
  bool resizable = false;
  friend bool operator==(const WindowStyle&, const WindowStyle&) = default;
};

enum class WindowLevel {
  Normal,
  Floating,  // kept above the windows of other applications
};

// An ordinary top-level window. Closing it hides it; it lives as long as someone holds it.
class Window {
 public:
  virtual ~Window() = default;

  virtual void setTitle(std::string title) = 0;
  virtual std::string title() const = 0;
  virtual void setLevel(WindowLevel level) = 0;
  virtual WindowLevel level() const = 0;
  // Shows `content` filling the window, sized to the content's own frame size.
  virtual void setContent(std::shared_ptr<View> content) = 0;
  virtual std::shared_ptr<View> content() const = 0;
  // The outer frame on the screen, decorations included.
  virtual Rect frame() const = 0;
  virtual void setFrame(Rect frame) = 0;
  // Resizes the content area; the window's top left corner stays where it is, so the window
  // grows or shrinks at its right and bottom edges.
  virtual void setContentSize(Size size) = 0;
  virtual void center() = 0;
  // Shows the window ahead of the others and gives it the keyboard.
  virtual void makeKeyAndOrderFront() = 0;
  virtual bool isVisible() const = 0;
  virtual void close() = 0;
  // Runs just before the window closes, however it is closed.
  virtual void setWillCloseHandler(std::function<void()> handler) = 0;
  // Keeps the window in front of the window that shows `owner` (the popover, or another
  // window) and centres it over that one, inside the work area. While the window is shown, a
  // popover it is kept in front of stays open: clicks into this window or elsewhere leave it
  // open, as does Escape. Nothing happens while `owner` is shown nowhere.
  virtual void setTransientFor(const View& owner) = 0;
};

// Where a popover hangs from: the area of the thing that was clicked, on the screen.
struct Anchor {
  Rect rect;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// The one window that hangs below a tray icon. It closes by itself when the user clicks
// outside it or presses Escape that the focused control (a field, the page) did not use, and
// reports every close.
class Popover {
 public:
  virtual ~Popover() = default;

  virtual void setContent(std::shared_ptr<View> content) = 0;
  virtual std::shared_ptr<View> content() const = 0;
  // The room the content has, inside whatever the popover draws around it.
  virtual void setContentSize(Size size) = 0;
  virtual Size contentSize() const = 0;
  // Shows the popover below the anchor; when it is shown already it moves there. The
  // keyboard stays where it is: typing goes on reaching the window that had it.
  virtual void show(const Anchor& anchor) = 0;
  virtual bool isShown() const = 0;
  virtual void close() = 0;
  // Gives the shown popover the keyboard, so that typing reaches its content. A click into
  // the popover does the same.
  virtual void makeKey() = 0;
  virtual void setDidCloseHandler(std::function<void()> handler) = 0;
};

enum class AlertStyle { Warning, Critical };

struct Alert {
  std::string message;
  std::string informativeText;
  // In order; the first is the default and answers kFirstButtonResponse, the next one more.
  std::vector<std::string> buttons;
  AlertStyle style = AlertStyle::Warning;
  std::shared_ptr<View> accessoryView;
  // The control of the accessory view that has the keyboard when the alert opens; none: the
  // default button. Return in a text field of the accessory view presses the default button.
  std::shared_ptr<View> initialFocus;
};

inline constexpr int kFirstButtonResponse = 1000;
// What beginSheetOverView answers when the user closed the alert without a button (Escape,
// the window's close button).
inline constexpr int kDismissedResponse = 0;

struct FilePanel {
  std::string title;
  // Only JSON documents can be chosen (and a saved name gets ".json" when it has no ending).
  bool jsonOnly = true;
  // The name a save panel proposes.
  std::string proposedName;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows the alert on its own, over every window and modal to all of the program's windows,
  // without waiting; `completion` gets the button's answer (Escape and the window's close
  // button answer as the last, Cancel-like button).
  virtual void beginAlert(const Alert& alert, std::function<void(int response)> completion) = 0;
  // Shows the alert attached to `parent`; `completion` gets the answer.
  virtual void beginSheet(const Alert& alert, Window& parent,
                          std::function<void(int response)> completion) = 0;
  // Shows the alert modal to the window that shows `view` (a popover or a window), without
  // waiting; `completion` gets the button's answer, or kDismissedResponse when the user closed
  // it otherwise.
  virtual void beginSheetOverView(const Alert& alert, View& view,
                                  std::function<void(int response)> completion) = 0;
  // Lets the user choose a file; `completion` gets its path, or none when cancelled.
  virtual void runOpenPanel(const FilePanel& panel,
                            std::function<void(std::optional<std::string> path)> completion) = 0;
  virtual void runSavePanel(const FilePanel& panel,
                            std::function<void(std::optional<std::string> path)> completion) = 0;
};

}  // namespace wrenlight::platform
