#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/LogSink.h"

namespace wrenlight::fake {

// Keeps every logged line.
class RecordingLog : public LogSink {
 public:
  const std::vector<std::string>& lines() const { return lines_; }
  // Whether some line contains `text`.
  bool contains(std::string_view text) const { return count(text) > 0; }
  // How many lines contain `text`.
  int count(std::string_view text) const {
    int found = 0;
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) {
        ++found;
      }
    }
    return found;
  }
  void clear() { lines_.clear(); }

 protected:
  void write(std::string_view line) override { lines_.emplace_back(line); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace wrenlight::fake
