#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wrenlight {

// One saved web page and everything the program remembers about it. The field order is
// the order of the keys in the bookmarks file; keep them in step.
struct Bookmark {
  std::string id;
  std::string title;
  std::string url;
  bool isPinned = false;
  bool isAddedToMenuBar = false;
  std::optional<std::string> iconURL;
  // Seconds since 2001-01-01 00:00:00 UTC, the reference date the file format uses.
  double createdAt = 0;
  std::optional<double> preferredWidth;
  std::optional<double> preferredHeight;
  bool shouldReloadOnOpen = false;
  bool isAlwaysOnTop = true;
  bool prefersDetached = false;
  bool openInSystemBrowser = false;
  std::optional<std::string> userAgent;
  std::optional<std::string> customEmoji;
  std::optional<std::string> sfSymbolName;
  std::optional<double> menubarIconSize;

  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The top-level value of every bookmarks document.
struct BookmarkCollection {
  std::vector<Bookmark> bookmarks;

  friend bool operator==(const BookmarkCollection&, const BookmarkCollection&) = default;
};

// Width and height a browser view uses when the bookmark stores none.
inline constexpr double kDefaultBrowserWidth = 600;
inline constexpr double kDefaultBrowserHeight = 700;

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceDateUnixOffset = 978307200.0;

}  // namespace wrenlight

template <>
struct std::hash<wrenlight::Bookmark> {
  std::size_t operator()(const wrenlight::Bookmark& bookmark) const noexcept;
};
