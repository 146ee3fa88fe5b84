/*
 * Queues each request with its completion and runs the completion only when the test calls
 * `complete`, in whatever order it picks. `requests_` keeps the full record, while `pending_`
 * shrinks with each answer. Positions shift down then, so an index from `pendingIndex` should be
 * looked up again after a `complete`.
 */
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

int FakeHttpClient::pendingIndex(std::string_view url) const {
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].request.url == url) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void FakeHttpClient::complete(int index, const platform::HttpResponse& response) {
  if (index < 0 || index >= pendingCount()) {
    ADD_FAILURE() << "no pending request " << index << " (" << pendingCount() << " pending)";
    return;
  }
  // Taken out of the list before the completion runs, because the completion may itself call
  // `fetch` or `complete` and change `pending_`.
  Pending entry = std::move(pending_[static_cast<size_t>(index)]);
  pending_.erase(pending_.begin() + index);
  platform::HttpResponse delivered = response;
  // A body of exactly `maximumBytes` passes: with a cap of 4, "1234" is delivered and "12345" is
  // not.
  if (delivered.body && delivered.body->size() > entry.request.maximumBytes) {
    delivered.body.reset();
    delivered.error =
        "the response is larger than " + std::to_string(entry.request.maximumBytes) + " bytes";
  }
  if (entry.completion) {
    entry.completion(delivered);
  }
}

platform::HttpResponse FakeHttpClient::ok(std::string body) {
  platform::HttpResponse response;
  response.status = 200;
  response.body = std::move(body);
  return response;
}

platform::HttpResponse FakeHttpClient::failure(std::string error) {
  platform::HttpResponse response;
  response.error = std::move(error);
  return response;
}

}  // namespace wrenlight::fake
