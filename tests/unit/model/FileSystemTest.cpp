#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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

// What lies behind the name, made in a fresh folder; the read may take at most 1 KiB.
struct ReadCase {
  std::string name;
  void (*make)(const fs::path& file);
  int code;                   // 0: read
  std::string inDescription;  // for failures: the reason the log will give
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class PosixReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PosixReadTest, ReadsOnlyARegularFileWithinTheLimitAndNeverBlocks) {
  TemporaryFolder temp;
  const fs::path file = temp / "bookmarks.json";
  GetParam().make(file);
  PosixFileSystem fileSystem;

  const Result<std::string> read = fileSystem.readFile(file, 1024);

  if (GetParam().code == 0) {
    ASSERT_TRUE(read.ok()) << read.error().description;
    EXPECT_EQ(*read, testing::readText(file));
  } else {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, GetParam().code);
    EXPECT_THAT(read.error().description, ::testing::HasSubstr(GetParam().inDescription));
    EXPECT_THAT(read.error().description, ::testing::HasSubstr(file.string()));
  }
}

void makeFifo(const fs::path& file) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

void makeSized(const fs::path& file, off_t size) {
  testing::writeText(file, "");
  ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FileKinds, PosixReadTest,
    ::testing::Values(
        ReadCase{"absent", [](const fs::path&) {}, ENOENT, "No such file"},
        ReadCase{"regular", [](const fs::path& f) { testing::writeText(f, "{}"); }, 0, ""},
        ReadCase{"exactly_at_the_limit", [](const fs::path& f) { makeSized(f, 1024); }, 0, ""},
        ReadCase{"one_byte_over_the_limit", [](const fs::path& f) { makeSized(f, 1025); }, EFBIG,
                 "is larger than 1024 bytes"},
        ReadCase{"folder", [](const fs::path& f) { fs::create_directory(f); }, EINVAL,
                 "is a folder, not a regular file"},
        ReadCase{"named_pipe_without_writer", makeFifo, EINVAL, "is a named pipe"},
        ReadCase{"symlink_to_a_named_pipe",
                 [](const fs::path& f) {
                   makeFifo(f.parent_path() / "pipe");
                   fs::create_symlink(f.parent_path() / "pipe", f);
                 },
                 EINVAL, "is a named pipe"},
        ReadCase{"symlink_to_dev_zero",
                 [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, EINVAL,
                 "is a character device"},
        ReadCase{"symlink_to_a_regular_file",
                 [](const fs::path& f) {
                   testing::writeText(f.parent_path() / "real", "[]");
                   fs::create_symlink(f.parent_path() / "real", f);
                 },
                 0, ""},
        ReadCase{"unreadable",
                 [](const fs::path& f) {
                   testing::writeText(f, "{}");
                   fs::permissions(f, fs::perms::none);
                 },
                 // root reads it anyway
                 ::geteuid() == 0 ? 0 : EACCES, "Permission denied"}),
    [](const auto& param) { return param.param.name; });

TEST(PosixFileSystem, FolderEntriesListsNamesAndNothingForAMissingFolder) {
  TemporaryFolder temp;
  testing::writeText(temp / "a", "");
  fs::create_directory(temp / "b");
  PosixFileSystem fileSystem;
  EXPECT_THAT(fileSystem.folderEntries(temp.path()), ::testing::UnorderedElementsAre("a", "b"));
  EXPECT_THAT(fileSystem.folderEntries(temp / "absent"), ::testing::IsEmpty());
}

TEST(PosixFileSystem, ReplaceWritesTheWholeFileAndLeavesNoTemporary) {
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  const fs::path target = temp / "bookmarks.json";
  testing::writeText(target, "old");
  std::string big(3 * 1024 * 1024 + 17, 'x');

  EXPECT_TRUE(replaceFileAtomically(fileSystem, target, big).ok());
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

  const Result<void> status =
      c.replacing ? fileSystem.rename(from, to) : fileSystem.renameWithoutReplacing(from, to);

  if (c.expectedError == 0) {
    ASSERT_TRUE(status.ok()) << status.error().description;
    EXPECT_EQ(testing::readText(to), "new");
    EXPECT_THAT(TemporaryFolder::entries(temp.path()), ::testing::ElementsAre("report.pdf"));
  } else {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, c.expectedError);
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
  EXPECT_TRUE(fileSystem.syncFile(temp / "written").ok());
  const Result<void> missing = fileSystem.syncFile(temp / "absent");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ENOENT);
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
        (void)replaceFileAtomically(fileSystem, target, version(n));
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
