#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/Translation.h"

namespace wrenlight {

// Agent strings a bookmark's web view can send, chosen from fixed lists rather than typed.
inline constexpr std::string_view kSafari175Agent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.5 Safari/605.1.15";
inline constexpr std::string_view kChromeAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";
inline constexpr std::string_view kFirefoxAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:133.0) Gecko/20100101 Firefox/133.0";
inline constexpr std::string_view kIPadAgent =
    "Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.5 Mobile/15E148 Safari/604.1";
inline constexpr std::string_view kIPhoneAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.5 Mobile/15E148 Safari/604.1";

// The agent every web view starts with, and the one meant by an absent `userAgent`.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.0 Safari/605.1.15";

// Icon downloads always introduce themselves with this agent, whatever the bookmark's own.
inline constexpr std::string_view kIconDownloadAgent = kSafari175Agent;

struct BrowserAgentPreset {
  std::string_view label;
  std::optional<std::string_view> agent;  // absent: the default agent
};

// The editor's rows; the last one, "Custom...", takes the text of the custom agent field.
inline constexpr std::array<BrowserAgentPreset, 7> kEditorAgentPresets{{
    {trNoop("System Default (Safari 18.0)"), std::nullopt},
    {"Safari 17.5", kSafari175Agent},
    {"Chrome (macOS)", kChromeAgent},
    {"Firefox (macOS)", kFirefoxAgent},
    {"iPad (Safari)", kIPadAgent},
    {"iPhone (Safari)", kIPhoneAgent},
    {trNoop("Custom..."), std::nullopt},
}};
inline constexpr std::size_t kCustomAgentRow = 6;

// The "Browser Agent" submenu of a menu-bar item.
inline constexpr std::array<BrowserAgentPreset, 6> kMenuAgentPresets{{
    {trNoop("System Default (18.0)"), std::nullopt},
    {"Safari 17.5", kSafari175Agent},
    {"Chrome", kChromeAgent},
    {"Firefox", kFirefoxAgent},
    {"iPad", kIPadAgent},
    {"iPhone", kIPhoneAgent},
}};

struct IconSizePreset {
  std::string_view label;
  double size;  // points
};

// Rows of the editor and of the Change Custom Icon dialog.
inline constexpr std::array<IconSizePreset, 4> kEditorIconSizePresets{{
    {trNoop("Small (13)"), 13},
    {trNoop("Medium (15)"), 15},
    {trNoop("Large (18)"), 18},
    {trNoop("Extra Large (22)"), 22},
}};
inline constexpr std::size_t kMediumSizeRow = 1;

// The "Icon Size" submenu of a menu-bar item.
inline constexpr std::array<IconSizePreset, 4> kMenuIconSizePresets{{
    {trNoop("Small"), 13},
    {trNoop("Medium"), 15},
    {trNoop("Large"), 18},
    {trNoop("Extra Large"), 22},
}};

// The size an absent `menubarIconSize` stands for when a size row is chosen.
inline constexpr double kAssumedIconSize = 15;

// Which agent row the editor opens on for a stored agent, and what goes into the custom
// field when that row is "Custom...".
struct EditorAgentSelection {
  std::size_t row;
  std::string customAgent;
};
EditorAgentSelection editorAgentSelection(const std::optional<std::string>& storedAgent);

// What the editor stores for a row: the preset's agent, or for "Custom..." the trimmed custom
// text (absent when nothing is left).
std::optional<std::string> agentForEditorRow(std::size_t row, std::string_view customText);

// Whether a menu row shows a check mark: both absent, or both present and equal.
bool menuAgentRowIsChecked(const BrowserAgentPreset& row,
                           const std::optional<std::string>& storedAgent);

bool iconSizeRowMatches(const IconSizePreset& row, const std::optional<double>& storedSize);
// The editor's row for a stored size: the first match, else "Medium (15)".
std::size_t editorIconSizeRow(const std::optional<double>& storedSize);
// The Change Custom Icon dialog's row: the first match, or none (the list then shows its
// first row).
std::optional<std::size_t> iconDialogSizeRow(const std::optional<double>& storedSize);

}  // namespace wrenlight
