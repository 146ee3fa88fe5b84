#include "tray_items/BookmarkTrayItemIcons.h"

#include <algorithm>
#include <cctype>

#include "model/Presets.h"
#include "model/Text.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"
#include "wrenlight/FaviconService.h"

namespace wrenlight {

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

void BookmarkTrayItemIcons::configure(const std::shared_ptr<platform::StatusItem>& item,
                                      const Bookmark& bookmark) {
  // Whatever this configuration shows, a download started by an earlier one must not come
  // along later and replace it.
  supersede(bookmark.id);

  if (bookmark.iconURL && !bookmark.iconURL->empty() && parseURL(*bookmark.iconURL)) {
    loadIconImage(item, bookmark, *bookmark.iconURL,
                  bookmark.menubarIconSize.value_or(kDownloadedIconSize));
    return;
  }
  const double textSize = bookmark.menubarIconSize.value_or(kTextIconSize);
  if (bookmark.sfSymbolName && !bookmark.sfSymbolName->empty()) {
    if (std::shared_ptr<platform::Image> symbol = platform_.images().symbolNamed(
            *bookmark.sfSymbolName, textSize, platform::FontWeight::Medium)) {
      symbol->setTemplate(true);
      showPicture(*item, std::move(symbol));
    } else {
      // No symbol has that name: an emoji or a short text the user typed, shown as it is.
      showText(*item, *bookmark.sfSymbolName, {textSize, platform::FontWeight::Medium});
    }
    return;
  }
  if (bookmark.customEmoji) {
    // Even an empty text: the user chose it over the favicon.
    showText(*item, *bookmark.customEmoji, {textSize, platform::FontWeight::Regular});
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
  loadFavicon(item, bookmark, faviconURL, bookmark.menubarIconSize.value_or(kDownloadedIconSize));
}

namespace {

// A download's answer, for as long as the icons live. It names the item it was started for
// only while that item is still there and the download is still the newest for it.
template <typename Icons, typename Answer>
auto answerFor(std::weak_ptr<Icons> icons, std::weak_ptr<platform::StatusItem> item, std::string id,
               std::uint64_t request, Answer answer) {
  return [icons = std::move(icons), item = std::move(item), id = std::move(id), request,
          answer = std::move(answer)](const platform::HttpResponse& response) {
    std::shared_ptr<Icons> self = icons.lock();
    if (!self) {
      return;
    }
    std::shared_ptr<platform::StatusItem> target = item.lock();
    answer(*self, target && self->isCurrent(id, request) ? target.get() : nullptr, response);
  };
}

}  // namespace

void BookmarkTrayItemIcons::loadIconImage(const std::shared_ptr<platform::StatusItem>& item,
                                          const Bookmark& bookmark, const std::string& iconURL,
                                          double size) {
  const std::uint64_t request = supersede(bookmark.id);
  platform::HttpRequest http;
  http.url = iconURL;
  http.timeoutSeconds = kIconRequestTimeout;
  http.headers = {{"User-Agent", std::string(kIconDownloadAgent)}};
  platform_.http().fetch(
      http,
      answerFor(weak_from_this(), item, bookmark.id, request,
                [title = bookmark.title, iconURL, size](BookmarkTrayItemIcons& self,
                                                        platform::StatusItem* target,
                                                        const platform::HttpResponse& response) {
                  // A failure is told even when the download is out of date.
                  if (response.error) {
                    self.platform_.log().log(LogLevel::Debug, "Icon load error for " +
                                                                  platform::shownTitle(title) +
                                                                  ": " + *response.error);
                    return;
                  }
                  if (target) {
                    self.iconImageDidLoad(*target, iconURL, size, response);
                  }
                }));
}

void BookmarkTrayItemIcons::iconImageDidLoad(platform::StatusItem& item, const std::string& iconURL,
                                             double size, const platform::HttpResponse& response) {
  std::shared_ptr<platform::Image> image = downloadedImage(platform_.images(), response);
  if (!image) {
    // No fallback: the item keeps what it shows.
    return;
  }
  image->setSize({size, size});
  // An SVG icon is taken for a shape, drawn in the panel's colour.
  image->setTemplate(endsWithSvgIgnoringCase(iconURL));
  showPicture(item, std::move(image));
}

void BookmarkTrayItemIcons::loadFavicon(const std::shared_ptr<platform::StatusItem>& item,
                                        const Bookmark& bookmark, const std::string& faviconURL,
                                        double size) {
  const std::uint64_t request = supersede(bookmark.id);
  platform::HttpRequest http;
  http.url = faviconURL;
  platform_.http().fetch(
      http, answerFor(weak_from_this(), item, bookmark.id, request,
                      [title = bookmark.title, size](BookmarkTrayItemIcons& self,
                                                     platform::StatusItem* target,
                                                     const platform::HttpResponse& response) {
                        if (target) {
                          self.faviconDidLoad(*target, title, size, response);
                        }
                      }));
}

void BookmarkTrayItemIcons::faviconDidLoad(platform::StatusItem& item, const std::string& title,
                                           double size, const platform::HttpResponse& response) {
  if (std::shared_ptr<platform::Image> image = downloadedImage(platform_.images(), response)) {
    image->setSize({size, size});
    image->setTemplate(false);
    showPicture(item, std::move(image));
    return;
  }
  // The last resort: the title's first letter.
  showText(item, firstCharacterUppercased(title), kLetterFont);
}

std::uint64_t BookmarkTrayItemIcons::supersede(const std::string& id) {
  const std::uint64_t request = ++lastRequest_;
  requests_[id] = request;
  return request;
}

bool BookmarkTrayItemIcons::isCurrent(const std::string& id, std::uint64_t request) const {
  auto found = requests_.find(id);
  return found != requests_.end() && found->second == request;
}

}  // namespace wrenlight
