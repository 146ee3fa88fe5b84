#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// What the program knows of the tray host behind the StatusNotifier watcher, as far as it
// decides how the program's items may register.
//
// Most hosts (LXQt's, Plasma's, GNOME's AppIndicator extension) take any number of new items
// at once. xfce4-panel's does not: it files the Id of every item it has not met before in its
// settings (xfconf's "known-items" of its systray plugin) and draws only the items listed
// there. A second Id filed while the panel's write of the first is still unanswered cancels
// that write, and the cancelled write puts the panel's copy of the list back to what it was
// before, so items it had just taken in stay undrawn. Items it has met before are not filed
// again and can come together. So for xfce4-panel this follows the lists the panel has filed
// (the settings daemon announces each write): an item whose Id is in them may register at
// once, and a new one has been taken in once a list with its Id is announced.
class TrayHost {
 public:
  enum class Pacing {
    // No watcher yet, or it is still being asked who it is.
    Unknown,
    // Any number of items at once.
    AllAtOnce,
    // Items the host has filed at once; new ones one at a time (see above).
    NewItemsOneAtATime,
  };

  // `changed` runs when the pacing is known (again); `filed` with an Id the host has just
  // filed.
  TrayHost(std::function<void()> changed, std::function<void(const std::string& id)> filed);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  Pacing pacing() const { return pacing_; }
  // Whether the host's filed lists are followed, so that hasFiled tells; when not (the
  // settings daemon did not answer), a new item's turn ends by time.
  bool followsFiling() const { return followsFiling_; }
  // Whether every list the host files items in holds `id`, so that taking the item in again
  // writes nothing.
  bool hasFiled(const std::string& id) const;

  // Whether the command line of the watcher's process (its NUL-separated arguments) is
  // xfce4-panel's, which runs its tray in the panel or in a wrapper process of its own.
  static bool isXfcePanel(std::string_view commandLine);

 private:
  struct Request {
    GObjectPtr<GCancellable> cancellable;
    TrayHost* host;
  };

  static void onWatcherAppeared(GDBusConnection*, const gchar* name, const gchar* owner,
                                gpointer self);
  static void onWatcherVanished(GDBusConnection*, const gchar* name, gpointer self);
  // The host that asked, with the `reply` (null when the call failed, which is logged); null
  // when the request was cancelled, its reply dropped unread.
  static TrayHost* answered(GObject* source, GAsyncResult* result, gpointer data, const char* what,
                            GVariant** reply);
  static void onProcessId(GObject* source, GAsyncResult* result, gpointer data);
  static void onFiledLists(GObject* source, GAsyncResult* result, gpointer data);
  static void onSettingChanged(GDBusConnection*, const gchar* sender, const gchar* path,
                               const gchar* interfaceName, const gchar* signal,
                               GVariant* parameters, gpointer self);

  // A new request in place of any still under way.
  Request* newRequest();
  void settle(Pacing pacing, bool followsFiling);
  // Takes in one list of filed Ids; tells of the Ids new in it.
  void takeFiledList(const std::string& property, GVariant* ids);

  std::function<void()> changed_;
  std::function<void(const std::string&)> filed_;
  GDBusConnection* bus_ = nullptr;
  guint watcherWatch_ = 0;
  guint settingsSubscription_ = 0;
  GObjectPtr<GCancellable> asking_;
  Pacing pacing_ = Pacing::Unknown;
  bool followsFiling_ = false;
  // Each systray plugin's filed Ids, by its setting's name.
  std::map<std::string, std::set<std::string>> filedLists_;
};

}  // namespace wrenlight::gtk
