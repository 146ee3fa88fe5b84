#include "platform/gtk/app/MainLoopTimer.h"

#include <algorithm>
#include <cmath>

namespace wrenlight::gtk {

MainLoopTimer::MainLoopTimer(double seconds, std::function<void()> task) : task_(std::move(task)) {
  // Never early: a part of a millisecond counts as a whole one.
  const double milliseconds = std::ceil(std::max(0.0, seconds) * 1000);
  const auto interval = static_cast<guint>(std::min(milliseconds, double{G_MAXUINT}));
  source_.startTimeout(interval, onFire, this);
}

MainLoopTimer::~MainLoopTimer() {
  invalidate();
}

void MainLoopTimer::invalidate() {
  source_.reset();
  task_ = nullptr;
}

gboolean MainLoopTimer::onFire(gpointer self) {
  auto* timer = static_cast<MainLoopTimer*>(self);
  timer->source_.forget();
  // The task may destroy its timer: nothing of the timer is used once it runs.
  auto task = std::move(timer->task_);
  timer->task_ = nullptr;
  if (task) {
    task();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace wrenlight::gtk
