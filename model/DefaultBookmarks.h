#pragma once

#include <array>
#include <string_view>

namespace wrenlight {

// The bookmarks a new installation starts with, in menu order. Their addresses live here
// and nowhere else.
struct DefaultBookmark {
  std::string_view title;
  std::string_view url;
  bool isPinned;
  bool isAddedToMenuBar;
};

inline constexpr std::string_view kTranslationServiceURL = "https://translate.google.com/";
inline constexpr std::string_view kVideoSiteURL = "https://www.youtube.com/";
inline constexpr std::string_view kChatAssistantURL = "https://chatgpt.com/";
inline constexpr std::string_view kWorkplaceChatURL = "https://app.slack.com/client";
inline constexpr std::string_view kProductWebsiteURL = "https://wrenlight.app/";

inline constexpr std::array<DefaultBookmark, 5> kDefaultBookmarks{{
    {"Google Translate", kTranslationServiceURL, true, false},
    {"Youtube", kVideoSiteURL, true, true},
    {"ChatGPT", kChatAssistantURL, true, true},
    {"Slack", kWorkplaceChatURL, true, true},
    {"Wrenlight", kProductWebsiteURL, true, false},
}};

}  // namespace wrenlight
