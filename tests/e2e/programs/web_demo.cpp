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
#include <sstream>
#include <string>

#include "platform/Web.h"
#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/web/DesktopHttpClient.h"
#include "platform/gtk/web/DesktopWebEngine.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace {

using wrenlight::platform::HttpRequest;
using wrenlight::platform::HttpResponse;
using wrenlight::platform::NewWindowRequest;

constexpr double kLoadTimeout = 60;

void emit(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string flag(bool value) {
  return value ? "1" : "0";
}

class Demo {
 public:
  Demo(const std::filesystem::path& data, const std::filesystem::path& cache,
       const wrenlight::platform::WebMemoryLimit& memoryLimit)
      : engine_(data / "WebKit", cache / "WebKit", log_, memoryLimit), http_(cache / "HTTP") {
    view_ = engine_.makeWebView();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "web_demo");
    gtk_window_set_default_size(GTK_WINDOW(window_), 1024, 700);
    gtk_container_add(GTK_CONTAINER(window_), wrenlight::gtk::DesktopView::widgetOf(*view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);

    urlObservation_ = view_->observeURL([this] { emit("URL " + view_->url().value_or("-")); });
    loadingObservation_ =
        view_->observeLoading([this] { emit("LOADING " + flag(view_->isLoading())); });
    view_->setNavigationFinishedHandler([this] { emit("FINISHED " + view_->url().value_or("-")); });
    view_->setNewWindowHandler([this](const NewWindowRequest& request) {
      emit("NEW-WINDOW " + request.url);
      view_->load(request.url, kLoadTimeout);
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
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name.empty()) {
      return;
    }
    if (name == "load") {
      std::string url;
      double seconds = kLoadTimeout;
      words >> url >> seconds;
      view_->load(url, seconds);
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
      std::string agent = line.size() > 6 ? line.substr(6) : "";
      view_->setCustomUserAgent(agent);
    } else if (name == "fetch") {
      HttpRequest request;
      words >> request.url;
      double seconds = 0;
      if (words >> seconds) {
        request.timeoutSeconds = seconds;
      }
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
      emit("ERROR unknown command " + name);
      return;
    }
    emit("OK " + name);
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

gboolean readCommand(GIOChannel* channel, GIOCondition, gpointer data) {
  gchar* line = nullptr;
  gsize terminator = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, &terminator, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  if (line) {
    line[terminator] = '\0';
    static_cast<Demo*>(data)->command(line);
    g_free(line);
  }
  return G_SOURCE_CONTINUE;
}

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
    GIOChannel* input = g_io_channel_unix_new(0);
    const guint watch =
        g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), readCommand, &demo);
    demo.start(argv[1], argv[2]);
    emit("READY");
    gtk_main();
    g_source_remove(watch);
    g_io_channel_unref(input);
  }
  return status;
}
