/*
 * Each window.open call in a page passes through a wrapper script, which posts its address, target
 * and features as a script message before it runs the real function. The message lands in a single
 * slot, latest_, where a newer call replaces an older one, and take() empties that slot when it is
 * asked about an address.
 */
#include "platform/gtk/web/WindowOpenCalls.h"

namespace wrenlight::gtk {
namespace {

constexpr char kHandlerName[] = "wrenlightWindowOpen";

// Runs at document start, before any script of the page. The handler is looked up once, so
// that a page that replaces window.webkit later still reaches the program; the address is made
// absolute against the document, as the engine does with it.
constexpr char kScript[] = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.wrenlightWindowOpen;
  const open = window.open;
  if (!handler || typeof open !== "function") return;
  window.open = function (url = "", target = "_blank", features = "") {
    try {
      const text = String(url);
      handler.postMessage({
        url: text === "" ? "about:blank" : new URL(text, document.baseURI).href,
        target: String(target),
        features: String(features),
      });
    } catch (e) {}
    return open.apply(this, arguments);
  };
})();
)JS";

// A missing or non-string property gives an empty string. The property value and its characters
// are both owned here, so each is released once the text has been copied.
std::string member(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value && jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (value) {
    g_object_unref(value);
  }
  return text;
}

}  // namespace

WindowOpenCalls::WindowOpenCalls(WebKitUserContentManager* userContent)
    : userContent_(GObjectPtr<WebKitUserContentManager>::retain(userContent)) {
  // Connected before the handler is registered, so that no message can arrive unheard. The name
  // after "::" has to match kHandlerName and the name the script looks up.
  message_ = SignalConnection(
      userContent, g_signal_connect(userContent, "script-message-received::wrenlightWindowOpen",
                                    G_CALLBACK(onMessage), this));
  webkit_user_content_manager_register_script_message_handler(userContent, kHandlerName);
  WebKitUserScript* script =
      webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(userContent, script);
  webkit_user_script_unref(script);
}

WindowOpenCalls::~WindowOpenCalls() {
  message_.disconnect();
  webkit_user_content_manager_unregister_script_message_handler(userContent_.get(), kHandlerName);
}

// Addresses are compared as exact text. After a call for A, take(B) returns nothing, and so does a
// later take(A). The reset is needed because a moved-from optional still counts as holding a
// value.
std::optional<WindowOpenCalls::Call> WindowOpenCalls::take(std::string_view url) {
  std::optional<Call> call = std::move(latest_);
  latest_.reset();
  if (call && call->url == url) {
    return call;
  }
  return std::nullopt;
}

void WindowOpenCalls::onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer data) {
  auto* self = static_cast<WindowOpenCalls*>(data);
  // The value belongs to the result, so it is not released here. A message that is no object
  // leaves the earlier call in place.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_object(value)) {
    return;
  }
  self->latest_ = Call{member(value, "url"), member(value, "target"), member(value, "features")};
}

}  // namespace wrenlight::gtk
