#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The program's one running copy in the user's session: a unique application on the session
// bus under the desktop entry's id, as GLib's GApplication makes one. The first start owns
// the name; a later one hands its command line to that copy and ends.
//
// Only the name and the hand-over are GApplication's: the program runs GTK's main loop itself
// (GApplication's own loop is never run), and a command line handed over arrives on it like
// any other D-Bus call.
class RunningCopy {
 public:
  // What the running copy does with a later start's arguments (without the program's name),
  // on the main loop; it answers the status that start ends with.
  using CommandLineHandler = std::function<int(const std::vector<std::string>& arguments)>;

  explicit RunningCopy(const char* applicationId);
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  // Asks the session bus for the name and waits for its answer, one round trip. True when this
  // process is the running copy now, which it also is when there is no session bus to ask
  // (then every start runs on its own).
  bool claim();
  // For a start that is not the running copy: hands `argv` to the copy that is, waits until it
  // has taken it, and answers the status it gave back.
  int handOver(int argc, char** argv);
  // Until one is set, a command line handed over does nothing and ends its start with 0.
  void setCommandLineHandler(CommandLineHandler handler) { handler_ = std::move(handler); }

 private:
  static int onCommandLine(GApplication* application, GApplicationCommandLine* commandLine,
                           gpointer self);

  GObjectPtr<GApplication> application_;
  CommandLineHandler handler_;
  SignalConnection commandLine_;
  SignalConnection activate_;
};

}  // namespace wrenlight::gtk
