/*
 * Keeps posted closures in a queue and timers in a list, and runs them on the caller's thread with
 * time as a plain number. Posting and scheduling just store work; runPendingTasks() and advance()
 * take it out and call it. Both move a closure out of its place before the call, so it may post,
 * schedule or cancel in turn. A timer's entry is shared between the list and the handle given out,
 * and either side ends it by clearing `live`.
 */
#include "tests/fake/FakeApplication.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Callbacks.h"

namespace wrenlight::fake {
namespace {

// A loop that keeps posting or rescheduling itself would otherwise hang the test.
constexpr int kRunawayLimit = 100000;

}  // namespace

struct FakeApplication::TimerEntry {
  double due = 0;
  std::uint64_t sequence = 0;
  std::function<void()> task;
  bool live = true;
};

namespace {

// Shares its entry with the application, so either may go first.
class FakeTimer : public platform::Timer {
 public:
  explicit FakeTimer(std::shared_ptr<FakeApplication::TimerEntry> entry)
      : entry_(std::move(entry)) {}
  // Dropping the handle cancels the timer, so the caller has to keep what scheduleTimer() returns
  // for as long as the timer should fire.
  ~FakeTimer() override { invalidate(); }
  void invalidate() override {
    entry_->live = false;
    entry_->task = nullptr;
  }
  bool isValid() const override { return entry_->live; }

 private:
  std::shared_ptr<FakeApplication::TimerEntry> entry_;
};

}  // namespace

FakeApplication::FakeApplication() = default;
FakeApplication::~FakeApplication() = default;

int FakeApplication::run(std::function<void()> didFinishLaunching) {
  ++runCount_;
  didFinishLaunching_ = std::move(didFinishLaunching);
  return 0;
}

void FakeApplication::postToMainQueue(std::function<void()> task) {
  tasks_.push_back(std::move(task));
}

std::unique_ptr<platform::Timer> FakeApplication::scheduleTimer(double seconds,
                                                                std::function<void()> task) {
  auto entry = std::make_shared<TimerEntry>();
  // A negative delay counts as zero: the timer is due at once but still waits for advance().
  entry->due = now_ + std::max(0.0, seconds);
  entry->sequence = nextTimerSequence_++;
  entry->task = std::move(task);
  // Fired and cancelled timers are dropped here, so the list stays short.
  std::erase_if(timers_, [](const auto& timer) { return !timer->live; });
  timers_.push_back(entry);
  return std::make_unique<FakeTimer>(std::move(entry));
}

void FakeApplication::finishLaunching() {
  if (!didFinishLaunching_) {
    ADD_FAILURE() << "finishLaunching() before run()";
    return;
  }
  platform::callHandler(didFinishLaunching_);
}

int FakeApplication::runPendingTasks() {
  int count = 0;
  while (!tasks_.empty()) {
    if (count == kRunawayLimit) {
      ADD_FAILURE() << "posted tasks keep posting more; gave up after " << count;
      tasks_.clear();
      break;
    }
    // Taken off the queue before the call, because the task may push to the same queue.
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    if (task) {
      task();
    }
    ++count;
  }
  return count;
}

// Searches afresh on each call, since a fired task may have changed the list. Of two timers due at
// 2.0 with sequences 5 and 3, the one with 3 wins.
std::shared_ptr<FakeApplication::TimerEntry> FakeApplication::nextDueTimer(double until) const {
  std::shared_ptr<TimerEntry> next;
  for (const auto& timer : timers_) {
    if (timer->live && timer->due <= until &&
        (!next || timer->due < next->due ||
         (timer->due == next->due && timer->sequence < next->sequence))) {
      next = timer;
    }
  }
  return next;
}

void FakeApplication::advance(double seconds) {
  // Fixed at the start. From 10, advance(5) with a timer that is due at 12 and reschedules itself
  // for 2 seconds fires at 12 and 14, leaves 16 waiting and ends at 15.
  const double until = now_ + std::max(0.0, seconds);
  runPendingTasks();
  for (int fired = 0;; ++fired) {
    std::shared_ptr<TimerEntry> timer = nextDueTimer(until);
    if (!timer) {
      break;
    }
    if (fired == kRunawayLimit) {
      ADD_FAILURE() << "timers keep scheduling more; gave up after " << fired;
      break;
    }
    now_ = std::max(now_, timer->due);
    std::function<void()> task = std::move(timer->task);
    // Marked as spent before the task runs, so isValid() is already false inside it and the search
    // cannot pick it again.
    timer->live = false;
    timer->task = nullptr;
    if (task) {
      task();
    }
    runPendingTasks();
  }
  now_ = until;
}

int FakeApplication::liveTimerCount() const {
  return static_cast<int>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer->live; }));
}

std::optional<double> FakeApplication::nextTimerDue() const {
  std::optional<double> due;
  for (const auto& timer : timers_) {
    if (timer->live && (!due || timer->due < *due)) {
      due = timer->due;
    }
  }
  return due;
}

}  // namespace wrenlight::fake
