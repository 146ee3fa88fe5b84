// Drives the desktop backend through the platform interfaces alone, the way the program's
// controllers do, for the end-to-end tests on a virtual desktop. Only main() knows that the
// platform is the GTK one.
//
//   platform_probe
//
// Its website data lives where the program keeps it ($XDG_DATA_HOME/Wrenlight/WebKit and
// $XDG_CACHE_HOME/Wrenlight/WebKit), so a test that gives it folders of its own starts with an
// empty store, and one that starts it again with the same folders finds its cookies. The
// popover holds a column: a label, and below it the web view, which takes the rest.
//
// Each line on stdout is one event or answer, flushed at once:
//   READY                              the main loop runs; commands are read from now on
//   OK <verb> / ERROR <text>           a command was done / was refused
//   CLICK <item> Left|Right|Middle     an item's click handler ran
//   MENU <item> <title>                an entry's action ran (attached or context menu; the
//                                      main menu's entries as item "main")
//   PROVIDED <item>                    an item's context menu provider was asked
//   ANCHOR <item> <x> <y> <w> <h>      the item's anchor (printed before a popover shows)
//   POPOVER-CLOSED <n>                 the popover reported a close, the n-th so far
//   POPOVER shown=<0|1> size=<w>x<h>
//   URL <url>|-   LOADING 0|1   FINISHED <url>|-   NEW-WINDOW <url> <0|1 target frame>
//   WEB url=<url>|- loading=<0|1> agent=<agent> title=<title, to the end of the line>
//   CLEARED                            all website data is removed
//   WILL-CLOSE <window>                a window is about to close
//   FRAME <window> <x> <y> <w> <h> visible=<0|1> level=Normal|Floating
//   FETCHED <tag> status=<n> bytes=<n>|- image=<w>x<h>|- error=<text, to the end of the line>|-
//                                      a fetch finished: its body's size, the picture
//                                      decoded from the body, if any
//   FILE-CHANGED <file>                a watched file changed (see watch)
// Commands on stdin, one a line; <text> takes the rest of the line:
//   item <stable id>                   makes a status item, known by its stable id
//   image <item> app|none|symbol <name>|file <image file>|template <image file>
//                                      (app: "AppStatusBarIcon"; template: drawn as a shape)
//   title <item> <text>    tooltip <item> <text>
//   menu <item> sample|none            the attached menu (see sampleMenu)
//   context-menu <item> sample|none    the context menu provider (see contextMenu)
//   on-click <item> print|popover|none the click handler: print the button, and with
//                                      popover show the popover at the item's anchor on Left
//                                      and give it the keyboard
//   anchor <item>   remove <item>
//   popover <item>                     shows the popover at the item's anchor
//   popover-at <x> <y> <w> <h>         shows it at that anchor rectangle
//   popover-key                        gives the shown popover the keyboard
//   popover-size <w> <h>   close-popover   popover-state
//   agent [text]   load <url> [seconds, 60 unless given]   pause   clear-data   web-state
//   window <name> <x> <y> <w> <h>      makes a titled, closable window "Probe <name>"
//   level <name> floating|normal   show <name>   close-window <name>   frame <name>
//   fetch <tag> <url> [max bytes [seconds]]   fetches through the platform's HTTP client
//                                      (the request's defaults unless given)
//   main-menu                          sets the main menu (see mainMenu)
//   notify <summary> <body>            shows a desktop notification (a one-word summary)
//   watch <file>   unwatch <file>      starts and ends watching a file through the platform
//   quit                               the application terminates (end of input too)

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/AppDelegate.h"
#include "platform/Platform.h"
#include "platform/gtk/DesktopPlatform.h"
#include "tests/e2e/programs/Driver.h"

namespace {

namespace platform = wrenlight::platform;
namespace e2e = wrenlight::e2e;
using e2e::say;
using e2e::Words;
using wrenlight::AppDelegate;

constexpr double kLoadTimeout = 60;

std::string number(double value) {
  return std::to_string(std::lround(value));
}

std::string rectText(const platform::Rect& rect) {
  return number(rect.origin.x) + " " + number(rect.origin.y) + " " + number(rect.size.width) + " " +
         number(rect.size.height);
}

const char* buttonName(platform::MouseButton button) {
  switch (button) {
    case platform::MouseButton::Left:
      return "Left";
    case platform::MouseButton::Right:
      return "Right";
    case platform::MouseButton::Middle:
      break;
  }
  return "Middle";
}

// A command line: words from the front, and the rest of the line as one text.
class Probe {
 public:
  explicit Probe(platform::Platform& platform) : platform_(platform) {}

