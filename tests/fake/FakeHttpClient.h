#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Web.h"

namespace wrenlight::fake {

// Fetches nothing: requests wait until the test completes them. A completion delivers what
// the test gives, except that a body larger than the request's `maximumBytes` is refused as
// a real client refuses it: no body, an error.
class FakeHttpClient : public platform::HttpClient {
 public:
  void fetch(const platform::HttpRequest& request,
             std::function<void(const platform::HttpResponse& response)> completion) override;
  // Counts; the fake keeps nothing to clear.
  void clearCache() override { ++cacheClearCount_; }
  int cacheClearCount() const { return cacheClearCount_; }

  // The requests still waiting, oldest first.
  std::vector<platform::HttpRequest> pending() const;
  int pendingCount() const { return static_cast<int>(pending_.size()); }
  // The position among the pending requests of the oldest one for `url`, or -1.
  int pendingIndex(std::string_view url) const;
  // Every request ever made, oldest first.
  const std::vector<platform::HttpRequest>& requests() const { return requests_; }
  // Answers the pending request at `index` (which then is no longer pending).
  void complete(int index, const platform::HttpResponse& response);

  // Responses as a server or the network gives them.
  static platform::HttpResponse ok(std::string body);
  static platform::HttpResponse failure(std::string error);

 private:
  struct Pending {
    platform::HttpRequest request;
    std::function<void(const platform::HttpResponse&)> completion;
  };
  std::vector<Pending> pending_;
  std::vector<platform::HttpRequest> requests_;
  int cacheClearCount_ = 0;
};

}  // namespace wrenlight::fake
