#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/LogSink.h"

namespace wrenlight::fake {

// Keeps every logged line.
class RecordingLog : public LogSink {
 public:
  void log(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Whether some line contains `text`.
  bool contains(std::string_view text) const {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace wrenlight::fake
