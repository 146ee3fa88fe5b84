/*
 * Turns an SVG's bytes into an icon file on disk and returns the folder and name to look it up by.
 * Both derive from a SHA-256 of the bytes, so a picture written earlier is found again without any
 * record kept in memory. A new file is written under a temporary name, synced, and only then
 * renamed to its final one.
 */
#include "platform/gtk/tray/TemplateIconFolder.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace wrenlight::gtk {
namespace {

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // One write may take only part of the bytes: if 4 of 10 go out, the next round sends the other
    // 6.
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

TemplateIconFolder::Icon TemplateIconFolder::iconFor(std::string_view svg) const {
  if (svg.empty() || path_.empty()) {
    return {};
  }
  std::unique_ptr<gchar, decltype(&g_free)> digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(svg.data()),
                                  svg.size()),
      g_free);
  // Sixteen hex digits keep names short for the panel and still never meet by chance.
  const std::string key(digest.get(), 16);
  Icon icon{path_ + "/" + key, "wrenlight-template-" + key + "-symbolic"};
  const std::string file = icon.folder + "/" + icon.name + ".svg";
  if (g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) {
    return icon;
  }
  if (g_mkdir_with_parents(icon.folder.c_str(), 0700) != 0) {
    return {};
  }
  // The temporary file sits in the icon's own folder because a rename is atomic only within one
  // file system.
  std::string temporary = icon.folder + "/." + icon.name + ".XXXXXX";
  const int descriptor = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return {};
  }
  const bool written = writeAll(descriptor, svg) && ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || g_rename(temporary.c_str(), file.c_str()) != 0) {
    g_unlink(temporary.c_str());
    return {};
  }
  return icon;
}

std::string TemplateIconFolder::defaultPath() {
  const char* runtime = g_get_user_runtime_dir();
  // GLib falls back to the cache folder itself when the session has no runtime folder.
  const std::string base = runtime && *runtime ? runtime : g_get_user_cache_dir();
  return base + "/wrenlight/tray-icons";
}

}  // namespace wrenlight::gtk
