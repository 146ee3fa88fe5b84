#pragma once

#include <filesystem>
#include <string_view>

#include "model/FileSystem.h"
#include "model/LogSink.h"

namespace wrenlight::bench {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when dropped.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The store logs a line per save; formatting it is part of the cost, keeping it is not.
class DiscardingLog final : public LogSink {
 public:
  void log(std::string_view) override {}
};

// The real file system with the flushes to disk left out, so that a store operation can
// be timed with and without the cost of making it durable.
class UnsyncedFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override { return real_.exists(path); }
  FileStatus createDirectories(const std::filesystem::path& path) override {
    return real_.createDirectories(path);
  }
  FileRead readFile(const std::filesystem::path& path, std::uint64_t maximumSize) override {
    return real_.readFile(path, maximumSize);
  }
  std::vector<std::string> folderEntries(const std::filesystem::path& folder) override {
    return real_.folderEntries(folder);
  }
  FileStatus createTemporaryFile(const std::filesystem::path& folder, std::string_view prefix,
                                 int& descriptor, std::filesystem::path& created) override {
    return real_.createTemporaryFile(folder, prefix, descriptor, created);
  }
  FileStatus writeAll(int descriptor, std::string_view bytes) override {
    return real_.writeAll(descriptor, bytes);
  }
  FileStatus sync(int) override { return std::nullopt; }
  FileStatus close(int descriptor) override { return real_.close(descriptor); }
  FileStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_.rename(from, to);
  }
  FileStatus renameWithoutReplacing(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override {
    return real_.renameWithoutReplacing(from, to);
  }
  FileStatus remove(const std::filesystem::path& path) override { return real_.remove(path); }
  FileStatus syncFile(const std::filesystem::path&) override { return std::nullopt; }
  FileStatus syncFolder(const std::filesystem::path&) override { return std::nullopt; }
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
