#pragma once

#include <string_view>

namespace wrenlight {

enum class LogLevel {
  // What the program says of itself once (that it has started).
  Info,
  // Everything else: what went wrong and what the program did about it.
  Debug,
};

// Where diagnostic lines go. The program sends them to the system log; tests collect them.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // Writes one line of `text`; a Debug line starts with "DEBUG: ", which tools and people
  // reading the log look for.
  void log(LogLevel level, std::string_view text);

 protected:
  virtual void write(std::string_view line) = 0;
};

}  // namespace wrenlight
