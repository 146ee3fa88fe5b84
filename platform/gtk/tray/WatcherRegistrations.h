#pragma once

#include <deque>
#include <string>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TrayHost.h"

namespace wrenlight::gtk {

// The order in which the program's tray items register with the StatusNotifier watcher.
//
// Most hosts take items as they come, and then every item registers at once. xfce4-panel
// loses new items that arrive together (see TrayHost): there, items the panel has met before
// still register at once, and new ones one at a time: an item asks for its turn, registers
// when it gets it, and its turn ends once the panel has filed it, or, where that cannot be
// seen, once the panel has read it and had a moment to file it; the next new item in line
// then gets its turn. Until the host is known, items go one at a time too; the first one goes
// at once. A host that never takes an item in ends its turn after a while. The
// status bar that makes the items owns the queue; each item keeps it as long as it lives.
class WatcherRegistrations {
 public:
  // An item in the queue.
  class Member {
   public:
    // The item's StatusNotifierItem Id, by which hosts file it.
    virtual const std::string& id() const = 0;
    // The member's turn has come: it registers now.
    virtual void takeRegistrationTurn() = 0;

   protected:
    virtual ~Member() = default;
  };

  WatcherRegistrations();
  WatcherRegistrations(const WatcherRegistrations&) = delete;
  WatcherRegistrations& operator=(const WatcherRegistrations&) = delete;

  // Puts `member` in line, once, unless its turn is on; its turn may start at once.
  void ask(Member& member);
  // Whether `member` holds the turn.
  bool holdsTurn(const Member& member) const { return turn_ == &member; }
  // The watcher took `member`: its turn, if it holds it, ends once the host has taken it in.
  void registered(Member& member);
  // The host read `member`'s Id, which it does as it takes the item in.
  void readByHost(Member& member);
  // `member`'s turn is over (the watcher refused it): the next one's starts.
  void finishTurn(Member& member);
  // `member` goes: out of line, and when it held the turn, the next one's starts from the main
  // loop, not inside whatever ends this one.
  void leave(Member& member);

 private:
  void startNext();
  void hostFiled(const std::string& id);
  static gboolean onStartNext(gpointer self);
  static gboolean onTurnOver(gpointer self);

  std::deque<Member*> queue_;
  Member* turn_ = nullptr;
  // While a member holds the turn: whether the host has read it, and the timer that ends the
  // turn.
  bool turnReadByHost_ = false;
  SourceId turnTimer_;
  SourceId nextTurnStart_;
  TrayHost host_;
};

}  // namespace wrenlight::gtk
