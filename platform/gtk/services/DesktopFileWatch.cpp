#include "platform/gtk/services/DesktopFileWatch.h"

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "platform/Callbacks.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

namespace {

// As many links as the system itself follows before it gives up on a chain as a loop.
constexpr int kMaximumLinks = 40;

// One place the watched file depends on: a name in a folder.
struct Place {
  std::filesystem::path folder;
  std::string name;
};

// The folder `path` is in, with the links on the way to it resolved as the system resolves
// them (a ".." after a linked folder leads out of the link's target, not back up the path).
std::filesystem::path realFolderOf(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), error);
  return error ? path.parent_path().lexically_normal() : folder;
}

// The places `file` depends on: its own name, and when it is a symbolic link, the name of
// each link that follows and of the file at the end. `problem` tells why the chain ended
// early, if it did.
std::vector<Place> placesOf(const std::filesystem::path& file, std::string& problem) {
  std::vector<Place> places;
  std::error_code error;
  std::filesystem::path at = std::filesystem::absolute(file, error);
  if (error) {
    at = file;
  }
  for (int links = 0;; ++links) {
    const std::filesystem::path folder = realFolderOf(at);
    places.push_back({folder, at.filename().string()});
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) {
      break;
    }
    if (links == kMaximumLinks) {
      problem = "more than " + std::to_string(kMaximumLinks) + " symbolic links in a row";
      break;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) {
      problem = "cannot read the symbolic link " + at.string() + ": " + error.message();
      break;
    }
    // A relative target is read from the folder the link is in.
    at = target.is_absolute() ? target : folder / target;
  }
  return places;
}

bool isLink(GFile* file) {
  return g_file_query_file_type(file, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) ==
         G_FILE_TYPE_SYMBOLIC_LINK;
}

// Whether an event at a watched name is one to report. Writes and creations are reported
// by the "changes done" event GIO always sends after them, when the file is complete;
// nothing is ever written into a new link, so its creation counts at once. Attributes
// (permissions, times) are not the file's content.
bool isReported(GFileMonitorEvent event, GFile* file) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_MOVED:
    case G_FILE_MONITOR_EVENT_UNMOUNTED:
      return true;
    case G_FILE_MONITOR_EVENT_CREATED:
      return isLink(file);
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
      break;
  }
  return false;
}

std::string baseName(GFile* file) {
  g_autofree gchar* name = file ? g_file_get_basename(file) : nullptr;
  return name ? name : "";
}

}  // namespace

class DesktopFileWatch::FolderMonitor {
 public:
  FolderMonitor(DesktopFileWatch& watch, const std::filesystem::path& folder)
      : watch_(watch),
        folderPath_(folder),
        folder_(GObjectPtr<GFile>::adopt(g_file_new_for_path(folder.c_str()))) {
    g_autoptr(GError) error = nullptr;
    // WATCH_MOVES: a rename within the folder arrives as one event naming both sides, and a
    // move in or out names the file moved, instead of a deletion and a creation.
    monitor_ = GObjectPtr<GFileMonitor>::adopt(
        g_file_monitor_directory(folder_.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &error));
    if (!monitor_) {
      watch_.log_.log(LogLevel::Debug, "Not watching " + folder.string() + " for changes to " +
                                           watch_.file_.string() + ": " + error->message);
      return;
    }
    changed_ = SignalConnection(
        monitor_.get(), g_signal_connect(monitor_.get(), "changed", G_CALLBACK(onChanged), this));
  }

  ~FolderMonitor() {
    changed_.disconnect();
    if (monitor_) {
      g_file_monitor_cancel(monitor_.get());
    }
  }

  FolderMonitor(const FolderMonitor&) = delete;
  FolderMonitor& operator=(const FolderMonitor&) = delete;

  const std::filesystem::path& folder() const { return folderPath_; }
  void setNames(std::set<std::string> names) { names_ = std::move(names); }

 private:
  static void onChanged(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                        gpointer self) {
    auto* monitor = static_cast<FolderMonitor*>(self);
    if (monitor->concerns(file, other, event) && isReported(event, file)) {
      monitor->watch_.noteChange();
    }
  }

  // Whether the event is about one of the names, or about the folder itself (gone, or back).
  bool concerns(GFile* file, GFile* other, GFileMonitorEvent event) const {
    if (g_file_equal(file, folder_.get())) {
      return true;
    }
    if (names_.count(baseName(file))) {
      return true;
    }
    // Only a rename within the folder has its other side here too: the name renamed over.
    return event == G_FILE_MONITOR_EVENT_RENAMED && names_.count(baseName(other));
  }

  DesktopFileWatch& watch_;
  std::filesystem::path folderPath_;
  GObjectPtr<GFile> folder_;
  GObjectPtr<GFileMonitor> monitor_;
  SignalConnection changed_;
  std::set<std::string> names_;
};

DesktopFileWatch::DesktopFileWatch(std::filesystem::path file, std::function<void()> changed,
                                   LogSink& log)
    : file_(std::move(file)), changed_(std::move(changed)), log_(log) {
  watchWhereTheFileIs();
}

DesktopFileWatch::~DesktopFileWatch() = default;

void DesktopFileWatch::watchWhereTheFileIs() {
  std::string problem;
  std::map<std::filesystem::path, std::set<std::string>> namesByFolder;
  for (Place& place : placesOf(file_, problem)) {
    namesByFolder[place.folder].insert(std::move(place.name));
  }
  if (!problem.empty()) {
    log_.log(LogLevel::Debug, "Watching " + file_.string() + " only in part: " + problem);
  }

  // A folder watched before goes on with the monitor it has, which has not missed anything.
  std::vector<std::unique_ptr<FolderMonitor>> monitors;
  for (auto& [folder, names] : namesByFolder) {
    auto kept = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto& monitor) {
      return monitor && monitor->folder() == folder;
    });
    monitors.push_back(kept != monitors_.end() ? std::move(*kept)
                                               : std::make_unique<FolderMonitor>(*this, folder));
    monitors.back()->setNames(std::move(names));
  }
  monitors_ = std::move(monitors);
}

void DesktopFileWatch::noteChange() {
  if (pendingReport_ && pendingReport_->isValid()) {
    return;
  }
  pendingReport_ = std::make_unique<MainLoopTimer>(kCoalesceSeconds, [this] { report(); });
}

void DesktopFileWatch::report() {
  // The watch moves before the report, so that whatever the callback reads is already
  // watched where it is now.
  watchWhereTheFileIs();
  // The callback may end this watch; nothing of it is used afterwards.
  platform::callHandler(changed_);
}

}  // namespace wrenlight::gtk
