#pragma once

#include <glib.h>

#include <functional>

#include "platform/Application.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// A one-shot timeout on the GLib main context. Destroying or invalidating it removes the
// source, so the task never runs after its timer is gone.
class MainLoopTimer : public platform::Timer {
 public:
  MainLoopTimer(double seconds, std::function<void()> task);
  ~MainLoopTimer() override;
  MainLoopTimer(const MainLoopTimer&) = delete;
  MainLoopTimer& operator=(const MainLoopTimer&) = delete;

  void invalidate() override;
  bool isValid() const override { return static_cast<bool>(source_); }

 private:
  static gboolean onFire(gpointer self);

  std::function<void()> task_;
  SourceId source_;
};

}  // namespace wrenlight::gtk
