/*
 * Drives import and export through the list's two buttons, with scripted dialogs in place of real
 * ones and a file system that can be told to fail at a chosen step. A typical test starts the
 * list, queues the panel's answer and the alert's answer, and only then clicks, because the whole
 * exchange runs inside the click. Afterwards it looks at the message shown, at the log that mixes
 * the store's announcements with the table's reloads, and at the files on disk. Files the user
 * picks lie in elsewhere(), while the store keeps its own bookmarks.json in folder().
 */
#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <ostream>

#include "tests/behaviour/BookmarkListFixture.h"

namespace wrenlight {
namespace {

using fake::FakeButton;
using fake::FakeDialogs;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Step = testing::FaultyFileSystem::Step;
namespace fs = std::filesystem;

class BookmarkImportExportTest : public testing::BookmarkListTest {
 protected:
  // ASSERT_TRUE returns from this helper only, so a test carries on after a failed click and
  // reports its own failures as well. The cast is to a reference and throws if the button is not
  // the fake kind.
  void clickImport() { ASSERT_TRUE(dynamic_cast<FakeButton&>(*list().importButton()).click()); }
  void clickExport() { ASSERT_TRUE(dynamic_cast<FakeButton&>(*list().exportButton()).click()); }

  // Written with the application's own encoder, so the file has the same format as an export.
  fs::path importFile(const std::vector<Bookmark>& bookmarks) {
    const fs::path path = elsewhere() / "import.json";
    testing::writeText(path, *encodeBookmarks({bookmarks}, JsonLayout::Pretty));
    return path;
  }

  // The one result message shown, as a sheet on the manager window.
  const FakeDialogs::ShownAlert& result() {
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
    const FakeDialogs::ShownAlert& shown = fake.dialogs().alerts().back();
    EXPECT_EQ(shown.kind, FakeDialogs::Kind::Sheet);
    EXPECT_EQ(shown.parent, &window());
    EXPECT_THAT(shown.alert.buttons, ElementsAre("OK"));
    return shown;
  }

  std::vector<std::string> folderEntries(const fs::path& folder) {
    return testing::TemporaryFolder::entries(folder);
  }
};

// ---- import ----

TEST_F(BookmarkImportExportTest, AnImportMergesTheStoreAnnouncesItAndThenTheListSaysSo) {
  start({bookmark("A", "Alpha", "https://alpha.example/"),
         bookmark("B", "Beta", "https://beta.example/")});
  // The search hides Beta before the import, so the three titles expected at the end also show
  // that the reload dropped the filter.
  searchField().typeText("alp");
  // One record for each way a merge can go. B has an id the store knows and takes that record's
  // place, N is new and goes to the end, and Z has a new id but Alpha's address and is left out.
  // Two stored records plus one added make three.
  Bookmark replaced = bookmark("B", "Beta from the file", "https://beta.example/new");
  Bookmark added = bookmark("N", "New", "https://new.example/");
  Bookmark knownAddress = bookmark("Z", "Alpha again", "https://alpha.example/");
  fake.dialogs().answerNextOpenPanel(importFile({replaced, added, knownAddress}).string());
  // Cleared after the setup and the typing, so that the log holds only what the import causes.
  events().clear();
  fake.dialogs().answerNextAlert(fake::buttonResponse(0), [this](const platform::Alert&) {
    // The message comes last, once the list and everyone else know.
    events().push_back("message");
  });
  const int activations = fake.application().activationCount();
  clickImport();

  ASSERT_EQ(fake.dialogs().panels().size(), 1u);
  const auto& panel = fake.dialogs().panels()[0];
  EXPECT_EQ(panel.kind, FakeDialogs::Kind::OpenPanel);
  EXPECT_EQ(panel.panel.title, "Import Bookmarks");
  EXPECT_TRUE(panel.panel.jsonOnly);
  // Compared with the count taken just before the click, since the setup may have activated the
  // application already.
  EXPECT_GT(fake.application().activationCount(), activations);

  EXPECT_EQ(store().bookmarks().size(), 3u);
  EXPECT_EQ(store().bookmarks()[1], replaced);
  EXPECT_EQ(store().bookmarks()[2], added);
  // The merge is on disk as well as in memory by the time the click returns.
  EXPECT_EQ(fileContents(), store().bookmarks());
  // One announcement and one reload for the whole merge, not one for each record.
  EXPECT_THAT(events(), ElementsAre("post", "reload", "message"));
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "Beta from the file", "New"));

