// One sync of the bookmarks' tray icons with 50 flagged bookmarks whose icons did not change,
// as every change of the bookmarks makes one: on the tests' headless platform (the
// controller's own work), and on the desktop backend with real tray items on the session bus,
// real drawing and real downloads from a local server that answers a revalidation with 304.
// Each is timed for the sync call with the drawing it leads to, and until every download it
// started has been applied. The desktop half needs a display and a session bus with a tray watcher:
// run it on the end-to-end test desktop (bench/tray_menu_bench.py does); without a display it is
// left out.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "model/BookmarkCodec.h"
#include "model/BookmarkFactory.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/services/DesktopImages.h"
#include "platform/gtk/tray/DesktopStatusBar.h"
#include "platform/gtk/web/DesktopHttpClient.h"
#include "tests/fake/FakePlatform.h"
#include "tray_items/BookmarkTrayItems.h"

namespace wrenlight::bench {
namespace {

constexpr int kFlagged = 50;

// A 16 x 16 PNG, as a site's icon would be.
std::string iconPng() {
  static const std::string png = [] {
    auto pixbuf =
        gtk::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16));
    gdk_pixbuf_fill(pixbuf.get(), 0x3070c0ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr);
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
  }();
  return png;
}

// Every kind of icon in turn: emoji, symbol, text, downloaded image, and an image that cannot
// be had, which leaves the bookmark's letter. None of them asks for a favicon, whose service
// is on the internet.
BookmarkCollection flaggedBookmarks(const std::string& iconBase) {
  BookmarkCollection collection;
  for (int i = 0; i < kFlagged; ++i) {
    Bookmark bookmark;
    bookmark.id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + i);
    bookmark.title = "Flagged " + std::to_string(i);
    bookmark.url = "https://site" + std::to_string(i) + ".example/";
    bookmark.isAddedToMenuBar = true;
    switch (i % 5) {
      case 0:
        bookmark.customEmoji = "\xF0\x9F\x93\xAE";  // a postbox
        break;
      case 1:
        bookmark.sfSymbolName = "star.fill";
        break;
      case 2:
        bookmark.sfSymbolName = "Mail";
        break;
      case 3:
        bookmark.iconURL = iconBase + "/icon-" + std::to_string(i) + ".png";
        break;
      default:
        bookmark.iconURL = iconBase + "/missing-" + std::to_string(i) + ".png";
        break;
    }
    collection.bookmarks.push_back(std::move(bookmark));
  }
  return collection;
}

// Counts the requests still running, so a benchmark can wait for the last one.
class CountingHttpClient final : public platform::HttpClient {
 public:
  explicit CountingHttpClient(platform::HttpClient& inner) : inner_(inner) {}

  void fetch(const platform::HttpRequest& request,
             std::function<void(const platform::HttpResponse& response)> completion) override {
    ++running_;
    inner_.fetch(request, [this, completion = std::move(completion)](
                              const platform::HttpResponse& response) {
      --running_;
      completion(response);
    });
  }
  void clearCache() override { inner_.clearCache(); }

  int running() const { return running_; }

 private:
  platform::HttpClient& inner_;
  int running_ = 0;
};

// The fake platform with some of its parts swapped for others.
class MixedPlatform final : public platform::Platform {
 public:
  platform::Application& application() override { return fake.application(); }
  platform::Defaults& defaults() override { return fake.defaults(); }
  platform::Workspace& workspace() override { return fake.workspace(); }
  LogSink& log() override { return fake.log(); }
  platform::StatusBar& statusBar() override {
    return realStatusBar ? *realStatusBar : fake.statusBar();
  }
  platform::Images& images() override { return realImages ? *realImages : fake.images(); }
  platform::Widgets& widgets() override { return fake.widgets(); }
  platform::Dialogs& dialogs() override { return fake.dialogs(); }
  platform::WebEngine& webEngine() override { return fake.webEngine(); }
  platform::HttpClient& http() override { return *httpClient; }
  platform::Notifications& notifications() override { return fake.notifications(); }
  std::shared_ptr<platform::Popover> makePopover() override { return fake.makePopover(); }
  std::shared_ptr<platform::Window> makeWindow(platform::Rect contentRect,
                                               platform::WindowStyle style) override {
    return fake.makeWindow(contentRect, style);
  }
  std::unique_ptr<platform::FileWatch> watchFile(const std::filesystem::path& file,
                                                 std::function<void()> changed) override {
    return fake.watchFile(file, std::move(changed));
  }

  fake::FakePlatform fake;
  platform::StatusBar* realStatusBar = nullptr;
  platform::Images* realImages = nullptr;
  platform::HttpClient* httpClient = nullptr;
};

