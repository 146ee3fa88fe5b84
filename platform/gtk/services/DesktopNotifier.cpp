/*
 * Sends notifications to the desktop's service in two asynchronous steps, getting the session bus
 * and then calling Notify, and brings the service's signals back to the program's handlers. show()
 * and post() each fill a Pending, which passes from notify() to onBus() and on to onNotified(),
 * each callback owning it in turn. With handlers there is also a Posted, shared by the handle and
 * the pending call and held weakly in a map by the service's id. The state has no lock: it relies
 * on the callbacks and the callers running on the same main loop thread.
 */
#include "platform/gtk/services/DesktopNotifier.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <utility>

#include "platform/Callbacks.h"
#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {

namespace {

// Limits the Notify call alone; when it runs out, onNotified() gets an error and logs it.
constexpr int kNotifyTimeoutMilliseconds = 10000;
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// The icon name the program's icons are installed under.
constexpr char kProgramIcon[] = "wrenlight";

// The notifier cancels its calls when it goes, and with it goes the log they would write to.
bool notifierGone(GCancellable* cancellable) {
  return g_cancellable_is_cancelled(cancellable);
}

// The "image-data" hint of the notification protocol: width, height, row stride, alpha,
// bits per sample, channels, the pixels.
GVariant* imageData(GdkPixbuf* pixbuf) {
  // The length leaves out the padding after the last row, so it can be less than height times
  // stride.
  const gsize length = gdk_pixbuf_get_byte_length(pixbuf);
  // The pixels are copied into the variant, so the pixbuf need not outlive the call. The new
  // variant is floating and "@ay" below takes it over, so there is nothing to release.
  GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, gdk_pixbuf_read_pixels(pixbuf),
                                               length, sizeof(guchar));
  return g_variant_new("(iiibii@ay)", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                       gdk_pixbuf_get_rowstride(pixbuf), gdk_pixbuf_get_has_alpha(pixbuf),
                       gdk_pixbuf_get_bits_per_sample(pixbuf), gdk_pixbuf_get_n_channels(pixbuf),
                       pixels);
}

}  // namespace

// An `id` of 0 means the service has not answered yet. `bus` is set in onBus(), before Notify is
// sent, so it is there by the time delivered() needs it.
struct DesktopNotifier::Posted {
  std::function<void()> clicked;
  std::function<void()> closed;
  // The service's id, once it answered.
  std::uint32_t id = 0;
  // The connection it was shown on, to close it through.
  GObjectPtr<GDBusConnection> bus;
  // Closed by the program before the service answered: it goes as soon as it has an id.
  bool closeRequested = false;
  // Set by close() or by the service's closed signal, whichever comes first; close() does nothing
  // from then on.
  bool ended = false;
};

// Owned by one asynchronous call at a time, as its user data.
struct DesktopNotifier::Pending {
  // Expires together with the notifier, whose self_ is the lasting owner of the pointer.
  std::weak_ptr<DesktopNotifier*> notifier;
  // Not owned: it may be used only while `cancellable` has not been cancelled.
  LogSink* log = nullptr;
  GObjectPtr<GCancellable> cancellable;
  std::string summary;
  std::string body;
  std::string icon = kProgramIcon;
  GObjectPtr<GdkPixbuf> picture;
  // Null for a notification nobody answers.
  std::shared_ptr<Posted> posted;
};

namespace {

// Sent without a callback or a cancellable: a failure goes unnoticed, and the notifier's end does
// not cancel the request.
void closeOnServer(GDBusConnection* bus, std::uint32_t id) {
  g_dbus_connection_call(bus, kService, kPath, kService, "CloseNotification",
                         g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         nullptr, nullptr);
}

class DesktopShownNotification : public platform::ShownNotification {
 public:
  explicit DesktopShownNotification(std::shared_ptr<DesktopNotifier::Posted> posted)
      : posted_(std::move(posted)) {}
  ~DesktopShownNotification() override {
    // Let go of, it stays on the desktop, and nobody is told about it any more.
    posted_->clicked = nullptr;
    posted_->closed = nullptr;
  }

