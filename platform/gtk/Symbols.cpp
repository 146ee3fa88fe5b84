#include "platform/gtk/Symbols.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace wrenlight::gtk {
namespace {

// Symbol names used by the program and common ones users type, with the closest
// freedesktop (Adwaita) symbolic icon. Icons the theme lacks are shipped in data/icons.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kSymbolTable{{
    {"globe", "web-browser-symbolic"},
    {"safari", "web-browser-symbolic"},
    {"safari.fill", "wrenlight-browser-filled-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"house", "go-home-symbolic"},
    {"house.fill", "go-home-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"arrow.clockwise.circle", "wrenlight-reload-off-symbolic"},
    {"arrow.clockwise.circle.fill", "wrenlight-reload-on-symbolic"},
    {"pin", "wrenlight-pin-symbolic"},
    {"pin.fill", "wrenlight-pin-filled-symbolic"},
    {"plus.circle", "list-add-symbolic"},
    {"minus.circle", "list-remove-symbolic"},
    {"star", "non-starred-symbolic"},
    {"star.fill", "starred-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"lock.shield", "wrenlight-shield-off-symbolic"},
    {"lock.shield.fill", "wrenlight-shield-on-symbolic"},
    {"macwindow.on.rectangle", "wrenlight-window-off-symbolic"},
    {"macwindow.on.rectangle.fill", "wrenlight-window-on-symbolic"},
    {"square.and.pencil", "document-edit-symbolic"},
    {"pencil", "document-edit-symbolic"},
    {"gear", "emblem-system-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"terminal", "utilities-terminal-symbolic"},
    {"envelope", "mail-unread-symbolic"},
    {"folder", "folder-symbolic"},
    {"doc", "text-x-generic-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"music.note", "audio-x-generic-symbolic"},
    {"play", "media-playback-start-symbolic"},
    {"play.fill", "media-playback-start-symbolic"},
    {"camera", "camera-photo-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"bell", "preferences-system-notifications-symbolic"},
    {"person", "avatar-default-symbolic"},
    {"heart", "emblem-favorite-symbolic"},
    {"bookmark", "user-bookmarks-symbolic"},
}};

}  // namespace

std::string iconNameForSymbol(std::string_view symbolName) {
  if (symbolName.empty()) {
    return {};
  }
  for (const auto& [symbol, icon] : kSymbolTable) {
    if (symbol == symbolName) {
      return std::string(icon);
    }
  }
  // Not one of ours: a name the icon theme itself knows still counts as a symbol.
  const std::string asIcon(symbolName);
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (theme && gtk_icon_theme_has_icon(theme, asIcon.c_str())) {
    return asIcon;
  }
  if (theme && gtk_icon_theme_has_icon(theme, (asIcon + "-symbolic").c_str())) {
    return asIcon + "-symbolic";
  }
  return {};
}

}  // namespace wrenlight::gtk
