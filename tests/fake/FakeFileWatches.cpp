#include "tests/fake/FakeFileWatches.h"

#include <utility>

#include "platform/Callbacks.h"

namespace wrenlight::fake {

struct FakeFileWatches::Entry {
  std::filesystem::path file;
  std::function<void()> changed;
  bool live = true;
};

namespace {

class FakeFileWatch : public platform::FileWatch {
 public:
  explicit FakeFileWatch(std::shared_ptr<FakeFileWatches::Entry> entry)
      : entry_(std::move(entry)) {}
  ~FakeFileWatch() override {
    entry_->live = false;
    entry_->changed = nullptr;
  }

 private:
  std::shared_ptr<FakeFileWatches::Entry> entry_;
};

}  // namespace

FakeFileWatches::FakeFileWatches() = default;
FakeFileWatches::~FakeFileWatches() = default;

std::unique_ptr<platform::FileWatch> FakeFileWatches::watch(const std::filesystem::path& file,
                                                            std::function<void()> changed) {
  // Ended watches are dropped here, so the list stays short.
  std::erase_if(entries_, [](const auto& entry) { return !entry->live; });
  auto entry = std::make_shared<Entry>(Entry{file, std::move(changed)});
  entries_.push_back(entry);
  return std::make_unique<FakeFileWatch>(std::move(entry));
}

std::vector<std::filesystem::path> FakeFileWatches::watchedFiles() const {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : entries_) {
    if (entry->live) {
      files.push_back(entry->file);
    }
  }
  return files;
}

int FakeFileWatches::fireFileChanged(const std::filesystem::path& file) {
  // The watches on the file when the change happened, held while their callbacks change the
  // list; one ended by an earlier callback is skipped.
  std::vector<std::shared_ptr<Entry>> watching;
  for (const auto& entry : entries_) {
    if (entry->live && entry->file == file) {
      watching.push_back(entry);
    }
  }
  int ran = 0;
  for (const auto& entry : watching) {
    if (entry->live) {
      platform::callHandler(entry->changed);
      ++ran;
    }
  }
  return ran;
}

}  // namespace wrenlight::fake
