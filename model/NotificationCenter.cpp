/*
 * Delivers a named post, synchronously, to the observers held in a shared list of entries. The
 * centre owns that list through a shared pointer, while a registration holds only a weak pointer
 * to it together with its own entry, so it can end after the centre is gone. Ending a registration
 * touches both the entry's flag and the list, because a delivery under way works on a copy of the
 * list.
 */
#include "model/NotificationCenter.h"

#include <algorithm>

namespace wrenlight {

struct NotificationCenter::Entry {
  std::string name;
  // Called with the post's payload, or null for a post without one.
  std::function<void(const void*)> observer;
  bool active = true;
};

struct NotificationCenter::State {
  std::vector<std::shared_ptr<Entry>> entries;
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Registration NotificationCenter::addObserver(std::string_view name,
                                                                 std::function<void()> observer) {
  return addEntry(name, [observer = std::move(observer)](const void*) { observer(); });
}

NotificationCenter::Registration NotificationCenter::addEntry(
    std::string_view name, std::function<void(const void*)> observer) {
  auto entry = std::make_shared<Entry>(Entry{std::string(name), std::move(observer)});
  state_->entries.push_back(entry);
  return Registration(state_, std::move(entry));
}

void NotificationCenter::post(std::string_view name) {
  deliver(name, nullptr);
}

void NotificationCenter::deliver(std::string_view name, const void* payload) {
  // Observers may register or end registrations while they run: deliver to the ones that
  // were registered when the post began and are still registered when their turn comes.
  const std::vector<std::shared_ptr<Entry>> snapshot = state_->entries;
  // The snapshot shares ownership of its entries, so an observer that ends its own registration is
  // not destroyed while it runs.
  for (const auto& entry : snapshot) {
    if (entry->active && entry->name == name) {
      entry->observer(payload);
    }
  }
}

NotificationCenter::Registration::Registration(std::weak_ptr<State> state,
                                               std::shared_ptr<Entry> entry)
    : state_(std::move(state)), entry_(std::move(entry)) {}

NotificationCenter::Registration& NotificationCenter::Registration::operator=(
    Registration&& other) noexcept {
  if (this != &other) {
    // Ends the registration held so far; otherwise its entry would stay active in the list with
    // nothing left to remove it.
    reset();
    state_ = std::move(other.state_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

NotificationCenter::Registration::~Registration() {
  reset();
}

bool NotificationCenter::Registration::active() const {
  return entry_ && entry_->active;
}

void NotificationCenter::Registration::reset() {
  if (!entry_) {
    return;
  }
  // A running delivery may still hold this entry in its snapshot, where the erase below has no
  // effect; the flag is what stops it.
  entry_->active = false;
  if (auto state = state_.lock()) {
    std::erase(state->entries, entry_);
  }
  entry_.reset();
  state_.reset();
}

}  // namespace wrenlight
