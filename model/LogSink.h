#pragma once

#include <string_view>

namespace wrenlight {

// Where diagnostic lines go. The program sends them to the system log; tests collect them.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void log(std::string_view line) = 0;
};

}  // namespace wrenlight
