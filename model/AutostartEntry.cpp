#include "model/AutostartEntry.h"

#include <cerrno>
#include <optional>

#include "model/Text.h"

namespace wrenlight {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kExecKey = "Exec";
constexpr std::string_view kHiddenKey = "Hidden";
constexpr std::string_view kEnabledKey = "X-GNOME-Autostart-enabled";

// The characters desktop entries reserve in a command: an argument holding one of them (or a
// control character, or nothing at all) must be quoted.
bool needsQuotes(std::string_view argument) {
  if (argument.empty()) {
    return true;
  }
  for (const char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view(" \"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The escapes of a desktop entry's string values, which readers undo before anything else.
std::string escapedStringValue(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A boolean value as the desktop's own key-file reader takes it ("true" or "1", "false" or
// "0"); anything else is no answer, and the key then counts as absent.
std::optional<bool> booleanValue(std::string_view value) {
  if (value == "true" || value == "1") {
    return true;
  }
  if (value == "false" || value == "0") {
    return false;
  }
  return std::nullopt;
}

}  // namespace

AutostartEntry::AutostartEntry(FileSystem& fileSystem, const fs::path& configFolder)
    : fileSystem_(fileSystem), path_(configFolder / kFolderName / kFileName) {}

bool AutostartEntry::isEnabled() {
  const Result<std::string> read = fileSystem_.readFile(path_, kMaximumFileSize);
  return read.ok() && autostartEntryIsEnabled(*read);
}

Result<void> AutostartEntry::enable(const fs::path& program) {
  // The desktop must be able to run it from anywhere, and desktop entries are UTF-8 text.
  if (program.empty()) {
    return Error{EINVAL, "write " + path_.string() + ": the program's own path is not known"};
  }
  if (!program.is_absolute() || !isWellFormedUtf8(program.native())) {
    return Error{EINVAL, "write " + path_.string() + ": the program's path " + program.string() +
                             " cannot be written in it"};
  }
  if (Result<void> made = fileSystem_.createDirectories(path_.parent_path()); !made.ok()) {
    return made;
  }
  return replaceFileAtomically(fileSystem_, path_, autostartEntryText(program));
}

Result<void> AutostartEntry::disable() {
  if (Result<void> removed = fileSystem_.remove(path_);
      !removed.ok() && removed.error().code != ENOENT) {
    return removed;
  }
  (void)fileSystem_.syncFolder(path_.parent_path());
  return Result<void>::success();
}

std::string autostartEntryText(const fs::path& program) {
  std::string text;
  text += kGroup;
  text += "\nType=Application\nName=Wrenlight\nComment=Bookmarks and web pages from the tray\n";
  text += "Exec=" + execArgument(program.native()) + "\n";
  text += "Icon=wrenlight\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

std::string execArgument(std::string_view argument) {
  const bool quoted = needsQuotes(argument);
  std::string written;
  if (quoted) {
    written += '"';
  }
  for (const char c : argument) {
    if (c == '%') {
      // A single "%" would start a field code.
      written += "%%";
      continue;
    }
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      written += '\\';
    }
    written += c;
  }
  if (quoted) {
    written += '"';
  }
  return escapedStringValue(written);
}

bool autostartEntryIsEnabled(std::string_view text) {
  bool inGroup = false;
  std::string_view exec;
  std::string_view hidden;
  std::string_view enabled;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      // The group may come more than once; its keys then add up, as the desktop reads them.
      inGroup = line == kGroup;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) {
      continue;
    }
    // Localised variants ("Hidden[de]") are other keys. A later line wins over an earlier one,
    // even with a value that means nothing.
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key == kExecKey) {
      exec = value;
    } else if (key == kHiddenKey) {
      hidden = value;
    } else if (key == kEnabledKey) {
      enabled = value;
    }
  }
  // Without a command the desktop has nothing to start (and without the group, no key).
  return !exec.empty() && !booleanValue(hidden).value_or(false) &&
         booleanValue(enabled).value_or(true);
}

}  // namespace wrenlight
