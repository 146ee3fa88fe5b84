#pragma once

#include <functional>
#include <vector>

#include "platform/Web.h"

namespace wrenlight::fake {

// Fetches nothing: requests wait until the test completes them.
class FakeHttpClient : public platform::HttpClient {
 public:
  void fetch(const platform::HttpRequest& request,
             std::function<void(const platform::HttpResponse& response)> completion) override;

  // The requests still waiting, oldest first.
  std::vector<platform::HttpRequest> pending() const;
  int pendingCount() const { return static_cast<int>(pending_.size()); }
  // Every request ever made, oldest first.
  const std::vector<platform::HttpRequest>& requests() const { return requests_; }
  // Answers the pending request at `index` (which then is no longer pending).
  void complete(int index, const platform::HttpResponse& response);

 private:
  struct Pending {
    platform::HttpRequest request;
    std::function<void(const platform::HttpResponse&)> completion;
  };
  std::vector<Pending> pending_;
  std::vector<platform::HttpRequest> requests_;
};

}  // namespace wrenlight::fake
