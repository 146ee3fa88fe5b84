#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/Result.h"

namespace wrenlight {

// A file made by FileSystem::createTemporaryFile: open for writing, until closed.
struct TemporaryFile {
  int descriptor = -1;
  std::filesystem::path path;
};

// The calls the bookmark store makes on the file system. Each step of a replace is its
// own call so that tests can make any one of them fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool exists(const std::filesystem::path& path) = 0;
  virtual Result<void> createDirectories(const std::filesystem::path& path) = 0;
  // Reads a whole regular file of at most `maximumSize` bytes. Anything else (a folder, a
  // named pipe, a device, a file larger than that) fails at once with its reason, without
  // blocking or reading on: such a file cannot be ours, and a pipe or /dev/zero behind the
  // name would otherwise stall or exhaust the program. A file that is not there fails with
  // ENOENT, which callers tell apart from the other failures.
  virtual Result<std::string> readFile(const std::filesystem::path& path,
                                       std::uint64_t maximumSize) = 0;
  // The names of the entries in `folder`; none when it cannot be listed.
  virtual std::vector<std::string> folderEntries(const std::filesystem::path& folder) = 0;

  // Creates a new, empty file in `folder` whose name starts with `prefix`, open for writing.
  virtual Result<TemporaryFile> createTemporaryFile(const std::filesystem::path& folder,
                                                    std::string_view prefix) = 0;
  virtual Result<void> writeAll(int descriptor, std::string_view bytes) = 0;
  virtual Result<void> sync(int descriptor) = 0;
  virtual Result<void> close(int descriptor) = 0;
  virtual Result<void> rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
  // Like rename, but fails with EEXIST instead of replacing a file already at `to`.
  virtual Result<void> renameWithoutReplacing(const std::filesystem::path& from,
                                              const std::filesystem::path& to) = 0;
  virtual Result<void> remove(const std::filesystem::path& path) = 0;
  // Flushes a file that someone else wrote (and closed) to disk.
  virtual Result<void> syncFile(const std::filesystem::path& path) = 0;
  virtual Result<void> syncFolder(const std::filesystem::path& folder) = 0;
};

// The real thing, on POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override;
  Result<void> createDirectories(const std::filesystem::path& path) override;
  Result<std::string> readFile(const std::filesystem::path& path,
                               std::uint64_t maximumSize) override;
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
};

// The name prefix of the temporary files that replaceFileAtomically() makes for `target`.
std::string temporaryFilePrefix(const std::filesystem::path& target);

// Replaces `target` with `bytes` so that, whatever happens, the file holds either its old
// content or the new one: the bytes go to a temporary file beside it, which is flushed to
// disk and then renamed over the target. On failure the temporary file is removed.
Result<void> replaceFileAtomically(FileSystem& fileSystem, const std::filesystem::path& target,
                                   std::string_view bytes);

// A description of errno `code` for the operation `what` on `path`.
Error fileError(int code, std::string_view what, const std::filesystem::path& path);

}  // namespace wrenlight
