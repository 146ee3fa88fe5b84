// Puts tray items on the desktop for the end-to-end tests and reports what happens to them.
//
//   tray_demo [--item ID [--title T] [--tooltip T] [--icon NAME | --pixbuf RRGGBB]
//              [--theme-path DIR] [--item-is-menu] [--menu demo|alt|long|none]
//              [--context-handler] [--no-activate-handler]]...
//
// Each line on stdout is one event, flushed at once:
//   ITEM <id> <item path> <menu path>        an item was created
//   STATE <id> sni registered | xembed | none  the tray that shows it now
//   EVENT activate|secondary|context <id> <x> <y>
//   EVENT menu <id> <entry title> [for <object>]  a menu entry's action ran, with the
//                                            chosen entry's represented object if it has one
//   EVENT menu <id> long title of <n> characters  the same, for the long menu's first entry
//   READY                                    the items of the command line exist
//   OK <command> / ERROR <text>              a command from stdin was done
// Commands on stdin, one a line, words split at spaces:
//   add <id> [item options]   remove <id>   set-title <id> <text>   set-tooltip <id> <text>
//   set-icon <id> <name>      set-pixbuf <id> <RRGGBB>   set-menu <id> demo|alt|none
//   set-item-is-menu <id> 0|1   popup <id>   point <id>   geometry <id>   state <id>   quit
//   set-long-title <id> <n>   (title and tool tip: the long text, <n> characters of it)
// The long text is "Very_long title é " over and over; the long menu's first entry has ten
// million characters of it.

#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Menu.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TrayIcon.h"
#include "tests/e2e/programs/Driver.h"

namespace {

using wrenlight::e2e::say;
using wrenlight::gtk::GObjectPtr;
using wrenlight::gtk::TrayIcon;
using wrenlight::gtk::WatcherRegistrations;
using wrenlight::platform::Menu;
using wrenlight::platform::MenuItem;
using wrenlight::platform::Point;

std::string pointText(Point point) {
  return std::to_string(static_cast<long>(point.x)) + " " +
         std::to_string(static_cast<long>(point.y));
}

MenuItem entry(const std::string& id, std::string title, std::string keyEquivalent = {},
               std::string object = {}) {
  MenuItem item;
  item.title = std::move(title);
  item.keyEquivalent = std::move(keyEquivalent);
  item.action = [id, title = item.title, object = std::move(object)] {
    say("EVENT menu " + id + " " + title + (object.empty() ? "" : " for " + object));
  };
  return item;
}

// An entry that can be chosen and also has a submenu, like a pinned bookmark.
MenuItem parentEntry(const std::string& id, std::string title, std::string object, Menu submenu,
                     std::string keyEquivalent = {}) {
  MenuItem item = entry(id, std::move(title), std::move(keyEquivalent), std::move(object));
  item.submenu = std::move(submenu);
  return item;
}

constexpr std::size_t kLongMenuTitleCharacters = 10'000'000;

// `characters` characters of "Very_long title é " repeated.
std::string longText(std::size_t characters) {
  static const std::vector<std::string> pattern = {"V", "e", "r", "y", "_",        "l",
                                                   "o", "n", "g", " ", "t",        "i",
                                                   "t", "l", "e", " ", "\xC3\xA9", " "};
  std::string text;
  text.reserve(characters + characters / 10);
  for (std::size_t i = 0; i < characters; ++i) {
    text += pattern[i % pattern.size()];
  }
  return text;
}

// The menus a test can ask for by name.
Menu menuNamed(const std::string& id, const std::string& name) {
  Menu menu;
  if (name == "demo") {
    MenuItem open = entry(id, "Open Browser", "b");
    open.symbol = wrenlight::platform::Symbol::Browser;
    menu.push_back(open);
    MenuItem header;
    header.title = "Bookmarks";
    menu.push_back(header);
    menu.push_back(
        parentEntry(id, "Example", "bookmark-7", {entry(id, "Open in System Browser")}, "1"));
    MenuItem more;
    more.title = "More";
    MenuItem pinned = entry(id, "Pinned");
    pinned.checked = true;
    more.submenu = {pinned, entry(id, "Plain"),
                    parentEntry(id, "Reading List", "reading-list", {entry(id, "Article")})};
    menu.push_back(more);
    menu.push_back(entry(id, "Save_as_draft"));
    menu.push_back(MenuItem::separator());
    menu.push_back(entry(id, "Undo All", "Z"));
    menu.push_back(entry(id, "Quit", "q"));
  } else if (name == "long") {
    MenuItem huge;
    huge.title = longText(kLongMenuTitleCharacters);
    // The entry keeps its whole title; only what the panel is sent is cut.
    huge.action = [id, characters = g_utf8_strlen(huge.title.data(), huge.title.size())] {
      say("EVENT menu " + id + " long title of " + std::to_string(characters) + " characters");
    };
    menu.push_back(std::move(huge));
    menu.push_back(entry(id, "Quit", "q"));
  } else if (name == "alt") {
    menu.push_back(entry(id, "Reloaded"));
    menu.push_back(MenuItem::separator());
    menu.push_back(entry(id, "Quit", "q"));
  }
  return menu;
}

// A 32×32 square of the colour, its left half half transparent, so a test can check both the
// channel order and that nothing was premultiplied.
GObjectPtr<GdkPixbuf> pixbufOfColour(const std::string& hex) {
  const unsigned long rgb = std::stoul(hex, nullptr, 16);
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32));
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      guint8* pixel = pixels + y * rowstride + x * 4;
      pixel[0] = static_cast<guint8>(rgb >> 16);
      pixel[1] = static_cast<guint8>(rgb >> 8);
      pixel[2] = static_cast<guint8>(rgb);
      pixel[3] = x < 16 ? 0x80 : 0xff;
    }
  }
  return pixbuf;
}

