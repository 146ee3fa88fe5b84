/*
 * Tests DesktopDefaults on real files in a temporary folder, with symbolic links as users and sync
 * tools set them up. The parameterized test prepares the settings name in one of several ways,
 * writes one value through it and checks where the text landed and that a link is still the same
 * link. The other tests cover a linked file that cannot be parsed and a reload after the file was
 * changed, broken or deleted from outside.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gtk/services/DesktopDefaults.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::gtk {
namespace {

using wrenlight::testing::TemporaryFolder;
namespace fs = std::filesystem;

// The program keeps its settings in root/config/settings.ini; what the user made of that
// name, in a fresh root holding the empty folders config/ and sync/ (a folder a sync tool
// shares).
struct SettingsFileCase {
  std::string name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
  // need comes from `root`. It runs after config/ and sync/ have been created.
  void (*make)(const fs::path& root);
  std::string lands;  // where the settings are written, under root
};

void PrintTo(const SettingsFileCase& c, std::ostream* out) {
  *out << c.name;
}

class DesktopDefaultsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

TEST_P(DesktopDefaultsFileTest, WritesThroughASymbolicLinkWhichStays) {
  const SettingsFileCase& c = GetParam();
  TemporaryFolder temp;
  const fs::path& root = temp.path();
  fs::create_directories(root / "config");
  fs::create_directories(root / "sync");
  c.make(root);
  const fs::path name = root / "config" / "settings.ini";
  // The state of the name is recorded before the write for comparison afterwards. Both calls look
  // at the link itself and not at its target, so they also work for a link that leads nowhere.
  const bool linked = fs::is_symlink(name);
  const fs::path link = linked ? fs::read_symlink(name) : fs::path();
  PosixFileSystem fileSystem;

  // The object is a temporary and is gone at the end of this statement, so the checks below see
  // only what reached the disk.
  DesktopDefaults(name.string(), fileSystem).setString("HomePageURL", "https://home.example/");

  EXPECT_EQ(fs::is_symlink(name), linked);
  if (linked) {
    EXPECT_EQ(fs::read_symlink(name), link);
  }
  // The whole text is compared: an old HomePageURL must be replaced, not joined by a second line.
  EXPECT_EQ(wrenlight::testing::readText(root / c.lands),
            "[Defaults]\nHomePageURL=https://home.example/\n");
  // A fresh object reads the value back through the original name, which shows that reading
  // follows the link as well.
  EXPECT_EQ(DesktopDefaults(name.string(), fileSystem).string("HomePageURL"),
            "https://home.example/");
  // No temporary file is left beside it.
  EXPECT_EQ(TemporaryFolder::entries((root / c.lands).parent_path()),
            std::vector<std::string>{(root / c.lands).filename().string()});
}

INSTANTIATE_TEST_SUITE_P(Names, DesktopDefaultsFileTest,
                         ::testing::Values(SettingsFileCase{"no_file_yet", [](const fs::path&) {},
                                                            "config/settings.ini"},
                                           SettingsFileCase{"plain_file",
                                                            [](const fs::path& root) {
                                                              wrenlight::testing::writeText(
                                                                  root / "config/settings.ini",
                                                                  "[Defaults]\nHomePageURL=old\n");
                                                            },
                                                            "config/settings.ini"},
                                           SettingsFileCase{"link_into_a_synced_folder",
                                                            [](const fs::path& root) {
                                                              wrenlight::testing::writeText(
                                                                  root / "sync/wrenlight.ini",
                                                                  "[Defaults]\nHomePageURL=old\n");
                                                              // A relative target counts from the folder of the
                                                              // link, here config/, so this leads to
                                                              // root/sync/wrenlight.ini. Resolving it against the
                                                              // working directory would put the settings somewhere
                                                              // else.
                                                              fs::create_symlink(
                                                                  "../sync/wrenlight.ini",
                                                                  root / "config/settings.ini");
                                                            },
                                                            "sync/wrenlight.ini"},
                                           SettingsFileCase{"link_that_leads_nowhere_yet",
                                                            [](const fs::path& root) {
                                                              // This target is absolute and does not exist yet.
                                                              // The write has to create it in sync/ and must not
                                                              // put a plain file in place of the link.
                                                              fs::create_symlink(
                                                                  root / "sync/wrenlight.ini",
                                                                  root / "config/settings.ini");
                                                            },
                                                            "sync/wrenlight.ini"}),
                         [](const auto& param) { return param.param.name; });

TEST(DesktopDefaults, AnUnreadableLinkedFileIsSetAsideBesideItselfAndTheLinkStays) {
  TemporaryFolder temp;
  fs::create_directories(temp / "config");
  fs::create_directories(temp / "sync");
  // The line stands outside any group and is no key=value pair, so it cannot be read as settings.
  wrenlight::testing::writeText(temp / "sync/wrenlight.ini", "this is no settings file\n");
  const fs::path name = temp / "config/settings.ini";
  fs::create_symlink("../sync/wrenlight.ini", name);
  PosixFileSystem fileSystem;

  DesktopDefaults(name.string(), fileSystem).setString("HomePageURL", "https://home.example/");

  EXPECT_EQ(fs::read_symlink(name), "../sync/wrenlight.ini");
  // The old text is kept under the name of the link's target with .unreadable added, in sync/ and
  // not beside the link in config/. The new settings then take over the target's own name.
  EXPECT_EQ(wrenlight::testing::readText(temp / "sync/wrenlight.ini.unreadable"),
            "this is no settings file\n");
  EXPECT_EQ(wrenlight::testing::readText(temp / "sync/wrenlight.ini"),
            "[Defaults]\nHomePageURL=https://home.example/\n");
}

TEST(DesktopDefaultsReload, TakesAnotherProgramsWriteAndKeepsWhatItHasWhenTheFileIsBroken) {
  TemporaryFolder temp;
  const fs::path name = temp.path() / "settings.ini";
  wrenlight::testing::writeText(name, "[Defaults]\nHomePageURL=https://first.example/\n");
  PosixFileSystem fileSystem;
  // This one object lives through the whole test, because what it holds in memory is what a failed
  // reload has to preserve.
  DesktopDefaults defaults(name.string(), fileSystem);
  EXPECT_EQ(defaults.location(), name);

  wrenlight::testing::writeText(name, "[Defaults]\nHomePageURL=https://second.example/\n");
  defaults.reload();
  EXPECT_EQ(defaults.string("HomePageURL"), "https://second.example/");

  // The first round leaves a group header without its closing bracket, and the second deletes the
  // file through the else branch. The rounds build on each other: the value from second.example
  // has to survive both reloads in a row.
  for (const char* broken : {"[Defaults\nHomePageURL", ""}) {
    if (*broken) {
      wrenlight::testing::writeText(name, broken);
    } else {
      fs::remove(name);
    }
    defaults.reload();
    EXPECT_EQ(defaults.string("HomePageURL"), "https://second.example/") << broken;
  }
}

}  // namespace
}  // namespace wrenlight::gtk
