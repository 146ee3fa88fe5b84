#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/FileSystem.h"
#include "platform/Application.h"

namespace wrenlight::gtk {

// The preferences as a key file (group [Defaults]), read once when made and written whole
// after every change the way the bookmarks file is (replaceFileAtomically): to a temporary
// file in the same folder, flushed to disk, then renamed over the old one, so a crash leaves
// either the old file or the new one; a symbolic link at the name is written through and
// stays. A file that cannot be read is set aside (as "<name>.unreadable", beside the file a
// link leads to) before the first write replaces it.
class DesktopDefaults : public platform::Defaults {
 public:
  // `path` is the settings file, usually $XDG_CONFIG_HOME/Wrenlight/settings.ini.
  DesktopDefaults(std::string path, FileSystem& fileSystem);
  ~DesktopDefaults() override;
  DesktopDefaults(const DesktopDefaults&) = delete;
  DesktopDefaults& operator=(const DesktopDefaults&) = delete;

  // The usual place: $XDG_CONFIG_HOME/Wrenlight/settings.ini.
  static std::string defaultPath();

  std::optional<std::string> string(std::string_view key) const override;
  void setString(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  std::filesystem::path location() const override { return path_; }
  void reload() override;

 private:
  void save();

  std::string path_;
  FileSystem& fileSystem_;
  GKeyFile* file_;
  bool setAside_ = false;
};

}  // namespace wrenlight::gtk
