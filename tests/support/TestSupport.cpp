/*
 * Reads and writes whole files for tests, and puts a counting, failing layer in front of the real
 * file system. An operation that can be made to fail first passes through maybeFail, which records
 * the call and returns either the injected error or success; only on success does the real
 * operation run in full. Plain queries such as exists and folderEntries go straight through and
 * leave no trace in the counts.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wrenlight::testing {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, just as an empty file does.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parent folder must exist already: ofstream creates the file but no folders.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string CountingFactory::newId() {
  char text[40];
  // The fixed part has 24 characters and the padded number 12, so 36 and the terminating zero fit
  // in the 40 bytes. The counter is raised first: with issued at 0 the id ends in 000000000001.
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++issued);
  return text;
}

int FaultyFileSystem::calls(Step step) const {
  auto found = calls_.find(step);
  return found == calls_.end() ? 0 : found->second;
}

fs::path FaultyFileSystem::lastPath(Step step) const {
  auto found = lastPaths_.find(step);
  return found == lastPaths_.end() ? fs::path() : found->second;
}

Result<void> FaultyFileSystem::maybeFail(Step step, const fs::path& path) {
  // Counted before the check, so a call that is made to fail counts too. The failure repeats on
  // each later call of the step until failingStep changes.
  ++calls_[step];
  lastPaths_[step] = path;
  if (step == failingStep) {
    return fileError(failingCode, "injected", path);
  }
  return Result<void>::success();
}

bool FaultyFileSystem::exists(const fs::path& path) {
  return real_.exists(path);
}

bool FaultyFileSystem::isRegularFile(const fs::path& path) {
  return real_.isRegularFile(path);
}

Result<fs::path> FaultyFileSystem::resolveLinks(const fs::path& path) {
  if (Result<void> injected = maybeFail(Step::ResolveLinks, path); !injected.ok()) {
    return injected.error();
  }
  return real_.resolveLinks(path);
}

Result<void> FaultyFileSystem::createDirectories(const fs::path& path) {
  if (Result<void> injected = maybeFail(Step::CreateDirectories, path); !injected.ok()) {
    return injected;
  }
  return real_.createDirectories(path);
}

Result<std::string> FaultyFileSystem::readFile(const fs::path& path, std::uint64_t maximumSize) {
  if (Result<void> injected = maybeFail(Step::Read, path); !injected.ok()) {
    return injected.error();
  }
  return real_.readFile(path, maximumSize);
}

std::vector<std::string> FaultyFileSystem::folderEntries(const fs::path& folder) {
  return real_.folderEntries(folder);
}

Result<TemporaryFile> FaultyFileSystem::createTemporaryFile(const fs::path& folder,
                                                            std::string_view prefix) {
  // The file has no name yet, so the folder is recorded as the path.
  if (Result<void> injected = maybeFail(Step::CreateTemporary, folder); !injected.ok()) {
    return injected.error();
  }
  return real_.createTemporaryFile(folder, prefix);
}

Result<void> FaultyFileSystem::writeAll(int descriptor, std::string_view bytes) {
  // Steps on a descriptor know no path and record an empty one. With 9 bytes to write, a failure
  // here still puts the first 4 in the file.
  if (Result<void> injected = maybeFail(Step::Write, ""); !injected.ok()) {
    // Like a disk that fills up halfway: part of the bytes reach the file.
    (void)real_.writeAll(descriptor, bytes.substr(0, bytes.size() / 2));
    return injected;
  }
  return real_.writeAll(descriptor, bytes);
}

Result<void> FaultyFileSystem::sync(int descriptor) {
  if (Result<void> injected = maybeFail(Step::Sync, ""); !injected.ok()) {
    return injected;
  }
  return real_.sync(descriptor);
}

Result<void> FaultyFileSystem::close(int descriptor) {
  // The descriptor is really closed even when failure is reported, so it does not stay open in the
  // test process.
  if (Result<void> injected = maybeFail(Step::Close, ""); !injected.ok()) {
    (void)real_.close(descriptor);
    return injected;
  }
  return real_.close(descriptor);
}

Result<void> FaultyFileSystem::rename(const fs::path& from, const fs::path& to) {
  // The source is what lastPath reports for a rename, not the target.
  if (Result<void> injected = maybeFail(Step::Rename, from); !injected.ok()) {
    return injected;
  }
  return real_.rename(from, to);
}

Result<void> FaultyFileSystem::renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (Result<void> injected = maybeFail(Step::RenameWithoutReplacing, from); !injected.ok()) {
    return injected;
  }
  return real_.renameWithoutReplacing(from, to);
}

Result<void> FaultyFileSystem::syncFile(const fs::path& path) {
  if (Result<void> injected = maybeFail(Step::SyncFile, path); !injected.ok()) {
    return injected;
  }
  return real_.syncFile(path);
}

Result<void> FaultyFileSystem::remove(const fs::path& path) {
  if (Result<void> injected = maybeFail(Step::Remove, path); !injected.ok()) {
    return injected;
  }
  return real_.remove(path);
}

Result<void> FaultyFileSystem::syncFolder(const fs::path& folder) {
  if (Result<void> injected = maybeFail(Step::SyncFolder, folder); !injected.ok()) {
    return injected;
  }
  return real_.syncFolder(folder);
}

}  // namespace wrenlight::testing
