#pragma once

#include <filesystem>
#include <string_view>

#include "model/FileSystem.h"
#include "model/LogSink.h"
#include "tests/support/TemporaryFolder.h"

namespace wrenlight::bench {

using testing::TemporaryFolder;

// The store logs a line per save; formatting it is part of the cost, keeping it is not.
class DiscardingLog final : public LogSink {
 protected:
  void write(std::string_view) override {}
};

// The real file system with the flushes to disk left out, so that a store operation can
// be timed with and without the cost of making it durable.
class UnsyncedFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override { return real_.exists(path); }
  bool isRegularFile(const std::filesystem::path& path) override {
    return real_.isRegularFile(path);
  }
  Result<std::filesystem::path> resolveLinks(const std::filesystem::path& path) override {
    return real_.resolveLinks(path);
  }
  Result<void> createDirectories(const std::filesystem::path& path) override {
    return real_.createDirectories(path);
  }
  Result<std::string> readFile(const std::filesystem::path& path,
                               std::uint64_t maximumSize) override {
    return real_.readFile(path, maximumSize);
  }
  std::vector<std::string> folderEntries(const std::filesystem::path& folder) override {
    return real_.folderEntries(folder);
  }
  Result<TemporaryFile> createTemporaryFile(const std::filesystem::path& folder,
                                            std::string_view prefix) override {
    return real_.createTemporaryFile(folder, prefix);
  }
  Result<void> writeAll(int descriptor, std::string_view bytes) override {
    return real_.writeAll(descriptor, bytes);
  }
  Result<void> sync(int) override { return Result<void>::success(); }
  Result<void> close(int descriptor) override { return real_.close(descriptor); }
  Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.rename(from, to);
  }
  Result<void> renameWithoutReplacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to) override {
    return real_.renameWithoutReplacing(from, to);
  }
  Result<void> remove(const std::filesystem::path& path) override { return real_.remove(path); }
  Result<void> syncFile(const std::filesystem::path&) override { return Result<void>::success(); }
  Result<void> syncFolder(const std::filesystem::path&) override { return Result<void>::success(); }
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override {
    return real_.stamp(path);
  }

 private:
  PosixFileSystem real_;
};

// Writes `bytes` to `file` (created or truncated) and flushes it to disk; aborts on failure,
// since a benchmark that silently stopped writing would report nonsense.
void writeAndSync(const std::filesystem::path& file, std::string_view bytes);

// Writes `bytes` to `file` without flushing it; for setting up fixtures.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace wrenlight::bench
