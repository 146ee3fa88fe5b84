// What a bookmark's tray item shows, and the downloads of its pictures.

#include <algorithm>
#include <cctype>

#include "menubar_items/PinnedBookmarkManager.h"
#include "model/Presets.h"
#include "model/Text.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"
#include "wrenlight/FaviconService.h"

namespace wrenlight {

using platform::weakly;

namespace {

bool endsWithSvgIgnoringCase(std::string_view address) {
  constexpr std::string_view kSvg = ".svg";
  if (address.size() < kSvg.size()) {
    return false;
  }
  const std::string_view ending = address.substr(address.size() - kSvg.size());
  return std::equal(ending.begin(), ending.end(), kSvg.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// A picture from a finished download: none when the request failed, nothing came back or
// what came back is no picture. Whatever a server sends ends here, so a broken or hostile
// one costs at most a failed decode.
std::shared_ptr<platform::Image> downloadedImage(platform::Images& images,
                                                 const platform::HttpResponse& response) {
  if (response.error || !response.body || response.body->empty()) {
    return nullptr;
  }
  return images.decode(*response.body);
}

void showPicture(platform::StatusItem& item, std::shared_ptr<platform::Image> image) {
  item.setImage(std::move(image));
  item.setTitle("");
  item.setImagePosition(platform::ImagePosition::ImageOnly);
}

void showText(platform::StatusItem& item, std::string text, platform::Font font) {
  item.setImage(nullptr);
  item.setTitle(std::move(text));
  item.setFont(font);
  item.setImagePosition(platform::ImagePosition::NoImage);
}

}  // namespace

void PinnedBookmarkManager::configureIcon(platform::StatusItem& item, const Bookmark& bookmark) {
  // Whatever this configuration shows, a download started by an earlier one must not come
  // along later and replace it.
  supersedeIconRequests(bookmark.id);

  if (bookmark.iconURL && !bookmark.iconURL->empty() && parseURL(*bookmark.iconURL)) {
    loadIconImage(bookmark, *bookmark.iconURL,
                  bookmark.menubarIconSize.value_or(kDownloadedIconSize));
    return;
  }
  const double textSize = bookmark.menubarIconSize.value_or(kTextIconSize);
  if (bookmark.sfSymbolName && !bookmark.sfSymbolName->empty()) {
    if (std::shared_ptr<platform::Image> symbol = platform_.images().symbol(
            *bookmark.sfSymbolName, textSize, platform::FontWeight::Medium)) {
      symbol->setTemplate(true);
      showPicture(item, std::move(symbol));
    } else {
      // No symbol has that name: an emoji or a short text the user typed, shown as it is.
      showText(item, *bookmark.sfSymbolName, {textSize, platform::FontWeight::Medium});
    }
    return;
  }
  if (bookmark.customEmoji) {
    // Even an empty text: the user chose it over the favicon.
    showText(item, *bookmark.customEmoji, {textSize, platform::FontWeight::Regular});
    return;
  }

  std::optional<ParsedURL> site = parseURL(normalizedAddress(bookmark.url));
  // A site without a host still asks, with an empty host.
  const std::string faviconURL =
      "https://" + std::string(kFaviconServiceHost) + std::string(kFaviconPath) +
      "?sz=" + std::to_string(kFaviconPixels) + "&domain=" + (site ? site->host : std::string());
  if (!parseURL(faviconURL)) {
    return;
  }
  loadFavicon(bookmark.id, bookmark.title, faviconURL,
              bookmark.menubarIconSize.value_or(kDownloadedIconSize));
}

void PinnedBookmarkManager::loadIconImage(const Bookmark& bookmark, const std::string& iconURL,
                                          double size) {
  const std::uint64_t request = supersedeIconRequests(bookmark.id);
  platform::HttpRequest http;
  http.url = iconURL;
  http.timeoutSeconds = kIconRequestTimeout;
  http.headers = {{"User-Agent", std::string(kIconDownloadAgent)}};
  platform_.http().fetch(
      http, weakly(weak_from_this(),
                   [id = bookmark.id, title = bookmark.title, iconURL, size, request](
                       PinnedBookmarkManager& self, const platform::HttpResponse& response) {
                     self.iconImageDidLoad(id, title, iconURL, size, request, response);
                   }));
}

void PinnedBookmarkManager::iconImageDidLoad(const std::string& id, const std::string& title,
                                             const std::string& iconURL, double size,
                                             std::uint64_t request,
                                             const platform::HttpResponse& response) {
  if (response.error) {
    platform_.log().log(LogLevel::Debug, "Icon load error for " + platform::shownTitle(title) +
                                             ": " + *response.error);
    return;
  }
  // Out-of-date answers are not even decoded.
  if (!isCurrentIconRequest(id, request)) {
    return;
  }
  platform::StatusItem* item = liveItem(id);
  if (!item) {
    return;
  }
  std::shared_ptr<platform::Image> image = downloadedImage(platform_.images(), response);
  if (!image) {
    // No fallback: the item keeps what it shows.
    return;
  }
  image->setSize({size, size});
  // An SVG icon is taken for a shape, drawn in the panel's colour.
  image->setTemplate(endsWithSvgIgnoringCase(iconURL));
  showPicture(*item, std::move(image));
}

void PinnedBookmarkManager::loadFavicon(const std::string& id, const std::string& title,
                                        const std::string& faviconURL, double size) {
  const std::uint64_t request = supersedeIconRequests(id);
  platform::HttpRequest http;
  http.url = faviconURL;
  platform_.http().fetch(
      http,
      weakly(weak_from_this(), [id, title, size, request](PinnedBookmarkManager& self,
                                                          const platform::HttpResponse& response) {
        self.faviconDidLoad(id, title, size, request, response);
      }));
}

void PinnedBookmarkManager::faviconDidLoad(const std::string& id, const std::string& title,
                                           double size, std::uint64_t request,
                                           const platform::HttpResponse& response) {
  if (!isCurrentIconRequest(id, request)) {
    return;
  }
  platform::StatusItem* item = liveItem(id);
  if (!item) {
    return;
  }
  if (std::shared_ptr<platform::Image> image = downloadedImage(platform_.images(), response)) {
    image->setSize({size, size});
    image->setTemplate(false);
    showPicture(*item, std::move(image));
    return;
  }
  // The last resort: the title's first letter.
  showText(*item, firstCharacterUppercased(title), kLetterFont);
}

std::uint64_t PinnedBookmarkManager::supersedeIconRequests(const std::string& id) {
  const std::uint64_t request = ++lastIconRequest_;
  iconRequests_[id] = request;
  return request;
}

bool PinnedBookmarkManager::isCurrentIconRequest(const std::string& id,
                                                 std::uint64_t request) const {
  auto found = iconRequests_.find(id);
  return found != iconRequests_.end() && found->second == request;
}

platform::StatusItem* PinnedBookmarkManager::liveItem(const std::string& id) const {
  auto found = statusItems_.find(id);
  if (found == statusItems_.end() || !found->second->hasButton()) {
    return nullptr;
  }
  return found->second.get();
}

}  // namespace wrenlight
