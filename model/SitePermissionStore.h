#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/FileSystem.h"
#include "model/LogSink.h"
#include "model/NotificationCenter.h"
#include "model/SitePermissions.h"

namespace wrenlight {

// Posted by the site permission store after every change to what it remembers.
inline constexpr std::string_view kSitePermissionsDidChange = "SitePermissionsDidChange";

// The answers the user gave sites that asked for a permission, kept in "site-permissions.json"
// in the data folder, which is read when the store is made and written whole, atomically,
// after every change. A file that cannot be read or decoded is set aside (as
// "site-permissions.json.unreadable-<UTC time>") before anything replaces it, and the store
// starts empty: every site asks again, and nothing the user wrote there is lost. A save that
// fails keeps the answers in memory and says so in the log; the next change tries again.
class SitePermissionStore {
 public:
  static constexpr std::string_view kFileName = "site-permissions.json";
  // Far above any real file (a site takes under 150 bytes).
  static constexpr std::uint64_t kMaximumFileSize = 16ull * 1024 * 1024;

  // `now` gives the time a set-aside file is named after, in seconds since 2001-01-01 UTC.
  SitePermissionStore(std::filesystem::path folder, FileSystem& fileSystem, LogSink& log,
                      NotificationCenter& notifications, std::function<double()> now);
  SitePermissionStore(const SitePermissionStore&) = delete;
  SitePermissionStore& operator=(const SitePermissionStore&) = delete;

  // Every site with an answer, in the order they first got one.
  const std::vector<SitePermissions>& sites() const { return sites_; }
  // The answer remembered for `kind` on `site`; none when the site has not been asked or its
  // answer was forgotten.
  std::optional<bool> answer(const Site& site, PermissionKind kind) const;

  void remember(const Site& site, PermissionKind kind, bool allowed);
  // Forgets every answer of `site`: it asks again next time.
  void forget(const Site& site);
  void forgetAll();

  std::filesystem::path fileURL() const { return folder_ / kFileName; }

 private:
  void load();
  void setAside(const std::filesystem::path& file, const std::string& reason);
  void save();

  std::filesystem::path folder_;
  FileSystem& fileSystem_;
  LogSink& log_;
  NotificationCenter& notifications_;
  std::function<double()> now_;
  std::vector<SitePermissions> sites_;
  // Set when an unreadable file could not be moved out of the way: it is never written over.
  bool saveBlocked_ = false;
};

}  // namespace wrenlight
