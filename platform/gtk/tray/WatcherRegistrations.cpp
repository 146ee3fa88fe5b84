#include "platform/gtk/tray/WatcherRegistrations.h"

#include <algorithm>

namespace wrenlight::gtk {

void WatcherRegistrations::ask(Member& member) {
  if (turn_ != &member && std::find(queue_.begin(), queue_.end(), &member) == queue_.end()) {
    queue_.push_back(&member);
  }
  startNext();
}

void WatcherRegistrations::finishTurn(Member& member) {
  if (turn_ == &member) {
    turn_ = nullptr;
  }
  startNext();
}

void WatcherRegistrations::leave(Member& member) {
  queue_.erase(std::remove(queue_.begin(), queue_.end(), &member), queue_.end());
  if (turn_ == &member) {
    turn_ = nullptr;
    nextTurnStart_.startIdle(onStartNext, this);
  }
}

void WatcherRegistrations::startNext() {
  if (turn_ || queue_.empty()) {
    return;
  }
  turn_ = queue_.front();
  queue_.pop_front();
  turn_->takeRegistrationTurn();
}

gboolean WatcherRegistrations::onStartNext(gpointer self) {
  auto* registrations = static_cast<WatcherRegistrations*>(self);
  registrations->nextTurnStart_.forget();
  registrations->startNext();
  return G_SOURCE_REMOVE;
}

}  // namespace wrenlight::gtk