  const auto& shown = result();
  EXPECT_EQ(shown.alert.message, "Import Successful");
  EXPECT_EQ(shown.alert.informativeText, "Bookmarks have been imported successfully.");
  // Success is shown in the Warning style; the failures below use Critical.
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Warning);
}

TEST_F(BookmarkImportExportTest, AnImportThatCannotBeSavedSaysSoAndKeepsTheBookmarks) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  fake.dialogs().answerNextOpenPanel(
      importFile({bookmark("N", "New", "https://new.example/")}).string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  // Set once the store's file exists, so that the fault hits the save of the merged list. EROFS is
  // the error whose system text the message must carry.
  fileSystem.failAt(testing::FaultyFileSystem::Step::Rename, EROFS);
  clickImport();

  const auto& shown = result();
  EXPECT_EQ(shown.alert.message, "Import Failed");
  EXPECT_THAT(shown.alert.informativeText, ::testing::HasSubstr("Read-only file system"));
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Critical);
  // The merge stays in memory although the save failed: the list shows two bookmarks while the
  // file still holds one.
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "New"));
  EXPECT_EQ(fileContents().size(), 1u);
}

struct BadImport {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string content;
  // Named in test listings by its name rather than its bytes.
  friend void PrintTo(const BadImport& shown, std::ostream* out) { *out << shown.name; }
};

class FailedImportTest : public BookmarkImportExportTest,
                         public ::testing::WithParamInterface<BadImport> {};

TEST_P(FailedImportTest, ChangesNothingAndSaysTheFileCouldNotBeRead) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  // Kept as raw text and not as decoded records, so that even a change of layout would be noticed.
  const std::string before = testing::readText(folder() / "bookmarks.json");
  const fs::path path = elsewhere() / "broken.json";
  testing::writeText(path, GetParam().content);
  fake.dialogs().answerNextOpenPanel(path.string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  events().clear();
  clickImport();

  const auto& shown = result();
  EXPECT_EQ(shown.alert.message, "Import Failed");
  // A fixed text whatever is wrong with the content, unlike a failed save, whose message passes on
  // the system's error.
  EXPECT_EQ(shown.alert.informativeText, "The file could not be read. Please check the format.");
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Critical);
  // A refused file causes neither an announcement nor a reload.
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
}

// The cases go from text that is no JSON, through valid JSON of the wrong shape, to a proper
// document whose single record lacks only its url, and an empty file. The third shows that one
// incomplete record is enough to have the file refused.
INSTANTIATE_TEST_SUITE_P(
    Files, FailedImportTest,
    ::testing::Values(BadImport{"NotJSON", "this is not json"},
                      BadImport{"NotTheDocument", "[1, 2, 3]"},
                      BadImport{"ARecordMissingItsAddress",
                                R"({"bookmarks":[{"id":"N","title":"No url","isPinned":false,)"
                                R"("isAddedToMenuBar":false,"createdAt":1,)"
                                R"("shouldReloadOnOpen":false,"isAlwaysOnTop":true,)"
                                R"("prefersDetached":false,"openInSystemBrowser":false}]})"},
                      BadImport{"Empty", ""}),
    [](const ::testing::TestParamInfo<BadImport>& shown) { return shown.param.name; });

