#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/Callbacks.h"

namespace wrenlight {

// One closure as an object, so that a control can run it the way it runs its target's
// action: the control holds the handler only weakly, and whoever made the handler keeps it
// alive for as long as the control should act (the editor, while its dialog is open).
class ClosureHandler {
 public:
  explicit ClosureHandler(std::function<void()> closure) : handler(std::move(closure)) {}

  void invoke() const { platform::callHandler(handler); }

  // What to give a control: runs `invoke` while the handler lives, and nothing after.
  static std::function<void()> target(const std::shared_ptr<ClosureHandler>& handler) {
    return platform::weakly(std::weak_ptr<ClosureHandler>(handler),
                            [](const ClosureHandler& alive) { alive.invoke(); });
  }

  std::function<void()> handler;
};

}  // namespace wrenlight
