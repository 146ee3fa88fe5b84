#include "platform/gtk/services/DesktopLogSink.h"

#include <glib.h>

#include <array>

namespace wrenlight::gtk {

void DesktopLogSink::write(std::string_view line) {
  // PRIORITY 5 is syslog's "notice", what GLib gives a G_LOG_LEVEL_MESSAGE.
  const std::array<GLogField, 4> fields{{
      {"MESSAGE", line.data(), static_cast<gssize>(line.size())},
      {"PRIORITY", "5", -1},
      {"GLIB_DOMAIN", "Wrenlight", -1},
      {"SYSLOG_IDENTIFIER", "wrenlight", -1},
  }};
  // Straight to the journal, wherever standard error goes (GLib's default writer only
  // uses the journal when standard error is connected to it); standard error without one.
  if (g_log_writer_journald(G_LOG_LEVEL_MESSAGE, fields.data(), fields.size(), nullptr) !=
      G_LOG_WRITER_HANDLED) {
    g_log_writer_standard_streams(G_LOG_LEVEL_MESSAGE, fields.data(), fields.size(), nullptr);
  }
}

void logDebug(std::string_view text) {
  DesktopLogSink().log(LogLevel::Debug, text);
}

}  // namespace wrenlight::gtk