  void close() override {
    if (posted_->ended) {
      return;
    }
    posted_->ended = true;
    // Dropped before the service is asked, so that the closed signal which follows does not report
    // to the program a closing it asked for itself.
    posted_->closed = nullptr;
    // Without an id there are two cases. Before the bus has come, onBus() sees `ended` and sends
    // nothing; with Notify under way, delivered() sees `closeRequested` and closes the
    // notification once its id is known.
    if (posted_->id != 0 && posted_->bus) {
      closeOnServer(posted_->bus.get(), posted_->id);
    } else {
      posted_->closeRequested = true;
    }
  }

 private:
  std::shared_ptr<DesktopNotifier::Posted> posted_;
};

}  // namespace

DesktopNotifier::DesktopNotifier(LogSink& log)
    : log_(log), cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

DesktopNotifier::~DesktopNotifier() {
  // Calls under way still reach their callbacks after this, with an error, and free their Pending
  // there; the cancelled state keeps them from the log.
  g_cancellable_cancel(cancellable_.get());
  // `bus_` is set in subscribe() alone, so without it there are no subscriptions. They hold a
  // plain `this` and must not outlast the object.
  if (bus_) {
    g_dbus_connection_signal_unsubscribe(bus_.get(), actionSubscription_);
    g_dbus_connection_signal_unsubscribe(bus_.get(), closedSubscription_);
  }
}

// With `posted` left null, the notification carries no action and its id is not kept.
void DesktopNotifier::show(const std::string& summary, const std::string& body) {
  auto pending = std::make_unique<Pending>();
  pending->summary = summary;
  pending->body = body;
  notify(std::move(pending));
}

std::unique_ptr<platform::ShownNotification> DesktopNotifier::post(
    const platform::NotificationContent& content, std::function<void()> clicked,
    std::function<void()> closed) {
  auto posted = std::make_shared<Posted>();
  posted->clicked = std::move(clicked);
  posted->closed = std::move(closed);
  auto pending = std::make_unique<Pending>();
  pending->summary = content.summary;
  pending->body = content.body;
  // Null for a missing icon as well as for another backend's image; the program's icon is then
  // used.
  if (const DesktopImage* image = DesktopImage::from(content.icon.get())) {
    if (image->pixbuf()) {
      // The program's icon name stays set and is sent along with the picture.
      pending->picture = GObjectPtr<GdkPixbuf>::retain(image->pixbuf());
    } else if (!image->iconName().empty()) {
      pending->icon = image->iconName();
    }
  }
  // Shared, not moved, as the handle made below needs the same Posted. onBus() runs from the main
  // loop, so not before post() has returned.
  pending->posted = posted;
  notify(std::move(pending));
  return std::make_unique<DesktopShownNotification>(std::move(posted));
}

void DesktopNotifier::notify(std::unique_ptr<Pending> pending) {
  pending->notifier = self_;
  pending->log = &log_;
  pending->cancellable = GObjectPtr<GCancellable>::retain(cancellable_.get());
  // Ownership goes to onBus(), which GLib calls on success, failure and cancellation alike.
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onBus, pending.release());
}

