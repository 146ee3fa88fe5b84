#pragma once

#include <deque>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The order in which the program's tray items register with the StatusNotifier watcher.
//
// A host that meets several new items at once may show only some of them: the panel files
// each new item's Id in its settings as it takes the item in, and a second write while the
// first is still on its way makes it fall back to the older list, dropping items it had just
// taken. So items register one at a time: an item asks for its turn, registers when it gets
// it, and ends its turn once the host has read it (and had a moment to file it) or gave up
// waiting; the next item in line then gets its turn. The status bar that makes the items owns
// the queue; each item keeps it as long as it lives.
class WatcherRegistrations {
 public:
  // An item in the queue.
  class Member {
   public:
    // The member's turn has come: it registers now.
    virtual void takeRegistrationTurn() = 0;

   protected:
    virtual ~Member() = default;
  };

  WatcherRegistrations() = default;
  WatcherRegistrations(const WatcherRegistrations&) = delete;
  WatcherRegistrations& operator=(const WatcherRegistrations&) = delete;

  // Puts `member` in line, once, unless its turn is on; its turn may start at once.
  void ask(Member& member);
  // Whether `member` holds the turn.
  bool holdsTurn(const Member& member) const { return turn_ == &member; }
  // `member`'s turn is over: the next one's starts.
  void finishTurn(Member& member);
  // `member` goes: out of line, and when it held the turn, the next one's starts from the main
  // loop, not inside whatever ends this one.
  void leave(Member& member);

 private:
  void startNext();
  static gboolean onStartNext(gpointer self);

  std::deque<Member*> queue_;
  Member* turn_ = nullptr;
  SourceId nextTurnStart_;
};

}  // namespace wrenlight::gtk
