/*
 * Runs the POSIX file operations against real files, links, pipes and devices, covering bounded
 * reads, atomic replacement through symlinks, choosing the file to set aside, renaming and
 * flushing. The table-driven tests share one shape: a case function builds the starting state in a
 * fresh temporary folder, one operation runs, and the test compares the result and what is left on
 * disk with the case's expected values. A case function must therefore run before the operation
 * and before any snapshot of the tree. The last test works differently: it forks a writer, kills
 * it and inspects the file it was replacing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "model/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace wrenlight {
namespace {

using testing::TemporaryFolder;
namespace fs = std::filesystem;

// What lies behind the name, made in a fresh folder; the read may take at most 1 KiB.
struct ReadCase {
  std::string name;
  // A plain function pointer, so a case's lambda cannot capture anything: whatever it needs must
  // come from the path it is given.
  void (*make)(const fs::path& file);
  int code;                   // 0: read
  std::string inDescription;  // for failures: the reason the log will give
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, so a failure shows the case name instead of the raw bytes of the struct.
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
    // The expected text is read back from disk rather than kept in the case, so zero-filled and
    // linked files are compared in full by the same line.
    EXPECT_EQ(*read, testing::readText(file));
  } else {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, GetParam().code);
    EXPECT_THAT(read.error().description, ::testing::HasSubstr(GetParam().inDescription));
    // The error must carry the path the caller asked for. For the link cases that is the link's
    // own name, even though the reason describes what the link leads to.
    EXPECT_THAT(read.error().description, ::testing::HasSubstr(file.string()));
  }
}

// Nobody opens the other end of this pipe, so a plain blocking open for reading would wait forever
// and the test would hang rather than fail. An ASSERT here returns only from this helper; the
// calling test carries on with the failure recorded.
void makeFifo(const fs::path& file) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

// Growing an empty file with truncate fills it with zero bytes, which gives an exact size without
// writing content. Sizes 1024 and 1025 test both sides of the limit: the first must still be read,
// the second must give EFBIG.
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
  // The order in which a folder lists its entries is unspecified, so only the set of names is
  // compared. The folder "b" counts as an entry just like the file "a".
  EXPECT_THAT(fileSystem.folderEntries(temp.path()), ::testing::UnorderedElementsAre("a", "b"));
  EXPECT_THAT(fileSystem.folderEntries(temp / "absent"), ::testing::IsEmpty());
}

TEST(PosixFileSystem, ReplaceWritesTheWholeFileAndLeavesNoTemporary) {
  TemporaryFolder temp;
  PosixFileSystem fileSystem;
  const fs::path target = temp / "bookmarks.json";
  testing::writeText(target, "old");
  // That is 3145745 bytes. The odd 17 keeps the length off any round block size, so a lost tail
  // would show up in the comparison.
  std::string big(3 * 1024 * 1024 + 17, 'x');

  EXPECT_TRUE(replaceFileAtomically(fileSystem, target, big).ok());
  EXPECT_EQ(testing::readText(target), big);
  EXPECT_THAT(TemporaryFolder::entries(temp.path()), ::testing::ElementsAre("bookmarks.json"));
}

// The program writes to root/data/bookmarks.json; what the user made of that name, in a
// fresh root holding the empty folders data/ and sync/ (a folder a sync tool shares).
struct LinkCase {
  std::string name;
  void (*make)(const fs::path& root);
  // Also used as a key into the tree map, so it must be spelled exactly as a path relative to
  // root. It is not read when code is nonzero.
  std::string lands;  // where the bytes must land, under root
  int code;           // the write's errno; 0 when it succeeds
};

void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

// Everything under `root` without following a link: each link with the text it holds, each
// other entry with its content ("" for a folder).
std::map<fs::path, std::string> treeUnder(const fs::path& root) {
  std::map<fs::path, std::string> tree;
  // By default this iterator does not descend into links to folders, so a link cannot pull foreign
  // entries into the map or make the walk loop.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = entry.path().lexically_relative(root);
    // Links must be tested first: is_regular_file() follows a link, so a link to a file would
    // otherwise be recorded as that file's content, and replacing the link by a plain file could
    // go unnoticed.
    if (entry.is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else {
      tree[relative] = entry.is_regular_file() ? testing::readText(entry.path()) : "";
    }
  }
  return tree;
}

class ReplaceThroughLinksTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceThroughLinksTest, ReplacesTheFileAtTheEndOfTheLinksAndKeepsEveryLink) {
  const LinkCase& c = GetParam();
  TemporaryFolder temp;
  const fs::path& root = temp.path();
  fs::create_directories(root / "data");
  fs::create_directories(root / "sync");
  c.make(root);
  const fs::path name = root / "data" / "bookmarks.json";
  // Taken after the case is built and before the write. On success one entry is changed below; on
  // failure the snapshot must match as it stands.
  std::map<fs::path, std::string> expected = treeUnder(root);
  testing::FaultyFileSystem fileSystem;  // the real one, watched

  const Result<void> replaced = replaceFileAtomically(fileSystem, name, "new");

  if (c.code == 0) {
    ASSERT_TRUE(testing::succeeded(replaced));
    const fs::path lands = root / c.lands;
    EXPECT_EQ(testing::readText(name), "new");
    // Overwrites the "old" entry, or adds one where no file existed. For relative_link, only
    // sync/mine.json becomes "new", while data/bookmarks.json must still read "->
    // ../sync/mine.json".
    expected[c.lands] = "new";
    // The temporary file was made beside the file it replaced, so that the rename could not
    // cross file systems, and that folder was flushed.
    EXPECT_EQ(fs::canonical(fileSystem.lastPath(testing::FaultyFileSystem::Step::CreateTemporary)),
              fs::canonical(lands.parent_path()));
    EXPECT_EQ(fs::canonical(fileSystem.lastPath(testing::FaultyFileSystem::Step::SyncFolder)),
              fs::canonical(lands.parent_path()));
  } else {
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().code, c.code);
    // The message names the path the caller passed in, not a step inside the chain.
    EXPECT_EQ(replaced.error().description,
              "write " + name.string() + ": " + std::generic_category().message(c.code));
  }
  // Every link leads where it did, no temporary file is left, and nothing else changed.
  EXPECT_EQ(treeUnder(root), expected);
}

// The target is stored as given, without being checked, so it may be missing. A relative target is
// resolved from the folder that holds the link, not from the working directory. Inside this
// namespace the name hides the link() of unistd.h.
void link(const fs::path& to, const fs::path& at) {
  fs::create_symlink(to, at);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplaceThroughLinksTest,
    ::testing::Values(LinkCase{"plain_file",
                               [](const fs::path& root) {
                                 testing::writeText(root / "data/bookmarks.json", "old");
                               },
                               "data/bookmarks.json", 0},
                      LinkCase{"no_file_yet", [](const fs::path&) {}, "data/bookmarks.json", 0},
                      LinkCase{"link_into_another_folder",
                               [](const fs::path& root) {
                                 testing::writeText(root / "sync/bookmarks.json", "old");
                                 link(root / "sync/bookmarks.json", root / "data/bookmarks.json");
                               },
                               "sync/bookmarks.json", 0},
                      LinkCase{"relative_link",
                               [](const fs::path& root) {
                                 testing::writeText(root / "sync/mine.json", "old");
                                 link("../sync/mine.json", root / "data/bookmarks.json");
                               },
                               "sync/mine.json", 0},
                      LinkCase{"chain_of_two_relative_links_each_from_its_own_folder",
                               [](const fs::path& root) {
                                 fs::create_directories(root / "sync/deeper");
                                 testing::writeText(root / "sync/deeper/real.json", "old");
                                 // From data/, "../sync/link.json" leads to sync/link.json; from
                                 // sync/, "deeper/real.json" leads to sync/deeper/real.json.
                                 // Resolving the second link from data/ instead would give
                                 // data/deeper/real.json, which does not exist.
                                 link("deeper/real.json", root / "sync/link.json");
                                 link("../sync/link.json", root / "data/bookmarks.json");
                               },
                               "sync/deeper/real.json", 0},
                      LinkCase{"link_that_leads_nowhere_yet",
                               [](const fs::path& root) {
                                 // The target's folder exists but the file does not, so the write
                                 // must create sync/new.json and leave the link in place instead
                                 // of replacing it.
                                 link(root / "sync/new.json", root / "data/bookmarks.json");
                               },
                               "sync/new.json", 0},
                      LinkCase{"links_in_a_circle",
                               [](const fs::path& root) {
                                 // Each link leads to the other, so there is no file at the end.
                                 // The write must stop with ELOOP and leave both links untouched.
                                 link("../sync/other.json", root / "data/bookmarks.json");
                                 link("../data/bookmarks.json", root / "sync/other.json");
                               },
                               "", ELOOP}),
    [](const auto& param) { return param.param.name; });

// What is at root/data/bookmarks.json, and what setting it aside must move.
struct SetAsideCase {
  std::string name;
  void (*make)(const fs::path& root);
  std::string moved;  // under root; empty: nothing
};

void PrintTo(const SetAsideCase& c, std::ostream* out) {
  *out << c.name;
}

class FileToSetAsideTest : public ::testing::TestWithParam<SetAsideCase> {};

TEST_P(FileToSetAsideTest, IsTheLinkedFileOnlyWhenItIsARegularFileAndNothingForACircle) {
  TemporaryFolder temp;
  fs::create_directories(temp / "data");
  fs::create_directories(temp / "sync");
  GetParam().make(temp.path());
  PosixFileSystem fileSystem;
  // The name in its folder's real place: the chain's own path goes through the links' folders.
  const auto place = [](const fs::path& file) {
    // Only the parent is resolved. Resolving the last name too would turn a link and its target
    // into the same path, and the test could no longer tell which of them was returned.
    return fs::canonical(file.parent_path()) / file.filename();
  };
  const std::optional<fs::path> moved = fileToSetAside(fileSystem, temp / "data/bookmarks.json");
  if (GetParam().moved.empty()) {
    EXPECT_EQ(moved, std::nullopt);
  } else {
    ASSERT_NE(moved, std::nullopt);
    EXPECT_EQ(place(*moved), place(temp / GetParam().moved));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileToSetAsideTest,
    ::testing::Values(SetAsideCase{"plain_file",
                                   [](const fs::path& root) {
                                     testing::writeText(root / "data/bookmarks.json", "damaged");
                                   },
                                   "data/bookmarks.json"},
                      SetAsideCase{"chain_of_links_to_a_file",
                                   [](const fs::path& root) {
                                     testing::writeText(root / "sync/real.json", "damaged");
                                     link("real.json", root / "sync/link.json");
                                     link("../sync/link.json", root / "data/bookmarks.json");
                                   },
                                   "sync/real.json"},
                      SetAsideCase{"link_to_a_folder",
                                   [](const fs::path& root) {
                                     // The chain ends in something other than a regular file, so
                                     // the link itself is what must be moved; the shared folder
                                     // behind it stays where it is.
                                     link(root / "sync", root / "data/bookmarks.json");
                                   },
                                   "data/bookmarks.json"},
                      SetAsideCase{"link_to_a_device",
                                   [](const fs::path& root) {
                                     link("/dev/zero", root / "data/bookmarks.json");
                                   },
                                   "data/bookmarks.json"},
                      SetAsideCase{"links_in_a_circle",
                                   [](const fs::path& root) {
                                     // The shortest circle: a link that names itself. There is no
                                     // file to move, so the result must be empty.
                                     link("bookmarks.json", root / "data/bookmarks.json");
                                   },
                                   ""}),
    [](const auto& param) { return param.param.name; });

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
    // This branch reads the target back, so a case that expects an error must also have
    // targetExists set.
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
  // Odd n gives 200000 characters, even n 70000, all of one letter: version(0) is 70000 times 'a',
  // version(1) 200000 times 'b'. As 26 is even, a letter keeps its size when the alphabet wraps:
  // version(27) equals version(1).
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
    // The child stays in this endless loop until it is killed, so it cannot run on into the
    // parent's checks.
    if (child == 0) {
      PosixFileSystem fileSystem;
      for (int n = 1;; ++n) {
        (void)replaceFileAtomically(fileSystem, target, version(n));
      }
    }
    // Waits from 1 to 7 milliseconds: round 0 gives 1, round 6 gives 7, and round 7 starts again
    // at 1. The varying delay lets the kill fall at different points of a replacement.
    timespec pause{0, 1000000L * (1 + round % 7)};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child to end matters before reading: after this no writer is left that could
    // swap the file during the check. It also reaps the process, so the rounds do not pile up
    // zombies.
    waitpid(child, &status, 0);

    const std::string content = testing::readText(target);
    ASSERT_TRUE(content.size() == 200000 || content.size() == 70000) << content.size();
    // Finding no character that differs from the first proves the content comes from a single
    // version; the size check alone would miss a mix of two letters.
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos);
  }
}

}  // namespace
}  // namespace wrenlight
