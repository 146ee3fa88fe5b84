#include "platform/gtk/app/RunningCopy.h"

#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {

RunningCopy::RunningCopy(const char* applicationId)
    : application_(GObjectPtr<GApplication>::adopt(
          g_application_new(applicationId, G_APPLICATION_HANDLES_COMMAND_LINE))) {
  commandLine_ = SignalConnection(
      application_.get(),
      g_signal_connect(application_.get(), "command-line", G_CALLBACK(onCommandLine), this));
  // What the desktop may ask of the running copy besides a command line (`gapplication
  // launch`, a launcher that speaks D-Bus): a start without options, which changes nothing.
  // Handled, so that GLib does not warn of a program that cannot be activated.
  activate_ = SignalConnection(
      application_.get(),
      g_signal_connect(application_.get(), "activate", G_CALLBACK(+[](GApplication*) {}), nullptr));
}

RunningCopy::~RunningCopy() = default;

bool RunningCopy::claim() {
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(application_.get(), nullptr, &error)) {
    // Nothing to hand over to: better a second copy than none.
    logDebug(std::string("Running on its own: ") + error->message);
    return true;
  }
  return !g_application_get_is_remote(application_.get());
}

int RunningCopy::handOver(int argc, char** argv) {
  // With no options of its own added, GApplication hands every argument on unread.
  return g_application_run(application_.get(), argc, argv);
}

int RunningCopy::onCommandLine(GApplication*, GApplicationCommandLine* commandLine, gpointer self) {
  auto* copy = static_cast<RunningCopy*>(self);
  int argc = 0;
  g_auto(GStrv) argv = g_application_command_line_get_arguments(commandLine, &argc);
  if (!copy->handler_) {
    return 0;
  }
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index) {
    arguments.emplace_back(argv[index]);
  }
  return copy->handler_(arguments);
}

}  // namespace wrenlight::gtk
