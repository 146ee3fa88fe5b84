/*
 * Keeps the user's answers in memory and mirrors them to a JSON file. The constructor loads the
 * file once; after that, remember, forget and forgetAll change the list and go through save, which
 * writes it whole and posts the change. When an unreadable file cannot be moved aside,
 * saveBlocked_ stays set for the life of the store: answers still work in memory, but nothing is
 * written.
 */
#include "model/SitePermissionStore.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "model/Text.h"

namespace wrenlight {

namespace fs = std::filesystem;

SitePermissionStore::SitePermissionStore(fs::path folder, FileSystem& fileSystem, LogSink& log,
                                         NotificationCenter& notifications,
                                         std::function<double()> now)
    : folder_(std::move(folder)),
      fileSystem_(fileSystem),
      log_(log),
      notifications_(notifications),
      now_(std::move(now)) {
  load();
}

void SitePermissionStore::load() {
  const fs::path file = fileURL();
  Result<std::string> read = fileSystem_.readFile(file, kMaximumFileSize);
  // No file yet is the ordinary first start: the list stays empty and there is nothing to set
  // aside. Any other read error goes to setAside, like a failed decode.
  if (!read.ok() && read.error().code == ENOENT) {
    return;
  }
  if (read.ok()) {
    Result<std::vector<SitePermissions>> decoded = decodeSitePermissions(*read);
    if (decoded.ok()) {
      sites_ = std::move(*decoded);
      return;
    }
    setAside(file, decoded.error().description);
    return;
  }
  setAside(file, read.error().description);
}

void SitePermissionStore::setAside(const fs::path& file, const std::string& reason) {
  // The user's answers may still be worth something to them (or to a tool that wrote the
  // file): it is moved out of the way, never written over.
  const std::optional<fs::path> unreadable = fileToSetAside(fileSystem_, file);
  if (!unreadable) {
    saveBlocked_ = true;
    return;
  }
  const std::string base = unreadable->filename().string() + ".unreadable-" + utcStamp(now_());
  fs::path aside = unreadable->parent_path() / base;
  // A name already taken gets "-2", then "-3" and so on, so that a file set aside earlier is not
  // replaced by the rename.
  for (int attempt = 2; fileSystem_.exists(aside); ++attempt) {
    aside = unreadable->parent_path() / (base + "-" + std::to_string(attempt));
  }
  if (Result<void> renamed = fileSystem_.rename(*unreadable, aside); !renamed.ok()) {
    saveBlocked_ = true;
    log_.log(LogLevel::Debug,
             "SitePermissions - The unreadable permissions file could not be set aside (" +
                 renamed.error().description + "); it is left untouched and nothing is saved");
    return;
  }
  log_.log(LogLevel::Debug, "SitePermissions - Set aside unreadable permissions file as " +
                                aside.string() + " (" + reason + ")");
}

std::optional<bool> SitePermissionStore::answer(const Site& site, PermissionKind kind) const {
  // The search goes on past a matching site that lacks this kind, because decoding does not merge
  // a site listed twice in the file. The first entry with an answer for the kind wins.
  for (const SitePermissions& entry : sites_) {
    if (entry.site != site) {
      continue;
    }
    for (const PermissionAnswer& answer : entry.answers) {
      if (answer.kind == kind) {
        return answer.allowed;
      }
    }
  }
  return std::nullopt;
}

void SitePermissionStore::remember(const Site& site, PermissionKind kind, bool allowed) {
  auto entry = std::find_if(sites_.begin(), sites_.end(),
                            [&](const SitePermissions& known) { return known.site == site; });
  if (entry == sites_.end()) {
    sites_.push_back({site, {}});
    // push_back may have reallocated the vector, so the iterator is taken anew.
    entry = sites_.end() - 1;
  }
  std::vector<PermissionAnswer>& answers = entry->answers;
  // Removing the old answer before adding the new one keeps at most one answer per kind in the
  // entry.
  std::erase_if(answers, [kind](const PermissionAnswer& known) { return known.kind == kind; });
  answers.push_back({kind, allowed});
  // In the order of the kinds, so that the file and the settings window read the same way
  // whatever order the questions came in.
  std::sort(answers.begin(), answers.end(),
            [](const PermissionAnswer& a, const PermissionAnswer& b) { return a.kind < b.kind; });
  save();
}

void SitePermissionStore::forget(const Site& site) {
  // This removes duplicate entries of the site too. When nothing matched, there is neither a write
  // nor a notification.
  if (std::erase_if(sites_, [&](const SitePermissions& known) { return known.site == site; }) ==
      0) {
    return;
  }
  save();
}

// Unlike forget, this saves and posts even when the list was already empty.
void SitePermissionStore::forgetAll() {
  sites_.clear();
  save();
}

void SitePermissionStore::save() {
  if (saveBlocked_) {
    log_.log(LogLevel::Debug,
             "SitePermissions - Save error: the unreadable permissions file is in the way");
  } else {
    if (!fileSystem_.exists(folder_)) {
      static_cast<void>(fileSystem_.createDirectories(folder_));  // A failure shows at the write.
    }
    if (Result<void> saved =
            replaceFileAtomically(fileSystem_, fileURL(), encodeSitePermissions(sites_));
        !saved.ok()) {
      log_.log(LogLevel::Debug, "SitePermissions - Save error: " + saved.error().description);
    }
  }
  // Posted even when the write failed or was blocked, since the answers in memory have changed
  // either way. Observers run before the caller's remember or forget returns.
  notifications_.post(kSitePermissionsDidChange);
}

}  // namespace wrenlight
