#include "platform/gtk/tray/WatcherRegistrations.h"

#include <algorithm>

namespace wrenlight::gtk {
namespace {

// A turn ends this long after the host read the item, where its filing cannot be seen; and
// this long after the watcher took the item, from a host that does not take it in.
constexpr guint kSettleAfterReadMs = 250;
constexpr guint kGiveUpWaitingMs = 1500;

}  // namespace

WatcherRegistrations::WatcherRegistrations()
    : host_([this] { startNext(); }, [this](const std::string& id) { hostFiled(id); }) {}

void WatcherRegistrations::ask(Member& member) {
  if (turn_ != &member && std::find(queue_.begin(), queue_.end(), &member) == queue_.end()) {
    queue_.push_back(&member);
  }
  startNext();
}

void WatcherRegistrations::registered(Member& member) {
  if (turn_ != &member) {
    return;
  }
  if (host_.followsFiling() && host_.hasFiled(member.id())) {
    // The host's announcement came before the watcher's answer.
    finishTurn(member);
    return;
  }
  // The host reads the item once the watcher has told it of it, which is after the watcher
  // answered; a read seen before the answer still counts.
  const bool settling = turnReadByHost_ && !host_.followsFiling();
  turnTimer_.startTimeout(settling ? kSettleAfterReadMs : kGiveUpWaitingMs, onTurnOver, this);
}

void WatcherRegistrations::readByHost(Member& member) {
  if (turn_ != &member || turnReadByHost_) {
    return;
  }
  turnReadByHost_ = true;
  if (turnTimer_ && !host_.followsFiling()) {
    turnTimer_.startTimeout(kSettleAfterReadMs, onTurnOver, this);
  }
}

void WatcherRegistrations::hostFiled(const std::string& id) {
  if (turn_ && turn_->id() == id) {
    finishTurn(*turn_);
  }
}

void WatcherRegistrations::finishTurn(Member& member) {
  if (turn_ == &member) {
    turn_ = nullptr;
    turnReadByHost_ = false;
    turnTimer_.reset();
  }
  startNext();
}

void WatcherRegistrations::leave(Member& member) {
  queue_.erase(std::remove(queue_.begin(), queue_.end(), &member), queue_.end());
  if (turn_ == &member) {
    turn_ = nullptr;
    turnReadByHost_ = false;
    turnTimer_.reset();
    nextTurnStart_.startIdle(onStartNext, this);
  }
}

void WatcherRegistrations::startNext() {
  const TrayHost::Pacing pacing = host_.pacing();
  if (turn_ && host_.followsFiling() && host_.hasFiled(turn_->id())) {
    // Filed while the host was still being asked who it is.
    turn_ = nullptr;
    turnReadByHost_ = false;
    turnTimer_.reset();
  }
  if (pacing != TrayHost::Pacing::Unknown) {
    // Those that may go at once go, in their order.
    std::deque<Member*> candidates;
    candidates.swap(queue_);
    for (Member* member : candidates) {
      if (pacing == TrayHost::Pacing::AllAtOnce || host_.hasFiled(member->id())) {
        member->takeRegistrationTurn();
      } else {
        queue_.push_back(member);
      }
    }
  }
  if (turn_ || queue_.empty()) {
    return;
  }
  // One item may go before the host is known: nothing else is on its way to it. So the first
  // item, the program's own, does not wait for the questions about the host.
  turn_ = queue_.front();
  queue_.pop_front();
  turnReadByHost_ = false;
  turn_->takeRegistrationTurn();
}

gboolean WatcherRegistrations::onStartNext(gpointer self) {
  auto* registrations = static_cast<WatcherRegistrations*>(self);
  registrations->nextTurnStart_.forget();
  registrations->startNext();
  return G_SOURCE_REMOVE;
}

gboolean WatcherRegistrations::onTurnOver(gpointer self) {
  auto* registrations = static_cast<WatcherRegistrations*>(self);
  registrations->turnTimer_.forget();
  if (Member* member = registrations->turn_) {
    registrations->finishTurn(*member);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace wrenlight::gtk
