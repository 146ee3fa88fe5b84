/*
 * Runs a BookmarkStore against a real temporary folder and compares four things after each
 * operation: the list in memory, the file on disk, the log lines and the announced changes. A test
 * usually prepares the file first, then calls start(), whose constructor does the loading, and
 * then acts on the store. Faults are injected through the file system handed to the store, while
 * the helpers read and write the disk directly and so are not affected by them. Later groups build
 * on the same fixture for failing saves, special files, symbolic links, announcements and changes
 * made by other programs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/BookmarkCodec.h"
#include "model/BookmarkStore.h"
#include "model/DefaultBookmarks.h"
#include "model/Notifications.h"
#include "tests/support/TestSupport.h"

namespace wrenlight {
namespace {

using testing::CountingFactory;
using ::testing::ElementsAre;
using testing::FaultyFileSystem;
using ::testing::HasSubstr;
using testing::RecordingLog;
using testing::TemporaryFolder;
namespace fs = std::filesystem;

class BookmarkStoreTest : public ::testing::Test {
 public:
  // A subfolder that does not exist until givenFile(), the test itself or the store creates it, so
  // a first start without any folder can be tested too.
  fs::path folder() const { return temp_.path() / "Wrenlight"; }
  fs::path file() const { return folder() / "bookmarks.json"; }

  // Writes `bookmarks` as the file a store will find when it starts.
  void givenFile(const std::vector<Bookmark>& bookmarks) {
    fs::create_directories(folder());
    // Goes straight to the disk and not through fileSystem_, so the step counts a test reads later
    // contain only the store's own work.
    testing::writeText(file(), *encodeBookmarks({bookmarks}, JsonLayout::Compact));
  }

  // Loading happens in the constructor, so the file and any fault meant for loading must be in
  // place before this call. The reference points into manager_; a second start() in one test would
  // destroy the first store and leave that reference dangling.
  BookmarkStore& start() {
    manager_.emplace(folder(), fileSystem_, log_, factory_, notifications_);
    return *manager_;
  }

  // Decodes the file independently of the store, so comparing it with store.bookmarks() shows that
  // memory and disk agree. A file that does not decode is recorded as a test failure and yields an
  // empty list, so the test can go on without dereferencing an error.
  std::vector<Bookmark> fileContents() const {
    Result<BookmarkCollection> decoded = decodeBookmarks(testing::readText(file()));
    EXPECT_TRUE(testing::succeeded(decoded));
    return decoded.ok() ? decoded->bookmarks : std::vector<Bookmark>{};
  }

  Bookmark bookmark(const std::string& id, const std::string& url) {
    // The factory issues an id of its own, which the next line overwrites so that tests can use
    // short ids and repeat them on purpose. The title follows from the id: "X" gives "Title X".
    Bookmark b = factory_.make("Title " + id, url);
    b.id = id;
    return b;
  }

  std::vector<std::string> ids(const std::vector<Bookmark>& list) const {
    std::vector<std::string> result;
    for (const Bookmark& b : list) {
      result.push_back(b.id);
    }
    return result;
  }

  fs::path importFile(const std::string& json) {
    // Lies beside folder() and not inside it, so that listings of the store's folder do not see
    // it. Each call overwrites the same path, so only the latest document can be imported.
    fs::path path = temp_.path() / "import.json";
    testing::writeText(path, json);
    return path;
  }

  TemporaryFolder temp_;
  FaultyFileSystem fileSystem_;
  RecordingLog log_;
  CountingFactory factory_;
  NotificationCenter notifications_;
  // Declared last so that the store is destroyed before the file system, log, factory and
  // notification center it was given. It is optional because a test has to prepare the folder
  // before the constructor runs.
  std::optional<BookmarkStore> manager_;
};

// With no file present, the store fills its list from kDefaultBookmarks and writes it at once. The
// flags not taken from the table are fixed: pinned and always on top are set, the others are off.
TEST_F(BookmarkStoreTest, FirstStartWritesTheFiveDefaultsInTableOrder) {
  BookmarkStore& store = start();

  ASSERT_EQ(store.bookmarks().size(), kDefaultBookmarks.size());
  EXPECT_EQ(fileContents(), store.bookmarks());
  for (std::size_t i = 0; i < kDefaultBookmarks.size(); ++i) {
    const Bookmark& b = store.bookmarks()[i];
    EXPECT_EQ(b.title, kDefaultBookmarks[i].title);
    EXPECT_EQ(b.url, kDefaultBookmarks[i].url);
    EXPECT_TRUE(b.isPinned);
    EXPECT_EQ(b.isAddedToMenuBar, kDefaultBookmarks[i].isAddedToMenuBar);
    EXPECT_TRUE(b.isAlwaysOnTop);
    EXPECT_FALSE(b.shouldReloadOnOpen || b.prefersDetached || b.openInSystemBrowser);
    EXPECT_FALSE(b.iconURL || b.preferredWidth || b.userAgent || b.sfSymbolName);
  }
  EXPECT_EQ(store.bookmarks()[1].title, "Youtube");
  // One line for all five records shows that they are written by a single save and not one by one.
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Saved 5 bookmarks"));
  // Positions 1, 2 and 3 are the defaults flagged for the menu bar, and menuBarBookmarks() gives
  // them in list order.
  EXPECT_THAT(
      ids(store.menuBarBookmarks()),
      ElementsAre(store.bookmarks()[1].id, store.bookmarks()[2].id, store.bookmarks()[3].id));
}

// Loading neither sorts the records nor drops a repeated id. The step count is checked along with
// the modification time because a quick rewrite could leave a coarse time stamp unchanged.
TEST_F(BookmarkStoreTest, LoadsAnExistingFileUnchangedWithoutWriting) {
  givenFile({bookmark("B", "u"), bookmark("A", "u"), bookmark("B", "v")});
  const auto before = fs::last_write_time(file());

  BookmarkStore& store = start();

  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("B", "A", "B"));
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_EQ(fs::last_write_time(file()), before);
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), 0);
}

// Ids in a file need not be unique. Operations that look up one record by id act on the first
// match, here position 0, while deleteBookmark removes every match.
TEST_F(BookmarkStoreTest, DuplicateIdsTouchFirstOnToggleAndAllOnDelete) {
  givenFile({bookmark("X", "a"), bookmark("D", "b"), bookmark("X", "c")});
  BookmarkStore& store = start();

  EXPECT_TRUE(store.togglePinned("X").ok());
  EXPECT_TRUE(store.toggleAddedToMenuBar("X").ok());
  EXPECT_TRUE(store.bookmarks()[0].isPinned);
  EXPECT_TRUE(store.bookmarks()[0].isAddedToMenuBar);
  EXPECT_FALSE(store.bookmarks()[2].isPinned);
  EXPECT_EQ(store.bookmarkWithId("X"), &store.bookmarks()[0]);

  // The copy comes from position 2, but its id X leads updateBookmark to position 0. That record
  // therefore takes over url "c" as well as the new title, and position 2 keeps "Title X".
  Bookmark changed = store.bookmarks()[2];
  changed.title = "changed";
  EXPECT_TRUE(store.updateBookmark(changed).ok());
  EXPECT_EQ(store.bookmarks()[0].title, "changed");
  EXPECT_EQ(store.bookmarks()[0].url, "c");  // the whole record is replaced
  EXPECT_EQ(store.bookmarks()[2].title, "Title X");

  EXPECT_TRUE(store.deleteBookmark("X").ok());
  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("D"));
  EXPECT_EQ(fileContents(), store.bookmarks());
}

// Addressing by position is the way to reach the second record of a shared id, which
// updateBookmark cannot do.
TEST_F(BookmarkStoreTest, ReplacingByPositionChangesThatRecordEvenWhenItsIdIsShared) {
  givenFile({bookmark("X", "a"), bookmark("D", "b"), bookmark("X", "c")});
  BookmarkStore& store = start();
  const Bookmark first = store.bookmarks()[0];

  Bookmark changed = store.bookmarks()[2];
  changed.isPinned = true;
  EXPECT_TRUE(store.replaceBookmark(2, changed).ok());

  EXPECT_EQ(store.bookmarks()[0], first);
  EXPECT_EQ(store.bookmarks()[2], changed);
  EXPECT_EQ(fileContents(), store.bookmarks());

  // Three records occupy positions 0 to 2, so 3 is just past the end. Such a call succeeds,
  // changes nothing and starts no save, which the unchanged count of temporary files shows.
  const int writes = fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary);
  EXPECT_TRUE(store.replaceBookmark(3, changed).ok());
  EXPECT_EQ(store.bookmarks().size(), 3u);
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), writes);
}

// Position 2 holds the second X. Deleting by id would have taken the one at position 0 as well.
TEST_F(BookmarkStoreTest, RemovingByPositionTakesOnlyThatRecordEvenWhenItsIdIsShared) {
  givenFile({bookmark("X", "a"), bookmark("D", "b"), bookmark("X", "c")});
  BookmarkStore& store = start();

  EXPECT_TRUE(store.removeBookmark(2).ok());
  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("X", "D"));
  EXPECT_EQ(store.bookmarks()[0].url, "a");
  EXPECT_EQ(fileContents(), store.bookmarks());

  // The same number is now out of range because the list shrank to two records, so repeating the
  // call is a harmless success and does not write.
  const int writes = fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary);
  EXPECT_TRUE(store.removeBookmark(2).ok());
  EXPECT_EQ(store.bookmarks().size(), 2u);
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), writes);
}

// positionOf takes the position where a caller last saw a record as a hint. The hint counts only
// if the record there still has the id; position 1 holds D, so X with hint 1 falls back to the
// first X at 0. An unknown id gives no position at all.
TEST_F(BookmarkStoreTest, APositionIsFoundWhereTheCallerSawTheRecordElseAtTheFirstWithItsId) {
  givenFile({bookmark("X", "a"), bookmark("D", "b"), bookmark("X", "c")});
  BookmarkStore& store = start();
  const std::vector<std::tuple<std::string, std::size_t, std::optional<std::size_t>>> cases{
      {"X", 2, 2},  // where it was seen
      {"X", 1, 0},  // moved: the first with the id
      {"X", 7, 0},  // beyond the end
      {"D", 1, 1}, {"missing", 0, std::nullopt},
  };
  for (const auto& [id, expected, found] : cases) {
    EXPECT_EQ(store.positionOf(id, expected), found) << id << " at " << expected;
  }
}

TEST_F(BookmarkStoreTest, AddingTheSameRecordTwiceKeepsBoth) {
  // An empty but valid document counts as a list of zero records, so the defaults are not brought
  // in and the saved counts below start from 1.
  givenFile({});
  BookmarkStore& store = start();
  Bookmark b = bookmark("S", "u");
  EXPECT_TRUE(store.addBookmark(b).ok());
  EXPECT_TRUE(store.addBookmark(b).ok());
  EXPECT_THAT(ids(fileContents()), ElementsAre("S", "S"));
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Saved 1 bookmarks",
                                      "DEBUG: BookmarkManager - Saved 2 bookmarks"));
}

// Updates and toggles that find no record report success without touching the disk. deleteBookmark
// differs: it saves even when it removed nothing, so the file is rewritten with the same single
// record.
TEST_F(BookmarkStoreTest, UnknownIdsChangeNothingAndWriteNothingExceptDelete) {
  givenFile({bookmark("A", "u")});
  BookmarkStore& store = start();

  EXPECT_TRUE(store.updateBookmark(bookmark("missing", "v")).ok());
  EXPECT_TRUE(store.togglePinned("missing").ok());
  EXPECT_TRUE(store.toggleAddedToMenuBar("missing").ok());
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), 0);
  EXPECT_TRUE(log_.lines.empty());

  EXPECT_TRUE(store.deleteBookmark("missing").ok());
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), 1);
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Saved 1 bookmarks"));
  EXPECT_THAT(ids(fileContents()), ElementsAre("A"));
}

TEST_F(BookmarkStoreTest, CreateDefaultsDiscardsEverythingAndIssuesNewIds) {
  givenFile({bookmark("A", "u")});
  BookmarkStore& store = start();
  std::vector<Bookmark> first = store.bookmarks();
  // Called twice so that the second set can be compared with the first: the ids must differ at
  // each position although titles and urls come from the same table.
  EXPECT_TRUE(store.createDefaultBookmarks().ok());
  std::vector<Bookmark> defaults = store.bookmarks();
  EXPECT_TRUE(store.createDefaultBookmarks().ok());

  ASSERT_EQ(store.bookmarks().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NE(store.bookmarks()[i].id, defaults[i].id);
    EXPECT_NE(store.bookmarks()[i].id, "A");
  }
  EXPECT_EQ(fileContents(), store.bookmarks());
}

// Each imported record is judged against the list as the earlier ones left it. A known id replaces
// the first record with that id, a new id with a known url is skipped, and anything else is
// appended.
TEST_F(BookmarkStoreTest, ImportMergesInDocumentOrder) {
  givenFile({bookmark("A", "https://a/"), bookmark("B", "https://b/"), bookmark("A", "dup")});
  BookmarkStore& store = start();

  Bookmark replacement = bookmark("A", "https://changed/");
  replacement.title = "Replaced";
  replacement.isPinned = true;
  replacement.createdAt = 42;
  Bookmark sameUrl = bookmark("N1", "https://b/");                // new id, known url: skipped
  Bookmark fresh = bookmark("N2", "https://n2/");                 // appended
  Bookmark freshAgain = bookmark("N2", "https://n2-second/");     // replaces the one just appended
  Bookmark urlFreedByReplace = bookmark("N3", "https://a/");      // A's old url is gone now
  Bookmark urlOfAppended = bookmark("N4", "https://n2-second/");  // skipped
  const Result<void> imported = store.importBookmarks(importFile(*encodeBookmarks(
      {{replacement, sameUrl, fresh, freshAgain, urlFreedByReplace, urlOfAppended}},
      JsonLayout::Pretty)));

  ASSERT_TRUE(testing::succeeded(imported));
  // Three records at the start plus two appended make five. N1 and N4 were skipped for their urls,
  // and N2 appears once because its second version replaced the first in place.
  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("A", "B", "A", "N2", "N3"));
  EXPECT_EQ(store.bookmarks()[0], replacement);
  // The second A is left alone, since an import replaces only the first record with a matching id.
  EXPECT_EQ(store.bookmarks()[2].url, "dup");
  EXPECT_EQ(store.bookmarks()[3], freshAgain);
  EXPECT_EQ(fileContents(), store.bookmarks());
  EXPECT_EQ(log_.lines.back(), "DEBUG: BookmarkManager - Saved 5 bookmarks");
}

// The list stays as it was, yet the import runs through to a save, so callers can expect a log
// line after an import that succeeded.
TEST_F(BookmarkStoreTest, ImportOfAnEmptyDocumentStillSaves) {
  givenFile({bookmark("A", "u")});
  BookmarkStore& store = start();
  EXPECT_TRUE(testing::succeeded(store.importBookmarks(importFile(R"({"bookmarks":[]})"))));
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Saved 1 bookmarks"));
}

// Four ways for an import to fail before it reaches the list: no file, a record without its
// required keys, a truncated document and a read error. The list, the disk and the log must all
// stay untouched.
TEST_F(BookmarkStoreTest, FailedImportsChangeNothing) {
  givenFile({bookmark("A", "u")});
  BookmarkStore& store = start();
  const std::string valid = *encodeBookmarks({{bookmark("N", "n")}}, JsonLayout::Compact);
  const std::string missingKey = R"({"bookmarks":[{"id":"N","title":"t","url":"n"}]})";

  EXPECT_FALSE(store.importBookmarks(temp_.path() / "absent.json").ok());
  EXPECT_FALSE(store.importBookmarks(importFile(missingKey)).ok());
  EXPECT_FALSE(store.importBookmarks(importFile(valid.substr(0, valid.size() - 3))).ok());
  // Set last because the fault would otherwise also hit the loading in start() and make the
  // earlier imports fail for a different reason than the one under test.
  fileSystem_.failAt(FaultyFileSystem::Step::Read, EACCES);
  const Result<void> unreadable = store.importBookmarks(importFile(valid));

  ASSERT_FALSE(unreadable.ok());
  EXPECT_THAT(unreadable.error().description, HasSubstr("Permission denied"));
  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("A"));
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), 0);
  EXPECT_TRUE(log_.lines.empty());
}

// An import can fail after the merge, when only the save goes wrong. The error code kNotSaved
// marks this case: the records are in memory, unlike after an import whose document could not be
// read.
TEST_F(BookmarkStoreTest, AnImportThatCannotBeSavedIsKeptAndSaysItWasNotSaved) {
  givenFile({});
  BookmarkStore& store = start();
  fileSystem_.failAt(FaultyFileSystem::Step::Write, ENOSPC);
  const Result<void> imported = store.importBookmarks(
      importFile(*encodeBookmarks({{bookmark("N", "n")}}, JsonLayout::Compact)));
  ASSERT_FALSE(imported.ok());
  EXPECT_EQ(imported.error().code, BookmarkStore::kNotSaved);
  EXPECT_THAT(imported.error().description, HasSubstr("No space left on device"));
  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("N"));
  EXPECT_THAT(log_.lines.back(), HasSubstr("Save error"));
}

// --- saving under failure ---

struct SaveFailure {
  const char* name;
  // The step of the store's file work that fails, as named by the faulty file system.
  FaultyFileSystem::Step step;
  // An errno value; the store's error text has to carry the system's description of it.
  int code;
  // A part of that description, matched as a substring of the log line.
  const char* described;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SaveFailure& c, std::ostream* out) {
  *out << c.name;
}

// Adds a parameter to the existing fixture, so that each failure runs with the same helpers and a
// fresh folder.
class SaveFailureTest : public BookmarkStoreTest,
                        public ::testing::WithParamInterface<SaveFailure> {};

// A save writes a temporary file and renames it over the old one, so a fault at any of the listed
// steps must leave the previous bytes in place. The change itself is not rolled back in memory.
TEST_P(SaveFailureTest, LogsKeepsTheChangeInMemoryAndLeavesTheOldFile) {
  givenFile({bookmark("A", "u")});
  const std::string before = testing::readText(file());
  BookmarkStore& store = start();

  // Injected after start(), so loading runs undisturbed and the one log line expected below
  // belongs to addBookmark.
  fileSystem_.failAt(GetParam().step, GetParam().code);
  EXPECT_FALSE(store.addBookmark(bookmark("B", "v")).ok());

  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("A", "B"));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_THAT(log_.lines[0], ::testing::StartsWith("DEBUG: BookmarkManager - Save error: "));
  EXPECT_THAT(log_.lines[0], HasSubstr(GetParam().described));
  EXPECT_EQ(testing::readText(file()), before);
  // Only bookmarks.json may remain: the temporary file has to be removed on the failure path too.
  EXPECT_THAT(TemporaryFolder::entries(folder()), ElementsAre("bookmarks.json"));

  // The next save writes the change that was kept.
  fileSystem_.failAt(FaultyFileSystem::Step::None, 0);
  // Toggling B works because B never left the list. Each save writes the whole list, so this one
  // also brings the earlier addition to disk.
  EXPECT_TRUE(store.togglePinned("B").ok());
  EXPECT_THAT(ids(fileContents()), ElementsAre("A", "B"));
}

// The cases go through creating, writing, syncing, closing and renaming the temporary file. For
// EDQUOT just "quota" is matched, because C libraries word that message differently. The names use
// underscores since a test name accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailureTest,
    ::testing::Values(
        SaveFailure{"disk_full", FaultyFileSystem::Step::Write, ENOSPC, "No space left on device"},
        SaveFailure{"read_only_folder", FaultyFileSystem::Step::CreateTemporary, EROFS,
                    "Read-only file system"},
        SaveFailure{"no_permission", FaultyFileSystem::Step::CreateTemporary, EACCES,
                    "Permission denied"},
        SaveFailure{"sync", FaultyFileSystem::Step::Sync, EIO, "Input/output error"},
        SaveFailure{"close", FaultyFileSystem::Step::Close, EDQUOT, "quota"},
        SaveFailure{"rename", FaultyFileSystem::Step::Rename, EXDEV, "Invalid cross-device link"}),
    [](const auto& param) { return std::string(param.param.name); });

// The failure to create the folder is not logged by itself. The write that follows finds no folder
// and fails with "No such file or directory", so the log shows that text and not the injected
// "Permission denied".
TEST_F(BookmarkStoreTest, MissingFolderThatCannotBeCreatedIsReportedByTheWrite) {
  fileSystem_.failAt(FaultyFileSystem::Step::CreateDirectories, EACCES);
  BookmarkStore& store = start();

  EXPECT_EQ(store.bookmarks().size(), 5u);
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_THAT(log_.lines[0], HasSubstr("DEBUG: BookmarkManager - Save error: "));
  EXPECT_THAT(log_.lines[0], HasSubstr("No such file or directory"));
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BookmarkStoreTest, AFailedSyncOfTheFolderStillCountsAsSaved) {
  givenFile({});
  BookmarkStore& store = start();
  // The folder is synced after the rename, when the new file is already in place under its name.
  // The error therefore does not turn the save into a failure and leaves no line in the log.
  fileSystem_.failAt(FaultyFileSystem::Step::SyncFolder, EIO);
  EXPECT_TRUE(store.addBookmark(bookmark("A", "u")).ok());
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Saved 1 bookmarks"));
  EXPECT_THAT(ids(fileContents()), ElementsAre("A"));
}

// --- a file that exists but is of no use ---

TEST_F(BookmarkStoreTest, UndecodableFileIsSetAsideBeforeAnythingReplacesIt) {
  // Created by hand because this test writes raw text and does not go through givenFile().
  fs::create_directories(folder());
  // Well-formed JSON whose only record lacks required keys such as url. The decode error can
  // therefore name the record, and the log is checked for "bookmarks[0]".
  const std::string damaged = R"({"bookmarks":[{"id":"A","title":"precious"}]})";
  testing::writeText(file(), damaged);

  BookmarkStore& store = start();

  EXPECT_EQ(store.bookmarks().size(), 5u);
  EXPECT_FALSE(fs::exists(file()));  // the defaults are not written until something changes
  // The set-aside name is the file name, ".unreadable-" and a UTC time stamp. The literal matches
  // only while the store sees a fixed time under test.
  const fs::path aside = folder() / "bookmarks.json.unreadable-20250314T093000Z";
  EXPECT_EQ(testing::readText(aside), damaged);
  // One line for the decode error and one for the move, in that order. There is no "Saved" line,
  // because the defaults exist only in memory at this point.
  ASSERT_EQ(log_.lines.size(), 2u);
  EXPECT_THAT(log_.lines[0], ::testing::StartsWith("DEBUG: BookmarkManager - Decode error: "));
  EXPECT_THAT(log_.lines[0], HasSubstr("bookmarks[0]"));
  EXPECT_THAT(log_.lines[1], HasSubstr(aside.string() + " (not a valid bookmarks document: "));

  // The first change writes the complete list of defaults to the free name, and the damaged bytes
  // set aside earlier must survive that save.
  EXPECT_TRUE(store.togglePinned(store.bookmarks()[0].id).ok());
  EXPECT_EQ(fileContents(), store.bookmarks());
  EXPECT_EQ(testing::readText(aside), damaged);
}

// Reading fails before decoding begins, so there is a single log line with the read error as its
// reason. Moving the file needs no access to its contents, which is why the original bytes arrive
// intact.
TEST_F(BookmarkStoreTest, UnreadableFileIsSetAsideWithoutADecodeLine) {
  givenFile({bookmark("A", "u")});
  const std::string original = testing::readText(file());
  // Occupies the name the store would choose first. A folder blocks the name just as a file would,
  // and the store must go on to the suffix "-2" instead of replacing what is there.
  fs::create_directories(folder() / "bookmarks.json.unreadable-20250314T093000Z");
  fileSystem_.failAt(FaultyFileSystem::Step::Read, EACCES);

  BookmarkStore& store = start();

  EXPECT_EQ(store.bookmarks().size(), 5u);
  // The first choice of name is taken, so the next one is used.
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json.unreadable-20250314T093000Z-2"), original);
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_THAT(log_.lines[0], HasSubstr("Set aside unreadable bookmarks file"));
  EXPECT_THAT(log_.lines[0], HasSubstr("(injected " + file().string() + ": Permission denied)"));
}

// Whatever sits at the file's name that is not a regular file is set aside at once, without
// blocking on it or reading from it, and the log says what it was.
struct SpecialFile {
  std::string name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing. It creates
  // the special file at the given path, whose folder must already exist.
  void (*make)(const fs::path& file);
  // The exact words that follow the path in the log line, not just a part of them.
  std::string reason;
};

void PrintTo(const SpecialFile& c, std::ostream* out) {
  *out << c.name;
}

class SpecialFileTest : public BookmarkStoreTest,
                        public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialFileTest, StartsWithTheDefaultsAndSetsTheFileAside) {
  fs::create_directories(folder());
  GetParam().make(file());

  BookmarkStore& store = start();

  EXPECT_EQ(store.bookmarks().size(), 5u);
  const fs::path aside = folder() / "bookmarks.json.unreadable-20250314T093000Z";
  // symlink_status looks at the name itself. A plain exists() would follow the link of the
  // /dev/zero case and report on the device, not on whether the link was moved.
  EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
  ASSERT_EQ(log_.lines.size(), 1u);
  // The whole line is compared, so the reason has to name the kind of file. No decode error line
  // comes before it, because there was nothing to decode.
  EXPECT_EQ(log_.lines[0], "DEBUG: BookmarkManager - Set aside unreadable bookmarks file as " +
                               aside.string() + " (read " + file().string() + ": " +
                               GetParam().reason + ")");
}

// In the /dev/zero case the link itself is moved aside, in contrast to a link to a regular file,
// where the linked file is moved and the link stays.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFileTest,
    ::testing::Values(SpecialFile{"named_pipe",
                                  [](const fs::path& f) {
                                    // ASSERT_EQ is allowed here because the lambda returns void. A
                                    // failure leaves only the lambda, so the rest of the test
                                    // would still run without the pipe.
                                    ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
                                  },
                                  "is a named pipe, not a regular file"},
                      SpecialFile{"symlink_to_dev_zero",
                                  [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                                  "is a character device, not a regular file"},
                      SpecialFile{"folder", [](const fs::path& f) { fs::create_directory(f); },
                                  "is a folder, not a regular file"},
                      SpecialFile{"larger_than_256_MiB",
                                  [](const fs::path& f) {
                                    // resize_file needs an existing file. The size is then set one
                                    // byte above the limit, the smallest size that has to be
                                    // refused.
                                    testing::writeText(f, "");
                                    fs::resize_file(f,
                                                    BookmarkStore::kMaximumFileSize + 1);  // sparse
                                  },
                                  "is larger than 256 MiB"}),
    [](const auto& param) { return param.param.name; });

TEST_F(BookmarkStoreTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
  givenFile({bookmark("A", "u")});
  // The two names with a suffix after ".tmp-" are leftovers of the store and must go. The others
  // are near misses that must stay: a name without the suffix, a file set aside earlier and an
  // unrelated file.
  for (const char* name : {".bookmarks.json.tmp-a1B2c3", ".bookmarks.json.tmp-XXXXXX", "notes.txt",
                           ".bookmarks.json.tmp", "bookmarks.json.unreadable-20250101T000000Z"}) {
    testing::writeText(folder() / name, "partial");
  }

  BookmarkStore& store = start();

  EXPECT_THAT(ids(store.bookmarks()), ElementsAre("A"));
  EXPECT_THAT(TemporaryFolder::entries(folder()),
              ElementsAre(".bookmarks.json.tmp", "bookmarks.json",
                          "bookmarks.json.unreadable-20250101T000000Z", "notes.txt"));
  // Compared without regard to order, since the order in which a folder lists its entries is not
  // specified.
  EXPECT_THAT(log_.lines, ::testing::UnorderedElementsAre(
                              "DEBUG: BookmarkManager - Removed stale temporary file " +
                                  (folder() / ".bookmarks.json.tmp-a1B2c3").string(),
                              "DEBUG: BookmarkManager - Removed stale temporary file " +
                                  (folder() / ".bookmarks.json.tmp-XXXXXX").string()));
}

// --- a bookmarks file that is a symbolic link (into a folder a sync tool shares) ---

class LinkedBookmarkStoreTest : public BookmarkStoreTest {
 protected:
  // A sibling of folder(), so that the relative link "../sync/wrenlight.json" leads here from
  // bookmarks.json.
  fs::path synced() const { return temp_.path() / "sync"; }
  fs::path target() const { return synced() / "wrenlight.json"; }

  // bookmarks.json as a relative link to sync/wrenlight.json holding `text`.
  void givenLinkedFile(const std::string& text) {
    fs::create_directories(folder());
    fs::create_directories(synced());
    testing::writeText(target(), text);
    // The relative text is resolved from the folder that holds the link, not from the working
    // directory. Both folders were created above because the path runs through them.
    fs::create_symlink("../sync/wrenlight.json", file());
  }

  void expectTheLinkStays() {
    // ASSERT is needed here because read_symlink throws on anything that is not a link. The text
    // of the link is compared too, so a link recreated with an absolute path would be noticed.
    ASSERT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fs::read_symlink(file()), "../sync/wrenlight.json");
  }
};

// Renaming a temporary file over bookmarks.json would replace the link with a regular file and cut
// off the shared copy. The store has to follow the link and replace the file it leads to.
TEST_F(LinkedBookmarkStoreTest, SavesReplaceTheLinkedFileAndTheLinkStays) {
  givenLinkedFile(*encodeBookmarks({{bookmark("A", "u")}}, JsonLayout::Compact));
  BookmarkStore& store = start();

  EXPECT_TRUE(store.addBookmark(bookmark("B", "v")).ok());

  expectTheLinkStays();
  EXPECT_THAT(ids(fileContents()), ElementsAre("A", "B"));
  // Neither folder may keep a temporary file, whichever of them the save used for it.
  EXPECT_THAT(TemporaryFolder::entries(folder()), ElementsAre("bookmarks.json"));
  EXPECT_THAT(TemporaryFolder::entries(synced()), ElementsAre("wrenlight.json"));
}

// Leftovers are recognised by the name of the file they belong to: ".wrenlight.json.tmp-" beside
// the linked file and ".bookmarks.json.tmp-" beside the link. The prefix of the one does not count
// in the folder of the other.
TEST_F(LinkedBookmarkStoreTest, StaleTemporaryFilesAreRemovedBesideTheLinkedFileAndBesideTheLink) {
  givenLinkedFile(*encodeBookmarks({{bookmark("A", "u")}}, JsonLayout::Compact));
  testing::writeText(synced() / ".wrenlight.json.tmp-a1B2c3", "partial");
  testing::writeText(folder() / ".bookmarks.json.tmp-d4E5f6", "partial");
  // Beside the linked file, the name's own prefix belongs to some other file of that folder.
  testing::writeText(synced() / ".bookmarks.json.tmp-g7H8i9", "theirs");

  start();

  EXPECT_THAT(TemporaryFolder::entries(folder()), ElementsAre("bookmarks.json"));
  EXPECT_THAT(TemporaryFolder::entries(synced()),
              ElementsAre(".bookmarks.json.tmp-g7H8i9", "wrenlight.json"));
  // The path beside the linked file is logged in resolved form, hence fs::canonical: the temporary
  // folder may itself be reached through a link. The path beside the link is logged as it was
  // given.
  EXPECT_THAT(log_.lines,
              ::testing::UnorderedElementsAre(
                  "DEBUG: BookmarkManager - Removed stale temporary file " +
                      (folder() / ".bookmarks.json.tmp-d4E5f6").string(),
                  "DEBUG: BookmarkManager - Removed stale temporary file " +
                      (fs::canonical(synced()) / ".wrenlight.json.tmp-a1B2c3").string()));
}

TEST_F(LinkedBookmarkStoreTest, AnUndecodableLinkedFileIsSetAsideBesideItselfAndTheLinkStays) {
  // Not JSON at all, so decoding fails and the linked file has to be moved aside within its own
  // folder.
  givenLinkedFile("damaged");

  BookmarkStore& store = start();

  EXPECT_EQ(store.bookmarks().size(), 5u);
  // The link now leads to a name that no longer exists. The check still works because is_symlink
  // and read_symlink look at the link and not at its target.
  expectTheLinkStays();
  const fs::path aside = synced() / "wrenlight.json.unreadable-20250314T093000Z";
  EXPECT_EQ(testing::readText(aside), "damaged");
  ASSERT_EQ(log_.lines.size(), 2u);
  EXPECT_THAT(
      log_.lines[1],
      ::testing::StartsWith(
          "DEBUG: BookmarkManager - Set aside unreadable "
          "bookmarks file as " +
          (fs::canonical(synced()) / "wrenlight.json.unreadable-20250314T093000Z").string() +
          " (not a valid bookmarks document: "));

  // The next save makes a new file where the link leads.
  EXPECT_TRUE(store.togglePinned(store.bookmarks()[0].id).ok());
  expectTheLinkStays();
  EXPECT_EQ(fileContents(), store.bookmarks());
  EXPECT_EQ(testing::readText(aside), "damaged");
}

// Each link leads to the other, so there is no file to read, to set aside or to replace. The store
// works from the five defaults in memory, and adding B makes six.
TEST_F(LinkedBookmarkStoreTest, LinksInACircleAreLeftAsTheyAreAndEverySaveSaysWhy) {
  fs::create_directories(folder());
  fs::create_directories(synced());
  fs::create_symlink("../sync/wrenlight.json", file());
  fs::create_symlink("../Wrenlight/bookmarks.json", target());

  BookmarkStore& store = start();
  EXPECT_FALSE(store.addBookmark(bookmark("B", "v")).ok());

  EXPECT_EQ(store.bookmarks().size(), 6u);
  expectTheLinkStays();
  EXPECT_THAT(TemporaryFolder::entries(folder()), ElementsAre("bookmarks.json"));
  EXPECT_THAT(TemporaryFolder::entries(synced()), ElementsAre("wrenlight.json"));
  // Following the links ends with ELOOP, whose text must reach the log. Exactly one line is
  // expected for the whole run, and both links are still in place.
  EXPECT_THAT(log_.lines, ElementsAre("DEBUG: BookmarkManager - Save error: write " +
                                      file().string() + ": Too many levels of symbolic links"));
}

// Setting a file aside is itself a rename, so this fault blocks it. Until the unreadable file can
// be moved, a save must refuse to write, because replacing the file would lose its contents.
TEST_F(BookmarkStoreTest, AFileThatCannotBeSetAsideIsNeverOverwrittenAndIsSetAsideLater) {
  fs::create_directories(folder());
  testing::writeText(file(), "garbage");
  fileSystem_.failAt(FaultyFileSystem::Step::Rename, EBUSY);

  BookmarkStore& store = start();
  EXPECT_FALSE(store.addBookmark(bookmark("B", "v")).ok());
  EXPECT_EQ(testing::readText(file()), "garbage");
  // The five defaults plus B. They live only in memory, which hasUnsavedChanges() and saveError()
  // report to the caller.
  EXPECT_EQ(store.bookmarks().size(), 6u);
  EXPECT_TRUE(store.hasUnsavedChanges());
  EXPECT_THAT(store.saveError(), HasSubstr("the unreadable bookmarks file could not be set aside"));
  EXPECT_THAT(log_.lines.back(), HasSubstr("Save error: the unreadable bookmarks file could not"));

  // Once the file can be moved, the next save moves it aside first and then writes the list.
  fileSystem_.failAt(FaultyFileSystem::Step::None, 0);
  // retrySave needs no new change to the list. It writes what earlier saves could not, and success
  // clears the unsaved state.
  EXPECT_TRUE(store.retrySave().ok());
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_EQ(fileContents().size(), 6u);
  std::vector<std::string> aside;
  // Searches by prefix and collects the contents, so the check covers both that exactly one file
  // was set aside and that its bytes are the original ones.
  for (const auto& entry : fs::directory_iterator(folder())) {
    if (entry.path().filename().string().starts_with("bookmarks.json.unreadable-")) {
      aside.push_back(testing::readText(entry.path()));
    }
  }
  EXPECT_THAT(aside, ElementsAre("garbage"));
}

// ---- what the store announces ----

// One announcement, written as "reset" or as its records ("added 2 C all", "updated 0 A
// isPinned", "removed 1 B all"), and whether it was saved.
std::string describe(const BookmarkChange& change) {
  std::string text = change.reset ? "reset" : "";
  for (const BookmarkChange::Record& record : change.records) {
    // Indexed by the numeric value of record.kind, so the order of these words must match the
    // order of the enumerators. Adding or moving a kind means changing this array as well.
    static constexpr std::array kKinds{"added", "updated", "removed"};
    text += std::string(text.empty() ? "" : ", ") + kKinds[static_cast<int>(record.kind)] + " " +
            std::to_string(record.position) + " " + record.id + " ";
    // A full field set is shortened to "all", as for added and removed records. Otherwise the keys
    // are joined with "+" in the order in which the fields are visited, such as
    // "title+preferredWidth".
    if (record.fields == BookmarkFieldSet::all()) {
      text += "all";
    } else {
      std::size_t index = 0;
      std::string names;
      forEachBookmarkField([&](const auto& field) {
        if (record.fields.contains(field.member)) {
          names += (names.empty() ? "" : "+") + std::string(field.key);
        }
        ++index;
      });
      text += names.empty() ? "nothing" : names;
    }
  }
  // A change without records and without reset yields an empty text, which differs from no
  // announcement at all. The cases below rely on that difference.
  return text + (change.saved ? "" : " (not saved: " + change.saveError + ")");
}

struct AnnouncementCase {
  std::string name;
  // Gets the running store and the fixture, the latter to build records and import files. It may
  // call several operations; each change that is announced adds one text to the expected list.
  std::function<void(BookmarkStore&, BookmarkStoreTest&)> operation;
  // One text per announcement, in the order they arrive, as written by describe().
  std::vector<std::string> announced;

  friend void PrintTo(const AnnouncementCase& shown, std::ostream* out) { *out << shown.name; }
};

class StoreAnnouncementTest : public BookmarkStoreTest,
                              public ::testing::WithParamInterface<AnnouncementCase> {};

TEST_P(StoreAnnouncementTest, SaysWhichRecordsAndMembersChangedAfterSaving) {
  // A, B and A again (two records may share an id), then C.
  Bookmark twin = bookmark("A", "https://twin.example/");
  // The starting positions that the expected texts refer to: A at 0, B at 1 and the second A at 2.
  // An added record therefore gets position 3.
  givenFile({bookmark("A", "https://a.example/"), bookmark("B", "https://b.example/"), twin});
  BookmarkStore& store = start();
  std::vector<std::string> announced;
  std::vector<std::size_t> sizesOnFile;
  // Registered after start(), so only the changes made by the operation are recorded.
  auto registration =
      notifications_.addObserver(kBookmarksDidChange, [&](const BookmarkChange& change) {
        announced.push_back(describe(change));
        // Observers hear of a change once it is in the file.
        sizesOnFile.push_back(fileContents().size());
      });
  GetParam().operation(store, *this);
  EXPECT_EQ(announced, GetParam().announced);
  // Each size seen by an observer is compared with the final one. This suits the table because no
  // case with several announcements changes the number of records; one that did would need another
  // check.
  for (std::size_t size : sizesOnFile) {
    EXPECT_EQ(size, store.bookmarks().size());
  }
}

// An expected {} means that nothing was announced, while {""} means one announcement that names no
// record. Deleting an unknown id is of the second kind, because it still saves.
INSTANTIATE_TEST_SUITE_P(
    Operations, StoreAnnouncementTest,
    ::testing::Values(
        AnnouncementCase{"Add",
                         [](BookmarkStore& s, BookmarkStoreTest& test) {
                           EXPECT_TRUE(
                               s.addBookmark(test.bookmark("C", "https://c.example/")).ok());
                         },
                         {"added 3 C all"}},
        AnnouncementCase{"UpdateNamesOnlyTheMembersThatDiffer",
                         [](BookmarkStore& s, BookmarkStoreTest&) {
                           // Starts from the stored record and changes two members, so the
                           // announcement must name just those two. The id stays the same, which
                           // is how updateBookmark finds its record.
                           Bookmark b = s.bookmarks()[1];
                           b.title = "New";
                           b.preferredWidth = 700;
                           EXPECT_TRUE(s.updateBookmark(b).ok());
                         },
                         {"updated 1 B title+preferredWidth"}},
        AnnouncementCase{"UpdateOfAnUnknownIdSaysNothing",
                         [](BookmarkStore& s, BookmarkStoreTest& test) {
                           EXPECT_TRUE(
                               s.updateBookmark(test.bookmark("Z", "https://z.example/")).ok());
                         },
                         {}},
        AnnouncementCase{"ReplaceByPositionReachesTheSecondRecordOfAnId",
                         [](BookmarkStore& s, BookmarkStoreTest&) {
                           // By id, this change would have gone to the record at position 0.
                           Bookmark b = s.bookmarks()[2];
                           b.isAlwaysOnTop = !b.isAlwaysOnTop;
                           EXPECT_TRUE(s.replaceBookmark(2, b).ok());
                         },
                         {"updated 2 A isAlwaysOnTop"}},
        AnnouncementCase{"TogglesNameTheirFlag",
                         [](BookmarkStore& s, BookmarkStoreTest&) {
                           // Each toggle saves and is announced on its own, which gives two texts
                           // and not one combined text.
                           EXPECT_TRUE(s.togglePinned("A").ok());
                           EXPECT_TRUE(s.toggleAddedToMenuBar("B").ok());
                         },
                         {"updated 0 A isPinned", "updated 1 B isAddedToMenuBar"}},
        AnnouncementCase{
            "DeleteNamesEveryRecordItRemoved",
            [](BookmarkStore& s, BookmarkStoreTest&) { EXPECT_TRUE(s.deleteBookmark("A").ok()); },
            {"removed 0 A all, removed 2 A all"}},
        AnnouncementCase{
            "DeleteOfAnUnknownIdStillSavesAndSaysSo",
            [](BookmarkStore& s, BookmarkStoreTest&) { EXPECT_TRUE(s.deleteBookmark("Z").ok()); },
            {""}},
        AnnouncementCase{
            "RemoveByPosition",
            [](BookmarkStore& s, BookmarkStoreTest&) { EXPECT_TRUE(s.removeBookmark(1).ok()); },
            {"removed 1 B all"}},
        AnnouncementCase{"RemovingFromTheMenuBarNamesEveryFlaggedRecordOfTheId",
                         [](BookmarkStore& s, BookmarkStoreTest&) {
                           // Four calls but three announcements. The first two flag both records
                           // with id A, one at a time; the third clears both in a single change;
                           // the fourth finds no flagged record and stays silent.
                           EXPECT_TRUE(s.toggleAddedToMenuBar("A").ok());  // the first A
                           Bookmark second = s.bookmarks()[2];
                           second.isAddedToMenuBar = true;
                           EXPECT_TRUE(s.replaceBookmark(2, second).ok());
                           EXPECT_TRUE(s.removeFromMenuBar("A").ok());
                           EXPECT_TRUE(s.removeFromMenuBar("A").ok());  // nothing left to take out
                         },
                         {"updated 0 A isAddedToMenuBar", "updated 2 A isAddedToMenuBar",
                          "updated 0 A isAddedToMenuBar, updated 2 A isAddedToMenuBar"}},
        AnnouncementCase{"ImportNamesReplacedAndAddedRecords",
                         [](BookmarkStore& s, BookmarkStoreTest& test) {
                           // Differs from the stored B in its title alone, so just "title" is
                           // announced. This needs the factory to give the same values to the
                           // remaining members on each call.
                           Bookmark replaced = test.bookmark("B", "https://b.example/");
                           replaced.title = "Imported";
                           // D is new and lands at position 3. E has a new id too, but its url
                           // already belongs to the first A, so it is skipped and does not show up
                           // in the announcement.
                           const std::string document = *encodeBookmarks(
                               {{replaced, test.bookmark("D", "https://d.example/"),
                                 test.bookmark("E", "https://a.example/")}},
                               JsonLayout::Compact);
                           ASSERT_TRUE(s.importBookmarks(test.importFile(document)).ok());
                         },
                         {"updated 1 B title, added 3 D all"}},
        AnnouncementCase{"DefaultsAreAReset",
                         [](BookmarkStore& s, BookmarkStoreTest&) {
                           // Replacing the whole list is announced as a reset, without naming the
                           // records that went or came.
                           EXPECT_TRUE(s.createDefaultBookmarks().ok());
                         },
                         {"reset"}}),
    [](const ::testing::TestParamInfo<AnnouncementCase>& shown) { return shown.param.name; });

// Observers hear of the change even when it did not reach the disk, because the list they show has
// changed. The announcement then carries saved as false and the reason.
TEST_F(BookmarkStoreTest, AFailedSaveIsAnnouncedWithItsReasonAndTheChangeStaysInMemory) {
  givenFile({bookmark("A", "https://a.example/")});
  BookmarkStore& store = start();
  std::vector<BookmarkChange> announced;
  auto registration = notifications_.addObserver(
      kBookmarksDidChange, [&](const BookmarkChange& change) { announced.push_back(change); });
  fileSystem_.failAt(FaultyFileSystem::Step::Rename, ENOSPC);
  EXPECT_FALSE(store.togglePinned("A").ok());
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_FALSE(announced[0].saved);
  EXPECT_THAT(announced[0].saveError, HasSubstr("No space left on device"));
  EXPECT_TRUE(store.bookmarks()[0].isPinned);
  // The rename was the step that failed, so the file still has the record as it was before the
  // toggle.
  EXPECT_FALSE(fileContents()[0].isPinned);
}

// ---- the file shared with other programs ----

// Another program (a sync tool, an editor) replacing the file the way they do: a new file
// renamed over it.
void replaceFromOutside(const fs::path& file, const std::string& bytes) {
  // Placed in the same folder because a rename works only within one file system. Calling
  // fs::rename directly keeps this helper working while a test makes the store's own renames fail.
  const fs::path temporary = file.parent_path() / ".outside-write";
  testing::writeText(temporary, bytes);
  fs::rename(temporary, file);
}

std::string document(const std::vector<Bookmark>& records) {
  return *encodeBookmarks({records}, JsonLayout::Compact);
}

// The store tells its own writes from outside ones by content: rewriting the same bytes gives None
// although the file was replaced. A real difference replaces the list in memory and is announced.
TEST_F(BookmarkStoreTest, AValidOutsideChangeIsTakenInAndAnnouncedWithoutWritingTheFileAgain) {
  givenFile({bookmark("A", "https://a.example/")});
  BookmarkStore& store = start();
  std::vector<BookmarkChange> announced;
  auto registration = notifications_.addObserver(
      kBookmarksDidChange, [&](const BookmarkChange& change) { announced.push_back(change); });

  // Its own write, or the same bytes written again, is nothing new.
  EXPECT_TRUE(store.togglePinned("A").ok());
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::None);
  replaceFromOutside(file(), testing::readText(file()));
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::None);
  // The single announcement comes from togglePinned; the two checks that found nothing new added
  // none.
  ASSERT_EQ(announced.size(), 1u);

  Bookmark renamed = store.bookmarks()[0];
  renamed.title = "From the other machine";
  const std::string theirs = document({renamed, bookmark("N", "https://n.example/")});
  replaceFromOutside(file(), theirs);
  // Remembered so that the later comparison proves that taking in the change did not cause a save.
  // Writing back could set two programs answering each other's writes.
  const std::size_t saves = log_.count("Saved ");
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::TakenIn);
  EXPECT_EQ(ids(store.bookmarks()), (std::vector<std::string>{"A", "N"}));
  EXPECT_EQ(store.bookmarks()[0].title, "From the other machine");
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_TRUE(announced[1].reset);
  // Tells observers that the change came from the file and not from an operation on this store. It
  // counts as saved, since the file already holds it.
  EXPECT_EQ(announced[1].origin, BookmarkChange::Origin::OutsideFile);
  EXPECT_TRUE(announced[1].saved);
  EXPECT_EQ(log_.count("Saved "), saves);
  EXPECT_EQ(testing::readText(file()), theirs);

  // The next change of the program's own goes over the new file, keeping what came in.
  EXPECT_TRUE(store.addBookmark(bookmark("C", "https://c.example/")).ok());
  // C is added to the list that was taken in, so N, which came from outside, must still be there
  // after the save.
  EXPECT_EQ(ids(fileContents()), (std::vector<std::string>{"A", "N", "C"}));
}

TEST_F(BookmarkStoreTest, AnOutsideDocumentThatDoesNotDecodeIsLeftAloneThenSetAsideNeverLost) {
  givenFile({bookmark("A", "https://a.example/")});
  BookmarkStore& store = start();
  // Half-written by a sync tool: left alone, the list as it was.
  replaceFromOutside(file(), "{\"bookmarks\":[");
  // Without the argument, a document that does not decode is only reported. Both the file and the
  // list stay as they are, which gives the other program time to finish writing.
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::Unreadable);
  EXPECT_EQ(testing::readText(file()), "{\"bookmarks\":[");
  // Finished a moment later: taken in.
  replaceFromOutside(file(), document({bookmark("B", "https://b.example/")}));
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::TakenIn);
  // The store had nothing unsaved, so the outside document counts in full: A, which is missing
  // from it, is gone.
  EXPECT_EQ(ids(store.bookmarks()), (std::vector<std::string>{"B"}));

  // Still broken after the wait: moved aside, and the list written in its place.
  replaceFromOutside(file(), "not json");
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::Unreadable);
  // Passing true ends the waiting. The broken file is moved aside and the list from memory, here
  // just B, is written under the free name.
  EXPECT_EQ(store.takeInOutsideChange(true), BookmarkStore::OutsideChange::SetAside);
  EXPECT_EQ(ids(fileContents()), (std::vector<std::string>{"B"}));
  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(folder())) {
    if (entry.path().filename().string().starts_with("bookmarks.json.unreadable-")) {
      aside.push_back(testing::readText(entry.path()));
    }
  }
  EXPECT_THAT(aside, ElementsAre("not json"));

  // A broken file found when the program itself is about to save is set aside too.
  replaceFromOutside(file(), "broken again");
  EXPECT_TRUE(store.togglePinned("B").ok());
  EXPECT_TRUE(fileContents()[0].isPinned);
  // Three entries: bookmarks.json and the two files set aside. The second must not have replaced
  // the first, and no temporary file may be left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 3);
}

// With unsaved changes in memory, an outside document cannot simply replace the list. It is merged
// record by record: the pin on A is ours, the title of B is theirs, and neither side touched the
// other's record.
TEST_F(BookmarkStoreTest, AnOutsideChangeWhileSavesFailKeepsBothAndIsWrittenOnceSavingWorks) {
  givenFile({bookmark("A", "https://a.example/"), bookmark("B", "https://b.example/")});
  BookmarkStore& store = start();
  // Set after loading. It stops the store's renames, while replaceFromOutside still gets its file
  // into place.
  fileSystem_.failAt(FaultyFileSystem::Step::Rename, EACCES);
  EXPECT_FALSE(store.togglePinned("A").ok());
  ASSERT_TRUE(store.hasUnsavedChanges());

  Bookmark theirB = store.bookmarks()[1];
  theirB.title = "Changed elsewhere";
  Bookmark theirA = bookmark("A", "https://a.example/");  // as it was before the pin
  replaceFromOutside(file(), document({theirA, theirB}));
  EXPECT_EQ(store.takeInOutsideChange(), BookmarkStore::OutsideChange::TakenIn);
  // Their A equals the last state both sides knew, so it counts as unchanged and our pin wins.
  // Taking their list as it stands would have undone the pin.
  EXPECT_TRUE(store.bookmarks()[0].isPinned);
  EXPECT_EQ(store.bookmarks()[1].title, "Changed elsewhere");
  // The merged list differs from the file as long as the pin is missing there, so the unsaved
  // state must outlast the merge.
  EXPECT_TRUE(store.hasUnsavedChanges());

  fileSystem_.failAt(FaultyFileSystem::Step::None, 0);
  // No further change is needed: the retry writes the merged list, with both the pin and the new
  // title.
  EXPECT_TRUE(store.retrySave().ok());
  EXPECT_FALSE(store.hasUnsavedChanges());
  const std::vector<Bookmark> saved = fileContents();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_TRUE(saved[0].isPinned);
  EXPECT_EQ(saved[1].title, "Changed elsewhere");
}

TEST_F(BookmarkStoreTest, TwoStoresOnOneFolderChangingDifferentRecordsKeepBothChanges) {
  givenFile({bookmark("A", "https://a.example/"), bookmark("B", "https://b.example/")});
  BookmarkStore& first = start();
  // Its own center keeps the announcements of the two stores apart, as between two running
  // programs. The file system, log and factory are shared.
  NotificationCenter otherNotifications;
  // Loads the same file as the first store, so both begin with the same list and the same idea of
  // what is on disk.
  BookmarkStore second(folder(), fileSystem_, log_, factory_, otherNotifications);

  EXPECT_TRUE(first.togglePinned("A").ok());
  // The second has not heard of it (its watch is late) and changes another record: its save
  // goes over the newest file, not over its older picture of it.
  EXPECT_TRUE(second.toggleAddedToMenuBar("B").ok());
  std::vector<Bookmark> saved = fileContents();
  EXPECT_TRUE(saved[0].isPinned);
  EXPECT_TRUE(saved[1].isAddedToMenuBar);

  // The first store learns of the merged file only when asked. Afterwards it holds its own pin and
  // the flag that the second store set.
  EXPECT_EQ(first.takeInOutsideChange(), BookmarkStore::OutsideChange::TakenIn);
  EXPECT_TRUE(first.bookmarks()[0].isPinned);
  EXPECT_TRUE(first.bookmarks()[1].isAddedToMenuBar);

  // The same record changed on both: the later write wins.
  Bookmark mine = first.bookmarks()[0];
  mine.title = "First's";
  EXPECT_TRUE(first.updateBookmark(mine).ok());
  Bookmark theirs = second.bookmarks()[0];
  theirs.title = "Second's";
  // The first store's title is already in the file, and the second store has not called
  // takeInOutsideChange(). Both changed the title of A, so the one saved last stands.
  EXPECT_TRUE(second.updateBookmark(theirs).ok());
  EXPECT_EQ(fileContents()[0].title, "Second's");
  // Losing the title must not cost the pin, which was set before this conflict and is not in
  // dispute.
  EXPECT_TRUE(fileContents()[0].isPinned);
  EXPECT_EQ(first.takeInOutsideChange(), BookmarkStore::OutsideChange::TakenIn);
  EXPECT_EQ(first.bookmarks()[0].title, "Second's");
}

}  // namespace
}  // namespace wrenlight
