#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/FileSystem.h"

namespace wrenlight {

// Starting the program when the user logs in, the way Linux desktops do it: a desktop entry
// named "wrenlight.desktop" in the "autostart" folder of the user's configuration folder
// (as XDG Autostart has it). The entry is there and enabled, or the program does not
// start at login; nothing else records the choice.
class AutostartEntry {
 public:
  static constexpr std::string_view kFolderName = "autostart";
  static constexpr std::string_view kFileName = "wrenlight.desktop";
  // An entry is a few lines; anything bigger is not one this program can make sense of.
  static constexpr std::uint64_t kMaximumFileSize = 64 * 1024;

  // `configFolder` is the user's configuration folder ($XDG_CONFIG_HOME).
  AutostartEntry(FileSystem& fileSystem, const std::filesystem::path& configFolder);

  const std::filesystem::path& path() const { return path_; }

  // Whether the entry is there and asks to be started: a missing or unreadable file, one
  // without a command, one marked Hidden=true or X-GNOME-Autostart-enabled=false, starts
  // nothing.
  bool isEnabled();
  // Writes an entry that starts `program` (an absolute path), replacing whatever entry was
  // there, atomically; the folders are made when missing.
  Result<void> enable(const std::filesystem::path& program);
  // Removes the entry; none there is no failure.
  Result<void> disable();

 private:
  FileSystem& fileSystem_;
  std::filesystem::path path_;
};

// The text of a desktop entry that starts `program` at login.
std::string autostartEntryText(const std::filesystem::path& program);

// `argument` as it is written in an Exec key: quoted when it holds a character that desktop
// entries reserve (with `"`, `` ` ``, `$` and `\` escaped inside the quotes), "%"
// doubled, and then escaped as every string value is (so a backslash is written four times).
std::string execArgument(std::string_view argument);

// Whether the text of a desktop entry asks to be started at login: its [Desktop Entry] group
// has a command (Exec) and says neither Hidden=true nor X-GNOME-Autostart-enabled=false.
bool autostartEntryIsEnabled(std::string_view text);

}  // namespace wrenlight