  ~Probe() {
    urlObservation_.reset();
    loadingObservation_.reset();
    for (auto& [id, item] : items_) {
      platform_.statusBar().removeStatusItem(*item);
    }
  }

  void start() {
    buildPopover();
    // Commands are typed by a test; when it goes away, so does the probe.
    input_ = std::make_unique<e2e::CommandInput>([this](const std::string& line) { run(line); },
                                                 [this] { platform_.application().terminate(); });
    say("READY");
  }

 private:
  void run(const std::string& line) {
    Words words(line);
    const std::string verb = words.next();
    e2e::reply(verb, command(verb, words));
  }

  // ---- commands

  std::string command(const std::string& verb, Words& words) {
    if (verb == "quit") {
      platform_.application().terminate();
      return "";
    }
    if (verb == "main-menu") {
      platform_.application().setMainMenu(mainMenu());
      return "";
    }
    if (verb == "item") {
      const std::string id = words.next();
      if (id.empty() || items_.count(id)) {
        return "no new item id given";
      }
      items_[id] = platform_.statusBar().makeStatusItem(id);
      return "";
    }
    if (verb == "popover-at") {
      const auto x = words.nextNumber();
      const auto y = words.nextNumber();
      const auto w = words.nextNumber();
      const auto h = words.nextNumber();
      if (!x || !y || !w || !h) {
        return "popover-at wants x y w h";
      }
      popover_->show({{{*x, *y}, {*w, *h}}});
      return "";
    }
    if (verb == "popover-size") {
      const auto w = words.nextNumber();
      const auto h = words.nextNumber();
      if (!w || !h) {
        return "popover-size wants w h";
      }
      popover_->setContentSize({*w, *h});
      return "";
    }
    if (verb == "popover-key") {
      popover_->makeKey();
      return "";
    }
    if (verb == "close-popover") {
      popover_->close();
      return "";
    }
    if (verb == "popover-state") {
      const platform::Size size = popover_->contentSize();
      say(std::string("POPOVER shown=") + (popover_->isShown() ? "1" : "0") +
          " size=" + number(size.width) + "x" + number(size.height));
      return "";
    }
    if (verb == "agent") {
      webView_->setCustomUserAgent(words.rest());
      return "";
    }
    if (verb == "load") {
      const std::string url = words.next();
      const bool timeoutGiven = !words.rest().empty();
      const std::optional<double> seconds = timeoutGiven ? words.nextNumber() : kLoadTimeout;
      if (url.empty() || !seconds) {
        return "load wants a url and maybe seconds";
      }
      webView_->load(url, *seconds);
      return "";
    }
    if (verb == "pause") {
      webView_->pauseAllMediaPlayback();
      return "";
    }
    if (verb == "clear-data") {
      platform_.webEngine().removeAllWebsiteData([] { say("CLEARED"); });
      return "";
    }
    if (verb == "web-state") {
      say("WEB url=" + webView_->url().value_or("-") +
          " loading=" + (webView_->isLoading() ? "1" : "0") +
          " agent=" + webView_->customUserAgent() + " title=" + webView_->title().value_or(""));
      return "";
    }
    if (verb == "fetch") {
      return fetch(words);
    }
    if (verb == "window") {
      return makeWindow(words);
    }
    if (verb == "notify") {
      const std::string summary = words.next();
      platform_.notifications().show(summary, words.rest());
      return "";
    }
    if (verb == "watch" || verb == "unwatch") {
      return watchCommand(verb, words.rest());
    }
    if (verb == "level" || verb == "show" || verb == "close-window" || verb == "frame") {
      return windowCommand(verb, words);
    }
    return itemCommand(verb, words);
  }

  std::string itemCommand(const std::string& verb, Words& words) {
    const std::string id = words.next();
    auto found = items_.find(id);
    if (found == items_.end()) {
      return "no item " + id + " for " + verb;
    }
    platform::StatusItem& item = *found->second;
    if (verb == "image") {
      return setImage(item, words);
    }
    if (verb == "title") {
      item.setTitle(words.rest());
    } else if (verb == "tooltip") {
      item.setToolTip(words.rest());
    } else if (verb == "menu") {
      const std::string which = words.next();
      item.setMenu(which == "sample" ? std::optional(sampleMenu(id)) : std::nullopt);
    } else if (verb == "context-menu") {
      if (words.next() == "sample") {
        item.setContextMenuProvider([id] {
          say("PROVIDED " + id);
          return std::optional(contextMenu(id));
        });
      } else {
        item.setContextMenuProvider(nullptr);
      }
    } else if (verb == "on-click") {
      const std::string how = words.next();
      if (how == "none") {
        item.setClickHandler(nullptr);
      } else {
        const bool opensPopover = how == "popover";
        item.setClickHandler([this, id, opensPopover](platform::MouseButton button) {
          say("CLICK " + id + " " + buttonName(button));
          if (opensPopover && button == platform::MouseButton::Left) {
            // As the program's main item button does: the popover takes the keyboard.
            showPopoverAt(id);
            popover_->makeKey();
          }
        });
      }
    } else if (verb == "anchor") {
      say("ANCHOR " + id + " " + rectText(item.anchor().rect));
    } else if (verb == "popover") {
      showPopoverAt(id);
    } else if (verb == "remove") {
      platform_.statusBar().removeStatusItem(item);
      items_.erase(found);
    } else {
      return "unknown command " + verb;
    }
    return "";
  }

