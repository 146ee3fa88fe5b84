#pragma once

#include <string_view>

#include "model/LogSink.h"

namespace wrenlight::gtk {

// Writes each line to the systemd journal through GLib's structured logging, as a
// message of the "Wrenlight" domain; to standard error where no journal runs.
class DesktopLogSink : public LogSink {
 protected:
  void write(std::string_view line) override;
};

// Writes a line of the desktop backend's own with the "DEBUG: " prefix every line of the
// program carries but the one it starts with.
void logDebug(std::string_view text);

}  // namespace wrenlight::gtk
