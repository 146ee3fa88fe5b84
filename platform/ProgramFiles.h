#pragma once

#include <filesystem>

namespace wrenlight::platform {

// Where the running program finds the files it ships (its icons, its web module). A program
// run from the build tree it was built in uses that build's files. Any other is an installed
// copy and uses the files installed with it, found from its own folder: an installed tree keeps
// its folders where they are relative to one another under whatever prefix it was put in (a
// package's /usr, a user's ~/.local, a temporary folder), so it never reaches back into a
// build or source tree, nor into another installation's files.
class ProgramFiles {
 public:
  // `program` is the running program's absolute path, empty when it is not known;
  // `buildFolder` the top folder of the build tree the program was built in.
  ProgramFiles(std::filesystem::path program, std::filesystem::path buildFolder);

  // For this process, from what the kernel says it runs.
  static ProgramFiles forRunningProgram(const std::filesystem::path& buildFolder);

  // Whether the program runs from its build tree. A program whose place is not known counts
  // as one: the build's files are then tried first.
  bool runsFromBuildTree() const { return fromBuildTree_; }

  // The installed file at `fromProgramFolder`, a path relative to the folder the program is
  // installed in (such as "../lib/wrenlight/wrenlight-web.so").
  std::filesystem::path installed(const std::filesystem::path& fromProgramFolder) const;

 private:
  std::filesystem::path program_;
  bool fromBuildTree_;
};

}  // namespace wrenlight::platform
