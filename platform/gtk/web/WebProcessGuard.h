#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/WebProcessWatch.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Carries out a WebProcessWatch for one WebKit view: tells it when the view is on screen and
// what the engine and the page report, asks the page its questions, ends the process when
// told, and brings the view back after its process ended (a reload or the stopped page).
//
// WebKit itself notices a hung page only late while its view is hidden (its background check
// waits about two minutes) and never ends one by itself, and after an ending it shows nothing
// at all and forgets the address; hence this.
class WebProcessGuard {
 public:
  explicit WebProcessGuard(WebKitWebView* view);
  ~WebProcessGuard();
  WebProcessGuard(const WebProcessGuard&) = delete;
  WebProcessGuard& operator=(const WebProcessGuard&) = delete;

  // A load the user or the program asked for, as opposed to the reload this guard makes.
  void loadRequested();

  // The address and title of the page whose process ended, while the view has no page in its
  // place yet (WebKit reports none then): to the user the view is still on that page.
  std::optional<std::string> endedPageURL() const;
  std::optional<std::string> endedPageTitle() const;

 private:
  static void onMapChanged(GtkWidget* widget, gpointer self);
  static void onHierarchyChanged(GtkWidget* widget, GtkWidget* previousToplevel, gpointer self);
  static gboolean onWindowState(GtkWidget* window, GdkEventWindowState* event, gpointer self);
  static void onResponsiveChanged(GObject* view, GParamSpec* property, gpointer self);
  static void onAddressChanged(GObject* view, GParamSpec* property, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self);
  static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean onDeadline(gpointer self);
  static gboolean onRecover(gpointer self);
  static void probeDone(GObject* source, GAsyncResult* result, gpointer ticket);

  bool isOnScreen() const;
  void updateShown();
  // Does what the watch asks now, then waits for its next deadline.
  void act();
  void reschedule();
  void probe(std::uint64_t id);
  void endProcess();
  void recoverLater(platform::PageRecovery recovery, platform::WebProcessEnd reason);
  void rememberPage();

  WebKitWebView* view_;
  platform::WebProcessWatch watch_;
  SourceId deadline_;
  SourceId recoverSource_;
  platform::PageRecovery recovery_ = platform::PageRecovery::None;
  platform::WebProcessEnd recoveryReason_ = platform::WebProcessEnd::Unresponsive;
  // The last address and title the page had, kept across an ending.
  std::string pageURL_;
  std::string pageTitle_;
  bool ended_ = false;
  // Answers to questions hold this weakly: one that arrives after the guard is gone does
  // nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  GObjectPtr<GCancellable> cancellable_;
  SignalConnection map_;
  SignalConnection unmap_;
  SignalConnection hierarchy_;
  SignalConnection windowState_;
  SignalConnection responsive_;
  SignalConnection uri_;
  SignalConnection title_;
  SignalConnection loadChanged_;
  SignalConnection terminated_;
  SignalConnection scriptDialog_;
};

}  // namespace wrenlight::gtk
