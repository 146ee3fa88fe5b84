#include "model/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace wrenlight {

namespace fs = std::filesystem;

Error fileError(int code, std::string_view what, const fs::path& path) {
  std::string description(what);
  description += ' ';
  description += path.string();
  description += ": ";
  description += std::generic_category().message(code);
  return Error{code, std::move(description)};
}

bool PosixFileSystem::exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool PosixFileSystem::isRegularFile(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Result<fs::path> PosixFileSystem::resolveLinks(const fs::path& path) {
  // As many links as the kernel follows in one lookup before it gives up with ELOOP.
  constexpr int kMaximumLinks = 40;
  fs::path current = path;
  int followed = 0;
  for (;; ++followed) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) {
        break;  // nothing there yet: a write makes it
      }
      return fileError(errno, "resolve", path);
    }
    if (!S_ISLNK(info.st_mode)) {
      break;
    }
    if (followed == kMaximumLinks) {
      return fileError(ELOOP, "resolve", path);
    }
    // Linux keeps a link's text shorter than PATH_MAX.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
    if (length < 0) {
      return fileError(errno, "resolve", path);
    }
    if (static_cast<std::size_t>(length) == sizeof target) {
      return fileError(ENAMETOOLONG, "resolve", path);
    }
    const fs::path next(std::string(target, static_cast<std::size_t>(length)));
    // Joined as it is, not normalised: "..", after a folder that is itself a link, means the
    // folder above where that link leads, which only the kernel's own lookup knows.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  if (followed == 0) {
    return current;  // the caller's own words
  }
  // The folder in the words of the log, without the ".." steps the links took on the way,
  // where it is there to ask about (where it is not, no write will get into it anyway).
  std::error_code ec;
  fs::path folder = fs::canonical(current.parent_path(), ec);
  return ec ? current : folder / current.filename();
}

Result<void> PosixFileSystem::createDirectories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    return fileError(ec.value(), "create folder", path);
  }
  return Result<void>::success();
}

namespace {

// What a file that is not a regular file is, for the log.
std::string_view kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  if (S_ISFIFO(mode)) {
    return "a named pipe";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "not a regular file";
}

std::string sizeInWords(std::uint64_t bytes) {
  if (bytes % (1024 * 1024) == 0) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<FileStamp> PosixFileSystem::stamp(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FileStamp{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

Result<std::string> PosixFileSystem::readFile(const fs::path& path, std::uint64_t maximumSize) {
  // Non-blocking, so that opening a named pipe with no writer returns at once; the check
  // below then refuses it. Regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return fileError(errno, "open", path);
  }
  const auto fail = [&](Error error) {
    ::close(fd);
    return error;
  };
  const auto refuse = [&](int code, const std::string& reason) {
    return fail(Error{code, "read " + path.string() + ": " + reason});
  };
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    return fail(fileError(errno, "read", path));
  }
  if (!S_ISREG(info.st_mode)) {
    return refuse(EINVAL, "is " + std::string(kindOfFile(info.st_mode)) + ", not a regular file");
  }
  const std::string tooLarge = "is larger than " + sizeInWords(maximumSize);
  if (static_cast<std::uint64_t>(info.st_size) > maximumSize) {
    return refuse(EFBIG, tooLarge);
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) {
      break;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(fileError(errno, "read", path));
    }
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(count) > maximumSize) {
      return refuse(EFBIG, tooLarge);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> PosixFileSystem::folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

Result<TemporaryFile> PosixFileSystem::createTemporaryFile(const fs::path& folder,
                                                           std::string_view prefix) {
  std::string name = (folder / prefix).string() + "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    return fileError(errno, "create", fs::path(name));
  }
  return TemporaryFile{fd, fs::path(buffer.data())};
}

Result<void> PosixFileSystem::writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fileError(errno, "write", fs::path("/proc/self/fd") / std::to_string(descriptor));
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::sync(int descriptor) {
  if (::fsync(descriptor) != 0) {
    return fileError(errno, "sync", fs::path("/proc/self/fd") / std::to_string(descriptor));
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::close(int descriptor) {
  // close() reports delayed write errors; the descriptor is gone either way.
  if (::close(descriptor) != 0 && errno != EINTR) {
    return fileError(errno, "close", fs::path("/proc/self/fd") / std::to_string(descriptor));
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return fileError(errno, "rename", from);
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Result<void>::success();
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return fileError(errno, "rename", from);
  }
  // A file system that cannot refuse to replace in one step: a second name for the file,
  // which cannot replace anything either, and then the first name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return Result<void>::success();
  }
  if (errno != EPERM && errno != ENOTSUP) {
    return fileError(errno, "rename", from);
  }
  // No hard links either (FAT, for one): checking first is all that is left.
  if (exists(to)) {
    return fileError(EEXIST, "rename", from);
  }
  return rename(from, to);
}

Result<void> PosixFileSystem::remove(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    return fileError(errno, "remove", path);
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::syncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return fileError(errno, "open", path);
  }
  const int result = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  if (result != 0) {
    return fileError(code, "sync", path);
  }
  return Result<void>::success();
}

Result<void> PosixFileSystem::syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return fileError(errno, "open folder", folder);
  }
  const int result = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  if (result != 0) {
    return fileError(code, "sync folder", folder);
  }
  return Result<void>::success();
}

std::string temporaryFilePrefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

std::optional<fs::path> fileToSetAside(FileSystem& fileSystem, const fs::path& path) {
  Result<fs::path> target = fileSystem.resolveLinks(path);
  if (!target.ok()) {
    return std::nullopt;
  }
  if (fileSystem.isRegularFile(*target)) {
    return *target;
  }
  return path;
}

Result<void> replaceFileAtomically(FileSystem& fileSystem, const fs::path& target,
                                   std::string_view bytes) {
  Result<fs::path> resolved = fileSystem.resolveLinks(target);
  if (!resolved.ok()) {
    return fileError(resolved.error().code, "write", target);
  }
  // From here on, `file` is the file the bytes replace: `target` or where its links lead.
  const fs::path& file = *resolved;
  const fs::path folder = file.parent_path();
  Result<TemporaryFile> created = fileSystem.createTemporaryFile(folder, temporaryFilePrefix(file));
  if (!created.ok()) {
    return created.error();
  }
  const int descriptor = created->descriptor;
  const fs::path& temporary = created->path;
  const auto abandon = [&](const Error& error, std::string_view what) {
    (void)fileSystem.remove(temporary);
    // Name the target: that is the file the user cares about.
    return fileError(error.code, what, target);
  };
  if (Result<void> written = fileSystem.writeAll(descriptor, bytes); !written.ok()) {
    (void)fileSystem.close(descriptor);
    return abandon(written.error(), "write");
  }
  if (Result<void> synced = fileSystem.sync(descriptor); !synced.ok()) {
    (void)fileSystem.close(descriptor);
    return abandon(synced.error(), "sync");
  }
  if (Result<void> closed = fileSystem.close(descriptor); !closed.ok()) {
    return abandon(closed.error(), "write");
  }
  if (Result<void> renamed = fileSystem.rename(temporary, file); !renamed.ok()) {
    return abandon(renamed.error(), "replace");
  }
  // The rename is only durable once the folder's entry is on disk; a failure here leaves a
  // complete file in place, so it is not reported as a failed save.
  (void)fileSystem.syncFolder(folder);
  return Result<void>::success();
}

}  // namespace wrenlight
