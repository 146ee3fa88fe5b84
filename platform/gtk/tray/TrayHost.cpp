/*
 * Finds out which program owns the watcher's bus name and, from that, how items may register. When
 * the name appears, a chain of steps starts: the owner's process id is asked for, its command line
 * is read from /proc, and for xfce4-panel the filed lists are then fetched from the settings
 * daemon. The chain ends in settle, which stores the pacing and tells the owner of this object.
 * Both bus calls start with newRequest and end in answered, so an answer that a newer request or a
 * vanished watcher has overtaken is dropped. Alongside, setting signals keep the filed lists
 * current.
 */
#include "platform/gtk/tray/TrayHost.h"

#include <memory>
#include <utility>

#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/tray/SessionBus.h"

namespace wrenlight::gtk {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kSettingsName = "org.xfce.Xfconf";
constexpr const char* kSettingsPath = "/org/xfce/Xfconf";
constexpr const char* kPanelChannel = "xfce4-panel";
constexpr std::string_view kFiledListSuffix = "/known-items";

// Matches a name such as "/plugins/plugin-6/known-items" but not "/plugins/plugin-6/size".
bool isFiledList(std::string_view property) {
  return property.starts_with("/plugins/") && property.ends_with(kFiledListSuffix);
}

// The strings of a list setting: an array of variants holding strings, as the settings daemon
// sends it, or a plain array of strings.
std::set<std::string> stringsOf(GVariant* value) {
  std::set<std::string> strings;
  // A value wrapped in a variant is unwrapped by recursion, so callers can pass what they got from
  // a signal or a dictionary as it is.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    strings = stringsOf(inner);
    g_variant_unref(inner);
    return strings;
  }
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_ARRAY)) {
    return strings;
  }
  GVariantIter iter;
  g_variant_iter_init(&iter, value);
  while (GVariant* child = g_variant_iter_next_value(&iter)) {
    // Both branches yield a reference of their own, so text and child are each released once, even
    // when they are the same value.
    GVariant* text = g_variant_is_of_type(child, G_VARIANT_TYPE_VARIANT)
                         ? g_variant_get_variant(child)
                         : g_variant_ref(child);
    if (g_variant_is_of_type(text, G_VARIANT_TYPE_STRING)) {
      strings.emplace(g_variant_get_string(text, nullptr));
    }
    g_variant_unref(text);
    g_variant_unref(child);
  }
  return strings;
}

}  // namespace

TrayHost* TrayHost::answered(GObject* source, GAsyncResult* result, gpointer data, const char* what,
                             GVariant** reply) {
  // Owning the request here frees it on every path, so each request must reach exactly one
  // callback that calls this.
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  GError* error = nullptr;
  *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Checked before the host is touched, even if the call succeeded: a cancelled request may point
  // to a host that has been destroyed.
  if (g_cancellable_is_cancelled(request->cancellable.get())) {
    if (*reply) {
      g_variant_unref(std::exchange(*reply, nullptr));
    }
    if (error) {
      g_error_free(error);
    }
    return nullptr;
  }
  if (error) {
    logDebug(std::string("The tray host did not tell ") + what + ": " + error->message);
    g_error_free(error);
  }
  return request->host;
}

TrayHost::TrayHost(std::function<void()> changed, std::function<void(const std::string&)> filed)
    : changed_(std::move(changed)), filed_(std::move(filed)) {
  bus_ = SessionBus::shared();
  if (!bus_) {
    // Without a session bus there is no watcher either; nothing waits for this.
    pacing_ = Pacing::AllAtOnce;
    return;
  }
  // Subscribed before any list is asked for, so that no write after the answer is missed.
  settingsSubscription_ = g_dbus_connection_signal_subscribe(
      bus_, nullptr, kSettingsName, "PropertyChanged", kSettingsPath, kPanelChannel,
      G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, this, nullptr);
  watcherWatch_ =
      g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     onWatcherAppeared, onWatcherVanished, this, nullptr);
}

TrayHost::~TrayHost() {
  if (asking_) {
    g_cancellable_cancel(asking_.get());
  }
  if (watcherWatch_ != 0) {
    g_bus_unwatch_name(watcherWatch_);
  }
  if (settingsSubscription_ != 0) {
    g_dbus_connection_signal_unsubscribe(bus_, settingsSubscription_);
  }
}

bool TrayHost::isXfcePanel(std::string_view commandLine) {
  // The program itself, or the wrapper it runs an external plugin in
  // (.../xfce4/panel/wrapper-2.0 .../libsystray.so ...).
  const std::string_view program = commandLine.substr(0, commandLine.find('\0'));
  return program.ends_with("xfce4-panel") || program.find("/xfce4/panel/") != std::string::npos;
}

