// What the bookmarks manager costs with many bookmarks, on the headless platform: a reload
// of the list (the store's list copied, the rows the table shows made), a search keystroke,
// the main menu rebuilt, and a whole import as the user starts it (merge and save, the
// reloads, the menu). The GTK table makes only the rows in view, as the fake does here, so
// what grows with the number of bookmarks is what these measure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "bookmark_list/BookmarkListViewController.h"
#include "model/BookmarkCodec.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "model/Notifications.h"
#include "tests/fake/FakePlatform.h"
#include "tray/StatusBarController.h"
#include "tray_items/BookmarkTrayItems.h"

namespace wrenlight::bench {
namespace {

namespace fs = std::filesystem;

// About as many rows as the window shows, and what the GTK table makes around them.
constexpr int kRowsInView = 24;

// A store of `count` generated bookmarks (every third pinned) in a folder of its own, with
// the bookmarks manager and the status bar controller on the fake platform. The first
// bookmark's title is `firstTitleBytes` long when that is given.
class Scene {
 public:
  explicit Scene(std::size_t count, std::uint64_t seed = 1, std::size_t firstTitleBytes = 0) {
    BookmarkCollection collection = makeCollection(count, seed, "mine");
    for (std::size_t i = 0; i < collection.bookmarks.size(); ++i) {
      collection.bookmarks[i].isPinned = i % 3 == 0;
    }
    if (firstTitleBytes > 0 && !collection.bookmarks.empty()) {
      collection.bookmarks.front().title.assign(firstTitleBytes, 'w');
    }
    writeFile(folder_.path() / BookmarkStore::kFileName, makeDocument(collection));
    store_.emplace(folder_.path(), fileSystem_, log_, factory_, notifications_);
    controller_ = StatusBarController::create(fake_, *store_, notifications_);
    list_ = BookmarkListViewController::create(fake_, *store_, notifications_);
    list_->setDelegate(controller_);
    list_->view();
    trayItems_ = BookmarkTrayItems::create(fake_, *store_, notifications_);
  }

  // What the GTK table asks for after a reload: the cells of the rows in view.
  void drawRowsInView() {
    auto& table = dynamic_cast<fake::FakeTable&>(*list_->tableView());
    const int rows = std::min(kRowsInView, table.rows());
    for (int row = 0; row < rows; ++row) {
      for (const auto& column : BookmarkListViewController::kColumns) {
        benchmark::DoNotOptimize(table.cell(column.id, row));
      }
    }
  }

  fake::FakeTextField& searchField() {
    return dynamic_cast<fake::FakeTextField&>(*list_->searchField());
  }

  const fs::path& folder() const { return folder_.path(); }
  BookmarkStore& store() { return *store_; }
  NotificationCenter& notifications() { return notifications_; }
  BookmarkListViewController& list() { return *list_; }
  StatusBarController& controller() { return *controller_; }

 private:
  TemporaryFolder folder_;
  UnsyncedFileSystem fileSystem_;
  DiscardingLog log_;
  SystemBookmarkFactory factory_;
  fake::FakePlatform fake_;
  NotificationCenter notifications_;
  std::optional<BookmarkStore> store_;
  std::shared_ptr<StatusBarController> controller_;
  std::shared_ptr<BookmarkListViewController> list_;
  std::shared_ptr<BookmarkTrayItems> trayItems_;
};

std::size_t sizeArgument(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void finish(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void listReload(benchmark::State& state) {
  Scene scene(sizeArgument(state));
  for (auto _ : state) {
    scene.list().reloadBookmarks();
    scene.drawRowsInView();
  }
  finish(state);
}

// Opening the manager with one bookmark titled with 10 MB among `count`: the reload and the
// rows in view, the huge one among them. Its row gets the cut title, so this costs what a
// reload of short titles costs plus one copy of the record.
void listReloadWithAHugeTitle(benchmark::State& state) {
  Scene scene(sizeArgument(state), 1, std::size_t{10} << 20);
  for (auto _ : state) {
    scene.list().reloadBookmarks();
    scene.drawRowsInView();
  }
  finish(state);
}

// One keystroke in the search field: a query that few bookmarks hold, and one that all hold.
void listSearch(benchmark::State& state, const std::string& query) {
  Scene scene(sizeArgument(state));
  for (auto _ : state) {
    scene.searchField().typeText(query);
    scene.drawRowsInView();
  }
  finish(state);
}

void menuRebuild(benchmark::State& state) {
  Scene scene(sizeArgument(state));
  for (auto _ : state) {
    scene.controller().setupMenu();
  }
  finish(state);
}

// What the observers do when the store announces a change of one record: the menu, the
// bookmarks manager's rows and the bookmarks' own tray items each do only what that change
// needs, so a flag nothing of theirs shows costs next to nothing, and a flag the rows show
// costs a reload of the rows in view. (The store's save before it is the store's benchmark.)
void announceOneRecord(benchmark::State& state, BookmarkFieldSet fields) {
  Scene scene(sizeArgument(state));
  BookmarkChange change;
  const std::size_t position = sizeArgument(state) / 2;
  change.records.push_back(
      {BookmarkChange::Kind::Updated, position, scene.store().bookmarks()[position].id, fields});
  change.fields = fields;
  change.saved = true;
  for (auto _ : state) {
    scene.notifications().post(kBookmarksDidChange, change);
    scene.drawRowsInView();
  }
  finish(state);
}

// An import as the "Import" button runs it: half the records known (replaced), half new,
// into a store of as many; then the reloads and the menu rebuilt by the notification. Each
// round starts from the same store.
void importIntoList(benchmark::State& state) {
  const std::size_t count = sizeArgument(state);
  BookmarkCollection incoming = makeCollection(count, 1, "mine");
  BookmarkCollection fresh = makeCollection(count / 2, 7, "theirs");
  incoming.bookmarks.resize(count / 2);
  for (Bookmark& bookmark : fresh.bookmarks) {
    incoming.bookmarks.push_back(std::move(bookmark));
  }
  TemporaryFolder files;
  const fs::path document = files.path() / "import.json";
  writeFile(document, *encodeBookmarks(incoming, JsonLayout::Pretty));
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(count);
    state.ResumeTiming();
    if (!scene->store().importBookmarks(document).ok()) {
      state.SkipWithError("the import failed");
      break;
    }
    scene->drawRowsInView();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  finish(state);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
  benchmark->Complexity(benchmark::oN);
}

BENCHMARK(listReload)->Apply(sizes);
BENCHMARK(listReloadWithAHugeTitle)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(listSearch, few_match, std::string("title 12"))->Apply(sizes);
BENCHMARK_CAPTURE(listSearch, all_match, std::string("https://"))->Apply(sizes);
BENCHMARK(menuRebuild)->Apply(sizes);
BENCHMARK(importIntoList)->Apply(sizes)->Iterations(3);
BENCHMARK_CAPTURE(announceOneRecord, size_saved,
                  BookmarkFieldSet::of(&Bookmark::preferredWidth, &Bookmark::preferredHeight))
    ->Apply(sizes);
BENCHMARK_CAPTURE(announceOneRecord, reload_switch,
                  BookmarkFieldSet::of(&Bookmark::shouldReloadOnOpen))
    ->Apply(sizes);
BENCHMARK_CAPTURE(announceOneRecord, title_changed, BookmarkFieldSet::of(&Bookmark::title))
    ->Apply(sizes);

}  // namespace
}  // namespace wrenlight::bench

BENCHMARK_MAIN();
