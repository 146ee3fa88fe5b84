#include "tests/fake/FakeHttpClient.h"

#include <gtest/gtest.h>

namespace wrenlight::fake {

void FakeHttpClient::fetch(const platform::HttpRequest& request,
                           std::function<void(const platform::HttpResponse& response)> completion) {
  requests_.push_back(request);
  pending_.push_back({request, std::move(completion)});
}

std::vector<platform::HttpRequest> FakeHttpClient::pending() const {
  std::vector<platform::HttpRequest> requests;
  for (const Pending& entry : pending_) {
    requests.push_back(entry.request);
  }
  return requests;
}

void FakeHttpClient::complete(int index, const platform::HttpResponse& response) {
  if (index < 0 || index >= pendingCount()) {
    ADD_FAILURE() << "no pending request " << index << " (" << pendingCount() << " pending)";
    return;
  }
  Pending entry = std::move(pending_[static_cast<size_t>(index)]);
  pending_.erase(pending_.begin() + index);
  if (entry.completion) {
    entry.completion(response);
  }
}

}  // namespace wrenlight::fake
