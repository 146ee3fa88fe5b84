#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/BookmarkFactory.h"
#include "model/FileSystem.h"
#include "model/LogSink.h"
#include "tests/support/TemporaryFolder.h"

namespace wrenlight::testing {

// For EXPECT_TRUE(succeeded(call())): a failure shows its error's description.
template <typename T>
::testing::AssertionResult succeeded(const Result<T>& result) {
  // The error is read only after ok() has been ruled out, since a successful result has none to
  // describe.
  if (result.ok()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << result.error().description;
}

std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// Keeps the lines in the order they were written, for a test to search once the code under test
// has run.
class RecordingLog final : public LogSink {
 public:
  // How many lines hold `text`.
  std::size_t count(std::string_view text) const {
    std::size_t found = 0;
    for (const std::string& line : lines) {
      // A line that holds the text twice still counts once.
      found += line.find(text) != std::string::npos ? 1 : 0;
    }
    return found;
  }
  std::vector<std::string> lines;

 protected:
  // Stores a copy, as the view need not outlive the call.
  void write(std::string_view line) override { lines.emplace_back(line); }
};

// Ids "00000000-0000-4000-8000-000000000001", "...02", ...; the clock stands still until moved.
class CountingFactory final : public BookmarkFactory {
 public:
  std::string newId() override;
  double now() override { return time; }

  // The number in the latest id; setting it back makes ids repeat.
  int issued = 0;
  double time = 763637400.25;  // 2025-03-14 09:30:00.25 UTC
};

// The real file system, with one chosen call made to fail with a chosen errno.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Step {
    None,
    CreateDirectories,
    Read,
    ResolveLinks,
    CreateTemporary,
    Write,
    Sync,
    Close,
    Rename,
    RenameWithoutReplacing,
    Remove,
    SyncFile,
    SyncFolder
  };

  // One step can fail at a time: a second call replaces the first, and Step::None ends the
  // failures. Counts and recorded paths are kept.
  void failAt(Step step, int code) {
    failingStep = step;
    failingCode = code;
  }
  int calls(Step step) const;
  // The path the last call of `step` was given; empty for the steps on a descriptor.
  std::filesystem::path lastPath(Step step) const;

  bool exists(const std::filesystem::path& path) override;
  bool isRegularFile(const std::filesystem::path& path) override;
  Result<std::filesystem::path> resolveLinks(const std::filesystem::path& path) override;
  Result<void> createDirectories(const std::filesystem::path& path) override;
  Result<std::string> readFile(const std::filesystem::path& path,
                               std::uint64_t maximumSize) override;
  // Neither counted nor made to fail, as there is no Step for it.
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override {
    return real_.stamp(path);
  }
  std::vector<std::string> folderEntries(const std::filesystem::path& folder) override;
  Result<TemporaryFile> createTemporaryFile(const std::filesystem::path& folder,
                                            std::string_view prefix) override;
  Result<void> writeAll(int descriptor, std::string_view bytes) override;
  Result<void> sync(int descriptor) override;
  Result<void> close(int descriptor) override;
  Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Result<void> renameWithoutReplacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to) override;
  Result<void> remove(const std::filesystem::path& path) override;
  Result<void> syncFile(const std::filesystem::path& path) override;
  Result<void> syncFolder(const std::filesystem::path& folder) override;

  Step failingStep = Step::None;
  // Matters only while failingStep names a step that is called.
  int failingCode = 0;

 private:
  Result<void> maybeFail(Step step, const std::filesystem::path& path);

  PosixFileSystem real_;
  // A step that was not called has no entry here, which calls() reports as 0.
  std::map<Step, int> calls_;
  std::map<Step, std::filesystem::path> lastPaths_;
};

}  // namespace wrenlight::testing