const char* stateText(TrayIcon::Backend backend) {
  switch (backend) {
    case TrayIcon::Backend::StatusNotifier:
      return "sni registered";
    case TrayIcon::Backend::XEmbed:
      return "xembed";
    case TrayIcon::Backend::None:
      break;
  }
  return "none";
}

class Demo {
 public:
  // Creates an item from options; returns an error text, or "" when it worked.
  std::string add(const std::vector<std::string>& args, size_t& at) {
    const std::string id = args[at++];
    if (items_.count(id)) {
      return "item exists: " + id;
    }
    auto tray =
        std::make_unique<TrayIcon>(id == "main" ? "wrenlight" : "wrenlight-" + id, registrations_);
    std::string menu = "demo";
    bool contextHandler = false;
    bool activateHandler = true;
    while (at < args.size() && args[at] != "--item") {
      const std::string option = args[at++];
      auto value = [&]() -> std::string { return at < args.size() ? args[at++] : ""; };
      if (option == "--title") {
        tray->setTitle(value());
      } else if (option == "--tooltip") {
        tray->setToolTip(value());
      } else if (option == "--icon") {
        tray->setIconName(value());
      } else if (option == "--pixbuf") {
        tray->setIconPixbuf(pixbufOfColour(value()).get());
      } else if (option == "--theme-path") {
        tray->setIconThemePath(value());
      } else if (option == "--item-is-menu") {
        tray->setItemIsMenu(true);
      } else if (option == "--menu") {
        menu = value();
      } else if (option == "--context-handler") {
        contextHandler = true;
      } else if (option == "--no-activate-handler") {
        activateHandler = false;
      } else {
        return "unknown option " + option;
      }
    }
    tray->setMenu(menuNamed(id, menu));
    if (activateHandler) {
      tray->setActivateHandler(
          [id](Point where) { say("EVENT activate " + id + " " + pointText(where)); });
    }
    tray->setSecondaryActivateHandler(
        [id](Point where) { say("EVENT secondary " + id + " " + pointText(where)); });
    if (contextHandler) {
      tray->setContextMenuHandler(
          [id](Point where) { say("EVENT context " + id + " " + pointText(where)); });
    }
    tray->setBackendChangedHandler(
        [id](TrayIcon::Backend backend) { say("STATE " + id + " " + stateText(backend)); });
    say("ITEM " + id + " " + tray->objectPath() + " " + tray->menuObjectPath());
    items_[id] = std::move(tray);
    return "";
  }

  std::string command(const std::vector<std::string>& words) {
    const std::string& verb = words[0];
    if (verb == "quit") {
      items_.clear();
      gtk_main_quit();
      return "";
    }
    if (words.size() < 2) {
      return "missing item id";
    }
    if (verb == "add") {
      size_t at = 1;
      return add(words, at);
    }
    auto found = items_.find(words[1]);
    if (found == items_.end()) {
      return "no item " + words[1];
    }
    TrayIcon& tray = *found->second;
    const std::string rest = joined(words, 2);
    if (verb == "remove") {
      items_.erase(found);
    } else if (verb == "set-title") {
      tray.setTitle(rest);
    } else if (verb == "set-tooltip") {
      tray.setToolTip(rest);
    } else if (verb == "set-long-title") {
      const std::string text = longText(std::stoul(rest));
      tray.setTitle(text);
      tray.setToolTip(text);
    } else if (verb == "set-icon") {
      tray.setIconName(rest);
    } else if (verb == "set-pixbuf") {
      tray.setIconPixbuf(pixbufOfColour(rest).get());
    } else if (verb == "set-menu") {
      tray.setMenu(menuNamed(words[1], rest));
    } else if (verb == "set-item-is-menu") {
      tray.setItemIsMenu(rest == "1");
    } else if (verb == "popup") {
      tray.popUpMenu();
    } else if (verb == "point") {
      say("POINT " + words[1] + " " + pointText(tray.lastClickPoint()));
    } else if (verb == "geometry") {
      if (auto area = tray.geometry()) {
        say("GEOMETRY " + words[1] + " " + pointText(area->origin) + " " +
            pointText({area->size.width, area->size.height}));
      } else {
        say("GEOMETRY " + words[1] + " none");
      }
    } else if (verb == "state") {
      say("STATE " + words[1] + " " + stateText(tray.backend()));
    } else {
      return "unknown command " + verb;
    }
    return "";
  }

  void clear() { items_.clear(); }

 private:
  static std::string joined(const std::vector<std::string>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
      text += (i > from ? " " : "") + words[i];
    }
    return text;
  }

  std::shared_ptr<WatcherRegistrations> registrations_ = std::make_shared<WatcherRegistrations>();
  std::map<std::string, std::unique_ptr<TrayIcon>> items_;
};

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Demo demo;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t at = 0; at < args.size();) {
    if (args[at] != "--item" || at + 1 >= args.size()) {
      say("ERROR expected --item ID, got " + args[at]);
      return 2;
    }
    ++at;
    if (const std::string error = demo.add(args, at); !error.empty()) {
      say("ERROR " + error);
      return 2;
    }
  }
  const wrenlight::e2e::CommandInput input(
      [&demo](const std::string& line) {
        wrenlight::e2e::Words words(line);
        const std::vector<std::string> commandWords = words.remaining();
        wrenlight::e2e::reply(commandWords[0], demo.command(commandWords));
      },
      // The test went away: so does the demo.
      [&demo] {
        demo.clear();
        gtk_main_quit();
      });
  say("READY");
  gtk_main();
  return 0;
}
