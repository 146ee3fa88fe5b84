#include "model/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace wrenlight {

namespace fs = std::filesystem;

FileError fileError(int code, std::string_view what, const fs::path& path) {
  std::string description(what);
  description += ' ';
  description += path.string();
  description += ": ";
  description += std::generic_category().message(code);
  return FileError{code, std::move(description)};
}

bool PosixFileSystem::exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

FileStatus PosixFileSystem::createDirectories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    return fileError(ec.value(), "create folder", path);
  }
  return std::nullopt;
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
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                       info.st_mtim.tv_nsec};
}

FileRead PosixFileSystem::readFile(const fs::path& path, std::uint64_t maximumSize) {
  FileRead result;
  // Non-blocking, so that opening a named pipe with no writer returns at once; the check
  // below then refuses it. Regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.outcome = errno == ENOENT ? FileRead::Outcome::Missing : FileRead::Outcome::Failed;
    result.error = fileError(errno, "open", path);
    return result;
  }
  const auto refuse = [&](int code, std::string reason) {
    ::close(fd);
    result.bytes.clear();
    result.error = FileError{code, "read " + path.string() + ": " + std::move(reason)};
    return result;
  };
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    result.error = fileError(code, "read", path);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    return refuse(EINVAL, "is " + std::string(kindOfFile(info.st_mode)) + ", not a regular file");
  }
  const std::string tooLarge = "is larger than " + sizeInWords(maximumSize);
  if (static_cast<std::uint64_t>(info.st_size) > maximumSize) {
    return refuse(EFBIG, tooLarge);
  }
  result.bytes.reserve(static_cast<std::size_t>(info.st_size));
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
      const int code = errno;
      ::close(fd);
      result.bytes.clear();
      result.error = fileError(code, "read", path);
      return result;
    }
    // The file may grow while it is read.
    if (result.bytes.size() + static_cast<std::size_t>(count) > maximumSize) {
      return refuse(EFBIG, tooLarge);
    }
    result.bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  result.outcome = FileRead::Outcome::Read;
  return result;
}

std::vector<std::string> PosixFileSystem::folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

FileStatus PosixFileSystem::createTemporaryFile(const fs::path& folder, std::string_view prefix,
                                                int& descriptor, fs::path& created) {
  std::string name = (folder / prefix).string() + "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    return fileError(errno, "create", fs::path(name));
  }
  descriptor = fd;
  created = fs::path(buffer.data());
  return std::nullopt;
}

FileStatus PosixFileSystem::writeAll(int descriptor, std::string_view bytes) {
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
  return std::nullopt;
}

FileStatus PosixFileSystem::sync(int descriptor) {
  if (::fsync(descriptor) != 0) {
    return fileError(errno, "sync", fs::path("/proc/self/fd") / std::to_string(descriptor));
  }
  return std::nullopt;
}

FileStatus PosixFileSystem::close(int descriptor) {
  // close() reports delayed write errors; the descriptor is gone either way.
  if (::close(descriptor) != 0 && errno != EINTR) {
    return fileError(errno, "close", fs::path("/proc/self/fd") / std::to_string(descriptor));
  }
  return std::nullopt;
}

FileStatus PosixFileSystem::rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return fileError(errno, "rename", from);
  }
  return std::nullopt;
}

FileStatus PosixFileSystem::renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return std::nullopt;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return fileError(errno, "rename", from);
  }
  // A file system that cannot refuse to replace in one step: a second name for the file,
  // which cannot replace anything either, and then the first name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return std::nullopt;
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

FileStatus PosixFileSystem::remove(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    return fileError(errno, "remove", path);
  }
  return std::nullopt;
}

FileStatus PosixFileSystem::syncFile(const fs::path& path) {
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
  return std::nullopt;
}

FileStatus PosixFileSystem::syncFolder(const fs::path& folder) {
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
  return std::nullopt;
}

std::string temporaryFilePrefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

FileStatus replaceFileAtomically(FileSystem& fileSystem, const fs::path& target,
                                 std::string_view bytes) {
  const fs::path folder = target.parent_path();
  int descriptor = -1;
  fs::path temporary;
  const std::string prefix = temporaryFilePrefix(target);
  if (auto error = fileSystem.createTemporaryFile(folder, prefix, descriptor, temporary)) {
    return error;
  }
  const auto abandon = [&](FileError error) -> FileStatus {
    fileSystem.remove(temporary);
    return error;
  };
  // Name the target in write errors: that is the file the user cares about.
  if (auto error = fileSystem.writeAll(descriptor, bytes)) {
    fileSystem.close(descriptor);
    return abandon(fileError(error->code, "write", target));
  }
  if (auto error = fileSystem.sync(descriptor)) {
    fileSystem.close(descriptor);
    return abandon(fileError(error->code, "sync", target));
  }
  if (auto error = fileSystem.close(descriptor)) {
    return abandon(fileError(error->code, "write", target));
  }
  if (auto error = fileSystem.rename(temporary, target)) {
    return abandon(fileError(error->code, "replace", target));
  }
  // The rename is only durable once the folder's entry is on disk; a failure here leaves a
  // complete file in place, so it is not reported as a failed save.
  fileSystem.syncFolder(folder);
  return std::nullopt;
}

}  // namespace wrenlight
