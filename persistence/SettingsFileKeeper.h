#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/NotificationCenter.h"
#include "platform/Platform.h"

namespace wrenlight {

// Watches the settings file for changes other programs make to it (a sync tool bringing the
// other machine's home page, an editor) and reads it again; a changed home page is posted as
// "SettingsDidChange", as the settings window posts its own.
//
// Made once at start-up and kept for the life of the process.
class SettingsFileKeeper : public std::enable_shared_from_this<SettingsFileKeeper> {
 public:
  static std::shared_ptr<SettingsFileKeeper> create(platform::Platform& platform,
                                                    NotificationCenter& notifications);
  SettingsFileKeeper(const SettingsFileKeeper&) = delete;
  SettingsFileKeeper& operator=(const SettingsFileKeeper&) = delete;

  // The watch's report: the file changed on disk.
  void fileDidChange();

 private:
  SettingsFileKeeper(platform::Platform& platform, NotificationCenter& notifications);
  void construct();

  platform::Platform& platform_;
  NotificationCenter& notifications_;
  std::unique_ptr<platform::FileWatch> watch_;
};

}  // namespace wrenlight
