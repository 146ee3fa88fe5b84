/*
 * Rereads the preferences when their file changes on disk and posts a notification if the home
 * page differs afterwards. The watch refers to the keeper only weakly, so the caller of create
 * must hold the result.
 */
#include "persistence/SettingsFileKeeper.h"

#include "model/Notifications.h"
#include "platform/Callbacks.h"

namespace wrenlight {

using platform::weakly;

std::shared_ptr<SettingsFileKeeper> SettingsFileKeeper::create(platform::Platform& platform,
                                                               NotificationCenter& notifications) {
  std::shared_ptr<SettingsFileKeeper> keeper(new SettingsFileKeeper(platform, notifications));
  // Must come after the shared_ptr takes ownership: weak_from_this is still empty inside the
  // constructor.
  keeper->construct();
  return keeper;
}

SettingsFileKeeper::SettingsFileKeeper(platform::Platform& platform,
                                       NotificationCenter& notifications)
    : platform_(platform), notifications_(notifications) {}

void SettingsFileKeeper::construct() {
  const std::filesystem::path file = platform_.defaults().location();
  // With no file to watch, watch_ stays null.
  if (file.empty()) {
    return;
  }
  watch_ = platform_.watchFile(
      file, weakly(weak_from_this(), [](SettingsFileKeeper& self) { self.fileDidChange(); }));
}

void SettingsFileKeeper::fileDidChange() {
  platform::Defaults& defaults = platform_.defaults();
  // Read before the reload can replace it; as an optional, a key that appears or disappears also
  // counts as a change.
  const std::optional<std::string> before = defaults.string(kHomePageURLKey);
  defaults.reload();
  // The program's own saves come back through the watch too; they change nothing.
  if (defaults.string(kHomePageURLKey) != before) {
    notifications_.post(kSettingsDidChange);
  }
}

}  // namespace wrenlight
