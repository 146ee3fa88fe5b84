#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/FileWatch.h"

namespace wrenlight::fake {

// The files the controllers watch, and the test's hand on them: `fireFileChanged` plays the
// main loop after another program changed a file. Paths are compared as they were given.
class FakeFileWatches {
 public:
  FakeFileWatches();
  ~FakeFileWatches();
  FakeFileWatches(const FakeFileWatches&) = delete;
  FakeFileWatches& operator=(const FakeFileWatches&) = delete;

  std::unique_ptr<platform::FileWatch> watch(const std::filesystem::path& file,
                                             std::function<void()> changed);

  // The files watched now, in the order the watches were made; a file watched twice is
  // listed twice.
  std::vector<std::filesystem::path> watchedFiles() const;
  // Runs the callback of every watch now on `file`, as the main loop would after it changed;
  // returns how many ran. A callback may end its own watch or start others.
  int fireFileChanged(const std::filesystem::path& file);

  // One watch, shared with the FileWatch handed out for it, so either may go first.
  struct Entry;

 private:
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace wrenlight::fake
