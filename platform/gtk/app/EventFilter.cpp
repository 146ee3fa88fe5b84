#include "platform/gtk/app/EventFilter.h"

#include <algorithm>
#include <vector>

namespace wrenlight::gtk {
namespace {

// The filters now in place, oldest first. Events run on the main thread only.
std::vector<EventFilter*>& filters() {
  static std::vector<EventFilter*> list;
  return list;
}

}  // namespace

EventFilter::EventFilter(Handler handler) : handler_(std::move(handler)) {
  if (filters().empty()) {
    gdk_event_handler_set(dispatch, nullptr, nullptr);
  }
  filters().push_back(this);
}

EventFilter::~EventFilter() {
  std::erase(filters(), this);
  if (filters().empty()) {
    // GTK's own handler, as gtk_init left it.
    gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                          nullptr);
  }
}

void EventFilter::dispatch(GdkEvent* event, gpointer) {
  // A filter may add or end filters while it runs: go through a copy, skipping those
  // that have ended meanwhile.
  const std::vector<EventFilter*> current = filters();
  for (EventFilter* filter : current) {
    if (std::find(filters().begin(), filters().end(), filter) == filters().end()) {
      continue;
    }
    // A copy, since the filter may end itself while it handles the event.
    const Handler handler = filter->handler_;
    if (handler && handler(event)) {
      return;
    }
  }
  gtk_main_do_event(event);
}

}  // namespace wrenlight::gtk
