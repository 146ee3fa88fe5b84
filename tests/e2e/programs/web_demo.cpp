// Shows one web view in a plain window for the end-to-end tests and reports what it does.
//
//   web_demo <url> <agent> [memory-limit-mb]
//
// An empty agent means the engine's own; without a memory limit the web processes get the one
// the program gives them on this machine.
//
// Website data lives where the program keeps it: $XDG_DATA_HOME/Wrenlight/WebKit and
// $XDG_CACHE_HOME/Wrenlight/WebKit; the HTTP cache in $XDG_CACHE_HOME/Wrenlight/HTTP.
//
// Each line on stdout is one event, flushed at once:
//   URL <url>|-               the view's address changed
//   LOADING 0|1               loading started or stopped
//   FINISHED <url>            a navigation finished
//   NEW-WINDOW <url> <0|1>    the page asked for a new window (with a target frame: 1);
//                             the request is loaded in the same view
//   CLEARED                   all website data is removed
//   FETCH <status> <bytes>|- <error>|-   a fetch with the HTTP client completed
//   STATE url=<url> title=<title> loading=<0|1> back=<0|1> forward=<0|1> agent=<agent>
//   OK <command> / ERROR <text>
// Commands on stdin, one a line:
//   load <url> [seconds]   back   forward   reload   stop   pause   clear-data
//   agent [text]   fetch <url> [seconds]   print-url   quit

#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Web.h"
#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/web/DesktopHttpClient.h"
#include "platform/gtk/web/DesktopWebEngine.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "tests/e2e/programs/Driver.h"

namespace {

using wrenlight::platform::HttpRequest;
using wrenlight::platform::HttpResponse;
using wrenlight::platform::NewWindowRequest;
constexpr auto emit = wrenlight::e2e::say;

constexpr double kLoadTimeout = 60;

std::string flag(bool value) {
  return value ? "1" : "0";
}

class Demo {
 public:
  Demo(const std::filesystem::path& data, const std::filesystem::path& cache,
       const wrenlight::platform::WebMemoryLimit& memoryLimit)
      : engine_(data / "WebKit", cache / "WebKit", log_, memoryLimit), http_(cache / "HTTP") {
    view_ = engine_.makeWebView("");
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "web_demo");
    gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 700);
    gtk_container_add(GTK_CONTAINER(window_), wrenlight::gtk::DesktopView::widgetOf(*view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);

    urlObservation_ = view_->observeURL([this] { emit("URL " + view_->url().value_or("-")); });
    loadingObservation_ =
        view_->observeLoading([this] { emit("LOADING " + flag(view_->isLoading())); });
    view_->setNavigationFinishedHandler([this] { emit("FINISHED " + view_->url().value_or("-")); });
    view_->setNewWindowHandler(
        [this](const NewWindowRequest& request) -> std::shared_ptr<wrenlight::platform::WebView> {
          emit("NEW-WINDOW " + request.url);
          view_->loadPageRequest(request, kLoadTimeout);
          return nullptr;
        });
  }

  ~Demo() {
    urlObservation_.reset();
    loadingObservation_.reset();
    view_.reset();
    gtk_widget_destroy(window_);
  }

  void start(const std::string& url, const std::string& agent) {
    view_->setCustomUserAgent(agent);
    gtk_widget_show_all(window_);
    view_->load(url, kLoadTimeout);
  }

  void command(const std::string& line) {
    wrenlight::e2e::Words words(line);
    const std::string name = words.next();
    if (name == "load") {
      const std::string url = words.next();
      view_->load(url, words.nextNumber().value_or(kLoadTimeout));
    } else if (name == "back") {
      view_->goBack();
    } else if (name == "forward") {
      view_->goForward();
    } else if (name == "reload") {
      view_->reload();
    } else if (name == "stop") {
      view_->stopLoading();
    } else if (name == "pause") {
      view_->pauseAllMediaPlayback();
    } else if (name == "clear-data") {
      engine_.removeAllWebsiteData([] { emit("CLEARED"); });
    } else if (name == "agent") {
      view_->setCustomUserAgent(words.rest());
    } else if (name == "fetch") {
      HttpRequest request;
      request.url = words.next();
      request.timeoutSeconds = words.nextNumber().value_or(request.timeoutSeconds);
      http_.fetch(request, [](const HttpResponse& response) {
        emit("FETCH " + std::to_string(response.status) + " " +
             (response.body ? std::to_string(response.body->size()) : std::string("-")) + " " +
             response.error.value_or("-"));
      });
    } else if (name == "print-url") {
      emit("STATE url=" + view_->url().value_or("-") + " title=" + view_->title().value_or("-") +
           " loading=" + flag(view_->isLoading()) + " back=" + flag(view_->canGoBack()) +
           " forward=" + flag(view_->canGoForward()) + " agent=" + view_->customUserAgent());
    } else if (name == "quit") {
      gtk_main_quit();
    } else {
      wrenlight::e2e::reply(name, "unknown command " + name);
      return;
    }
    wrenlight::e2e::reply(name, "");
  }

 private:
  wrenlight::gtk::DesktopLogSink log_;
  wrenlight::gtk::DesktopWebEngine engine_;
  wrenlight::gtk::DesktopHttpClient http_;
  std::shared_ptr<wrenlight::platform::WebView> view_;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<wrenlight::platform::Observation> urlObservation_;
  std::unique_ptr<wrenlight::platform::Observation> loadingObservation_;
};

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: web_demo <url> <agent> [memory-limit-mb]\n");
    return 2;
  }
  wrenlight::platform::WebMemoryLimit memoryLimit =
      wrenlight::gtk::DesktopWebEngine::memoryLimitForThisMachine();
  if (argc == 4) {
    memoryLimit.limitMegabytes = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  }
  const std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / "Wrenlight";
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / "Wrenlight";
  int status = 0;
  {
    Demo demo(data, cache, memoryLimit);
    const wrenlight::e2e::CommandInput input(
        [&demo](const std::string& line) { demo.command(line); }, [] { gtk_main_quit(); });
    demo.start(argv[1], argv[2]);
    emit("READY");
    gtk_main();
  }
  return status;
}
