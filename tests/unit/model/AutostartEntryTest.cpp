/*
 * Checks the desktop entry that starts the program with the session, from its text to the file on
 * disk. The first two tables test pure functions: quoting the program's path for the Exec key, and
 * deciding from an entry's text whether it is switched on. The fixture tests then drive
 * AutostartEntry through a FaultyFileSystem over a temporary folder, so they can compare real
 * files, count steps and make a single step fail. The rule behind the failure tests is that an
 * unsuccessful change leaves the previous entry as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "model/AutostartEntry.h"
#include "tests/support/TestSupport.h"

namespace wrenlight {
namespace {

using ::testing::ElementsAre;
using testing::FaultyFileSystem;
using ::testing::HasSubstr;
using testing::TemporaryFolder;
namespace fs = std::filesystem;

// ---- the Exec key ----

struct ExecCase {
  const char* name;
  // The path as the file system knows it, before any quoting.
  std::string argument;
  // As it stands in the file after "Exec=".
  std::string written;
  // Makes a failing case print its name; GoogleTest finds the friend through the parameter's type.
  friend void PrintTo(const ExecCase& shown, std::ostream* out) { *out << shown.name; }
};

class ExecArgumentTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgumentTest, QuotesWhatDesktopEntriesReserveAndEscapesForTheKeyFile) {
  EXPECT_EQ(execArgument(GetParam().argument), GetParam().written);
}

// Two layers of escaping apply in turn. Inside double quotes, a dollar sign, backtick, double
// quote or backslash gets a backslash; then the key file's own rule doubles each backslash. So $
// becomes \\$ in the file, and a single backslash becomes two and then four. A newline is touched
// by the second layer alone and ends up as \n with one backslash. Other reserved characters, such
// as a space or an apostrophe, only need the quotes. A percent sign is doubled whether quoted or
// not, and does not call for quotes by itself. An empty path still gives a pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecArgumentTest,
    ::testing::Values(
        ExecCase{"plain", "/usr/bin/wrenlight", "/usr/bin/wrenlight"},
        ExecCase{"dashes_dots_and_plus", "/opt/wren-light_2.0+x/bin/wrenlight",
                 "/opt/wren-light_2.0+x/bin/wrenlight"},
        ExecCase{"space", "/opt/My Apps/wrenlight", "\"/opt/My Apps/wrenlight\""},
        ExecCase{"dollar", "/opt/$HOME/wrenlight", "\"/opt/\\\\$HOME/wrenlight\""},
        ExecCase{"backslash", "/opt/a\\b/wrenlight", "\"/opt/a\\\\\\\\b/wrenlight\""},
        ExecCase{"double_quote", "/opt/\"x\"/wrenlight", "\"/opt/\\\\\"x\\\\\"/wrenlight\""},
        ExecCase{"backtick", "/opt/`x`/wrenlight", "\"/opt/\\\\`x\\\\`/wrenlight\""},
        ExecCase{"single_quote", "/opt/it's/wrenlight", "\"/opt/it's/wrenlight\""},
        ExecCase{"shell_characters", "/opt/a;b&c|d<e>f*g?h#i(j)~k/w",
                 "\"/opt/a;b&c|d<e>f*g?h#i(j)~k/w\""},
        ExecCase{"percent", "/opt/100%/wrenlight", "/opt/100%%/wrenlight"},
        ExecCase{"percent_in_quotes", "/opt/100% sure/w", "\"/opt/100%% sure/w\""},
        ExecCase{"newline_and_tab", "/opt/a\nb\tc/w", "\"/opt/a\\nb\\tc/w\""},
        ExecCase{"utf8", "/opt/Zaunk\xC3\xB6nig/wrenlight", "/opt/Zaunk\xC3\xB6nig/wrenlight"},
        ExecCase{"empty", "", "\"\""}),
    [](const auto& param) { return std::string(param.param.name); });

// The whole text is compared, so a changed key, value or order shows up here.
TEST(AutostartEntryText, IsAnEnabledApplicationEntryForTheProgram) {
  EXPECT_EQ(autostartEntryText("/opt/My Apps/wrenlight"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Wrenlight\n"
            "Comment=Bookmarks and web pages from the tray\n"
            "Exec=\"/opt/My Apps/wrenlight\"\n"
            "Icon=wrenlight\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The writer and the reader have to agree: a fresh entry must read as switched on.
  EXPECT_TRUE(autostartEntryIsEnabled(autostartEntryText("/usr/bin/wrenlight")));
}

// ---- reading an entry ----

struct ReadCase {
  const char* name;
  std::string text;
  // What the reader must answer for the text as a whole, with its defaults applied.
  bool enabled;
  friend void PrintTo(const ReadCase& shown, std::ostream* out) { *out << shown.name; }
};

class EnabledEntryTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EnabledEntryTest, FollowsHiddenAndTheEnabledKeyOfTheDesktopEntryGroup) {
  EXPECT_EQ(autostartEntryIsEnabled(GetParam().text), GetParam().enabled);
}

// Switched on by itself and ending in a newline, so a case can append one more key and attribute
// any change in the answer to that key.
constexpr const char* kEntry = "[Desktop Entry]\nType=Application\nExec=/usr/bin/wrenlight\n";

// An entry needs a command that is not empty in the [Desktop Entry] group; after that Hidden and
// X-GNOME-Autostart-enabled decide, and either can switch it off. The last line for a key replaces
// earlier ones even when its value is no boolean: "false" followed by "no" leaves the key without
// meaning, so the default, switched on, applies. 1 and 0 are taken as booleans like true and
// false. Lines in other groups do not count, but a second [Desktop Entry] header resumes the
// group.
INSTANTIATE_TEST_SUITE_P(
    Entries, EnabledEntryTest,
    ::testing::Values(
        ReadCase{"plain", kEntry, true},
        ReadCase{"hidden", std::string(kEntry) + "Hidden=true\n", false},
        ReadCase{"hidden_as_one", std::string(kEntry) + "Hidden=1\n", false},
        ReadCase{"hidden_with_spaces", std::string(kEntry) + "  Hidden  =  true  \n", false},
        ReadCase{"hidden_crlf", "[Desktop Entry]\r\nExec=w\r\nHidden=true\r\n", false},
        ReadCase{"not_hidden", std::string(kEntry) + "Hidden=false\n", true},
        ReadCase{"switched_off", std::string(kEntry) + "X-GNOME-Autostart-enabled=false\n", false},
        ReadCase{"switched_off_as_zero", std::string(kEntry) + "X-GNOME-Autostart-enabled=0\n",
                 false},
        ReadCase{"switched_on", std::string(kEntry) + "X-GNOME-Autostart-enabled=true\n", true},
        ReadCase{"hidden_though_switched_on",
                 std::string(kEntry) + "X-GNOME-Autostart-enabled=true\nHidden=true\n", false},
        // Booleans are lower case; anything else means nothing and leaves the default.
        ReadCase{"capitalised_is_no_boolean", std::string(kEntry) + "Hidden=True\n", true},
        ReadCase{"later_line_wins", std::string(kEntry) + "Hidden=true\nHidden=false\n", true},
        ReadCase{"later_meaningless_line_wins",
                 std::string(kEntry) + "X-GNOME-Autostart-enabled=false\n"
                                       "X-GNOME-Autostart-enabled=no\n",
                 true},
        ReadCase{"localised_key_is_another_key", std::string(kEntry) + "Hidden[de]=true\n", true},
        ReadCase{"commented_out", std::string(kEntry) + "# Hidden=true\n", true},
        ReadCase{"other_group", std::string(kEntry) + "[Desktop Action x]\nHidden=true\n", true},
        ReadCase{"group_again",
                 std::string(kEntry) + "[Desktop Action x]\n[Desktop Entry]\n"
                                       "Hidden=true\n",
                 false},
        ReadCase{"without_command", "[Desktop Entry]\nType=Application\n", false},
        ReadCase{"empty_command", "[Desktop Entry]\nExec=\n", false},
        ReadCase{"command_outside_the_group", "Exec=/usr/bin/wrenlight\n[Other]\n", false},
        ReadCase{"empty_file", "", false}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- the file ----

class AutostartEntryTest : public ::testing::Test {
 protected:
  // A configuration folder not made yet, as on a fresh account.
  fs::path config() const { return temp_.path() / "config"; }
  fs::path file() const { return config() / "autostart" / "wrenlight.desktop"; }
  // Each call builds a new object over the same fileSystem_, so injected failures and counts carry
  // over while nothing remembered in an earlier object can affect the answer.
  AutostartEntry entry() { return AutostartEntry(fileSystem_, config()); }
  // Writes past fileSystem_, so preparing a file is not counted and works even when a failure is
  // set.
  void givenFile(const std::string& text) {
    fs::create_directories(file().parent_path());
    testing::writeText(file(), text);
  }

  // Declared first and so destroyed last, after the file system that worked in it.
  TemporaryFolder temp_;
  FaultyFileSystem fileSystem_;
};

TEST_F(AutostartEntryTest, EnablingWritesTheEntryInFoldersItMakesAndDisablingRemovesIt) {
  AutostartEntry autostart = entry();
  EXPECT_EQ(autostart.path(), file());
  // No file and no folder yet: that reads as switched off, not as an error.
  EXPECT_FALSE(autostart.isEnabled());

  // The space in the path sends the quoting through the file as well.
  EXPECT_TRUE(testing::succeeded(autostart.enable("/opt/wren light/wrenlight")));
  EXPECT_EQ(testing::readText(file()), autostartEntryText("/opt/wren light/wrenlight"));
  EXPECT_TRUE(autostart.isEnabled());
  // Through a temporary file renamed over the entry, so a session starting meanwhile reads
  // the old entry or the new one; nothing else is left in the folder.
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::CreateTemporary), 1);
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::Sync), 1);
  EXPECT_EQ(fileSystem_.calls(FaultyFileSystem::Step::Rename), 1);
  EXPECT_THAT(TemporaryFolder::entries(file().parent_path()), ElementsAre("wrenlight.desktop"));

  EXPECT_TRUE(testing::succeeded(autostart.disable()));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(autostart.isEnabled());
  // Nothing to remove is no failure.
  EXPECT_TRUE(testing::succeeded(autostart.disable()));
}

TEST_F(AutostartEntryTest, EnablingReplacesAnEntrySwitchedOffElsewhere) {
  // Both ways in which an entry can be present yet switched off. Enabling must rewrite the file
  // and not stop at the fact that one exists.
  for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    givenFile(std::string(kEntry) + off);
    EXPECT_FALSE(entry().isEnabled()) << off;
    EXPECT_TRUE(testing::succeeded(entry().enable("/usr/bin/wrenlight")));
    EXPECT_TRUE(entry().isEnabled()) << off;
    EXPECT_EQ(testing::readText(file()), autostartEntryText("/usr/bin/wrenlight"));
  }
}

TEST_F(AutostartEntryTest, WhatIsNoEntryReadsAsSwitchedOff) {
  fs::create_directories(file());  // a folder in its place
  EXPECT_FALSE(entry().isEnabled());
  // The folder has to go before a file can take its name; remove suffices because it is empty.
  fs::remove(file());
  // The text alone would read as switched on, as the added characters form a comment. It exceeds
  // the limit by the length of kEntry, so only the size can make the answer false.
  givenFile(std::string(kEntry) + std::string(AutostartEntry::kMaximumFileSize, '#'));
  EXPECT_FALSE(entry().isEnabled());
}

TEST_F(AutostartEntryTest, AProgramPathTheDesktopCannotRunWritesNothing) {
  // An empty path, a bare name, a relative path and an absolute path that is not valid UTF-8.
  for (const fs::path& program : {fs::path(), fs::path("wrenlight"), fs::path("bin/wrenlight"),
                                  fs::path("/opt/\xFF/wrenlight")}) {
    const Result<void> failure = entry().enable(program);
    // Stops here on unexpected success, because the next lines read the error.
    ASSERT_FALSE(failure.ok()) << program;
    EXPECT_EQ(failure.error().code, EINVAL);
    EXPECT_THAT(failure.error().description, HasSubstr(file().string()));
  }
  // Even the configuration folder is absent, which shows that the path is checked before anything
  // is created.
  EXPECT_FALSE(fs::exists(config()));
}

struct WriteFailure {
  const char* name;
  // The one step that fails; the others run on real files.
  FaultyFileSystem::Step step;
  int code;
  friend void PrintTo(const WriteFailure& shown, std::ostream* out) { *out << shown.name; }
};

// Takes the fixture's folder and helpers and adds the parameter, which TEST_F alone cannot
// provide.
class AutostartWriteFailureTest : public AutostartEntryTest,
                                  public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(AutostartWriteFailureTest, LeavesTheEntryThatWasThereAndNoTemporaryFile) {
  // Differs from what enable would write, so an overwritten file cannot pass for an untouched one.
  const std::string before = std::string(kEntry) + "Hidden=true\n";
  givenFile(before);
  fileSystem_.failAt(GetParam().step, GetParam().code);
  const Result<void> failure = entry().enable("/usr/bin/wrenlight");
  ASSERT_FALSE(failure.ok());
  // The injected errno must arrive unchanged, not replaced by one from cleaning up.
  EXPECT_EQ(failure.error().code, GetParam().code);
  // The folder or the file, wherever the step failed.
  EXPECT_THAT(failure.error().description, HasSubstr(file().parent_path().string()));
  EXPECT_EQ(testing::readText(file()), before);
  EXPECT_THAT(TemporaryFolder::entries(file().parent_path()), ElementsAre("wrenlight.desktop"));
}

// One case for each step on the way to the finished file. In disk_full half of the text has
// already reached the temporary file, and in rename it is complete; in both it must be gone
// afterwards.
INSTANTIATE_TEST_SUITE_P(
    Steps, AutostartWriteFailureTest,
    ::testing::Values(WriteFailure{"folder", FaultyFileSystem::Step::CreateDirectories, EACCES},
                      WriteFailure{"temporary_file", FaultyFileSystem::Step::CreateTemporary,
                                   EROFS},
                      WriteFailure{"disk_full", FaultyFileSystem::Step::Write, ENOSPC},
                      WriteFailure{"sync", FaultyFileSystem::Step::Sync, EIO},
                      WriteFailure{"close", FaultyFileSystem::Step::Close, EDQUOT},
                      WriteFailure{"rename", FaultyFileSystem::Step::Rename, EXDEV}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AutostartEntryTest, AnEntryThatCannotBeRemovedStaysAndSaysWhy) {
  givenFile(kEntry);
  fileSystem_.failAt(FaultyFileSystem::Step::Remove, EACCES);
  const Result<void> failure = entry().disable();
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error().code, EACCES);
  // The file is still there, so the state reported must follow the disk and not the attempt.
  EXPECT_TRUE(entry().isEnabled());
}

}  // namespace
}  // namespace wrenlight