  std::string setImage(platform::StatusItem& item, Words& words) {
    const std::string kind = words.next();
    std::shared_ptr<platform::Image> image;
    if (kind == "app") {
      image = platform_.images().named("AppStatusBarIcon");
    } else if (kind == "symbol") {
      image = platform_.images().symbolNamed(words.next(), 18);
    } else if (kind == "file" || kind == "template") {
      std::ifstream file(words.rest(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      image = platform_.images().decode(bytes);
      if (image) {
        image->setTemplate(kind == "template");
      }
    } else if (kind != "none") {
      return "unknown image " + kind;
    }
    if (!image && kind != "none") {
      return "no image from " + kind;
    }
    item.setImage(image);
    return "";
  }

  void showPopoverAt(const std::string& id) {
    const platform::Anchor anchor = items_.at(id)->anchor();
    say("ANCHOR " + id + " " + rectText(anchor.rect));
    popover_->show(anchor);
  }

  // ---- HTTP

  std::string fetch(Words& words) {
    const std::string tag = words.next();
    platform::HttpRequest request;
    request.url = words.next();
    if (tag.empty() || request.url.empty()) {
      return "fetch wants a tag, a url, and maybe bytes and seconds";
    }
    if (!words.empty()) {
      const std::optional<double> bytes = words.nextNumber();
      if (!bytes || *bytes < 0) {
        return "fetch wants a number of bytes";
      }
      request.maximumBytes = static_cast<std::size_t>(*bytes);
    }
    if (!words.empty()) {
      const std::optional<double> seconds = words.nextNumber();
      if (!seconds) {
        return "fetch wants a number of seconds";
      }
      request.timeoutSeconds = *seconds;
    }
    platform_.http().fetch(request, [this, tag](const platform::HttpResponse& response) {
      std::string image = "-";
      if (response.body && !response.body->empty()) {
        if (std::shared_ptr<platform::Image> decoded = platform_.images().decode(*response.body)) {
          image = number(decoded->size().width) + "x" + number(decoded->size().height);
        }
      }
      say("FETCHED " + tag + " status=" + std::to_string(response.status) +
          " bytes=" + (response.body ? std::to_string(response.body->size()) : "-") +
          " image=" + image + " error=" + response.error.value_or("-"));
    });
    return "";
  }

  // ---- files

  std::string watchCommand(const std::string& verb, const std::string& file) {
    if (file.empty()) {
      return verb + " wants a file";
    }
    if (verb == "unwatch") {
      return watches_.erase(file) ? "" : "not watching " + file;
    }
    watches_[file] = platform_.watchFile(file, [file] { say("FILE-CHANGED " + file); });
    return "";
  }

  // ---- menus

  static platform::MenuItem entry(const std::string& id, std::string title,
                                  std::string keyEquivalent = {}) {
    platform::MenuItem item;
    item.title = std::move(title);
    item.keyEquivalent = std::move(keyEquivalent);
    item.action = [id, title = item.title] { say("MENU " + id + " " + title); };
    return item;
  }

  // Every kind of entry a menu of the program has: a symbol, key equivalents (a capital
  // adds Shift), separators, a disabled entry, a check mark, a submenu, an underscore.
  static platform::Menu sampleMenu(const std::string& id) {
    platform::MenuItem open = entry(id, "Open Page", "o");
    open.symbol = platform::Symbol::Globe;
    platform::MenuItem unavailable = entry(id, "Unavailable");
    unavailable.enabled = false;
    platform::MenuItem toolbar = entry(id, "Show Toolbar");
    toolbar.checked = true;
    platform::MenuItem more;
    more.title = "More";
    more.submenu = {entry(id, "Page_One"), entry(id, "Second", "2")};
    return {open,
            entry(id, "Reload All", "R"),
            platform::MenuItem::separator(),
            unavailable,
            toolbar,
            more,
            platform::MenuItem::separator(),
            entry(id, "Quit", "q")};
  }

  // The program's own main menu (its editing commands), and beside it entries that run an
  // action by their keys (Ctrl+O, Shift+Ctrl+R).
  static platform::Menu mainMenu() {
    platform::Menu menu = AppDelegate::makeMainMenu();
    menu.push_back(entry("main", "Open Page", "o"));
    menu.push_back(entry("main", "Reload All", "R"));
    return menu;
  }

  static platform::Menu contextMenu(const std::string& id) {
    return {entry(id, "Open in Window"), platform::MenuItem::separator(),
            entry(id, "Remove Bookmark")};
  }

  // ---- popover and web view

  void buildPopover() {
    platform::Widgets& widgets = platform_.widgets();
    auto column = widgets.makeStack(platform::Orientation::Vertical);
    column->setSpacing(4);
    column->addArrangedView(widgets.makeLabel("Wrenlight probe"));
    webView_ = platform_.webEngine().makeWebView("");
    platform::StackItem fills;
    fills.expands = true;
    column->addArrangedView(webView_, fills);

    urlObservation_ = webView_->observeURL([this] { say("URL " + webView_->url().value_or("-")); });
    loadingObservation_ = webView_->observeLoading(
        [this] { say(std::string("LOADING ") + (webView_->isLoading() ? "1" : "0")); });
    webView_->setNavigationFinishedHandler(
        [this] { say("FINISHED " + webView_->url().value_or("-")); });
    webView_->setNewWindowHandler(
        [this](const platform::NewWindowRequest& request) -> std::shared_ptr<platform::WebView> {
          say("NEW-WINDOW " + request.url);
          webView_->loadPageRequest(request, kLoadTimeout);
          return nullptr;
        });

    popover_ = platform_.makePopover();
    popover_->setContent(column);
    popover_->setContentSize({480, 360});
    popover_->setDidCloseHandler([this] { say("POPOVER-CLOSED " + std::to_string(++closes_)); });
  }

  // ---- windows

  std::string makeWindow(Words& words) {
    const std::string name = words.next();
    const auto x = words.nextNumber();
    const auto y = words.nextNumber();
    const auto w = words.nextNumber();
    const auto h = words.nextNumber();
    if (name.empty() || !x || !y || !w || !h) {
      return "window wants name x y w h";
    }
    if (windows_.count(name)) {
      return "window exists: " + name;
    }
    auto window = platform_.makeWindow({{*x, *y}, {*w, *h}}, platform::WindowStyle{});
    window->setTitle("Probe " + name);
    auto label = platform_.widgets().makeLabel("Window " + name);
    label->setFrameSize({*w, *h});
    window->setContent(label);
    window->setWillCloseHandler([name] { say("WILL-CLOSE " + name); });
    windows_[name] = std::move(window);
    return "";
  }

  std::string windowCommand(const std::string& verb, Words& words) {
    const std::string name = words.next();
    auto found = windows_.find(name);
    if (found == windows_.end()) {
      return "no window " + name;
    }
    platform::Window& window = *found->second;
    if (verb == "level") {
      const std::string level = words.next();
      if (level != "floating" && level != "normal") {
        return "level is floating or normal";
      }
      window.setLevel(level == "floating" ? platform::WindowLevel::Floating
                                          : platform::WindowLevel::Normal);
    } else if (verb == "show") {
      window.makeKeyAndOrderFront();
    } else if (verb == "close-window") {
      window.close();
    } else if (verb == "frame") {
      say("FRAME " + name + " " + rectText(window.frame()) +
          " visible=" + (window.isVisible() ? "1" : "0") +
          " level=" + (window.level() == platform::WindowLevel::Floating ? "Floating" : "Normal"));
    }
    return "";
  }

  platform::Platform& platform_;
  std::unique_ptr<e2e::CommandInput> input_;

  std::map<std::string, std::shared_ptr<platform::StatusItem>> items_;
  std::shared_ptr<platform::Popover> popover_;
  std::shared_ptr<platform::WebView> webView_;
  std::unique_ptr<platform::Observation> urlObservation_;
  std::unique_ptr<platform::Observation> loadingObservation_;
  int closes_ = 0;
  std::map<std::string, std::shared_ptr<platform::Window>> windows_;
  std::map<std::string, std::unique_ptr<platform::FileWatch>> watches_;
};

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("wrenlight");
  g_set_application_name("Wrenlight");
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);

  wrenlight::gtk::DesktopPlatform gtkPlatform(
      wrenlight::gtk::DesktopPlatformFolders::forCurrentUser(WRENLIGHT_PROBE_DATA_DIR));
  platform::Platform& platform = gtkPlatform;
  int status = 0;
  {
    Probe probe(platform);
    status = platform.application().run([&probe] { probe.start(); });
  }
  return status;
}