TEST_F(BookmarkImportExportTest, AFileThatIsNotThereFailsTheSameWay) {
  start({});
  // Nothing writes this path, so the read itself fails, before there is any content to judge.
  fake.dialogs().answerNextOpenPanel((elsewhere() / "missing.json").string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  clickImport();
  EXPECT_EQ(result().alert.message, "Import Failed");
}

TEST_F(BookmarkImportExportTest, ACancelledPanelOrAListGoneMeanwhileDoesNothing) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  const std::string before = testing::readText(folder() / "bookmarks.json");
  events().clear();
  // No path stands for a cancelled panel. No alert answer is queued either, as no message may
  // follow.
  fake.dialogs().answerNextOpenPanel(std::nullopt);
  clickImport();
  fake.dialogs().answerNextSavePanel(std::nullopt);
  clickExport();
  EXPECT_THAT(fake.dialogs().alerts(), IsEmpty());
  EXPECT_THAT(events(), IsEmpty());

  // The panels are modeless: the list may be gone when they report.
  const fs::path path = importFile({bookmark("N", "New", "https://new.example/")});
  // A held panel stays open after the click returns. Both are answered further down in the order
  // they were opened, the import first.
  fake.dialogs().holdNextSheetOrPanel();
  clickImport();
  fake.dialogs().holdNextSheetOrPanel();
  clickExport();
  // Drops the fixture's pointer to the list. From here on list(), table() and searchField() must
  // not be called, since they dereference it.
  listPointer().reset();
  fake.dialogs().completeHeldPanel(path.string());
  fake.dialogs().completeHeldPanel((elsewhere() / "export.json").string());
  EXPECT_THAT(fake.dialogs().alerts(), IsEmpty());
  // The import file was a valid one with a new bookmark, so unchanged text means the late answer
  // was ignored and not that the file was refused.
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
  EXPECT_FALSE(fs::exists(elsewhere() / "export.json"));
}

// ---- export ----

TEST_F(BookmarkImportExportTest, AnExportWritesEveryBookmarkPrettyPrintedWhateverTheSearchShows) {
  // The quotes in the title need escaping in JSON, and the two fields set below are ones the other
  // bookmark leaves alone, so the round trip covers them too.
  Bookmark full = bookmark("A", "Alpha \"quoted\"", "https://alpha.example/a/b");
  full.userAgent = "Agent/1";
  full.menubarIconSize = 18;
  start({full, bookmark("B", "Beta", "https://beta.example/")});
  searchField().typeText("beta");
  const fs::path target = elsewhere() / "backup.json";
  fake.dialogs().answerNextSavePanel(target.string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  events().clear();
  clickExport();

  ASSERT_EQ(fake.dialogs().panels().size(), 1u);
  const auto& panel = fake.dialogs().panels()[0];
  EXPECT_EQ(panel.kind, FakeDialogs::Kind::SavePanel);
  EXPECT_EQ(panel.panel.title, "Export Bookmarks");
  EXPECT_EQ(panel.panel.proposedName, "bookmarks_backup.json");
  EXPECT_TRUE(panel.panel.jsonOnly);

  // The first check fixes the exact text. It uses the same encoder as the export and would miss a
  // field that the encoder drops, so the second decodes the file and compares the records.
  EXPECT_EQ(testing::readText(target), *encodeBookmarks({store().bookmarks()}, JsonLayout::Pretty));
  EXPECT_EQ(decodeBookmarks(testing::readText(target))->bookmarks, store().bookmarks());
  const auto& shown = result();
  EXPECT_EQ(shown.alert.message, "Export Successful");
  EXPECT_EQ(shown.alert.informativeText, "Your bookmarks have been saved as a JSON file.");
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Warning);
  // The store did not change: nothing is posted, and the search stays.
  EXPECT_THAT(events(), IsEmpty());
  // Still filtered to Beta, although both bookmarks were written.
  EXPECT_EQ(list().rows().size(), 1u);
}

