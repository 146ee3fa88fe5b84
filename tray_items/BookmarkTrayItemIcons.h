#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "model/Bookmark.h"
#include "platform/Platform.h"

namespace wrenlight {

// What a bookmark's tray item shows: a downloaded picture, a symbol, a text or the site's
// favicon, by the first of the bookmark's icon fields that applies. Downloads finish later;
// only the newest one started for an item may change what it shows.
class BookmarkTrayItemIcons : public std::enable_shared_from_this<BookmarkTrayItemIcons> {
 public:
  // The edge of a downloaded picture when the bookmark sets no size.
  static constexpr double kDownloadedIconSize = 16;
  // The point size of a symbol or a text when the bookmark sets no size.
  static constexpr double kTextIconSize = 15;
  // The letter shown when nothing better could be had, whatever size the bookmark sets.
  static constexpr platform::Font kLetterFont{13, platform::FontWeight::Bold};
  static constexpr double kIconRequestTimeout = 60;
  static constexpr std::string_view kFaviconPath = "/s2/favicons";
  // Favicons are asked for at this many pixels and shown at the display size.
  static constexpr int kFaviconPixels = 64;

  explicit BookmarkTrayItemIcons(platform::Platform& platform) : platform_(platform) {}
  BookmarkTrayItemIcons(const BookmarkTrayItemIcons&) = delete;
  BookmarkTrayItemIcons& operator=(const BookmarkTrayItemIcons&) = delete;

  // Shows what `bookmark` asks for on `item`, at once or when its download finishes.
  void configure(const std::shared_ptr<platform::StatusItem>& item, const Bookmark& bookmark);
  // The item of `id` has gone: nothing still downloading for it is shown anywhere.
  void forget(const std::string& id) { requests_.erase(id); }
  // Whether `request` is the newest download started for the item with `id`.
  bool isCurrent(const std::string& id, std::uint64_t request) const;

 private:
  void loadIconImage(const std::shared_ptr<platform::StatusItem>& item, const Bookmark& bookmark,
                     const std::string& iconURL, double size);
  void loadFavicon(const std::shared_ptr<platform::StatusItem>& item, const Bookmark& bookmark,
                   const std::string& faviconURL, double size);
  void iconImageDidLoad(platform::StatusItem& item, const std::string& iconURL, double size,
                        const platform::HttpResponse& response);
  void faviconDidLoad(platform::StatusItem& item, const std::string& title, double size,
                      const platform::HttpResponse& response);

  // Makes every download still running for the item with `id` out of date, and answers the
  // number of the one that may start now.
  std::uint64_t supersede(const std::string& id);

  platform::Platform& platform_;
  // The newest download of each item; a download that finishes with another number is out of
  // date. Numbers are never reused, so an item made anew never meets its predecessor's
  // downloads.
  std::map<std::string, std::uint64_t, std::less<>> requests_;
  std::uint64_t lastRequest_ = 0;
};

}  // namespace wrenlight
