#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace wrenlight::gtk {

// Looks at every GDK event of the program before GTK handles it, in every window (ours,
// GTK's own dialogs, menus). GDK hands all events to one function, so the filters share
// it: each sees the event in turn until one takes it. A filter ends with its object.
class EventFilter {
 public:
  // Answers true when it has handled the event, which then goes no further.
  using Handler = std::function<bool(GdkEvent* event)>;

  explicit EventFilter(Handler handler);
  ~EventFilter();
  EventFilter(const EventFilter&) = delete;
  EventFilter& operator=(const EventFilter&) = delete;

 private:
  static void dispatch(GdkEvent* event, gpointer data);

  Handler handler_;
};

}  // namespace wrenlight::gtk
