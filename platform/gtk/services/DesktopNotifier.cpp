#include "platform/gtk/services/DesktopNotifier.h"

#include <utility>

namespace wrenlight::gtk {

struct DesktopNotifier::Pending {
  LogSink* log = nullptr;
  GObjectPtr<GCancellable> cancellable;
  std::string summary;
  std::string body;
};

namespace {

constexpr int kNotifyTimeoutMilliseconds = 10000;

// The notifier cancels its calls when it goes, and with it goes the log they would write to.
bool notifierGone(GCancellable* cancellable) {
  return g_cancellable_is_cancelled(cancellable);
}

}  // namespace

DesktopNotifier::DesktopNotifier(LogSink& log)
    : log_(log), cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

DesktopNotifier::~DesktopNotifier() {
  g_cancellable_cancel(cancellable_.get());
}

void DesktopNotifier::show(const std::string& summary, const std::string& body) {
  auto* pending =
      new Pending{&log_, GObjectPtr<GCancellable>::retain(cancellable_.get()), summary, body};
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onBus, pending);
}

void DesktopNotifier::onBus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
  if (!bus) {
    if (!notifierGone(pending->cancellable.get())) {
      pending->log->log(LogLevel::Debug, std::string("Notification not shown: ") + error->message);
    }
    return;
  }
  // Servers may read the body as markup; the program's texts are plain.
  g_autofree gchar* body = g_markup_escape_text(pending->body.c_str(), -1);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Wrenlight", 0u, "wrenlight",
                                       pending->summary.c_str(), body, nullptr, &hints, -1);
  GCancellable* cancellable = pending->cancellable.get();
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMilliseconds,
                         cancellable, onNotified, pending.release());
}

void DesktopNotifier::onNotified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply && !notifierGone(pending->cancellable.get())) {
    pending->log->log(LogLevel::Debug, std::string("Notification not shown: ") + error->message);
  }
}

}  // namespace wrenlight::gtk
