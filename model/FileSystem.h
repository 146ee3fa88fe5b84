#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenlight {

// Why a file operation failed, in words fit for the log.
struct FileError {
  int code = 0;  // the errno value
  std::string description;
};

using FileStatus = std::optional<FileError>;  // empty on success

struct FileRead {
  enum class Outcome { Read, Missing, Failed };
  Outcome outcome = Outcome::Failed;
  std::string bytes;
  FileError error;
};

// What tells one version of a file from another without reading it: which file the name
// leads to (a rename over it makes another one) and when and how it was last written.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The calls the bookmark store makes on the file system. Each step of a replace is its
// own call so that tests can make any one of them fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool exists(const std::filesystem::path& path) = 0;
  virtual FileStatus createDirectories(const std::filesystem::path& path) = 0;
  // Reads a whole regular file of at most `maximumSize` bytes. Anything else (a folder, a
  // named pipe, a device, a file larger than that) fails at once with its reason, without
  // blocking or reading on: such a file cannot be ours, and a pipe or /dev/zero behind the
  // name would otherwise stall or exhaust the program.
  virtual FileRead readFile(const std::filesystem::path& path, std::uint64_t maximumSize) = 0;
  // The names of the entries in `folder`; none when it cannot be listed.
  virtual std::vector<std::string> folderEntries(const std::filesystem::path& folder) = 0;

  // Creates a new, empty file in `folder` whose name starts with `prefix`, open for writing.
  virtual FileStatus createTemporaryFile(const std::filesystem::path& folder,
                                         std::string_view prefix, int& descriptor,
                                         std::filesystem::path& created) = 0;
  virtual FileStatus writeAll(int descriptor, std::string_view bytes) = 0;
  virtual FileStatus sync(int descriptor) = 0;
  virtual FileStatus close(int descriptor) = 0;
  virtual FileStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Like rename, but fails with EEXIST instead of replacing a file already at `to`.
  virtual FileStatus renameWithoutReplacing(const std::filesystem::path& from,
                                            const std::filesystem::path& to) = 0;
  virtual FileStatus remove(const std::filesystem::path& path) = 0;
  // Flushes a file that someone else wrote (and closed) to disk.
  virtual FileStatus syncFile(const std::filesystem::path& path) = 0;
  virtual FileStatus syncFolder(const std::filesystem::path& folder) = 0;
  // The stamp of the file `path` leads to (through symbolic links); none when there is none.
  virtual std::optional<FileStamp> stamp(const std::filesystem::path& path) = 0;
};

// The real thing, on POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override;
  FileStatus createDirectories(const std::filesystem::path& path) override;
  FileRead readFile(const std::filesystem::path& path, std::uint64_t maximumSize) override;
  std::vector<std::string> folderEntries(const std::filesystem::path& folder) override;
  FileStatus createTemporaryFile(const std::filesystem::path& folder, std::string_view prefix,
                                 int& descriptor, std::filesystem::path& created) override;
  FileStatus writeAll(int descriptor, std::string_view bytes) override;
  FileStatus sync(int descriptor) override;
  FileStatus close(int descriptor) override;
  FileStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  FileStatus renameWithoutReplacing(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
  FileStatus remove(const std::filesystem::path& path) override;
  FileStatus syncFile(const std::filesystem::path& path) override;
  FileStatus syncFolder(const std::filesystem::path& folder) override;
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override;
};

// The name prefix of the temporary files that replaceFileAtomically() makes for `target`.
std::string temporaryFilePrefix(const std::filesystem::path& target);

// Replaces `target` with `bytes` so that, whatever happens, the file holds either its old
// content or the new one: the bytes go to a temporary file beside it, which is flushed to
// disk and then renamed over the target. On failure the temporary file is removed.
FileStatus replaceFileAtomically(FileSystem& fileSystem, const std::filesystem::path& target,
                                 std::string_view bytes);

// A description of errno `code` for the operation `what` on `path`.
FileError fileError(int code, std::string_view what, const std::filesystem::path& path);

}  // namespace wrenlight
