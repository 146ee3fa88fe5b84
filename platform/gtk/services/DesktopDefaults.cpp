#include "platform/gtk/services/DesktopDefaults.h"

#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {
namespace {

constexpr char kGroup[] = "Defaults";

}  // namespace

DesktopDefaults::DesktopDefaults(std::string path, FileSystem& fileSystem)
    : path_(std::move(path)), fileSystem_(fileSystem), file_(g_key_file_new()) {
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file_, path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
    // No file yet is the usual first start; anything else is kept for the user to look at.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      logDebug("Cannot read the settings in " + path_ + ": " + error->message);
      setAside_ = g_file_test(path_.c_str(), G_FILE_TEST_EXISTS);
    }
    g_error_free(error);
  }
}

void DesktopDefaults::reload() {
  GKeyFile* fresh = g_key_file_new();
  GError* error = nullptr;
  if (!g_key_file_load_from_file(fresh, path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
    // Gone, or half written by a sync tool: what the program holds stays, and its next save
    // puts a whole file back.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      logDebug("Cannot read the settings in " + path_ + " again: " + error->message);
    }
    g_error_free(error);
    g_key_file_free(fresh);
    return;
  }
  g_key_file_free(file_);
  file_ = fresh;
  setAside_ = false;
}

DesktopDefaults::~DesktopDefaults() {
  g_key_file_free(file_);
}

std::string DesktopDefaults::defaultPath() {
  gchar* path = g_build_filename(g_get_user_config_dir(), "Wrenlight", "settings.ini", nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

std::optional<std::string> DesktopDefaults::string(std::string_view key) const {
  const std::string name(key);
  gchar* value = g_key_file_get_string(file_, kGroup, name.c_str(), nullptr);
  if (!value) {
    return std::nullopt;
  }
  std::string result = value;
  g_free(value);
  return result;
}

void DesktopDefaults::setString(std::string_view key, std::string_view value) {
  const std::string name(key);
  const std::string text(value);
  g_key_file_set_string(file_, kGroup, name.c_str(), text.c_str());
  save();
}

void DesktopDefaults::remove(std::string_view key) {
  const std::string name(key);
  if (g_key_file_remove_key(file_, kGroup, name.c_str(), nullptr)) {
    save();
  }
}

void DesktopDefaults::save() {
  gchar* folder = g_path_get_dirname(path_.c_str());
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (setAside_) {
    // Through a symbolic link to a regular file, that file is set aside beside itself and
    // the link stays for the write below to go through (fileToSetAside).
    const std::optional<std::filesystem::path> unreadable = fileToSetAside(fileSystem_, path_);
    if (unreadable && !fileSystem_.rename(*unreadable, unreadable->string() + ".unreadable").ok()) {
      logDebug("Cannot set the unreadable settings file " + path_ + " aside");
    }
    setAside_ = false;
  }
  gsize length = 0;
  g_autofree gchar* data = g_key_file_to_data(file_, &length, nullptr);
  // Not g_file_set_contents: it replaces a symbolic link at the name by a plain file, which
  // would cut a settings file kept in a synced folder off from it.
  if (const Result<void> saved =
          replaceFileAtomically(fileSystem_, path_, std::string_view(data, length));
      !saved.ok()) {
    logDebug("Cannot save the settings to " + path_ + ": " + saved.error().description);
  }
}

}  // namespace wrenlight::gtk
