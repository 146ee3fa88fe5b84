#include "platform/ProgramFiles.h"

#include <system_error>
#include <utility>

namespace wrenlight::platform {

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) {
    return false;
  }
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

ProgramFiles::ProgramFiles(fs::path program, fs::path buildFolder)
    : program_(std::move(program)),
      fromBuildTree_(!program_.is_absolute() || isInside(program_, buildFolder)) {}

ProgramFiles ProgramFiles::forRunningProgram(const fs::path& buildFolder) {
  // The kernel's answer has every link resolved; the build folder is resolved the same way so
  // that a build reached through a link is still recognised.
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    program.clear();
  }
  fs::path build = fs::weakly_canonical(buildFolder, error);
  if (error) {
    build = buildFolder;
  }
  return ProgramFiles(std::move(program), std::move(build));
}

fs::path ProgramFiles::installed(const fs::path& fromProgramFolder) const {
  return (program_.parent_path() / fromProgramFolder).lexically_normal();
}

}  // namespace wrenlight::platform
