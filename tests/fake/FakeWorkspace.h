#pragma once

#include <string>
#include <vector>

#include "platform/Application.h"

namespace wrenlight::fake {

// Remembers the URLs handed to the user's other programs.
class FakeWorkspace : public platform::Workspace {
 public:
  void openURL(const std::string& url) override { openedURLs_.push_back(url); }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

 private:
  std::vector<std::string> openedURLs_;
};

}  // namespace wrenlight::fake
