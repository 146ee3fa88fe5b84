#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace wrenlight::platform {

// Runs a stored handler through a copy of it. A handler may replace or clear itself, or drop
// the object that stored it, and must still run to its end; the copy keeps it alive. An
// empty handler does nothing.
template <typename... Parameters, typename... Arguments>
void callHandler(const std::function<void(Parameters...)>& handler, Arguments&&... arguments) {
  if (handler) {
    std::function<void(Parameters...)> copy = handler;
    copy(std::forward<Arguments>(arguments)...);
  }
}

// Turns `action`, called as action(owner, arguments...), into a callable that holds its owner
// only weakly and does nothing once the owner is gone: what every handler a controller gives
// to a longer-lived object (a widget, a timer, the notification centre) must be.
template <typename Owner, typename Action>
auto weakly(std::weak_ptr<Owner> owner, Action action) {
  return [owner = std::move(owner), action = std::move(action)](auto&&... arguments) {
    if (std::shared_ptr<Owner> self = owner.lock()) {
      action(*self, std::forward<decltype(arguments)>(arguments)...);
    }
  };
}

}  // namespace wrenlight::platform
