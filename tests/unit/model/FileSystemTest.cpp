#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "model/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace wrenlight {
namespace {

using testing::TemporaryFolder;
namespace fs = std::filesystem;

TEST(PosixFileSystem, ReadTellsAMissingFileFromAFailedRead) {
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  EXPECT_EQ(fileSystem.readFile(temp / "absent").outcome, FileRead::Outcome::Missing);
  // A folder opens but cannot be read as a file.
  FileRead folder = fileSystem.readFile(temp.path());
  EXPECT_EQ(folder.outcome, FileRead::Outcome::Failed);
  EXPECT_THAT(folder.error.description, ::testing::HasSubstr("Is a directory"));
}

TEST(PosixFileSystem, ReplaceWritesTheWholeFileAndLeavesNoTemporary) {
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  const fs::path target = temp / "bookmarks.json";
  testing::writeText(target, "old");
  std::string big(3 * 1024 * 1024 + 17, 'x');

  EXPECT_FALSE(replaceFileAtomically(fileSystem, target, big));
  EXPECT_EQ(testing::readText(target), big);
  EXPECT_THAT(TemporaryFolder::entries(temp.path()), ::testing::ElementsAre("bookmarks.json"));
}

struct RenameCase {
  const char* name;
  bool targetExists;
  bool replacing;
  int expectedError;  // 0: renamed
};

class PosixRenameTest : public ::testing::TestWithParam<RenameCase> {};

TEST_P(PosixRenameTest, ReplacesOnlyWhenAskedTo) {
  const RenameCase& c = GetParam();
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  const fs::path from = temp / ".report.pdf.partial";
  const fs::path to = temp / "report.pdf";
  testing::writeText(from, "new");
  if (c.targetExists) {
    testing::writeText(to, "theirs");
  }

  const FileStatus status =
      c.replacing ? fileSystem.rename(from, to) : fileSystem.renameWithoutReplacing(from, to);

  if (c.expectedError == 0) {
    EXPECT_FALSE(status) << status->description;
    EXPECT_EQ(testing::readText(to), "new");
    EXPECT_THAT(TemporaryFolder::entries(temp.path()), ::testing::ElementsAre("report.pdf"));
  } else {
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, c.expectedError);
    // Nothing moved: both files are as they were.
    EXPECT_EQ(testing::readText(to), "theirs");
    EXPECT_EQ(testing::readText(from), "new");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PosixRenameTest,
                         ::testing::Values(RenameCase{"ReplacingOverAFile", true, true, 0},
                                           RenameCase{"ReplacingToAFreeName", false, true, 0},
                                           RenameCase{"NotReplacingToAFreeName", false, false, 0},
                                           RenameCase{"NotReplacingOverAFile", true, false,
                                                      EEXIST}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PosixFileSystem, SyncFileFlushesAFileByNameAndReportsAMissingOne) {
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  testing::writeText(temp / "written", "bytes");
  EXPECT_FALSE(fileSystem.syncFile(temp / "written"));
  const FileStatus missing = fileSystem.syncFile(temp / "absent");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, ENOENT);
}

// Two documents of different sizes, so a torn file would show as neither.
std::string version(int n) {
  return std::string(n % 2 ? 200000 : 70000, static_cast<char>('a' + n % 26));
}

// Kills a process that keeps replacing the file, many times at arbitrary moments: each time
// the file must hold one complete version.
TEST(PosixFileSystem, AKillAtAnyMomentLeavesOneCompleteVersion) {
  TemporaryFolder temp;
  const fs::path target = temp / "bookmarks.json";
  testing::writeText(target, version(0));

  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem fileSystem;
      for (int n = 1;; ++n) {
        replaceFileAtomically(fileSystem, target, version(n));
      }
    }
    timespec pause{0, 1000000L * (1 + round % 7)};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    const std::string content = testing::readText(target);
    ASSERT_TRUE(content.size() == 200000 || content.size() == 70000) << content.size();
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos);
  }
}

}  // namespace
}  // namespace wrenlight
