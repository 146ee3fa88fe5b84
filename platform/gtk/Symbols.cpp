/*
 * Turns symbols into icon names by two routes. A Symbol value goes through the switch in iconOf,
 * while text goes through the table kSymbolNames and, if that has no match, to GTK's default icon
 * theme. The table takes the program's own symbols from iconOf, so changing an icon in the switch
 * changes it for both routes. Only the theme lookup depends on the running desktop.
 */
#include "platform/gtk/Symbols.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace wrenlight::gtk {
namespace {

using platform::Symbol;

// The program's own symbols and the closest freedesktop (Adwaita) symbolic icons. A switch
// without a default, so that a symbol added without its icon stops the build (-Wswitch).
constexpr std::string_view iconOf(Symbol symbol) {
  switch (symbol) {
    // Two symbols share this icon, so the typed names "globe" and "safari" both lead to
    // "web-browser-symbolic".
    case Symbol::Globe:
    case Symbol::Browser:
      return "web-browser-symbolic";
    case Symbol::BrowserFilled:
      return "wrenlight-browser-filled-symbolic";
    case Symbol::ChevronLeft:
      return "go-previous-symbolic";
    case Symbol::ChevronRight:
      return "go-next-symbolic";
    case Symbol::House:
      return "go-home-symbolic";
    case Symbol::ArrowClockwise:
      return "view-refresh-symbolic";
    case Symbol::ArrowClockwiseCircle:
      return "wrenlight-reload-off-symbolic";
    case Symbol::ArrowClockwiseCircleFilled:
      return "wrenlight-reload-on-symbolic";
    case Symbol::Pin:
      return "wrenlight-pin-symbolic";
    case Symbol::PinFilled:
      return "wrenlight-pin-filled-symbolic";
    case Symbol::PlusCircle:
      return "list-add-symbolic";
    case Symbol::MinusCircle:
      return "list-remove-symbolic";
    case Symbol::Star:
      return "non-starred-symbolic";
    case Symbol::LockShield:
      return "wrenlight-shield-off-symbolic";
    case Symbol::LockShieldFilled:
      return "wrenlight-shield-on-symbolic";
    case Symbol::WindowOnRectangle:
      return "wrenlight-window-off-symbolic";
    case Symbol::WindowOnRectangleFilled:
      return "wrenlight-window-on-symbolic";
    case Symbol::SquareAndPencil:
      return "document-edit-symbolic";
    case Symbol::Trash:
      return "user-trash-symbolic";
  }
  // Reached only by a value that matches none of the cases; the name is empty then.
  return {};
}

// The names users type for a bookmark's icon, with the icon each stands for: the program's
// own symbols under the names they have always been typed by, and other common ones.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kSymbolNames{{
    {"globe", iconOf(Symbol::Globe)},
    {"safari", iconOf(Symbol::Browser)},
    {"safari.fill", iconOf(Symbol::BrowserFilled)},
    {"chevron.left", iconOf(Symbol::ChevronLeft)},
    {"chevron.right", iconOf(Symbol::ChevronRight)},
    {"house", iconOf(Symbol::House)},
    {"house.fill", iconOf(Symbol::House)},
    {"arrow.clockwise", iconOf(Symbol::ArrowClockwise)},
    {"arrow.clockwise.circle", iconOf(Symbol::ArrowClockwiseCircle)},
    {"arrow.clockwise.circle.fill", iconOf(Symbol::ArrowClockwiseCircleFilled)},
    {"pin", iconOf(Symbol::Pin)},
    {"pin.fill", iconOf(Symbol::PinFilled)},
    {"plus.circle", iconOf(Symbol::PlusCircle)},
    {"minus.circle", iconOf(Symbol::MinusCircle)},
    {"star", iconOf(Symbol::Star)},
    {"star.fill", "starred-symbolic"},
    {"trash", iconOf(Symbol::Trash)},
    {"lock.shield", iconOf(Symbol::LockShield)},
    {"lock.shield.fill", iconOf(Symbol::LockShieldFilled)},
    {"macwindow.on.rectangle", iconOf(Symbol::WindowOnRectangle)},
    {"macwindow.on.rectangle.fill", iconOf(Symbol::WindowOnRectangleFilled)},
    {"square.and.pencil", iconOf(Symbol::SquareAndPencil)},
    {"pencil", iconOf(Symbol::SquareAndPencil)},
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

// iconOf is constexpr and local to this file so that the table can be built from it at compile
// time; this function is how other files reach it.
std::string_view iconNameForSymbol(platform::Symbol symbol) {
  return iconOf(symbol);
}

// The table is tried before the theme, so a name listed there keeps its meaning even if the theme
// has an icon of the same name. For example, "star.fill" gives "starred-symbolic" without the
// theme being asked.
std::string iconNameForSymbolName(std::string_view symbolName) {
  if (symbolName.empty()) {
    return {};
  }
  // The match is exact, including case: "house" is found, "House" is not and goes on to the theme.
  // A new entry in the table also needs the array's size, now 40, raised by one, or the build
  // fails.
  for (const auto& [symbol, icon] : kSymbolNames) {
    if (symbol == symbolName) {
      return std::string(icon);
    }
  }
  // Not one of ours: a name the icon theme itself knows still counts as a symbol.
  const std::string asIcon(symbolName);
  // The theme belongs to GTK and no reference is taken, so there is nothing to release. Where
  // there is no theme, both lookups below are skipped and the result is empty.
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (theme && gtk_icon_theme_has_icon(theme, asIcon.c_str())) {
    return asIcon;
  }
  // The name as typed has been tried first, so a user who names a full-colour icon gets that one.
  // If a theme has only "printer-symbolic", the text "printer" fails the first test and is found
  // by this one.
  if (theme && gtk_icon_theme_has_icon(theme, (asIcon + "-symbolic").c_str())) {
    return asIcon + "-symbolic";
  }
  return {};
}

}  // namespace wrenlight::gtk
