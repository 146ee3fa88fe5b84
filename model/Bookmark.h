#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace wrenlight {

// One saved web page and everything the program remembers about it. Each member has its
// line in kBookmarkFields below, from which the file's reader and writer and the hash work.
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

  // Member by member; the compiler's own comparison cannot leave a member out.
  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// A key of the bookmarks file and the member that holds its value. Whether a record must
// carry the key follows from the member's type, so the two cannot disagree: an optional
// member's key may be missing or null, every other key is required.
template <typename T>
struct BookmarkField {
  std::string_view key;
  T Bookmark::*member;
};

template <typename T>
BookmarkField(std::string_view, T Bookmark::*) -> BookmarkField<T>;

// Every member of the record, in the order the writer puts the keys into the file. The
// reader, the writer, the required-key check and the hash all walk this table, so a new
// member needs one line here (the build fails until it has it).
inline constexpr std::tuple kBookmarkFields{
    BookmarkField{"id", &Bookmark::id},
    BookmarkField{"title", &Bookmark::title},
    BookmarkField{"url", &Bookmark::url},
    BookmarkField{"isPinned", &Bookmark::isPinned},
    BookmarkField{"isAddedToMenuBar", &Bookmark::isAddedToMenuBar},
    BookmarkField{"iconURL", &Bookmark::iconURL},
    BookmarkField{"createdAt", &Bookmark::createdAt},
    BookmarkField{"preferredWidth", &Bookmark::preferredWidth},
    BookmarkField{"preferredHeight", &Bookmark::preferredHeight},
    BookmarkField{"shouldReloadOnOpen", &Bookmark::shouldReloadOnOpen},
    BookmarkField{"isAlwaysOnTop", &Bookmark::isAlwaysOnTop},
    BookmarkField{"prefersDetached", &Bookmark::prefersDetached},
    BookmarkField{"openInSystemBrowser", &Bookmark::openInSystemBrowser},
    BookmarkField{"userAgent", &Bookmark::userAgent},
    BookmarkField{"customEmoji", &Bookmark::customEmoji},
    BookmarkField{"sfSymbolName", &Bookmark::sfSymbolName},
    BookmarkField{"menubarIconSize", &Bookmark::menubarIconSize},
};

inline constexpr std::size_t kBookmarkFieldCount = std::tuple_size_v<decltype(kBookmarkFields)>;

// Calls `visit(field)` for each line of kBookmarkFields, in order. Each call sees the
// member's own type, so what it does with the value is decided at compile time.
template <typename Visitor>
constexpr void forEachBookmarkField(Visitor&& visit) {
  std::apply([&](const auto&... field) { (visit(field), ...); }, kBookmarkFields);
}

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