void DesktopNotifier::subscribe(GDBusConnection* bus) {
  // `bus_` doubles as the mark that the signals are subscribed to; a second subscription would run
  // each handler twice.
  if (bus_) {
    return;
  }
  bus_ = GObjectPtr<GDBusConnection>::retain(bus);
  actionSubscription_ =
      g_dbus_connection_signal_subscribe(bus, kService, kService, "ActionInvoked", kPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
  closedSubscription_ = g_dbus_connection_signal_subscribe(
      bus, kService, kService, "NotificationClosed", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      onSignal, this, nullptr);
}

void DesktopNotifier::onBus(GObject*, GAsyncResult* result, gpointer data) {
  // Taken back first thing, so that every early return frees it.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
  if (!bus) {
    if (!notifierGone(pending->cancellable.get())) {
      pending->log->log(LogLevel::Debug, std::string("Notification not shown: ") + error->message);
    }
    return;
  }
  if (pending->posted) {
    // The lock tells whether the notifier is still there; it does not keep it alive.
    std::shared_ptr<DesktopNotifier*> notifier = pending->notifier.lock();
    if (!notifier) {
      return;
    }
    if (pending->posted->ended) {
      // Closed before it was shown: nothing to show.
      return;
    }
    // Signals are listened to before the first notification with handlers goes out, so that
    // none of its answers can come before.
    (*notifier)->subscribe(bus);
    pending->posted->bus = GObjectPtr<GDBusConnection>::retain(bus);
  }
  // Servers may read the body as markup; the pages' and the program's texts are plain.
  g_autofree gchar* body = g_markup_escape_text(pending->body.c_str(), -1);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  if (pending->picture) {
    g_variant_builder_add(&hints, "{sv}", "image-data", imageData(pending->picture.get()));
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (pending->posted) {
    // The action servers run on a click on the notification; its label is not shown.
    g_variant_builder_add(&actions, "s", "default");
    // Actions form a flat list of key and label pairs; the key is what ActionInvoked brings back
    // to onSignal().
    g_variant_builder_add(&actions, "s", "Show");
  }
  // Builds the arguments from copies of the strings and uses up both builders, so neither needs
  // clearing.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Wrenlight", 0u, pending->icon.c_str(),
                                       pending->summary.c_str(), body, &actions, &hints, -1);
  // Read out beforehand because `pending` is released in the argument list below, where the order
  // of evaluation is not fixed.
  GCancellable* cancellable = pending->cancellable.get();
  g_dbus_connection_call(bus, kService, kPath, kService, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMilliseconds,
                         cancellable, onNotified, pending.release());
}

void DesktopNotifier::onNotified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    if (!notifierGone(pending->cancellable.get())) {
      pending->log->log(LogLevel::Debug, std::string("Notification not shown: ") + error->message);
    }
    return;
  }
  if (!pending->posted) {
    return;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  if (std::shared_ptr<DesktopNotifier*> notifier = pending->notifier.lock()) {
    (*notifier)->delivered(pending->posted, id);
  }
}

void DesktopNotifier::delivered(const std::shared_ptr<Posted>& posted, std::uint32_t id) {
  posted->id = id;
  // The program closed it while Notify was under way; it is not entered in the map, since nobody
  // waits for its signals.
  if (posted->closeRequested) {
    closeOnServer(posted->bus.get(), id);
    return;
  }
  // Dropped handles leave expired entries behind; clearing them at each delivery keeps the map
  // from growing.
  std::erase_if(posted_, [](const auto& entry) { return entry.second.expired(); });
  posted_[id] = posted;
}

void DesktopNotifier::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopNotifier*>(data);
  const bool invoked = g_strcmp0(signal, "ActionInvoked") == 0;
  guint32 id = 0;
  // The type is checked before unpacking, as g_variant_get() requires the format to match; a
  // signal of another shape is ignored.
  if (invoked && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    if (g_strcmp0(action, "default") != 0) {
      return;
    }
  } else if (!invoked && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    // Unpacked because the format calls for it; the handlers are not told the reason.
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
  } else {
    return;
  }
  const auto found = self->posted_.find(id);
  // The id may belong to a notification of show() or of another program.
  if (found == self->posted_.end()) {
    return;
  }
  // Keeps the Posted alive through the handler, which may destroy the handle.
  std::shared_ptr<Posted> posted = found->second.lock();
  if (!posted) {
    self->posted_.erase(found);
    return;
  }
  if (invoked) {
    // A click does not end the notification: its entry stays until the closed signal comes.
    platform::callHandler(posted->clicked);
    return;
  }
  self->posted_.erase(found);
  posted->ended = true;
  // The entry is erased and the handler moved out before it runs, so it can destroy the handle or
  // post anew, and runs at most once. Nothing here touches `self` afterwards.
  std::function<void()> closed = std::exchange(posted->closed, nullptr);
  posted->clicked = nullptr;
  platform::callHandler(closed);
}

}  // namespace wrenlight::gtk
