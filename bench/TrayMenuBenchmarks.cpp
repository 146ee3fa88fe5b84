// Costs of the main tray menu as the number of pinned bookmarks grows, in this process:
// shaping it for Linux menus, laying it out for dbusmenu, writing one GetLayout answer as
// the D-Bus message that carries it, and building the GtkMenu that an XEmbed tray pops up.
// Each is counted per pinned bookmark, which should cost the same at 100,000 as at 1,000.
// The same costs through the bus, with the program itself, are bench/tray_menu_bench.py's.

#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "model/Bookmark.h"
#include "platform/ChoosableParents.h"
#include "platform/Menu.h"
#include "platform/gtk/tray/MenuLayout.h"
#include "platform/gtk/tray/PopupMenu.h"

namespace wrenlight::bench {
namespace {

using platform::Menu;
using platform::MenuItem;

constexpr std::int64_t kSizes[] = {1'000, 10'000, 100'000};

MenuItem entry(std::string title, std::string key = {}) {
  MenuItem item;
  item.title = std::move(title);
  item.keyEquivalent = std::move(key);
  item.action = [] {};
  return item;
}

// The main menu as the status bar controller builds it with `pinned` pinned bookmarks: each
// an entry that opens it, carrying a copy of the bookmark, with a submenu of one entry.
Menu mainMenu(std::size_t pinned) {
  Menu menu{entry("Open Browser", "b"), entry("Bookmarks Manager", "m"), MenuItem::separator()};
  MenuItem header;
  header.title = "Pinned Quick Access:";
  menu.push_back(header);
  for (std::size_t i = 0; i < pinned; ++i) {
    Bookmark bookmark;
    bookmark.id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + i);
    bookmark.title = "Pinned bookmark " + std::to_string(i);
    bookmark.url = "https://example.com/pages/" + std::to_string(i);
    bookmark.isPinned = true;
    MenuItem system = entry("Open in System Browser");
    system.symbol = platform::Symbol::Browser;
    system.accessibleDescription = "Open in System Browser";
    system.action = [bookmark] {};
    MenuItem item = entry(bookmark.title);
    item.action = [bookmark = std::move(bookmark)] {};
    item.submenu.push_back(std::move(system));
    menu.push_back(std::move(item));
  }
  menu.push_back(MenuItem::separator());
  menu.push_back(entry("Settings...", ","));
  menu.push_back(entry("About"));
  menu.push_back(MenuItem::separator());
  menu.push_back(entry("Quit", "q"));
  return menu;
}

// One menu per size, made once, as given and as the tray shows it.
struct Sample {
  Menu given;
  std::shared_ptr<const Menu> shaped;
};

const Sample& sample(std::size_t pinned) {
  static std::map<std::size_t, Sample> samples;
  auto [it, inserted] = samples.try_emplace(pinned);
  if (inserted) {
    it->second.given = mainMenu(pinned);
    it->second.shaped =
        std::make_shared<const Menu>(platform::withChoosableParents(it->second.given));
  }
  return it->second;
}

std::size_t pinnedCount(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void perPinned(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void shape(benchmark::State& state) {
  const Menu& given = sample(pinnedCount(state)).given;
  for (auto _ : state) {
    Menu shown = platform::withChoosableParents(given);
    benchmark::DoNotOptimize(shown.data());
  }
  perPinned(state);
}

void layOut(benchmark::State& state) {
  const auto& shaped = sample(pinnedCount(state)).shaped;
  for (auto _ : state) {
    gtk::MenuLayout layout(shaped, 1);
    benchmark::DoNotOptimize(layout.itemCount());
  }
  perPinned(state);
}

// The layout of the whole menu as a value: the part of a GetLayout answer that is written on
// the main loop.
void layoutValue(benchmark::State& state) {
  const gtk::MenuLayout layout(sample(pinnedCount(state)).shaped, 1);
  const gtk::MenuLayout::PropertyFilter all;
  for (auto _ : state) {
    GVariant* tree = g_variant_ref_sink(layout.layout(0, -1, all));
    g_variant_unref(tree);
  }
  perPinned(state);
}

// What the program does for one GetLayout of the whole menu, up to the bytes it writes to
// the bus: the layout as a value, and the reply message that carries it, serialised (which
// the program does on a worker thread).
void getLayout(benchmark::State& state) {
  const gtk::MenuLayout layout(sample(pinnedCount(state)).shaped, 1);
  const gtk::MenuLayout::PropertyFilter all;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    GDBusMessage* reply =
        g_dbus_message_new_signal("/org/wrenlight/Menu/1", "com.canonical.dbusmenu", "LayoutReply");
    g_dbus_message_set_body(reply, g_variant_new("(u@(ia{sv}av))", 1u, layout.layout(0, -1, all)));
    gsize size = 0;
    guchar* blob = g_dbus_message_to_blob(reply, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    bytes = static_cast<std::int64_t>(size);
    g_free(blob);
    g_object_unref(reply);
  }
  perPinned(state);
  state.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}

// Each submenu of a GtkMenu is a window of its own, and GTK takes longer to destroy each
// window the more there are (8,000 pinned bookmarks: 5 s to destroy their menu), so the
// largest menu is built once and left to the end of the process.
constexpr std::int64_t kBuiltOnce = 100'000;

void popUpWidget(benchmark::State& state) {
  const auto& shaped = sample(pinnedCount(state)).shaped;
  for (auto _ : state) {
    gtk::GObjectPtr<GtkWidget> menu = gtk::PopupMenu::buildWidget(shaped);
    state.PauseTiming();
    if (state.range(0) < kBuiltOnce) {
      gtk_widget_destroy(menu.get());
    } else {
      menu.release();
    }
    menu.reset();
    state.ResumeTiming();
  }
  perPinned(state);
}

using Function = void (*)(benchmark::State&);
struct Named {
  const char* name;
  Function function;
};

void registerAll(bool haveDisplay) {
  const Named all[] = {{"TrayMenuShape", shape},
                       {"TrayMenuLayout", layOut},
                       {"TrayMenuLayoutValue", layoutValue},
                       {"TrayMenuGetLayout", getLayout},
                       {"TrayMenuPopUpWidget", popUpWidget}};
  for (const Named& named : all) {
    if (named.function == popUpWidget && !haveDisplay) {
      continue;  // GTK widgets need a display
    }
    auto* b = benchmark::RegisterBenchmark(named.name, named.function);
    for (std::int64_t size : kSizes) {
      if (named.function != popUpWidget || size < kBuiltOnce) {
        b->Arg(size);
      }
    }
    b->Unit(benchmark::kMillisecond);
  }
  if (haveDisplay) {
    benchmark::RegisterBenchmark("TrayMenuPopUpWidget", popUpWidget)
        ->Arg(kBuiltOnce)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

std::string runName(const char* name, std::int64_t argument) {
  return std::string(name) + "/" + std::to_string(argument);
}

// The goal: a pinned bookmark costs at most twice as much among 100,000 as among 1,000, for
// a whole GetLayout answer and for the whole menu this process pops up. The parts of
// start-up (shaping, laying out) and of an answer (the value alone) are compared the same
// way without a goal: start-up as a whole is timed with the program itself.
RatioReporter makeReporter(benchmark::BenchmarkReporter& display) {
  std::vector<RatioReporter::Ratio> ratios;
  const std::int64_t smallest = kSizes[0];
  const std::pair<const char*, double> compared[] = {{"TrayMenuShape", 0},
                                                     {"TrayMenuLayout", 0},
                                                     {"TrayMenuLayoutValue", 0},
                                                     {"TrayMenuGetLayout", 2.0},
                                                     {"TrayMenuPopUpWidget", 2.0}};
  for (const auto& [name, goal] : compared) {
    for (std::int64_t size : kSizes) {
      if (size == smallest) {
        continue;
      }
      ratios.push_back({runName(name, size), runName(name, smallest), RatioReporter::Clock::Cpu,
                        goal, static_cast<double>(size) / static_cast<double>(smallest)});
    }
  }
  return RatioReporter(display, std::move(ratios), {});
}

}  // namespace
}  // namespace wrenlight::bench

int main(int argc, char** argv) {
  const bool haveDisplay = gtk_init_check(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  wrenlight::bench::registerAll(haveDisplay);
  benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
  wrenlight::bench::RatioReporter reporter = wrenlight::bench::makeReporter(*display);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
