#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "model/LogSink.h"
#include "platform/FileWatch.h"
#include "platform/gtk/app/MainLoopTimer.h"

namespace wrenlight::gtk {

// Watches one file through GIO's monitors (inotify) of the folders it lives in.
//
// It watches the file's folder and picks out the file's name, not the file itself: a monitor
// on a file follows its inode, and the rename over it that sync tools and editors replace
// files with puts another inode under the name, which such a monitor misses or reports as
// the file being deleted.
//
// - A symbolic link is followed to the end of its chain; the link and every link after it is
//   watched in its own folder, and so is the file at the end. When any of them changes, the
//   chain is followed again, so a link pointed elsewhere moves the watch to its new target.
//   Links in the folders above are left to the system, which follows them when a folder
//   monitor starts.
// - A write counts once the writer is done: GIO follows every write, and every creation of
//   a file, with a "changes done" event, when the writer closes the file or after two quiet
//   seconds. Waiting for it keeps a reader from finding the file half written.
// - Events within kCoalesceSeconds of the first make one report, which comes after them; an
//   event after the report was made starts the next one, so the last change of a burst is
//   always reported.
// - A folder that does not exist (yet, or any more) is looked for by GIO every few seconds;
//   when it appears, that is a change, and from then on the folder is watched.
class DesktopFileWatch : public platform::FileWatch {
 public:
  static constexpr double kCoalesceSeconds = 0.2;

  DesktopFileWatch(std::filesystem::path file, std::function<void()> changed, LogSink& log);
  ~DesktopFileWatch() override;
  DesktopFileWatch(const DesktopFileWatch&) = delete;
  DesktopFileWatch& operator=(const DesktopFileWatch&) = delete;

 private:
  // The monitor of one folder, and the names in it that belong to the watched file.
  class FolderMonitor;

  // Follows the links from the file again and watches the folders they pass through,
  // keeping the monitors of folders that are still on the way.
  void watchWhereTheFileIs();
  // Something at one of the watched names changed: a report follows soon.
  void noteChange();
  void report();

  std::filesystem::path file_;
  std::function<void()> changed_;
  LogSink& log_;
  std::vector<std::unique_ptr<FolderMonitor>> monitors_;
  std::unique_ptr<MainLoopTimer> pendingReport_;
};

}  // namespace wrenlight::gtk
