#include <gtest/gtest.h>

#include <string>

#include "platform/ProgramFiles.h"
#include "tests/support/TestSupport.h"

namespace wrenlight::platform {
namespace {

const std::filesystem::path kBuild = "/home/user/wrenlight/build";
const std::filesystem::path kModule = "../lib/wrenlight/wrenlight-web.so";

struct PlaceCase {
  const char* name;
  std::filesystem::path program;
  bool fromBuildTree;
};

class ProgramPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ProgramPlaceTest, OnlyAProgramInsideTheBuildTreeUsesTheBuildsFiles) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(ProgramFiles(c.program, kBuild).runsFromBuildTree(), c.fromBuildTree);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPlaceTest,
    ::testing::Values(
        PlaceCase{"TheProgram", kBuild / "app/wrenlight", true},
        PlaceCase{"ATestProgram", kBuild / "tests/e2e/programs/tray_demo", true},
        PlaceCase{"SystemPrefix", "/usr/bin/wrenlight", false},
        PlaceCase{"UsersPrefix", "/home/user/.local/bin/wrenlight", false},
        // A folder that only starts with the build folder's name is another one.
        PlaceCase{"SiblingWithTheSameStart", "/home/user/wrenlight/build-2/app/wrenlight", false},
        PlaceCase{"SourceTreeBesideTheBuild", "/home/user/wrenlight/bin/wrenlight", false},
        PlaceCase{"DotsLeadingOut", kBuild / "../stage/bin/wrenlight", false},
        PlaceCase{"Unknown", "", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ProgramFilesTest, InstalledFilesAreFoundFromTheProgramsOwnFolder) {
  EXPECT_EQ(ProgramFiles("/usr/bin/wrenlight", kBuild).installed(kModule),
            "/usr/lib/wrenlight/wrenlight-web.so");
  EXPECT_EQ(ProgramFiles("/tmp/stage/bin/wrenlight", kBuild).installed("../share"),
            "/tmp/stage/share");
  // Whatever prefix the build was configured for: the tree may be put anywhere.
  EXPECT_EQ(
      ProgramFiles("/opt/w/bin/wrenlight", kBuild).installed("../lib/x86_64-linux-gnu/wrenlight"),
      "/opt/w/lib/x86_64-linux-gnu/wrenlight");
}

TEST(ProgramFilesTest, TheRunningTestProgramIsInItsBuildTreeReachedThroughALinkToo) {
  // This test binary runs from the build tree it was built in, and from nowhere else.
  EXPECT_TRUE(ProgramFiles::forRunningProgram(WRENLIGHT_TEST_BUILD_DIR).runsFromBuildTree());
  EXPECT_FALSE(ProgramFiles::forRunningProgram("/nonexistent/build").runsFromBuildTree());
  // The kernel names the program with every link resolved; a build folder named through a
  // link is the same folder.
  testing::TemporaryFolder folder;
  const std::filesystem::path link = folder.path() / "build-link";
  std::filesystem::create_directory_symlink(WRENLIGHT_TEST_BUILD_DIR, link);
  EXPECT_TRUE(ProgramFiles::forRunningProgram(link).runsFromBuildTree());
}

}  // namespace
}  // namespace wrenlight::platform
