#include "platform/gtk/web/MediaPauseScript.h"

namespace wrenlight::gtk {
namespace {

// Runs at document start, before any script of the page, so its message listener is the
// first on the window and can keep the page's own listeners from seeing the token.
constexpr std::string_view kScriptHead = R"JS((() => {
  const token = ")JS";

constexpr std::string_view kScriptTail = R"JS(";
  const pauseIn = (root) => {
    for (const media of root.querySelectorAll("audio, video")) {
      try { media.pause(); } catch (e) {}
    }
    for (const element of root.querySelectorAll("*")) {
      if (element.shadowRoot) pauseIn(element.shadowRoot);
    }
  };
  const pauseFrame = () => {
    if (document.documentElement) pauseIn(document);
    for (let i = 0; i < window.frames.length; i++) {
      const child = window.frames[i];
      // A same-origin child that has no document of its own yet (about:blank filled in by
      // its parent) never ran this script: reach into it directly.
      try { if (child.document) pauseIn(child.document); } catch (e) {}
      try { child.postMessage(token, "*"); } catch (e) {}
    }
  };
  window.addEventListener("message", (event) => {
    if (event.data !== token) return;
    event.stopImmediatePropagation();
    // Only the parent frame may ask, so a child page cannot pause the page around it.
    if (window.parent !== window && event.source === window.parent) pauseFrame();
  }, true);
  window.wrenlightPauseAllMedia = pauseFrame;
})();
)JS";

}  // namespace

std::string mediaPauseUserScript(std::string_view token) {
  std::string script;
  script.reserve(kScriptHead.size() + token.size() + kScriptTail.size());
  script.append(kScriptHead).append(token).append(kScriptTail);
  return script;
}

std::string_view mediaPauseCall() {
  return "if (typeof window.wrenlightPauseAllMedia === 'function') "
         "window.wrenlightPauseAllMedia();";
}

}  // namespace wrenlight::gtk