TEST_F(BookmarkImportExportTest, AnExportReplacesAFileAlreadyThere) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  const fs::path target = elsewhere() / "backup.json";
  testing::writeText(target, "an older backup");
  fake.dialogs().answerNextSavePanel(target.string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  clickExport();
  EXPECT_EQ(result().alert.message, "Export Successful");
  EXPECT_EQ(testing::readText(target), *encodeBookmarks({store().bookmarks()}, JsonLayout::Pretty));
  // The listing is compared whole, so a leftover temporary file would appear as a third entry.
  EXPECT_THAT(folderEntries(elsewhere()), ElementsAre("Wrenlight", "backup.json"));
}

// Pairs the step of a save at which the file system gives way with the errno it reports there.
struct ExportFault {
  const char* name;
  Step step;
  int code;
  // Named in test listings by its name rather than its bytes.
  friend void PrintTo(const ExportFault& shown, std::ostream* out) { *out << shown.name; }
};

class FailedExportTest : public BookmarkImportExportTest,
                         public ::testing::WithParamInterface<ExportFault> {};

TEST_P(FailedExportTest, LeavesTheFileThatWasThereAsItWasAndSaysSo) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  const fs::path target = elsewhere() / "backup.json";
  // Deliberately not JSON, so nothing an export writes could be mistaken for it.
  testing::writeText(target, "the only copy of last year's bookmarks");
  fileSystem.failAt(GetParam().step, GetParam().code);
  fake.dialogs().answerNextSavePanel(target.string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  clickExport();

  const auto& shown = result();
  EXPECT_EQ(shown.alert.message, "Export Failed");
  // The same text for each fault; the errno is not passed on to the user.
  EXPECT_EQ(shown.alert.informativeText, "The file could not be saved.");
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Critical);
  EXPECT_EQ(testing::readText(target), "the only copy of last year's bookmarks");
  // No half-written temporary file is left beside it.
  EXPECT_THAT(folderEntries(elsewhere()), ElementsAre("Wrenlight", "backup.json"));
}

// In the order of a save that writes a temporary file and renames it over the target. The target
// is not touched before the rename succeeds, which is why the old content survives in each case,
// even when the rename itself is refused with EXDEV.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedExportTest,
    ::testing::Values(ExportFault{"NoRoomForTheTemporaryFile", Step::CreateTemporary, ENOSPC},
                      ExportFault{"DiskFullHalfWay", Step::Write, ENOSPC},
                      ExportFault{"FlushFails", Step::Sync, EIO},
                      ExportFault{"CloseReportsALateError", Step::Close, EIO},
                      ExportFault{"RenameFails", Step::Rename, EXDEV}),
    [](const ::testing::TestParamInfo<ExportFault>& shown) { return shown.param.name; });

TEST_F(BookmarkImportExportTest, ANewExportThatFailsLeavesNoFileBehind) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  fileSystem.failAt(Step::Write, ENOSPC);
  fake.dialogs().answerNextSavePanel((elsewhere() / "new.json").string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  clickExport();
  EXPECT_EQ(result().alert.message, "Export Failed");
  // With no earlier file at the target, neither new.json nor a temporary file may remain.
  EXPECT_THAT(folderEntries(elsewhere()), ElementsAre("Wrenlight"));
}

TEST_F(BookmarkImportExportTest, WithoutAWindowTheResultIsShownOnItsOwn) {
  // Only the store is started. start() would put the list in a window, which this test must do
  // without.
  startStore({bookmark("A", "Alpha", "https://alpha.example/")});
  auto alone = BookmarkListViewController::create(fake, store(), notifications);
  // The view is asked for but placed in no window, so there is nothing a sheet could be attached
  // to.
  alone->view();
  fake.dialogs().answerNextSavePanel((elsewhere() / "alone.json").string());
  fake.dialogs().answerNextAlert(fake::buttonResponse(0));
  alone->exportButtonClicked();
  // result() does not fit here, because it expects a sheet on the fixture's window.
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  EXPECT_EQ(fake.dialogs().alerts()[0].kind, FakeDialogs::Kind::Modal);
  EXPECT_EQ(fake.dialogs().alerts()[0].alert.message, "Export Successful");
}

}  // namespace
}  // namespace wrenlight
