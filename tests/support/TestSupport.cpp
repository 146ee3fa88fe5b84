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

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "wrenlight-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string CountingFactory::newId() {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++issued);
  return text;
}

int FaultyFileSystem::calls(Step step) const {
  auto found = calls_.find(step);
  return found == calls_.end() ? 0 : found->second;
}

FileStatus FaultyFileSystem::maybeFail(Step step, const fs::path& path) {
  ++calls_[step];
  if (step == failingStep) {
    return fileError(failingCode, "injected", path);
  }
  return std::nullopt;
}

bool FaultyFileSystem::exists(const fs::path& path) {
  return real_.exists(path);
}

FileStatus FaultyFileSystem::createDirectories(const fs::path& path) {
  if (auto error = maybeFail(Step::CreateDirectories, path)) {
    return error;
  }
  return real_.createDirectories(path);
}

FileRead FaultyFileSystem::readFile(const fs::path& path, std::uint64_t maximumSize) {
  if (auto error = maybeFail(Step::Read, path)) {
    FileRead failed;
    failed.error = *error;
    return failed;
  }
  return real_.readFile(path, maximumSize);
}

std::vector<std::string> FaultyFileSystem::folderEntries(const fs::path& folder) {
  return real_.folderEntries(folder);
}

FileStatus FaultyFileSystem::createTemporaryFile(const fs::path& folder, std::string_view prefix,
                                                 int& descriptor, fs::path& created) {
  if (auto error = maybeFail(Step::CreateTemporary, folder)) {
    return error;
  }
  return real_.createTemporaryFile(folder, prefix, descriptor, created);
}

FileStatus FaultyFileSystem::writeAll(int descriptor, std::string_view bytes) {
  if (auto error = maybeFail(Step::Write, "")) {
    // Like a disk that fills up halfway: part of the bytes reach the file.
    real_.writeAll(descriptor, bytes.substr(0, bytes.size() / 2));
    return error;
  }
  return real_.writeAll(descriptor, bytes);
}

FileStatus FaultyFileSystem::sync(int descriptor) {
  if (auto error = maybeFail(Step::Sync, "")) {
    return error;
  }
  return real_.sync(descriptor);
}

FileStatus FaultyFileSystem::close(int descriptor) {
  if (auto error = maybeFail(Step::Close, "")) {
    real_.close(descriptor);
    return error;
  }
  return real_.close(descriptor);
}

FileStatus FaultyFileSystem::rename(const fs::path& from, const fs::path& to) {
  if (auto error = maybeFail(Step::Rename, from)) {
    return error;
  }
  return real_.rename(from, to);
}

FileStatus FaultyFileSystem::renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (auto error = maybeFail(Step::RenameWithoutReplacing, from)) {
    return error;
  }
  return real_.renameWithoutReplacing(from, to);
}

FileStatus FaultyFileSystem::syncFile(const fs::path& path) {
  if (auto error = maybeFail(Step::SyncFile, path)) {
    return error;
  }
  return real_.syncFile(path);
}

FileStatus FaultyFileSystem::remove(const fs::path& path) {
  if (auto error = maybeFail(Step::Remove, path)) {
    return error;
  }
  return real_.remove(path);
}

FileStatus FaultyFileSystem::syncFolder(const fs::path& folder) {
  if (auto error = maybeFail(Step::SyncFolder, folder)) {
    return error;
  }
  return real_.syncFolder(folder);
}

}  // namespace wrenlight::testing