bool TrayHost::hasFiled(const std::string& id) const {
  // With no lists the loop below would find nothing missing and answer true, so this case is
  // settled first. With lists {A, B} and {A}, A counts as filed and B does not.
  if (filedLists_.empty()) {
    return false;
  }
  for (const auto& [property, ids] : filedLists_) {
    if (!ids.contains(id)) {
      return false;
    }
  }
  return true;
}

// The request and asking_ share one cancellable, which is not handed to the bus call itself.
// Cancelling therefore only marks the request, and answered sees the mark when the reply comes in.
TrayHost::Request* TrayHost::newRequest() {
  if (asking_) {
    g_cancellable_cancel(asking_.get());
  }
  asking_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  return new Request{GObjectPtr<GCancellable>::retain(asking_.get()), this};
}

void TrayHost::settle(Pacing pacing, bool followsFiling) {
  asking_.reset();
  pacing_ = pacing;
  followsFiling_ = followsFiling;
  // The callback is copied and runs last, once the new pacing can already be read through
  // pacing().
  if (auto tell = changed_) {
    tell();
  }
}

void TrayHost::onWatcherAppeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                                 gpointer self) {
  auto* host = static_cast<TrayHost*>(self);
  // The new owner may be a different program, so nothing learned about the previous one is kept
  // while the answers are pending.
  host->pacing_ = Pacing::Unknown;
  host->filedLists_.clear();
  // Who the watcher is: the process behind its name on the bus.
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                         g_variant_new("(s)", owner), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, onProcessId, host->newRequest());
}

void TrayHost::onWatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* host = static_cast<TrayHost*>(self);
  // An answer about the departed owner must not settle the pacing after this reset.
  if (host->asking_) {
    g_cancellable_cancel(host->asking_.get());
    host->asking_.reset();
  }
  host->pacing_ = Pacing::Unknown;
  host->filedLists_.clear();
}

void TrayHost::onProcessId(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = nullptr;
  TrayHost* host = answered(source, result, data, "its process", &reply);
  if (!host) {
    return;
  }
  // This stays empty when the call failed or the process's file could not be read, and the watcher
  // is then treated like any host that is not xfce4-panel.
  std::string commandLine;
  if (reply) {
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    gchar* contents = nullptr;
    gsize length = 0;
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    if (g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
      commandLine.assign(contents, length);
      g_free(contents);
    }
  }
  if (!isXfcePanel(commandLine)) {
    host->settle(Pacing::AllAtOnce, false);
    return;
  }
  // Which items the panel has met before: every systray plugin's filed list.
  g_dbus_connection_call(G_DBUS_CONNECTION(source), kSettingsName, kSettingsPath, kSettingsName,
                         "GetAllProperties", g_variant_new("(ss)", kPanelChannel, "/plugins"),
                         G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         onFiledLists, host->newRequest());
}

void TrayHost::onFiledLists(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = nullptr;
  TrayHost* host = answered(source, result, data, "the items it knows", &reply);
  if (!host) {
    return;
  }
  // The panel is still known to need pacing; only its lists are missing, so new items keep taking
  // turns without filing news to go by.
  if (!reply) {
    host->settle(Pacing::NewItemsOneAtATime, false);
    return;
  }
  GVariantIter* properties = nullptr;
  g_variant_get(reply, "(a{sv})", &properties);
  const gchar* property = nullptr;
  GVariant* value = nullptr;
  // The property name points into the reply, which is why the reply is released only after the
  // loop, while each value is a reference to release on every round.
  while (g_variant_iter_next(properties, "{&sv}", &property, &value)) {
    if (isFiledList(property)) {
      host->filedLists_[property] = stringsOf(value);
    }
    g_variant_unref(value);
  }
  g_variant_iter_free(properties);
  g_variant_unref(reply);
  host->settle(Pacing::NewItemsOneAtATime, true);
}

void TrayHost::onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer self) {
  // Unpacking needs exactly this shape: channel, property and value. The channel is skipped below
  // because the subscription already filters on it.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return;
  }
  const gchar* property = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", nullptr, &property, &value);
  if (isFiledList(property)) {
    static_cast<TrayHost*>(self)->takeFiledList(property, value);
  }
  g_variant_unref(value);
}

// Compares the announced list with the stored one: going from {A} to {A, B} reports B alone. A
// list seen for the first time counts as having been empty, so all its Ids are reported, and
// removed Ids are dropped silently.
void TrayHost::takeFiledList(const std::string& property, GVariant* ids) {
  std::set<std::string> now = stringsOf(ids);
  std::set<std::string>& before = filedLists_[property];
  std::vector<std::string> added;
  for (const std::string& id : now) {
    if (!before.contains(id)) {
      added.push_back(id);
    }
  }
  // Stored before anyone is told, so that hasFiled already takes this list into account when the
  // callback asks.
  before = std::move(now);
  for (const std::string& id : added) {
    if (auto tell = filed_) {
      tell(id);
    }
  }
}

}  // namespace wrenlight::gtk