// The store, the manager and its 50 items, made once per benchmark.
class Scene {
 public:
  Scene(MixedPlatform& platform, const std::string& iconBase) {
    writeFile(folder_.path() / BookmarkStore::kFileName, makeDocument(flaggedBookmarks(iconBase)));
    store_.emplace(folder_.path(), fileSystem_, log_, factory_, notifications_);
    manager_ = BookmarkTrayItems::create(platform, *store_, notifications_);
  }

  BookmarkTrayItems& manager() { return *manager_; }

 private:
  TemporaryFolder folder_;
  UnsyncedFileSystem fileSystem_;
  DiscardingLog log_;
  SystemBookmarkFactory factory_;
  NotificationCenter notifications_;
  std::optional<BookmarkStore> store_;
  std::shared_ptr<BookmarkTrayItems> manager_;
};

// Answers every download the fake holds with the icon, as a server would.
void answerFakeDownloads(fake::FakeHttpClient& http) {
  while (http.pendingCount() > 0) {
    http.complete(0, fake::FakeHttpClient::ok(iconPng()));
  }
}

void fakeSync(benchmark::State& state, bool withDownloads) {
  MixedPlatform platform;
  CountingHttpClient http(platform.fake.http());
  platform.httpClient = &http;
  Scene scene(platform, "http://127.0.0.1:9");
  answerFakeDownloads(platform.fake.http());
  for (auto _ : state) {
    scene.manager().syncStatusItems();
    if (withDownloads) {
      answerFakeDownloads(platform.fake.http());
    } else {
      state.PauseTiming();
      answerFakeDownloads(platform.fake.http());
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kFlagged);
}

// A local server for the icons and favicons: every answer carries an ETag and must be
// revalidated, so each sync's downloads are answered 304 from the client's cache.
class IconServer {
 public:
  IconServer() : server_(gtk::GObjectPtr<SoupServer>::adopt(soup_server_new(nullptr, nullptr))) {
    soup_server_add_handler(server_.get(), nullptr, handle, nullptr, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      g_error_free(error);
      return;
    }
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris) {
      gchar* text = g_uri_to_string(static_cast<GUri*>(uris->data));
      base_ = text;
      g_free(text);
      if (!base_.empty() && base_.back() == '/') {
        base_.pop_back();
      }
    }
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }

  const std::string& base() const { return base_; }

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer) {
    constexpr char kTag[] = "\"icon-1\"";
    SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(response, "Cache-Control", "no-cache");
    soup_message_headers_replace(response, "ETag", kTag);
    const char* asked = soup_message_headers_get_one(
        soup_server_message_get_request_headers(message), "If-None-Match");
    if (asked && std::string_view(asked) == kTag) {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_MODIFIED, nullptr);
      return;
    }
    if (!g_str_has_prefix(path, "/icon-")) {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
      return;
    }
    const std::string& png = iconPng();
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "image/png", SOUP_MEMORY_COPY, png.data(),
                                     png.size());
  }

  gtk::GObjectPtr<SoupServer> server_;
  std::string base_;
};

void runMainLoopUntil(const std::function<bool()>& done) {
  while (!done()) {
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Lets the tray items register and the panel read them, so that a sync meets settled items.
void settle(double seconds) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  while (g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}

void desktopSync(benchmark::State& state, bool withDownloads) {
  static IconServer server;
  if (server.base().empty()) {
    state.SkipWithError("no local server for the icons");
    return;
  }
  TemporaryFolder cache;
  MixedPlatform platform;
  gtk::DesktopImages images(WRENLIGHT_SOURCE_DATA);
  gtk::DesktopStatusBar statusBar(images.iconThemePath(), (cache.path() / "tray-icons").string());
  gtk::DesktopHttpClient desktopHttp(cache.path() / "HTTP");
  CountingHttpClient http(desktopHttp);
  platform.realImages = &images;
  platform.realStatusBar = &statusBar;
  platform.httpClient = &http;
  {
    Scene scene(platform, server.base());
    runMainLoopUntil([&] { return http.running() == 0; });
    settle(2);
    for (auto _ : state) {
      scene.manager().syncStatusItems();
      // The items draw on the next pass of the main loop, once every change is in.
      while (g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
      }
      if (withDownloads) {
        runMainLoopUntil([&] { return http.running() == 0; });
      } else {
        state.PauseTiming();
        runMainLoopUntil([&] { return http.running() == 0; });
        state.ResumeTiming();
      }
    }
    state.SetItemsProcessed(state.iterations() * kFlagged);
  }
  // The removed items go on an idle pass.
  settle(0.5);
}

BENCHMARK_CAPTURE(fakeSync, call, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fakeSync, with_downloads, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wrenlight::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (gtk_init_check(&argc, &argv)) {
    benchmark::RegisterBenchmark("desktopSync/call", wrenlight::bench::desktopSync, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("desktopSync/with_downloads", wrenlight::bench::desktopSync, true)
        ->Unit(benchmark::kMicrosecond);
  } else {
    std::fprintf(stderr, "No display: the desktop backend's sync is left out.\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
