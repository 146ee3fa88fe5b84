#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// What pages called window.open with. WebKit's "create" signal, which asks for the new
// window's view, tells neither the name nor the features the page gave (its navigation action
// has no frame name for window.open, and the window properties are filled in only after the
// view has been made, from defaults where the page said nothing), yet they decide whether the
// page wants a popup. So a script in every frame of every page tells the program about each
// call just before it is made; the message arrives before the "create" it leads to.
//
// The script runs in the page's own world, since it wraps the page's own window.open. A page
// can send such messages itself, which only decides how its own windows open.
class WindowOpenCalls {
 public:
  struct Call {
    // Absolute, as the engine's request for the new window has it.
    std::string url;
    std::string target;
    std::string features;
  };

  // Installs the script and its message handler in `userContent`, for as long as this lives.
  explicit WindowOpenCalls(WebKitUserContentManager* userContent);
  ~WindowOpenCalls();
  WindowOpenCalls(const WindowOpenCalls&) = delete;
  WindowOpenCalls& operator=(const WindowOpenCalls&) = delete;

  // The latest call, when it asked for `url`; it is forgotten either way, so that a call
  // that opened no window (one the engine refused, or one loaded into a window of that name
  // that exists) never stands for a later request.
  std::optional<Call> take(std::string_view url);

 private:
  static void onMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                        gpointer self);

  GObjectPtr<WebKitUserContentManager> userContent_;
  SignalConnection message_;
  std::optional<Call> latest_;
};

}  // namespace wrenlight::gtk
