/*
 * Shares one `Posted` record between the list the test reads and the handle the program holds.
 * Closing or destroying the handle marks the record, and `click` and `closeOnDesktop` look at
 * those marks before they run a handler.
 */
#include "tests/fake/FakeNotifications.h"

#include <gtest/gtest.h>

namespace wrenlight::fake {
namespace {

class FakeShownNotification : public platform::ShownNotification {
 public:
  explicit FakeShownNotification(std::shared_ptr<FakeNotifications::Posted> posted)
      : posted_(std::move(posted)) {}
  // The record outlives the handle because the list owns it too, so a test can still see that the
  // handle was let go.
  ~FakeShownNotification() override { posted_->released = true; }

  void close() override { posted_->closedByProgram = true; }

 private:
  std::shared_ptr<FakeNotifications::Posted> posted_;
};

}  // namespace

std::unique_ptr<platform::ShownNotification> FakeNotifications::post(
    const platform::NotificationContent& content, std::function<void()> clicked,
    std::function<void()> closed) {
  auto posted = std::make_shared<Posted>(Posted{content, std::move(clicked), std::move(closed)});
  posted_.push_back(posted);
  return std::make_unique<FakeShownNotification>(posted);
}

void FakeNotifications::click(std::size_t index) {
  ASSERT_LT(index, posted_.size());
  // A copy of the pointer, not a reference into `posted_`: the handler may post another
  // notification and make the vector reallocate.
  const std::shared_ptr<Posted> posted = posted_[index];
  if (!posted->released && !posted->closedByProgram && posted->clicked) {
    posted->clicked();
  }
}

void FakeNotifications::closeOnDesktop(std::size_t index) {
  ASSERT_LT(index, posted_.size());
  const std::shared_ptr<Posted> posted = posted_[index];
  if (!posted->released && !posted->closedByProgram && posted->closed) {
    posted->closed();
  }
}

}  // namespace wrenlight::fake
