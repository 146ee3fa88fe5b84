#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

  // Whether anything is at `path`, a symbolic link included (even one that leads nowhere).
  virtual bool exists(const std::filesystem::path& path) = 0;
  // Whether `path` leads, through any symbolic links, to a regular file.
  virtual bool isRegularFile(const std::filesystem::path& path) = 0;
  // The file that a write to `path` reaches: `path` itself unless it is a symbolic link, else
  // the end of its chain of links, each relative one taken from the folder it lies in. That
  // file need not exist (a link may lead nowhere yet). Fails with ELOOP when the chain goes
  // round in a circle, with its reason when a link cannot be read.
  virtual Result<std::filesystem::path> resolveLinks(const std::filesystem::path& path) = 0;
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
  // The stamp of the file `path` leads to (through symbolic links); none when there is none.
  virtual std::optional<FileStamp> stamp(const std::filesystem::path& path) = 0;
};

// The real thing, on POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) override;
  bool isRegularFile(const std::filesystem::path& path) override;
  Result<std::filesystem::path> resolveLinks(const std::filesystem::path& path) override;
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
  std::optional<FileStamp> stamp(const std::filesystem::path& path) override;
};

// The name prefix of the temporary files that replaceFileAtomically() makes for `target`.
std::string temporaryFilePrefix(const std::filesystem::path& target);

// Replaces `target` with `bytes` so that, whatever happens, the file holds either its old
// content or the new one: the bytes go to a temporary file beside it, which is flushed to
// disk and then renamed over the target. On failure the temporary file is removed.
//
// A symbolic link at `target` is written through, not replaced: the file at the end of its
// links (resolveLinks) is the one replaced, by a temporary file beside it, so that the rename
// stays on one file system and the link keeps leading to the new content. Users link their
// files into folders that a sync tool shares with other machines, and a link replaced by a
// plain file would quietly stop the sharing. A link that leads nowhere gets its file made;
// one that goes round in a circle fails, and nothing is written.
Result<void> replaceFileAtomically(FileSystem& fileSystem, const std::filesystem::path& target,
                                   std::string_view bytes);

// What setting the unusable file at `path` aside should move out of the way: through a
// symbolic link to a regular file, that file, so that the link stays and the next write
// through it makes a new one there (the user keeps the file in that place for a reason, a
// synced folder, say); else whatever is at `path` itself, which a rename moves without
// following it: a plain file, or a link to something that is not a file of ours (a folder,
// a device). Nothing when the links cannot be followed (they lead round in a circle): no
// file is there to lose, every write through them fails with the reason, and the user's
// links are left as they are, to be mended.
std::optional<std::filesystem::path> fileToSetAside(FileSystem& fileSystem,
                                                    const std::filesystem::path& path);

// A description of errno `code` for the operation `what` on `path`.
Error fileError(int code, std::string_view what, const std::filesystem::path& path);

}  // namespace wrenlight
