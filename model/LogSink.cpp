/*
 * Passes Info text to the subclass's write unchanged and puts a prefix before the rest.
 */
#include "model/LogSink.h"

#include <string>

namespace wrenlight {

void LogSink::log(LogLevel level, std::string_view text) {
  if (level == LogLevel::Info) {
    write(text);
    return;
  }
  std::string line = "DEBUG: ";
  line += text;
  write(line);
}

}  // namespace wrenlight
