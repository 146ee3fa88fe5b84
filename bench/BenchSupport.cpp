/*
 * Writes benchmark files straight through POSIX calls, with or without a flush to disk. Both
 * public functions share one writer, and a failed call ends the whole process with a message.
 */
#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace wrenlight::bench {

namespace fs = std::filesystem;

namespace {

// Reads `errno`, so call it directly after the failing call, before anything else can change it.
[[noreturn]] void die(std::string_view what, const fs::path& path) {
  std::fprintf(stderr, "wrenlight_bench: %.*s %s: %s\n", static_cast<int>(what.size()), what.data(),
               path.c_str(), std::strerror(errno));
  std::exit(2);
}

void writeBytes(const fs::path& file, std::string_view bytes, bool sync) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    die("open", file);
  }
  // `write` may take fewer bytes than offered, so the written part is cut off and the rest offered
  // again; an interrupted call is simply repeated.
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      die("write", file);
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  if (sync && ::fsync(fd) != 0) {
    die("fsync", file);
  }
  if (::close(fd) != 0) {
    die("close", file);
  }
}

}  // namespace

void writeAndSync(const fs::path& file, std::string_view bytes) {
  writeBytes(file, bytes, true);
}

void writeFile(const fs::path& file, std::string_view bytes) {
  writeBytes(file, bytes, false);
}

}  // namespace wrenlight::bench
