#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wrenlight {

// One thing a start asks of the running copy: what an entry of the tray menu or a click on a
// bookmark's tray icon does.
struct CommandLineAction {
  enum class Kind {
    OpenBrowser,       // "Open Browser"
    BookmarksManager,  // "Bookmarks Manager"
    Settings,          // "Settings..."
    OpenBookmark,      // a left click on the bookmark's tray icon
  };

  Kind kind = Kind::OpenBrowser;
  // The bookmark to open, for `OpenBookmark`.
  std::string bookmarkId;

  bool operator==(const CommandLineAction&) const = default;
};

// A start's command line as the program reads it, after GTK has taken its own options
// (--display and the like) out of it.
struct CommandLine {
  enum class Request {
    // Start, or hand the actions to the copy that runs already.
    Run,
    // Print the usage to standard output and end.
    Help,
    // Print the version to standard output and end.
    Version,
    // Print `error` and the usage to standard error and end with `kMisuseExitStatus`.
    Misuse,
  };

  // The status a start ends with when its command line cannot be used, as with other
  // programs that read their options the usual way.
  static constexpr int kMisuseExitStatus = 2;

  // `arguments` without the program's name. Anything that cannot be used wins over --help,
  // which wins over --version; the actions are kept in the order they were given.
  static CommandLine parse(const std::vector<std::string>& arguments);
  // What --help prints.
  // In English, as the translations know it: tr() gives it in the user's language.
  static std::string_view usage();
  // What --version prints: the program's name and the version its About window shows.
  static std::string versionLine();

  Request request = Request::Run;
  std::vector<CommandLineAction> actions;
  // For `Misuse`: what is wrong, one line, without the program's name.
  std::string error;

  bool operator==(const CommandLine&) const = default;
};

}  // namespace wrenlight
