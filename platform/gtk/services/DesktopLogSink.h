#pragma once

#include <string_view>

#include "model/LogSink.h"

namespace wrenlight::gtk {

// Writes each line to the systemd journal through GLib's structured logging, as a
// message of the "Wrenlight" domain; to standard error where no journal runs.
class DesktopLogSink : public LogSink {
 public:
  void log(std::string_view line) override;
};

}  // namespace wrenlight::gtk
