#include "platform/gtk/services/DesktopWorkspace.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <string>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {

void DesktopWorkspace::openURL(const std::string& url) {
  // The display's launch context tells the desktop which screen and when (startup
  // notification and focus for the program that opens).
  GObjectPtr<GdkAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(display));
  }
  // Asynchronous, as finding the handler may take a round trip over D-Bus; the callback
  // needs nothing of this object.
  g_app_info_launch_default_for_uri_async(
      url.c_str(), context ? G_APP_LAUNCH_CONTEXT(context.get()) : nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* address = static_cast<gchar*>(data);
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          logDebug(std::string("Cannot open ") + address + ": " + error->message);
          g_error_free(error);
        }
        g_free(address);
      },
      g_strdup(url.c_str()));
}

}  // namespace wrenlight::gtk
