// Costs of the bookmark store's data path, next to the costs of the work it cannot avoid
// (simdjson's own parse of the same bytes, writing and flushing the same bytes), so that
// one run shows how much our code adds on top.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/BenchSupport.h"
#include "bench/DocumentGenerator.h"
#include "bench/RatioReporter.h"
#include "model/BookmarkCodec.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"

namespace wrenlight::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSizes[] = {10, 1'000, 10'000, 100'000};
constexpr std::size_t kImportSize = 10'000;

// Everything lives in one temporary folder, made on first use and removed before exit.
std::unique_ptr<TemporaryFolder>& workspaceSlot() {
  static std::unique_ptr<TemporaryFolder> folder;
  return folder;
}

fs::path folderNamed(const std::string& name) {
  auto& slot = workspaceSlot();
  if (!slot) {
    slot = std::make_unique<TemporaryFolder>();
  }
  fs::path folder = slot->path() / name;
  fs::create_directories(folder);
  return folder;
}

struct Sample {
  BookmarkCollection collection;
  std::string document;
};

// One collection per size, made once; the seed is the size so runs are comparable.
const Sample& sample(std::size_t count) {
  static std::map<std::size_t, Sample> samples;
  auto [it, inserted] = samples.try_emplace(count);
  if (inserted) {
    it->second.collection = makeCollection(count, count, "mine");
    it->second.document = makeDocument(it->second.collection);
  }
  return it->second;
}

// The folder of a store holding the sample of `count` records.
fs::path storeFolder(const std::string& purpose, std::size_t count) {
  fs::path folder = folderNamed(purpose + "-" + std::to_string(count));
  const fs::path file = folder / BookmarkStore::kFileName;
  if (!fs::exists(file)) {
    writeFile(file, sample(count).document);
  }
  return folder;
}

std::size_t sizeArgument(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

void countBytes(benchmark::State& state, std::size_t bytes, std::size_t records) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}

void decode(benchmark::State& state) {
  const Sample& s = sample(sizeArgument(state));
  for (auto _ : state) {
    Result<BookmarkCollection> result = decodeBookmarks(s.document);
    if (!result.ok()) {
      state.SkipWithError(result.error().description.c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
    // Freeing the records is not part of reading them (the store keeps them, and the raw
    // parse frees nothing either), yet for a large list it costs half as much again.
    state.PauseTiming();
    result = BookmarkCollection{};
    state.ResumeTiming();
  }
  countBytes(state, s.document.size(), s.collection.bookmarks.size());
}

// The same parser reuse as the decoder, which keeps one parser per thread.
simdjson::dom::parser& rawParser() {
  static simdjson::dom::parser parser;
  return parser;
}

void parseRaw(benchmark::State& state, std::string_view document, std::size_t records) {
  simdjson::dom::parser& parser = rawParser();
  for (auto _ : state) {
    simdjson::dom::element root;
    if (auto error = parser.parse(document.data(), document.size()).get(root)) {
      state.SkipWithError(simdjson::error_message(error));
      break;
    }
    benchmark::DoNotOptimize(root);
  }
  countBytes(state, document.size(), records);
}

void rawParse(benchmark::State& state) {
  const Sample& s = sample(sizeArgument(state));
  parseRaw(state, s.document, s.collection.bookmarks.size());
}

void encode(benchmark::State& state) {
  const Sample& s = sample(sizeArgument(state));
  for (auto _ : state) {
    Result<std::string> bytes = encodeBookmarks(s.collection, JsonLayout::Compact);
    benchmark::DoNotOptimize(bytes);
  }
  countBytes(state, s.document.size(), s.collection.bookmarks.size());
}

void load(benchmark::State& state) {
  const std::size_t count = sizeArgument(state);
  const fs::path folder = storeFolder("load", count);
  PosixFileSystem fileSystem;
  DiscardingLog log;
  SystemBookmarkFactory factory;
  NotificationCenter notifications;
  std::optional<BookmarkStore> store;
  for (auto _ : state) {
    store.emplace(folder, fileSystem, log, factory, notifications);
    if (store->bookmarks().size() != count) {
      state.SkipWithError("the store did not load every record");
      break;
    }
    benchmark::DoNotOptimize(store->bookmarks().data());
    state.PauseTiming();  // as for decoding: dropping the store is not loading it
    store.reset();
    state.ResumeTiming();
  }
  countBytes(state, sample(count).document.size(), count);
}

void save(benchmark::State& state) {
  const std::size_t count = sizeArgument(state);
  const fs::path folder = storeFolder("save", count);
  PosixFileSystem fileSystem;
  DiscardingLog log;
  SystemBookmarkFactory factory;
  NotificationCenter notifications;
  BookmarkStore store(folder, fileSystem, log, factory, notifications);
  Bookmark changed = store.bookmarks().front();
  for (auto _ : state) {
    changed.isPinned = !changed.isPinned;
    if (!store.updateBookmark(changed).ok()) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  countBytes(state, sample(count).document.size(), count);
}

void writeFsync(benchmark::State& state, const fs::path& file, std::string_view bytes,
                std::size_t records) {
  for (auto _ : state) {
    writeAndSync(file, bytes);
  }
  countBytes(state, bytes.size(), records);
}

// Plain write and fsync of the bytes a save writes, in the folder it writes to.
void plainWriteFsync(benchmark::State& state) {
  const std::size_t count = sizeArgument(state);
  const Sample& s = sample(count);
  writeFsync(state, storeFolder("save", count) / "plain-write.json", s.document, count);
}

// What a save does to the disk: temporary file, write, fsync, rename, fsync of the folder.
void replaceAtomically(benchmark::State& state) {
  const std::size_t count = sizeArgument(state);
  const Sample& s = sample(count);
  const fs::path target = storeFolder("save", count) / "atomic.json";
  PosixFileSystem fileSystem;
  for (auto _ : state) {
    if (Result<void> replaced = replaceFileAtomically(fileSystem, target, s.document);
        !replaced.ok()) {
      state.SkipWithError(replaced.error().description.c_str());
      break;
    }
  }
  countBytes(state, s.document.size(), count);
}

// A store of 10,000 records receiving a document of 10,000 others (no shared id or url).
struct ImportScene {
  fs::path folder;
  fs::path baseline;  // the store's file before the import, kept aside
  fs::path incoming;
  std::string incomingDocument;
  std::string mergedDocument;  // what the store writes after the import
  std::size_t mergedCount = 0;
};

const ImportScene& importScene() {
  static const ImportScene scene = [] {
    ImportScene s;
    s.folder = folderNamed("import");
    s.baseline = s.folder / "baseline.json";
    s.incoming = s.folder / "incoming.json";
    const BookmarkCollection& stored = sample(kImportSize).collection;
    BookmarkCollection incoming = makeCollection(kImportSize, 0x5EED, "shared");
    s.incomingDocument = makeDocument(incoming);
    BookmarkCollection merged = stored;
    merged.bookmarks.insert(merged.bookmarks.end(), incoming.bookmarks.begin(),
                            incoming.bookmarks.end());
    s.mergedCount = merged.bookmarks.size();
    s.mergedDocument = makeDocument(merged);
    writeFile(s.baseline, sample(kImportSize).document);
    writeFile(s.incoming, s.incomingDocument);
    return s;
  }();
  return scene;
}

void runImport(benchmark::State& state, FileSystem& fileSystem) {
  const ImportScene& scene = importScene();
  const fs::path file = scene.folder / BookmarkStore::kFileName;
  DiscardingLog log;
  SystemBookmarkFactory factory;
  NotificationCenter notifications;
  std::optional<BookmarkStore> store;
  for (auto _ : state) {
    // Put the store back as it was: a hard link to the kept file costs no copy, and the
    // import's save replaces the link, not the kept file.
    state.PauseTiming();
    store.reset();
    fs::remove(file);
    fs::create_hard_link(scene.baseline, file);
    store.emplace(scene.folder, fileSystem, log, factory, notifications);
    state.ResumeTiming();

    if (Result<void> imported = store->importBookmarks(scene.incoming); !imported.ok()) {
      state.SkipWithError(imported.error().description.c_str());
      break;
    }

    state.PauseTiming();
    const bool complete = store->bookmarks().size() == scene.mergedCount;
    state.ResumeTiming();
    if (!complete) {
      state.SkipWithError("the import did not append every record");
      break;
    }
  }
  countBytes(state, scene.incomingDocument.size(), kImportSize);
}

void import(benchmark::State& state) {
  PosixFileSystem fileSystem;
  runImport(state, fileSystem);
}

void importWithoutFsync(benchmark::State& state) {
  UnsyncedFileSystem fileSystem;
  runImport(state, fileSystem);
}

void importParse(benchmark::State& state) {
  parseRaw(state, importScene().incomingDocument, kImportSize);
}

// The write the import ends with, on its own.
void importWriteFsync(benchmark::State& state) {
  const ImportScene& scene = importScene();
  writeFsync(state, scene.folder / "plain-write.json", scene.mergedDocument, scene.mergedCount);
}

void registerAll() {
  struct Registration {
    const char* name;
    void (*function)(benchmark::State&);
  };
  const Registration sized[] = {{"Decode", decode},
                                {"RawParse", rawParse},
                                {"Encode", encode},
                                {"Load", load},
                                {"Save", save},
                                {"WriteFsync", plainWriteFsync},
                                {"ReplaceAtomically", replaceAtomically}};
  for (const Registration& entry : sized) {
    auto* b = benchmark::RegisterBenchmark(entry.name, entry.function);
    for (std::int64_t size : kSizes) {
      b->Arg(size);
    }
    b->UseRealTime()->Unit(benchmark::kMicrosecond);
  }
  const Registration imports[] = {
      {"Import", import}, {"ImportWithoutFsync", importWithoutFsync}, {"ImportParse", importParse}};
  for (const Registration& entry : imports) {
    benchmark::RegisterBenchmark(entry.name, entry.function)
        ->Arg(kImportSize)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("ImportWriteFsync", importWriteFsync)
      ->Arg(2 * kImportSize)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
}

// "Decode/10000": a benchmark's name with its argument, as the reporter keys runs.
std::string runName(std::string_view name, std::int64_t argument) {
  std::string text(name);
  text += '/';
  text += std::to_string(argument);
  return text;
}

RatioReporter makeReporter(benchmark::BenchmarkReporter& display) {
  using Clock = RatioReporter::Clock;
  std::vector<RatioReporter::Ratio> ratios;
  for (std::int64_t size : kSizes) {
    ratios.push_back({runName("Decode", size), runName("RawParse", size), Clock::Cpu,
                      size == 10'000 ? 2.0 : 0.0});
  }
  for (std::int64_t size : kSizes) {
    ratios.push_back({runName("Encode", size), runName("RawParse", size), Clock::Cpu, 0});
    ratios.push_back({runName("Load", size), runName("RawParse", size), Clock::Cpu, 0});
    ratios.push_back({runName("Save", size), runName("WriteFsync", size), Clock::Wall, 0});
  }
  const auto i = static_cast<std::int64_t>(kImportSize);
  ratios.push_back({runName("Import", i), runName("ImportParse", i), Clock::Wall, 3.0});
  ratios.push_back({runName("ImportWithoutFsync", i), runName("ImportParse", i), Clock::Cpu, 0});
  std::vector<RatioReporter::Share> shares = {{"share of Import/10000 spent in fsync",
                                               runName("Import", i),
                                               runName("ImportWithoutFsync", i)}};
  return RatioReporter(display, std::move(ratios), std::move(shares));
}

}  // namespace
}  // namespace wrenlight::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  wrenlight::bench::registerAll();
  benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
  wrenlight::bench::RatioReporter reporter = wrenlight::bench::makeReporter(*display);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  wrenlight::bench::workspaceSlot().reset();
  return 0;
}
